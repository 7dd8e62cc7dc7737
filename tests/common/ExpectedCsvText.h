/*
 * Fixes the label lines, the sample header's value line and the composite preamble as text to the
 * byte. The value line and the preamble are both worked out by hand from SampleHeader(), so a
 * field changed there must be changed in both. Lines end in CRLF, also inside the quoted notes,
 * whose inner quotes are not doubled. Integers appear scaled: latitude -451234567 is -45.1234567
 * and firmware 111 is 1.11, but companion 115 is 1.15 only in the preamble. The Excel date stays
 * in UTC: 14:56:07.890 is 53767.89 of 86400 seconds, hence .62231354, whatever the tests' time
 * zone.
 */
#pragma once
// Literal texts the CSV outputs must hold, written out from the line formats.

inline constexpr const char* kHdrLabels6V =
    "Record Type, Signature, FileType, RKM1 Firmware Version, Record Version, Station Series, Chainage(m), "
    "File Start Date(ms), Off Duration(ms), Cycle Duration(ms), Wave Print Interval(mins), "
    "Meter Range(0=6V 1=20V 2=60V 3=150V), On Offset(ms), Off Offset(ms), Latitude(deg), Longitude(deg), "
    "Altitude(m), Notes, Serial Number, Digital Filter, No GPS Mode, Extended Low Range, Cycle On First, "
    "TVX1 Firmware Version, UTC Offset, GPS Type, File Start Date(Excel)\r\n";

// Differs from kHdrLabels6V in the Meter Range label alone, where code 0 reads 12V instead of 6V.
// Columns and order are the same, so a change to one text belongs in the other too.
inline constexpr const char* kHdrLabels12V =
    "Record Type, Signature, FileType, RKM1 Firmware Version, Record Version, Station Series, Chainage(m), "
    "File Start Date(ms), Off Duration(ms), Cycle Duration(ms), Wave Print Interval(mins), "
    "Meter Range(0=12V 1=20V 2=60V 3=150V), On Offset(ms), Off Offset(ms), Latitude(deg), Longitude(deg), "
    "Altitude(m), Notes, Serial Number, Digital Filter, No GPS Mode, Extended Low Range, Cycle On First, "
    "TVX1 Firmware Version, UTC Offset, GPS Type, File Start Date(Excel)\r\n";

// The value line of SampleHeader().
inline constexpr const char* kSampleHdrValues =
    "0,305419896,255,1.11,3,42,1500,451234567890,200,1000,5,2,1200,1500,-45.1234567,123.4567890,65535,"
    "\"Line one, \"quoted\"\r\nLine two\",4000000000,1,0,0,1,115,60,2,41748.62231354\r\n";

// Single points are labelled in volts with AC ahead of DC, while the paired columns further down
// are in millivolts with DC ahead of AC.
inline constexpr const char* kPointLabels =
    "Record Type, Data Point Time(ms), AC Volts(V), DC Volts(V), Data Point Time(Excel)\r\n";

// A fix's time goes under the same two labels as a data point's, in milliseconds second and as an
// Excel date last, with the position and satellite columns between them.
inline constexpr const char* kGpsLabels =
    "Record Type, Data Point Time(ms), Latitude(deg), Longitude(deg), Altitude(m), Sats Visible, "
    "Sats In Solution, Solution Valid, Data Point Time(Excel)\r\n";

// One row holds a whole cycle, on reading first. In SmallRecording D2 (on) pairs with D3 (off), so
// their DC values -1200 and -850 belong under the first two columns.
inline constexpr const char* kOnFirstColumns =
    "Data Point On DC(mV), Data Point Off DC(mV), Date(DDMMYY UTC), On Start Time(HHMMSS UTC), "
    "Off Start Time(HHMMSS UTC), Data Point On AC(mV), Data Point Off AC(mV), Data Point On Time(ms), "
    "Data Point Off Time(ms), Data Point On Time(Excel), Data Point Off Time(Excel)\r\n";

// The same eleven columns with each on/off pair swapped and the date still third, so a reader
// going by position must know which phase the cycle starts with.
inline constexpr const char* kOffFirstColumns =
    "Data Point Off DC(mV), Data Point On DC(mV), Date(DDMMYY UTC), Off Start Time(HHMMSS UTC), "
    "On Start Time(HHMMSS UTC), Data Point Off AC(mV), Data Point On AC(mV), Data Point Off Time(ms), "
    "Data Point On Time(ms), Data Point Off Time(Excel), Data Point On Time(Excel)\r\n";

// The COMPOSITE preamble of SampleHeader(), up to and including the two empty lines.
inline constexpr const char* kSamplePreamble = "RKM1 Datalogger Composite CSV Data File\r\n"
                                               "\r\n"
                                               "RKM1 Firmware Version,1.11\r\n"
                                               "Record Version,3\r\n"
                                               "Station Series,42\r\n"
                                               "Chainage(m),1500\r\n"
                                               "File Start Date(ms),451234567890\r\n"
                                               "Off Duration(ms),200\r\n"
                                               "Cycle Duration(ms),1000\r\n"
                                               "Wave Print Interval(mins),5\r\n"
                                               "Meter Range(0=6V 1=20V 2=60V 3=150V),2\r\n"
                                               "On Offset(ms),1200\r\n"
                                               "Off Offset(ms),1500\r\n"
                                               "Latitude(deg),-45.1234567\r\n"
                                               "Longitude(deg),123.4567890\r\n"
                                               "Altitude(m),65535\r\n"
                                               "Notes,\"Line one, \"quoted\"\r\nLine two\"\r\n"
                                               "Serial Number,4000000000\r\n"
                                               "Digital Filter,1\r\n"
                                               "No GPS Mode,0\r\n"
                                               "Extended Low Range,0\r\n"
                                               "Cycle On First,1\r\n"
                                               "TVX1 Firmware Version,1.15\r\n"
                                               "UTC Offset,60\r\n"
                                               "GPS Type,2\r\n"
                                               "File Start Date(Excel),41748.62231354\r\n"
                                               "\r\n"
                                               "\r\n";
