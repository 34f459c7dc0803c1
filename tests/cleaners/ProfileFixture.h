#pragma once
// A main window whose system folders lie in a fresh temp folder, for the cleaners' tests: no
// settings from disk, every option unchecked, and no drive at all for the whole-drive sweep
// unless a test gives it some.

#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "removal/RemovalSupport.h"

namespace cleaner_test {

using testing_support::MakeFolders;

// Every file below a folder, as paths relative to it, sorted; folders end with a backslash.
inline void ListTree(const std::string& root, const std::string& relative, std::vector<std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + (relative.empty() ? "" : "\\" + relative) + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        const std::string rel = relative.empty() ? name : relative + "\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(rel + "\\");
            ListTree(root, rel, out);
        } else {
            out.push_back(rel);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

inline std::vector<std::string> Tree(const std::string& root)
{
    std::vector<std::string> out;
    ListTree(root, "", out);
    std::sort(out.begin(), out.end());
    return out;
}

struct CleanerFixture : ::testing::Test {
    bool forgotten = (testing_support::ForgetSettings(), true);
    testing_support::TempDir root;
    TMainForm form;
    const std::string appData = root / "AppData", programFiles = root / "Program Files", profile = root / "Profile",
                      localAppData = root / "LocalAppData";

    CleanerFixture()
    {
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_APPDATA, appData);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_LOCAL_APPDATA, localAppData);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_PROGRAM_FILES, programFiles);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_PROFILE, profile);
        form.Run().ComputerInfoEx.SetDriveTypeProbe([](const char*) -> UINT { return DRIVE_NO_ROOT_DIR; });
    }

    // Writes a file (and its folders) below the fixture root; returns its full path.
    std::string Make(const std::string& relative, const std::string& text = "trace")
    {
        const std::string path = root / relative;
        MakeFolders(path.substr(0, path.find_last_of('\\')));
        EXPECT_TRUE(testing_support::WriteText(path, text)) << path;
        return path;
    }
    std::vector<std::string> Lines() const { return testing_support::Lines(form.Run()); }
    // A whole run's lines but the summary line that ends it (checked to be there).
    std::vector<std::string> RunLines() const { return removal_test::RunLines(form.Run()); }
    // Runs one routine as its own run would: lines and counters start afresh.
    void Run(void (*routine)(TRun&), bool simulate = false)
    {
        form.Run().ClearLines();
        form.Run().SimulateOnly = simulate;
        form.Run().CancelRequested = false;
        routine(form.Run());
    }
};

// The lines a removed file adds in a real run.
inline std::vector<std::string> FileRemovedLines(const std::string& tag, const std::string& path,
                                                 const std::string& ending = "\" has been removed successfully.")
{
    return {"Preparing to remove \"" + path + "\"...", tag + " File \"" + path + ending};
}

// Whether the file system keeps a file's creation time when its other times are written. Wine
// on Linux reports the inode's change time as the creation time, which every write of a time
// stamp moves on: there no program can keep a creation time, and tests cannot expect it.
inline bool CreationTimeKeepable()
{
    static const bool keepable = [] {
        testing_support::TempDir dir;
        const std::string probe = dir / "creation probe";
        testing_support::WriteText(probe, "p");
        WIN32_FILE_ATTRIBUTE_DATA before{}, after{};
        GetFileAttributesExA(probe.c_str(), GetFileExInfoStandard, &before);
        Sleep(20);
        HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        FILETIME old{0x10000000, 0x01c00000};
        SetFileTime(h, nullptr, &old, &old);
        CloseHandle(h);
        GetFileAttributesExA(probe.c_str(), GetFileExInfoStandard, &after);
        return CompareFileTime(&before.ftCreationTime, &after.ftCreationTime) == 0;
    }();
    return keepable;
}

// Lines taken two by two (a file's "Preparing" line and its own), sorted: the order in which a
// folder lists its entries is the file system's.
inline std::vector<std::string> Pairs(const std::vector<std::string>& lines, size_t from = 0, size_t to = SIZE_MAX)
{
    std::vector<std::string> pairs;
    for (size_t i = from; i + 1 < std::min(to, lines.size()); i += 2)
        pairs.push_back(lines[i] + "\n" + lines[i + 1]);
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

} // namespace cleaner_test
