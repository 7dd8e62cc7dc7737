#include "ConvertDataFile.h"

#include "CompositePairer.h"
#include "CompositeThread.h"
#include "Console.h"
#include "CsvWriters.h"
#include "DataFileReader.h"
#include "FileCopy.h"
#include "FileSync.h"
#include "OutputFile.h"
#include "OutputNames.h"
#include "StemClaim.h"
#include "TimeConversions.h"

#include <cstdio>
#include <optional>
#include <sys/stat.h>

namespace kelsit {
namespace {

// The working state of one call; nothing outlives it.
class Conversion {
  public:
    Conversion(const std::string& destinationPrefix, bool convert, std::string_view temporaryName)
        : m_prefix(destinationPrefix), m_convert(convert),
          m_temporaryPath(destinationPrefix + std::string(temporaryName)) {}

    ConversionResult Run(const std::string& sourcePath);
    const std::string& FinalPath() const { return m_names.copy; }

  private:
    ConversionResult HandleHeader();
    ConversionResult CreateOutputs();
    void ChooseNames(const std::string& nameStem);
    ConversionResult ReadRecords();
    // Closes the outputs that are open and the copy; false when an output's
    // writes or close failed (its path is reported on the console).
    bool CloseAll();
    ConversionResult Fail(ConversionResult code) {
        CloseAll();
        return code;
    }
    // CloseAll names every output whose writes failed.
    ConversionResult FailedWrite() { return Fail(kOutputWriteFailed); }

