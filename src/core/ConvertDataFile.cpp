/*
 * Stores a logger file under a name taken from its own header and, when asked, splits its records
 * into CSV files. The source is first copied to a temporary file, and all parsing reads that copy.
 * The header fixes the names and opens the outputs, then records are dispatched by type byte until
 * the end. The outputs are closed before the copy is renamed, so the final name appears only after
 * the CSV files are complete. A failure closes what is open and leaves the files in place.
 */
#include "ConvertDataFile.h"

#include "CompositePairer.h"
#include "Console.h"
#include "CopyName.h"
#include "CsvWriters.h"
#include "DataFileReader.h"
#include "FileCopy.h"
#include "FileSync.h"
#include "OutputFile.h"
#include "OutputNames.h"
#include "TimeConversions.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace kelsit {
namespace {

// The working state of one call; nothing outlives it.
class Conversion {
  public:
    // The prefix is joined as it stands, so a folder must end in its separator.
    Conversion(const std::string& destinationPrefix, bool convert)
        : m_prefix(destinationPrefix), m_convert(convert),
          m_temporaryPath(destinationPrefix + std::string(kTemporaryCopyName)) {}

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
    // Returns the code it was given even when closing fails too: the first cause is what the
    // caller learns, and the close failure shows on the console.
    ConversionResult Fail(ConversionResult code) {
        CloseAll();
        return code;
    }
    // CloseAll names every output whose writes failed.
    ConversionResult FailedWrite() { return Fail(kOutputWriteFailed); }

    // Initialised in declaration order: the prefix and the temporary path are ready before the
    // reader and outputs, which start out closed.
    const std::string m_prefix;
    const bool m_convert;
    const std::string m_temporaryPath;
    DataFileReader m_reader;
    HeaderRecord m_header;
    OutputNames m_names;
    OutputFile m_rkm;
    OutputFile m_wav;
    OutputFile m_gps;
    CompositePairer m_pairer;
};

// Runs once per object. The two returns before the reader is open skip Fail, as nothing needs
// closing yet.
ConversionResult Conversion::Run(const std::string& sourcePath) {
    CopyFailure failure;
    if (!CopyWholeFile(sourcePath, m_temporaryPath, &failure)) {
        ConsolePrint("Couldn't copy source file to local.\r\n");
        // The line above cannot tell a missing source from a missing destination.
        ConsolePrintf("%s: %s\r\n", failure.path.c_str(),
                      failure.errnum != 0 ? std::strerror(failure.errnum) : "is the source file itself");
        return kCopyToLocalFailed;
    }
    if (!m_reader.Open(m_temporaryPath)) {
        ConsolePrint("Couldn't open source file.\r\n");
        return kOpenCopyFailed;
    }

    // Every name comes from the header, so a file without one first cannot be stored.
    std::uint8_t type = 0;
    // An I/O error is told apart from an empty file: the first may pass on a retry, while the
    // second has no header to name it by.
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
    // Without conversion nothing past the header is parsed, so a file with a damaged record later
    // on is still stored, byte for byte.
    if (m_convert) {
        if (ConversionResult result = ReadRecords(); result != kConversionOk)
            return result;
    }
    // Buffered lines may reach the disk only at the close, so a full disk can show up here after
    // all records were read. Stopping now keeps the copy under its temporary name.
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

// Reads the header body; Run has already consumed its type byte. The names must be chosen before
// CreateOutputs, which opens files by them.
ConversionResult Conversion::HandleHeader() {
    if (!m_reader.ReadHeader(m_header)) {
        ConsolePrint("Error reading header.\r\n");
        return Fail(kCreateCompositeOrShortHeader);
    }
    // Applied before the header is passed on, so the pairer, the names and the HDR file all see
    // the same adjusted fields.
    ApplyCompanionFieldRule(m_header);
    m_pairer.Start(m_header);
    ChooseNames(MakeNameStem(m_prefix, m_header, MakeNameStamp(m_header.fileStartDate)));
    return m_convert ? CreateOutputs() : kConversionOk;
}

// The temporary copy goes along for comparison, so it must be complete by now. When the wanted
// stem is held by another recording a different one comes back, and all names derive from it,
// keeping the copy and its CSV files together.
void Conversion::ChooseNames(const std::string& nameStem) {
    const CopyPlace place = ChooseCopyStem(nameStem, m_temporaryPath);
    m_names = OutputNames::FromStem(place.stem);
    if (place.stem != nameStem)
        ConsolePrintf("%s%s holds a different recording; storing this one as %s\r\n", nameStem.c_str(),
                      std::string(kCopySuffix).c_str(), m_names.copy.c_str());
}

// The order of creation decides which files exist after a failure: if the WAV file cannot be
// created, the HDR and RKM files are already there.
ConversionResult Conversion::CreateOutputs() {
    switch (WriteHdrFile(m_names.hdr, m_header)) {
    case HdrFileOutcome::Written:
        break;
    case HdrFileOutcome::CannotCreate:
        return Fail(kCreateHdrFailed);
    case HdrFileOutcome::WriteFailed:
        // The HDR file is not among the outputs CloseAll goes through, so its failure is reported
        // here.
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
    // Older firmware gets no composite file, and CloseAll then finds the pairer closed and skips
    // it.
    if (m_header.firmwareVersion >= kCompositeMinFirmware && !m_pairer.Create(m_names.composite, m_header))
        return Fail(kCreateCompositeOrShortHeader);
    return kConversionOk;
}

// The end of the file counts as success only where a type byte is due; a file cut inside a record
// ends with that record's short code instead. Lines already written stay.
ConversionResult Conversion::ReadRecords() {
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
            // Checked after each record, so a full disk ends the loop early instead of after a
            // large file has been read through.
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
            // A data point goes to two places: its own RKM line above and the pairer, which writes
            // the composite file.
            m_pairer.Feed(point);
            if (m_pairer.Failed())
                return FailedWrite();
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

// Carries on after a failure, so two outputs that failed are both named and the reader is closed
// regardless. The open checks allow a call at any stage, even before an output was created.
bool Conversion::CloseAll() {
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
                                              std::string& storedCopyPath) {
    Conversion conversion(destinationPrefix, convert != 0);
    const ConversionResult result = conversion.Run(sourcePath);
    // The path is cleared on any failure, including a flush that failed after the rename, when the
    // copy does exist under its final name. Callers must go by the code.
    storedCopyPath = result == kConversionOk ? conversion.FinalPath() : std::string();
    return result;
}

ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert) {
    std::string ignored;
    return ConvertDataFileReportingCopy(sourcePath, destinationPrefix, convert, ignored);
}

} // namespace kelsit
