/*
 * Builds a path below a system folder and takes a path's name part in lower case; both find
 * backslashes through the removal helpers.
 */
#include "cleaners/Folders.h"

#include <windows.h>

#include "removal/SafeDelete.h"

namespace cleaners {

std::string SystemSubfolder(const platform::TComputerInfo& info, int csidl, std::string_view tail)
{
    std::string folder = info.Folder(csidl);
    if (folder.empty())
        return {};
    // Example: "C:\" with tail "\Logs" gives "C:\Logs", not a doubled backslash.
    if (removal::EndsWithBackslash(folder)) // a drive root keeps its backslash
        folder.pop_back();
    return folder.append(tail);
}

std::string LowerCaseName(std::string_view path)
{
    const size_t slash = removal::LastBackslash(path);
    std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (!name.empty())
        CharLowerBuffA(name.data(), DWORD(name.size()));
    return name;
}

} // namespace cleaners
