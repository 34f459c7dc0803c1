#pragma once
// Small helpers the cleaners share: a fixed folder below a system folder, and a found file's
// name part in lower case.

#include <string>
#include <string_view>

#include "platform/ComputerInfo.h"

namespace cleaners {

// The system folder for csidl followed by tail (which begins with a backslash), or "" when the
// system does not know the folder: the tail alone would name a folder of the current drive.
std::string SystemSubfolder(const platform::TComputerInfo& info, int csidl, std::string_view tail);

// The name part of a path (after its last backslash), turned to lower case in the user's
// locale, as the cleaners compare names.
std::string LowerCaseName(std::string_view path);

} // namespace cleaners
