#pragma once
// Messages that more than one front end shows, kept verbatim in one place.

namespace kelsit {

inline constexpr const char* kLoggerNotFoundMessage = "Could not find RKM1 attached to system!";
inline constexpr const char* kDestinationOnLoggerMessage = "Can't extract files back to RKM1!";
inline constexpr const char* kScheduleReadErrorMessage = "Error reading file!";

} // namespace kelsit
