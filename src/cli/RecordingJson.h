#pragma once
// The JSON that list --json and info --json give for a recording, in one place
// so that both name the same things the same way.

#include "recording/RecordingReader.h"
#include "recording/RecordingSummary.h"

#include <nlohmann/json.hpp>

#include <string>

namespace kelsit::cli {

using Json = nlohmann::ordered_json;

// The read's state for scripts: "whole", "damaged", "read_error", "stopped",
// "cannot_open" or "not_a_file".
const char* StateName(const RecordingRead& read);

// "file" and, for a path that is not UTF-8, "file_escaped" with its bytes as
// EscapeBytes writes them (JSON text cannot hold them as they are).
void AddFile(Json& item, const std::string& path);

// "size", "state" and, when the read stopped
// early, "damage": offset, converter code and reason; for a file that could
// not be opened, "error": the system's reason.
void AddRead(Json& item, const RecordingRead& read);

// The counts and times of a recording with a header.
void AddCounts(Json& item, const RecordingSummary& summary);

// The whole document as text; bytes that are not UTF-8 in other values are replaced.
std::string JsonText(const Json& document);

} // namespace kelsit::cli
