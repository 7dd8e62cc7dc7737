#include "convert/ConvertDataFile.h"

#include "base/CoreClaim.h"
#include "base/TimeConversions.h"
#include "convert/CompositePairer.h"
#include "convert/CopyName.h"
#include "convert/CsvWriters.h"
#include "convert/PointLines.h"
#include "convert/StemClaim.h"
#include "io/BackgroundSync.h"
#include "io/Console.h"
#include "io/DestinationLock.h"
#include "io/FileCopy.h"
#include "io/FileSync.h"
#include "io/OutputFile.h"
#include "recording/DataFileReader.h"
#include "recording/OutputNames.h"
#include "recording/RecordDispatch.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kelsit {
namespace {

// The second pass starts where the first record, the header, ends.
PassEnd SkipHeaderThenWrite(DataFileReader& reader, PointLines& lines) {
    std::uint8_t type = 0;
    HeaderRecord header;
    if (reader.ReadTypeByte(type) != TypeByteResult::Read || !reader.ReadHeader(header))
        return {.end = RecordsEnd::ReadError};
    return lines.Write(reader);
}

// What one pass over all the records would have ended with. A stop in either
// ends the conversion whatever the other found. A failed write comes before
// any damage the records end with, as no line is written after it; passes
// over the same bytes otherwise differ only after a failed read.
PassEnd CombinedEnd(const PassEnd& first, const PassEnd& second) {
    if (first.stopped || second.stopped)
        return {.end = RecordsEnd::ByHandler, .stopped = true};
    if (first.end == RecordsEnd::ByHandler || second.end == RecordsEnd::ByHandler)
        return {.end = RecordsEnd::ByHandler};
    if (first.end == RecordsEnd::ReadError || second.end == RecordsEnd::ReadError)
        return {.end = RecordsEnd::ReadError};
    return first;
}

// The working state of one call; nothing outlives it.
class Conversion {
  public:
    Conversion(const std::string& destinationPrefix, bool convert, NameStampZone nameStamps,
               std::string_view temporaryName, StemOrder& order, std::size_t place,
               std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop)
        : m_prefix(destinationPrefix), m_convert(convert), m_nameStamps(nameStamps),
          m_temporaryPath(destinationPrefix + std::string(temporaryName)), m_bytesCopied(bytesCopied),
          m_stop(std::move(stop)), m_stemClaim(order, place) {}

    ConversionResult Run(const std::string& sourcePath);
    const std::string& FinalPath() const { return m_names.copy; }

  private:
    ConversionResult HandleHeader();
    ConversionResult CreateOutputs();
    void ChooseNames(const std::string& nameStem);
    ConversionResult ReadRecords();
    PassEnd WriteLines();
    std::optional<PassEnd> WriteLinesInTwoPasses();
    // Recordings of older firmware have no COMPOSITE file.
    CompositePairer* OpenComposite() { return m_pairer.IsOpen() ? &m_pairer : nullptr; }
    ConversionResult MakeCopyDurable(const struct stat& written, bool flushed);
    // Closes the outputs that are open and the copy; false when an output's
    // writes or close failed (its path is reported on the console).
    bool CloseAll();
    ConversionResult Fail(ConversionResult code) {
        CloseAll();
        return code;
    }
    // CloseAll names every output whose writes failed.
    ConversionResult FailedWrite() { return Fail(kOutputWriteFailed); }
    // Closes and removes every CSV file: cut short, each would end on a whole
    // line and look complete.
    ConversionResult Stopped();

