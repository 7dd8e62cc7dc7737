#pragma once
// The one dispatch over a data file's records after its header: the type
// byte, the body of that type, and why the records end. The converter and the
// record walk both read through it, each with a handler of its own that says
// what a record becomes; a template, so the handler is called directly.

#include "recording/DataFileReader.h"
#include "recording/DataFileRecords.h"
#include "recording/ResultCodes.h"

#include <cstdint>

namespace kelsit {

enum class RecordsEnd {
    EndOfFile,
    ReadError,
    SecondHeader,
    ShortWavePoint,
    ShortDataPoint,
    ShortGpsPoint,
    UnknownType, // unknownType holds the byte
    ByHandler,   // a handler step returned false
};

// The converter's result for a damaged or unreadable end.
constexpr ConversionResult RecordsEndResult(RecordsEnd end) {
    switch (end) {
    case RecordsEnd::EndOfFile:
    case RecordsEnd::ByHandler:
        return kConversionOk;
    case RecordsEnd::ReadError:
        return kReadCopyFailed;
    case RecordsEnd::SecondHeader:
        return kSecondHeader;
    case RecordsEnd::ShortWavePoint:
        return kShortWavePoint;
    case RecordsEnd::ShortDataPoint:
        return kShortDataPoint;
    case RecordsEnd::ShortGpsPoint:
        return kShortGpsPoint;
    case RecordsEnd::UnknownType:
        return kUnknownRecordType;
    }
    return kUnknownRecordType;
}

// Handler: bool BeforeRecord() before each type byte, bool OnWavePoint(const
// WavePointRecord&), bool OnDataPoint(const DataPointRecord&) and bool
// OnGpsPoint(const GpsPointRecord&); each returns false to end the records.
template <typename Handler>
RecordsEnd DispatchRecords(DataFileReader& reader, Handler& handler, std::uint8_t& unknownType) {
    for (;;) {
        if (!handler.BeforeRecord())
            return RecordsEnd::ByHandler;
        std::uint8_t type = 0;
        const TypeByteResult next = reader.ReadTypeByte(type);
        if (next == TypeByteResult::EndOfFile)
            return RecordsEnd::EndOfFile;
        if (next == TypeByteResult::ReadError)
            return RecordsEnd::ReadError;
        switch (static_cast<RecordType>(type)) {
        case RecordType::Header:
            return RecordsEnd::SecondHeader;
        case RecordType::WavePoint: {
            WavePointRecord point;
            if (!reader.ReadWavePoint(point))
                return RecordsEnd::ShortWavePoint;
            if (!handler.OnWavePoint(point))
                return RecordsEnd::ByHandler;
            break;
        }
        case RecordType::DataPoint: {
            DataPointRecord point;
            if (!reader.ReadDataPoint(point))
                return RecordsEnd::ShortDataPoint;
            if (!handler.OnDataPoint(point))
                return RecordsEnd::ByHandler;
            break;
        }
        case RecordType::GpsPoint: {
            GpsPointRecord point;
            if (!reader.ReadGpsPoint(point))
                return RecordsEnd::ShortGpsPoint;
            if (!handler.OnGpsPoint(point))
                return RecordsEnd::ByHandler;
            break;
        }
        default:
            unknownType = type;
            return RecordsEnd::UnknownType;
        }
    }
}

} // namespace kelsit
