#pragma once
// The whole-drive sweep's name matcher and its file-time unit.

#include <windows.h>

#include <string>

namespace cleaners {

// A local date and time: days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// True when name matches mask ('?' one character, '*' any run). Unless caseSensitive, both are
// upper-cased in the user's locale first. A '*' takes the name up to the first occurrence of the
// mask character after it (no backtracking): "*.tmp" matches "~DF12.TMP" but not "a.b.tmp".
// A '*' followed by '*' or '?' throws std::invalid_argument("Invalid mask").
bool WildcardMatch(std::string name, std::string mask, bool caseSensitive);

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
