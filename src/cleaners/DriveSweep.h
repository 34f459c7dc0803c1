#pragma once
// The whole-drive sweep's name matcher and its file-time unit.

#include <windows.h>

#include <string>
#include <string_view>

namespace cleaners {

// A local date and time: days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// True when name matches mask as the system's directory search reads it (platform/Mask.h): "*.tmp"
// matches "~DF12.TMP" and "a.b.tmp". Unless caseSensitive, letters match in either case.
bool WildcardMatch(std::string_view name, std::string_view mask, bool caseSensitive);

// The file's creation, last-write and last-access times as local date-times; all 0 first, and a
// time that cannot be converted stays 0. False when the file cannot be opened for reading or its
// times cannot be read. A folder is no file here: its open fails.
bool GetFileTimes(const std::string& fileName, TDateTime& created, TDateTime& modified, TDateTime& accessed);

// Writes the three times (local date-times) to the file, opened for writing. A time of 0 (one
// that could not be read) is left as it is. Never through a link: a path that is a symbolic
// link or junction is not written. True when SetFileTime succeeded.
bool SetFileTimes(const std::string& fileName, TDateTime created, TDateTime modified, TDateTime accessed);

// Conversions, exact to the millisecond both ways.
TDateTime DateTimeFromSystemTime(const SYSTEMTIME& time);
bool SystemTimeFromDateTime(TDateTime value, SYSTEMTIME& time);
// The current local date and time.
TDateTime Now();

} // namespace cleaners
