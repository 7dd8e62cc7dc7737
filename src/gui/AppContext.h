#pragma once
// What every window of the utility reaches the outside world through: the
// settings store, the file choosers and message boxes, the drive table from
// which each tool builds its own LoggerDrive, and the session's zone for the
// date and time in output names.

#include "base/NameStampChoice.h"
#include "logger/DriveTable.h"

#include <memory>

namespace kelsit::gui {

class Prompts;
class SettingsStore;

struct AppContext {
    SettingsStore* settings = nullptr;
    Prompts* prompts = nullptr;
    std::shared_ptr<const DriveTable> drives;
    // Shared by every window of one session: the schedule editor switches it,
    // the extraction tool's runs read it.
    std::shared_ptr<NameStampChoice> nameStamps = std::make_shared<NameStampChoice>();
};

} // namespace kelsit::gui
