#pragma once
// Messages that more than one front end shows, kept verbatim in one place.

namespace kelsit {

inline constexpr const char* kLoggerNotFoundMessage = "Could not find RKM1 attached to system!";
inline constexpr const char* kDestinationOnLoggerMessage = "Can't extract files back to RKM1!";
inline constexpr const char* kScheduleReadErrorMessage = "Error reading file!";
// A file read as a schedule that does not begin with one.
inline constexpr const char* kInvalidScheduleFileMessage = "Invalid file!";
// A schedule or calibration file that cannot be opened, and one not written whole.
inline constexpr const char* kSaveFileErrorMessage = "Error saving file!";
inline constexpr const char* kSaveDataErrorMessage = "Error saving data to file!";
inline constexpr const char* kCalibrationSavedMessage =
    "Calibration file saved successfully.  Unplug RKM1 USB connection to initiate calibration.";

// A program ended by SIGTERM, SIGINT or SIGHUP (the signal's name first), and
// the one it ended while converting a file (the file's path second).
inline constexpr const char* kStoppedBySignalMessage = "stopped by %s";
inline constexpr const char* kCutShortBySignalMessage =
    "stopped by %s: '%s' was cut short, its CSV files are removed and it stays where it was";

// The company key both desktop programs keep their settings under
// (~/.config/Drovane Data Ltd./).
inline constexpr const char* kCompanyKey = "Drovane Data Ltd.";

} // namespace kelsit
