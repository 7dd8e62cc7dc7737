#pragma once
// What every window of the utility reaches the outside world through: the
// settings store, the file choosers and message boxes, and the drive table
// from which each tool builds its own LoggerDrive.

#include "DriveTable.h"

#include <memory>

namespace kelsit::gui {

class Prompts;
class SettingsStore;

struct AppContext {
    SettingsStore* settings = nullptr;
    Prompts* prompts = nullptr;
    std::shared_ptr<const DriveTable> drives;
};

} // namespace kelsit::gui
