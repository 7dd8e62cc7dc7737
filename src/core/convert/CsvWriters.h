#pragma once
// The HDR, RKM, WAV and GPS CSV files: header lines and one value line per
// record. Every "\n" of a line is stored as "\r\n", the spreadsheets' line end.

#include "io/OutputFile.h"
#include "recording/DataFileRecords.h"
#include "recording/HeaderFields.h"

#include <string>
#include <string_view>

namespace kelsit {

enum class HdrFileOutcome { Written, CannotCreate, WriteFailed };

// Creates the HDR file, writes its label and value lines and closes it.
HdrFileOutcome WriteHdrFile(const std::string& path, const HeaderRecord& header);

// printf into the end of a string; for the once-per-file header texts.
void AppendPrintf(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Label lines of the files that stay open while records are read.
void WriteRkmHeaderLine(OutputFile& file);
void WriteWavHeaderLine(OutputFile& file);
void WriteGpsHeaderLine(OutputFile& file);

// One value line per record.
void AppendDataPointLine(OutputFile& file, const DataPointRecord& point);
void AppendWavePointLine(OutputFile& file, const WavePointRecord& point);
void AppendGpsPointLine(OutputFile& file, const GpsPointRecord& point);

} // namespace kelsit
