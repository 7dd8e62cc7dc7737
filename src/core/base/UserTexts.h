#pragma once
// Messages that more than one front end shows, kept verbatim in one place.

namespace kelsit {

inline constexpr const char* kLoggerNotFoundMessage = "Could not find RKM1 attached to system!";
inline constexpr const char* kDestinationOnLoggerMessage = "Can't extract files back to RKM1!";
inline constexpr const char* kScheduleReadErrorMessage = "Error reading file!";
// A schedule or calibration file that cannot be opened, and one not written whole.
inline constexpr const char* kSaveFileErrorMessage = "Error saving file!";
inline constexpr const char* kSaveDataErrorMessage = "Error saving data to file!";
inline constexpr const char* kCalibrationSavedMessage =
    "Calibration file saved successfully.  Unplug RKM1 USB connection to initiate calibration.";

} // namespace kelsit
