#pragma once
// The exports of one run: several recordings into one folder with one set of
// options (kelsit-cli export, the viewer's Export Selected). A recording that
// is not a stored copy is named from its header alone, so different
// recordings can share a stem; a later one in the run then takes the next
// variant ("_2", "_3", ...), as stored copies do, and never replaces what an
// earlier one of the run wrote. The same recording again keeps its name.

#include "export/RecordingExport.h"

#include <map>
#include <string>

namespace kelsit {

class ExportRun {
  public:
    // destinationPrefix is a folder path ending in "/". Part files that killed
    // exports left there are removed first (RemoveAbandonedPartFiles).
    ExportRun(std::string destinationPrefix, ExportOptions options);

    // Exports the recording at sourcePath, which is only read.
    ExportResult Export(const std::string& sourcePath);

  private:
    // The stem for sourcePath, whose own stem is `stem`: the first variant
    // that no other recording of this run took.
    std::string ClaimStem(const std::string& stem, const std::string& sourcePath);

    const std::string m_prefix;
    const ExportOptions m_options;
    std::map<std::string, std::string> m_claims; // stem -> the source that took it
};

// The line for a recording that took a variant, for the user: empty when it
// has its own stem.
std::string VariantNote(const ExportResult& result);

} // namespace kelsit
