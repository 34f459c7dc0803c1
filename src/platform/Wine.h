#pragma once
#include <string>

namespace platform {

// Under Wine: the drive letter ("Z:\") that maps the host's root folder, or "" when none does.
// On Windows always "". The cleaners never sweep or clean such a drive.
std::string HostRootDrive();

// True when running under Wine.
bool IsWine();

} // namespace platform
