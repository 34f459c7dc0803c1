#pragma once
// Helpers shared by the tests: temp folders inside the sandbox, small files.

#include <windows.h>

#include <shlobj.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {

// Removes a tree without ever following a link: a linked folder is removed as a link.
inline void RemoveTree(const std::string& dir)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string path = dir + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                RemoveTree(path);
            else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryA(path.c_str());
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryA(dir.c_str());
}

// A fresh folder under the sandbox's temp folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir()
    {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        static int counter = 0;
        path_ = std::string(base) + "kelvaro-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter) + "-" + std::to_string(GetTickCount());
        CreateDirectoryA(path_.c_str(), nullptr);
    }
    ~TempDir() { RemoveTree(path_); }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "\\" + name; }

private:
    std::string path_;
};

inline bool WriteText(const std::string& path, const std::string& text)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = WriteFile(h, text.data(), DWORD(text.size()), &n, nullptr) && n == text.size();
    CloseHandle(h);
    return ok;
}

inline std::string ReadText(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char buf[65536];
    DWORD n = 0;
    while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n > 0)
        text.append(buf, n);
    CloseHandle(h);
    return text;
}

// Removes the settings files (the options file in the application-data folder, the one older
// set-ups kept in the Windows folder, and the one beside the program), so that a new main window
// starts from its defaults.
inline void ForgetSettings()
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    DeleteFileA((std::string(windows) + "\\Kelvaro.ini").c_str());
    char appData[MAX_PATH];
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        DeleteFileA((std::string(appData) + "\\Kelvaro\\Kelvaro.ini").c_str());
    char exe[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string folder(exe, n);
    DeleteFileA((folder.substr(0, folder.find_last_of('\\') + 1) + "Kelvaro.ini").c_str());
}

// Every file (with its content) and folder below root, by path.
inline std::map<std::string, std::string> Snapshot(const std::string& root)
{
    std::map<std::string, std::string> entries;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return entries;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string path = root + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            entries[path + "\\"] = "";
            entries.merge(Snapshot(path));
        } else {
            entries[path] = ReadText(path);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return entries;
}

// Creates a folder and the folders above it.
inline void MakeFolders(const std::string& path)
{
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

inline bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Holds the run lock as another copy's cleanup does, from a thread of its own (a lock belongs to
// a thread), for as long as it lives.
class OtherCopysRun {
public:
    OtherCopysRun()
        : thread_([this] {
              HANDLE mutex = CreateMutexA(nullptr, TRUE, "Local\\Kelvaro.CleanupRun");
              SetEvent(held_);
              WaitForSingleObject(release_, INFINITE);
              ReleaseMutex(mutex);
              CloseHandle(mutex);
          })
    {
        WaitForSingleObject(held_, INFINITE);
    }
    ~OtherCopysRun()
    {
        SetEvent(release_);
        thread_.join();
        CloseHandle(held_);
        CloseHandle(release_);
    }

private:
    HANDLE held_ = CreateEventA(nullptr, TRUE, FALSE, nullptr), release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread thread_;
};

namespace modal_input {
inline std::function<void()> input, end;
inline bool* ended = nullptr;
inline void CALLBACK Send(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (input)
        std::exchange(input, nullptr)();
}
inline void CALLBACK Stop(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    if (end) {
        *ended = true;
        std::exchange(end, nullptr)();
    }
}
} // namespace modal_input

// Runs `show` (a dialog's ShowModal) while a timer sends `input` once the dialog's modal loop
// runs. A dialog still open seconds later is ended by `end`, and `timedOut` tells so: a dialog
// that the input did not close fails its test instead of hanging it.
inline int ShowModalWithInput(const std::function<int()>& show, const std::function<void()>& input,
                              const std::function<void()>& end, bool& timedOut)
{
    modal_input::input = input;
    modal_input::end = end;
    timedOut = false;
    modal_input::ended = &timedOut;
    const UINT_PTR send = SetTimer(nullptr, 0, 300, modal_input::Send);
    const UINT_PTR stop = SetTimer(nullptr, 0, 5000, modal_input::Stop);
    const int result = show();
    KillTimer(nullptr, send);
    KillTimer(nullptr, stop);
    modal_input::input = modal_input::end = nullptr;
    return result;
}

} // namespace testing_support
