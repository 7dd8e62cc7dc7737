#pragma once
// Small logger data files for the dialog tests: one header and a few data
// points, each file named apart by its station series and chainage.

#include "recording/DataFileBuilder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cstdint>

namespace fixture {

inline QByteArray DataFile(std::uint32_t stationSeries, std::uint32_t chainage, int pointCount = 4) {
    kelsit::HeaderRecord header;
    header.firmwareVersion = 111;
    header.stationSeries = stationSeries;
    header.chainage = chainage;
    header.fileStartDate = 452'000'000'000ULL; // 2014-04-28 in logger time
    header.offDuration = 1000;
    header.cycleDuration = 5000;
    header.onOffset = 100;
    header.offOffset = 100;
    kelsit::SetNotes(header, "Test point");
    kelsit::DataFileBuilder builder;
    builder.Add(header);
    for (int i = 0; i < pointCount; ++i)
        builder.Add(kelsit::DataPointRecord{header.fileStartDate + 1000ULL * static_cast<std::uint64_t>(i),
                                            12, i % 2 == 0 ? -1200 : -900});
    const std::vector<std::uint8_t>& bytes = builder.Bytes();
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace fixture
