#pragma once
// TComputerInfo: the system folders the cleaners work in, and the drives they may visit.
//
// A folder comes without a trailing backslash, "" when the system does not know it. Tests (and
// nothing else) point a folder at a fixture with SetFolder; the override wins over the lookup.

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace platform {

class TComputerInfo {
public:
    // The user's temporary folder, in the same key space as the CSIDL_ values.
    static constexpr int TempFolderId = -1;
    // The system drive ("C:", no backslash), the shared Public folder ("C:\Users\Public"), and
    // the 64-bit program folder as a 32-bit program on 64-bit Windows is told it (ProgramW6432;
    // "" elsewhere), in the same key space.
    static constexpr int SystemDriveId = -2;
    static constexpr int PublicFolderId = -3;
    static constexpr int NativeProgramFilesId = -4;

    // The folder for a CSIDL_ value (CSIDL_COOKIES, CSIDL_HISTORY, CSIDL_INTERNET_CACHE,
    // CSIDL_RECENT, CSIDL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_PROFILE, CSIDL_WINDOWS,
    // CSIDL_PROGRAM_FILES, CSIDL_PERSONAL, ...) or one of the ids above. Each is looked up once
    // (under Wine a lookup reads and writes a dozen registry values) until ForgetFolders; a run
    // forgets them as it starts.
    std::string Folder(int csidl) const;
    void ForgetFolders() { looked_.clear(); }

    // The user's temporary folder. The system's lookup falls back to the Windows folder or the
    // current directory when TMP and TEMP are unset: such an answer, a drive root or an empty
    // text is no temporary folder, and gives "" (nothing is cleaned for it).
    std::string TempFolder() const;

    void SetFolder(int csidl, std::string path) { overrides_[csidl] = std::move(path); }
    void ClearFolders()
    {
        overrides_.clear();
        looked_.clear();
    }

    // The roots ("C:\") of the drives a cleaner may visit: fixed (3) or network (4), A to Z, and
    // under Wine never the letter that maps the host's own root folder.
    std::vector<std::string> CleanableDrives() const;
    // Tests replace the drive list (fixture drives of every type are set up in the sandbox).
    void SetDriveTypeProbe(UINT (*probe)(const char* root)) { driveType_ = probe; }

private:
    std::map<int, std::string> overrides_;
    std::string LookUpFolder(int csidl) const;
    mutable std::map<int, std::string> looked_; // Folder's answers (TempFolder is asked each time)
    UINT (*driveType_)(const char* root) = nullptr;
};

// True when two paths name the same folder: compared without regard to letter case and to one
// trailing backslash.
bool SameFolder(std::string a, std::string b);

// The path of the running program's executable file, and its folder (with a trailing backslash).
std::string ExePath();
std::string ExeFolder();

} // namespace platform