    const std::string m_prefix;
    const bool m_convert;
    const std::string m_temporaryPath;
    std::optional<StemClaim> m_stemClaim; // from the choice of names to the end
    DataFileReader m_reader;
    HeaderRecord m_header;
    OutputNames m_names;
    OutputFile m_rkm;
    OutputFile m_wav;
    OutputFile m_gps;
    CompositePairer m_pairer;
    // Feeds m_pairer while records are read, when the COMPOSITE file is open.
    std::optional<CompositeThread> m_compositeThread;
};

ConversionResult Conversion::Run(const std::string& sourcePath) {
    if (!CopyWholeFile(sourcePath, m_temporaryPath)) {
        ConsolePrint("Couldn't copy source file to local.\r\n");
        return kCopyToLocalFailed;
    }
    // The copy is flushed before the caller may delete the source; its pages
    // go out while the CSV files are written, so that flush waits less.
    StartWriteOut(m_temporaryPath);
    if (!m_reader.Open(m_temporaryPath)) {
        ConsolePrint("Couldn't open source file.\r\n");
        return kOpenCopyFailed;
    }

    // Every name comes from the header, so a file without one first cannot be stored.
    std::uint8_t type = 0;
    const TypeByteResult first = m_reader.ReadTypeByte(type);
    if (first == TypeByteResult::ReadError) {
        ConsolePrint("Error reading copy.\r\n");
        return Fail(kReadCopyFailed);
    }
    if (first == TypeByteResult::EndOfFile || type != static_cast<std::uint8_t>(RecordType::Header)) {
        ConsolePrint("Data file does not begin with a header record.\r\n");
        return Fail(kNoHeaderFirst);
    }
    if (ConversionResult result = HandleHeader(); result != kConversionOk)
        return result;
    if (m_convert) {
        if (ConversionResult result = ReadRecords(); result != kConversionOk)
            return result;
    }
    if (!CloseAll())
        return kOutputWriteFailed;

    // rename() replaces an older copy atomically: it is never lost before the new one is in place.
    if (std::rename(m_temporaryPath.c_str(), m_names.copy.c_str()) != 0) {
        ConsolePrint("Error moving file.\r\n");
        return kMoveFailed;
    }
    // The caller may delete the logger's file next: the copy must survive a power cut.
    if (!SyncFile(m_names.copy) || !SyncParentFolder(m_names.copy)) {
        ConsolePrint("Error flushing copy to disk.\r\n");
        return kCopyNotDurable;
    }
    return kConversionOk;
}

ConversionResult Conversion::HandleHeader() {
    if (!m_reader.ReadHeader(m_header)) {
        ConsolePrint("Error reading header.\r\n");
        return Fail(kCreateCompositeOrShortHeader);
    }
    ApplyCompanionFieldRule(m_header);
    m_pairer.Start(m_header);
    ChooseNames(MakeNameStem(m_prefix, m_header, MakeNameStamp(m_header.fileStartDate)));
    return m_convert ? CreateOutputs() : kConversionOk;
}

// Two recordings can share a name (same station series, chainage and start
// second, e.g. after the logger's clock was reset). A copy with other bytes
// under the name is kept: this file's outputs then get the next free stem
// variant. The same bytes are the same recording extracted again: replaced.
void Conversion::ChooseNames(const std::string& nameStem) {
    m_stemClaim.emplace(nameStem);
    for (int variant = 1;; ++variant) {
        m_names = OutputNames::FromStem(StemVariant(nameStem, variant));
        struct stat existing {};
        const bool taken = ::lstat(m_names.copy.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                           !SameFileContents(m_names.copy, m_temporaryPath);
        if (!taken) {
            if (variant > 1)
                ConsolePrintf("%s%s holds a different recording; storing this one as %s\r\n",
                              nameStem.c_str(), std::string(kCopySuffix).c_str(), m_names.copy.c_str());
            return;
        }
    }
}

ConversionResult Conversion::CreateOutputs() {
    switch (WriteHdrFile(m_names.hdr, m_header)) {
    case HdrFileOutcome::Written:
        break;
    case HdrFileOutcome::CannotCreate:
        return Fail(kCreateHdrFailed);
    case HdrFileOutcome::WriteFailed:
        ConsolePrintf("Error writing %s\r\n", m_names.hdr.c_str());
        return FailedWrite();
    }
    if (!m_rkm.Create(m_names.rkm))
        return Fail(kCreateRkmFailed);
    WriteRkmHeaderLine(m_rkm);
    if (!m_wav.Create(m_names.wav))
        return Fail(kCreateWavFailed);
    WriteWavHeaderLine(m_wav);
    if (!m_gps.Create(m_names.gps))
        return Fail(kCreateGpsFailed);
    WriteGpsHeaderLine(m_gps);
    if (m_header.firmwareVersion >= kCompositeMinFirmware && !m_pairer.Create(m_names.composite, m_header))
        return Fail(kCreateCompositeOrShortHeader);
    return kConversionOk;
}

ConversionResult Conversion::ReadRecords() {
    if (m_pairer.IsOpen())
        m_compositeThread.emplace(m_pairer);
    for (;;) {
        std::uint8_t type = 0;
        const TypeByteResult next = m_reader.ReadTypeByte(type);
        if (next == TypeByteResult::EndOfFile)
            return kConversionOk;
        if (next == TypeByteResult::ReadError) {
            ConsolePrint("Error reading copy.\r\n");
            return Fail(kReadCopyFailed);
        }
        switch (static_cast<RecordType>(type)) {
        case RecordType::Header:
            ConsolePrint("Second header record encountered.\r\n");
            return Fail(kSecondHeader);
        case RecordType::WavePoint: {
            WavePointRecord point;
            if (!m_reader.ReadWavePoint(point)) {
                ConsolePrint("Error reading datapoint.\r\n");
                return Fail(kShortWavePoint);
            }
            AppendWavePointLine(m_wav, point);
            if (m_wav.Failed())
                return FailedWrite();
            break;
        }
        case RecordType::DataPoint: {
            DataPointRecord point;
            if (!m_reader.ReadDataPoint(point)) {
                ConsolePrint("Error reading datapoint.\r\n");
                return Fail(kShortDataPoint);
            }
            AppendDataPointLine(m_rkm, point);
            if (m_rkm.Failed())
                return FailedWrite();
            if (m_compositeThread) {
                m_compositeThread->Feed(point);
                if (m_compositeThread->Failed())
                    return FailedWrite();
            }
            break;
        }
        case RecordType::GpsPoint: {
            GpsPointRecord point;
            if (!m_reader.ReadGpsPoint(point)) {
                ConsolePrint("Error reading datapoint.\r\n");
                return Fail(kShortGpsPoint);
            }
            AppendGpsPointLine(m_gps, point);
            if (m_gps.Failed())
                return FailedWrite();
            break;
        }
        default:
            ConsolePrintf("Unknown record type encountered: %u\r\n", unsigned{type});
            return Fail(kUnknownRecordType);
        }
    }
}

bool Conversion::CloseAll() {
    // Every point read before the end or the failure gets its row, as when
    // the rows were written in line with the others.
    if (m_compositeThread) {
        m_compositeThread->Finish();
        m_compositeThread.reset();
    }
    bool ok = true;
    for (OutputFile* file : {&m_rkm, &m_wav, &m_gps}) {
        if (file->IsOpen() && !file->Close()) {
            ConsolePrintf("Error writing %s\r\n", file->Path().c_str());
            ok = false;
        }
    }
    if (m_pairer.IsOpen() && !m_pairer.Close()) {
        ConsolePrintf("Error writing %s\r\n", m_names.composite.c_str());
        ok = false;
    }
    m_reader.Close();
    return ok;
}

} // namespace

ConversionResult ConvertDataFileReportingCopy(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              std::string& storedCopyPath, std::string_view temporaryName) {
    Conversion conversion(destinationPrefix, convert != 0, temporaryName);
    const ConversionResult result = conversion.Run(sourcePath);
    storedCopyPath = result == kConversionOk ? conversion.FinalPath() : std::string();
    return result;
}

ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert) {
    std::string ignored;
    return ConvertDataFileReportingCopy(sourcePath, destinationPrefix, convert, ignored);
}

} // namespace kelsit
