/*
 * Answers TComputerInfo's folder and drive questions. Folder handles the temporary-folder id
 * through TempFolder first. Otherwise a test's override wins, then the looked_ cache, and only
 * then LookUpFolder asks the environment or the shell and the answer is stored until ForgetFolders
 * or ClearFolders. TempFolder is never cached and turns an answer that is a drive root, the
 * Windows folder or the current folder into "". CleanableDrives probes each letter through the
 * test probe when one is set, else through the system.
 */
#include "platform/ComputerInfo.h"

#include <shlobj.h>

#include "platform/Wine.h"

namespace platform {

namespace {

// Only backslashes after the third character go: "D:\Temp\\" becomes "D:\Temp", while "C:\" keeps
// its backslash.
std::string WithoutTrailingBackslash(std::string path)
{
    // "C:\" keeps its backslash: without it the text means the current folder of drive C.
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

// "C:" and "C:\" are roots; "C:\x" or any longer path is not.
bool IsDriveRoot(const std::string& path)
{
    return (path.size() == 2 || (path.size() == 3 && path[2] == '\\')) && path[1] == ':';
}

std::string WindowsFolder()
{
    char buf[MAX_PATH];
    // A count of MAX_PATH or more is the size the folder would need, so it did not fit; that gives
    // "", as a failure (0) does.
    UINT n = GetWindowsDirectoryA(buf, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string();
}

std::string CurrentFolder()
{
    char buf[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, buf);
    return n > 0 && n < MAX_PATH ? std::string(buf, n) : std::string();
}

} // namespace

bool SameFolder(std::string a, std::string b)
{
    a = WithoutTrailingBackslash(std::move(a));
    b = WithoutTrailingBackslash(std::move(b));
    // Empty text never matches, so two failed lookups never count as the same folder.
    return !a.empty() && !b.empty() &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.c_str(), int(a.size()), b.c_str(), int(b.size())) ==
               CSTR_EQUAL;
}

std::string TComputerInfo::Folder(int csidl) const
{
    if (csidl == TempFolderId)
        return TempFolder();
    // An override is never stored in looked_, so removing it brings the cached or looked-up answer
    // back.
    if (auto it = overrides_.find(csidl); it != overrides_.end())
        return WithoutTrailingBackslash(it->second);
    if (auto it = looked_.find(csidl); it != looked_.end())
        return it->second;
    // An empty answer is cached too, so a failed lookup is not tried again until ForgetFolders.
    return looked_[csidl] = LookUpFolder(csidl);
}

std::string TComputerInfo::LookUpFolder(int csidl) const
{
    char buf[MAX_PATH] = "";
    if (csidl == CSIDL_WINDOWS)
        return WithoutTrailingBackslash(WindowsFolder());
    if (csidl == SystemDriveId || csidl == PublicFolderId || csidl == NativeProgramFilesId) {
        const char* variable = csidl == SystemDriveId ? "SystemDrive" : csidl == PublicFolderId ? "PUBLIC" : "ProgramW6432";
        const DWORD n = GetEnvironmentVariableA(variable, buf, sizeof buf);
        std::string value = n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
        if (value.empty() && csidl == SystemDriveId) {
            const std::string windows = WindowsFolder();
            // With no SystemDrive variable, the Windows folder's first two characters are used:
            // "C:\Windows" gives "C:".
            if (windows.size() >= 2 && windows[1] == ':')
                value = windows.substr(0, 2);
        }
        if (value.empty() && csidl == PublicFolderId &&
            SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, SHGFP_TYPE_CURRENT, buf))) {
            value = WithoutTrailingBackslash(buf);
            // The parent of the common Documents folder stands in for PUBLIC:
            // "C:\Users\Public\Documents" gives "C:\Users\Public", and a path without a backslash
            // gives "".
            value = value.substr(0, value.find_last_of('\\') == std::string::npos ? 0 : value.find_last_of('\\'));
        }
        return WithoutTrailingBackslash(value);
    }
    // Every other id goes to the shell, and a failure gives "".
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf)))
        return {};
    return WithoutTrailingBackslash(buf);
}

std::string TComputerInfo::TempFolder() const
{
    std::string path;
    if (auto it = overrides_.find(TempFolderId); it != overrides_.end()) {
        path = it->second;
    } else {
        char buf[MAX_PATH + 1];
        DWORD n = GetTempPathA(sizeof buf, buf);
        if (n > 0 && n < sizeof buf)
            path.assign(buf, n);
    }
    path = WithoutTrailingBackslash(std::move(path));
    // An override passes the same tests: "C:\" stays "C:\" after trimming, counts as a drive root,
    // and gives "".
    if (path.empty() || IsDriveRoot(path) || SameFolder(path, WindowsFolder()) || SameFolder(path, CurrentFolder()))
        return {};
    return path;
}

std::vector<std::string> TComputerInfo::CleanableDrives() const
{
    const std::string hostRoot = HostRootDrive();
    std::vector<std::string> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string root = "C:\\";
        root[0] = letter;
        const UINT type = driveType_ ? driveType_(root.c_str()) : GetDriveTypeA(root.c_str());
        if (type != DRIVE_FIXED && type != DRIVE_REMOTE)
            continue;
        // When HostRootDrive gives "", no letter is skipped.
        if (!hostRoot.empty() && SameFolder(root, hostRoot))
            continue;
        drives.push_back(root);
    }
    return drives;
}

std::string ExePath()
{
    char path[MAX_PATH * 2];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    return std::string(path, n);
}

std::string ExeFolder()
{
    std::string path = ExePath();
    // Without a backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the folder is "".
    return path.substr(0, path.find_last_of('\\') + 1);
}

} // namespace platform