    const std::string m_prefix;
    const bool m_convert;
    const NameStampZone m_nameStamps;
    const std::string m_temporaryPath;
    std::atomic<std::uint64_t>* const m_bytesCopied; // may be null
    const std::stop_token m_stop;                    // seen during the copy and between records
    StemClaim m_stemClaim;                    // finished when the conversion is, after the copy is in place
    std::optional<BackgroundSync> m_copySync; // from the copy to its rename
    DataFileReader m_reader;
    HeaderRecord m_header;
    OutputNames m_names;
    OutputFile m_rkm;
    OutputFile m_wav;
    OutputFile m_gps;
    CompositePairer m_pairer;
};

ConversionResult Conversion::Run(const std::string& sourcePath) {
    const CoreClaim core = CoreClaim::First();
    CopyFailure failure;
    const CopyOutcome copied = CopyWholeFile(sourcePath, m_temporaryPath, &failure, m_bytesCopied, m_stop);
    if (copied == CopyOutcome::Stopped)
        return kConversionStopped;
    if (copied != CopyOutcome::Copied) {
        ConsolePrint("Couldn't copy source file to local.\r\n");
        // The line above cannot tell a missing source from a missing destination.
        if (copied == CopyOutcome::SourceNotRegularFile)
            ConsolePrintf("Not a regular file: %s\r\n", sourcePath.c_str());
        else
            ConsolePrintf("%s: %s\r\n", failure.path.c_str(),
                          failure.errnum != 0 ? std::strerror(failure.errnum) : "is the source file itself");
        return kCopyToLocalFailed;
    }
    // The copy is flushed before the caller may delete the source: on its own
    // thread while the CSV files are written, so the end waits for little.
    m_copySync.emplace(m_temporaryPath);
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

    struct stat written {};
    if (::lstat(m_temporaryPath.c_str(), &written) != 0 || !S_ISREG(written.st_mode)) {
        ConsolePrint("Error moving file.\r\n");
        return kMoveFailed;
    }
    // A failed flush may have dropped the data, and a second fsync would not
    // say so. The flush counts only for the file that is renamed; otherwise
    // the stored copy is flushed after the rename.
    const SyncOutcome synced = m_copySync->Wait();
    if (synced == SyncOutcome::Failed) {
        ConsolePrint("Error flushing copy to disk.\r\n");
        return kCopyNotDurable;
    }
    const bool flushed = synced == SyncOutcome::Flushed && m_copySync->Device() == written.st_dev &&
                         m_copySync->Inode() == written.st_ino;
    // rename() replaces an older copy atomically: it is never lost before the new one is in place.
    if (std::rename(m_temporaryPath.c_str(), m_names.copy.c_str()) != 0) {
        ConsolePrint("Error moving file.\r\n");
        return kMoveFailed;
    }
    return MakeCopyDurable(written, flushed);
}

// The caller may delete the logger's file next: the name must hold the regular
// file this call wrote, and both must survive a power cut. `flushed`: that
// file's data is on its device already, only the folder's rename is not.
ConversionResult Conversion::MakeCopyDurable(const struct stat& written, bool flushed) {
    const int fd = ::open(m_names.copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat stored {};
    const bool ours = fd >= 0 && ::fstat(fd, &stored) == 0 && S_ISREG(stored.st_mode) &&
                      stored.st_dev == written.st_dev && stored.st_ino == written.st_ino;
    bool durable = ours && (flushed || SyncDescriptor(fd));
    if (fd >= 0)
        durable = ::close(fd) == 0 && durable;
    if (!ours) {
        ConsolePrintf("%s is not the copy that was written.\r\n", m_names.copy.c_str());
        return kStoredCopyNotRegular;
    }
    if (!durable || !SyncParentFolder(m_names.copy)) {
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
    ChooseNames(MakeNameStem(m_prefix, m_header, MakeNameStamp(m_header.fileStartDate, m_nameStamps)));
    return m_convert ? CreateOutputs() : kConversionOk;
}

void Conversion::ChooseNames(const std::string& nameStem) {
    m_stemClaim.Claim(nameStem);
    const CopyPlace place = ChooseCopyStem(nameStem, m_temporaryPath);
    m_names = OutputNames::FromStem(place.stem);
    if (place.stem != nameStem)
        ConsolePrintf("%s%s holds a different recording; storing this one as %s\r\n", nameStem.c_str(),
                      std::string(kCopySuffix).c_str(), m_names.copy.c_str());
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
    const PassEnd end = WriteLines();
    if (end.stopped)
        return Stopped();
    switch (end.end) {
    case RecordsEnd::EndOfFile:
        return kConversionOk;
    case RecordsEnd::ByHandler:
        return FailedWrite();
    case RecordsEnd::ReadError:
        ConsolePrint("Error reading copy.\r\n");
        break;
    case RecordsEnd::SecondHeader:
        ConsolePrint("Second header record encountered.\r\n");
        break;
    case RecordsEnd::ShortWavePoint:
    case RecordsEnd::ShortDataPoint:
    case RecordsEnd::ShortGpsPoint:
        ConsolePrint("Error reading datapoint.\r\n");
        break;
    case RecordsEnd::UnknownType:
        ConsolePrintf("Unknown record type encountered: %u\r\n", unsigned{end.unknownType});
        break;
    }
    return Fail(RecordsEndResult(end.end));
}

// Each record becomes its CSV lines; a failed write ends the records.
PassEnd Conversion::WriteLines() {
    if (std::optional<PassEnd> end = WriteLinesInTwoPasses())
        return *end;
    PointLines lines({.rkm = &m_rkm, .wav = &m_wav, .gps = &m_gps, .composite = OpenComposite()}, m_stop);
    return lines.Write(m_reader);
}

// With a core to spare, a second pass over the copy writes the RKM and WAV
// files while this thread writes the GPS and COMPOSITE files: about half the
// work each. Both passes read the same bytes, so they end at the same record
// unless a write or a read fails; a failed write, in either, fails the whole.
// Nothing when there is no spare core, second reader or thread.
std::optional<PassEnd> Conversion::WriteLinesInTwoPasses() {
    std::optional<CoreClaim> spare = CoreClaim::Spare();
    DataFileReader second;
    if (!spare || !second.OpenSameFile(m_temporaryPath, m_reader))
        return std::nullopt;
    PointLines rkmAndWav({.rkm = &m_rkm, .wav = &m_wav}, m_stop);
    PassEnd secondEnd;
    std::jthread thread; // joined however this function is left
    try {
        thread = std::jthread([&] { secondEnd = SkipHeaderThenWrite(second, rkmAndWav); });
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    PointLines gpsAndComposite({.gps = &m_gps, .composite = OpenComposite()}, m_stop);
    const PassEnd firstEnd = gpsAndComposite.Write(m_reader);
    thread.join();
    return CombinedEnd(firstEnd, secondEnd);
}

// Only ReadRecords stops, so every CSV file has been created by this call.
ConversionResult Conversion::Stopped() {
    const bool composite = m_pairer.IsOpen();
    CloseAll();
    for (const std::string* path : {&m_names.hdr, &m_names.rkm, &m_names.wav, &m_names.gps})
        ::unlink(path->c_str());
    if (composite)
        ::unlink(m_names.composite.c_str());
    return kConversionStopped;
}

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
                                              NameStampZone nameStamps, std::string& storedCopyPath,
                                              std::string_view temporaryName,
                                              std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop) {
    storedCopyPath.clear();
    DestinationLock lock;
    switch (lock.Acquire(destinationPrefix)) {
    case DestinationLockOutcome::Locked:
        break;
    case DestinationLockOutcome::InUse:
        ConsolePrintf("Destination %s is in use by another extraction.\r\n", destinationPrefix.c_str());
        return kDestinationInUse;
    case DestinationLockOutcome::Failed:
        // A folder that cannot even hold the lock file cannot take the copy either.
        ConsolePrint("Couldn't copy source file to local.\r\n");
        ConsolePrintf("%s\r\n", lock.FailureReason().c_str());
        return kCopyToLocalFailed;
    }
    StemOrder alone(1);
    return ConvertDataFileInLockedDestination(sourcePath, destinationPrefix, convert, nameStamps,
                                              storedCopyPath, temporaryName, alone, 0, bytesCopied,
                                              std::move(stop));
}

ConversionResult
ConvertDataFileInLockedDestination(const std::string& sourcePath, const std::string& destinationPrefix,
                                   int convert, NameStampZone nameStamps, std::string& storedCopyPath,
                                   std::string_view temporaryName, StemOrder& order, std::size_t place,
                                   std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop) {
    Conversion conversion(destinationPrefix, convert != 0, nameStamps, temporaryName, order, place,
                          bytesCopied, std::move(stop));
    const ConversionResult result = conversion.Run(sourcePath);
    storedCopyPath = result == kConversionOk ? conversion.FinalPath() : std::string();
    return result;
}

ConversionResult ConvertDataFile(const std::string& sourcePath, const std::string& destinationPrefix,
                                 int convert, NameStampZone nameStamps) {
    std::string ignored;
    return ConvertDataFileReportingCopy(sourcePath, destinationPrefix, convert, nameStamps, ignored);
}

ConversionResult ConvertDataFileCountingBytes(const std::string& sourcePath,
                                              const std::string& destinationPrefix, int convert,
                                              NameStampZone nameStamps,
                                              std::atomic<std::uint64_t>* bytesCopied, std::stop_token stop) {
    std::string ignored;
    return ConvertDataFileReportingCopy(sourcePath, destinationPrefix, convert, nameStamps, ignored,
                                        kTemporaryCopyName, bytesCopied, std::move(stop));
}

} // namespace kelsit
