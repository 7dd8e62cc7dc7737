#pragma once
// The COMPOSITE file: the data points of each on/off cycle side by side, with a
// preamble of the header's settings. Points are paired purely by file order.

#include "base/GrowingTimeText.h"
#include "base/TimeConversions.h"
#include "io/OutputFile.h"
#include "recording/CyclePairing.h"
#include "recording/DataFileRecords.h"

#include <cstdint>
#include <span>
#include <string>

namespace kelsit {

// Firmware from 1.11 on records cycles that the COMPOSITE file can pair.
constexpr std::uint16_t kCompositeMinFirmware = 111;

class CompositePairer {
  public:
    // Takes the mode from the header's Cycle On First bit and starts afresh:
    // an on-first recording's first data point has no off partner and is skipped.
    void Start(const HeaderRecord& header);

    // Creates the file and writes the preamble and the column labels.
    bool Create(const std::string& path, const HeaderRecord& header);
    bool IsOpen() const { return m_file.IsOpen(); }

    // Advances the pairing; writes a row when a pair completes and the file is open.
    void Feed(const DataPointRecord& point);
    // Feed for each point in turn, with the pairing in registers.
    void FeedAll(std::span<const DataPointRecord> points);

    // True once a write to the file failed.
    bool Failed() const { return m_file.Failed(); }

    // Closes the file; a held point without a partner gives no row. False when
    // any write or the close failed.
    bool Close();

  private:
    void WriteRow(const DataPointRecord& first, const DataPointRecord& second);

    OutputFile m_file;
    CyclePairing m_pairing;
    UtcStampMaker m_firstStamps;
    UtcStampMaker m_secondStamps;
    LineTimeTexts m_firstTimes;
    LineTimeTexts m_secondTimes;
    struct {
        SixDigitText firstDate;
        SixDigitText firstTime;
        SixDigitText secondTime;
    } m_stampTexts;
    std::uint16_t m_onOffset = 0;
    std::uint16_t m_offOffset = 0;
};

} // namespace kelsit
