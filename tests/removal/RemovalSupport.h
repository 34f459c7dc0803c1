#pragma once
// Helpers of the removal tests: a second process that holds a file open, links to directories,
// and files of a given size.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"

namespace removal_test {

using testing_support::Lines;
using testing_support::RunLines;

// The test exe started again with this first argument holds a file open (see main.cpp).
inline constexpr char kHoldArgument[] = "--hold-file";
int HoldFileMain(int argc, char** argv);

// Holds a file open in a second process, without sharing, until destroyed.
class FileHolder {
public:
    explicit FileHolder(const std::string& path);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;
    bool Holding() const { return holding_; }

private:
    HANDLE ready_ = nullptr, release_ = nullptr;
    PROCESS_INFORMATION process_{};
    bool holding_ = false;
};

// Makes `link` a symbolic link to the directory `target` and removes it again when destroyed
// (the link only). Under Wine, where CreateSymbolicLinkA creates nothing, the link is a Unix
// one made from the Linux side, which Wine shows as a reparse point; both ends must lie inside
// the sandbox. Ok() tells whether the link exists; Why() says why not.
class DirectoryLink {
public:
    DirectoryLink(std::string link, const std::string& target);
    ~DirectoryLink();
    DirectoryLink(const DirectoryLink&) = delete;
    DirectoryLink& operator=(const DirectoryLink&) = delete;
    bool Ok() const { return ok_; }
    const std::string& Why() const { return why_; }
    const std::string& Path() const { return link_; }

private:
    std::string link_, unixLink_, why_;
    bool ok_ = false;
};

// Under Wine: the Unix path of a Windows path inside the sandbox ("" elsewhere), and a Unix
// program from /bin started with arguments (not waited for: the caller polls for the effect).
std::string UnixPathInSandbox(const std::string& path);
bool StartUnixProgram(const std::string& program, const std::vector<std::string>& args);

// Makes `link` a symbolic link to the file `target` (a Unix link under Wine, made from the Linux
// side, both ends inside the sandbox; Wine shows it as a plain file) and removes the link again
// when destroyed.
class FileLink {
public:
    FileLink(std::string link, const std::string& target);
    ~FileLink();
    FileLink(const FileLink&) = delete;
    FileLink& operator=(const FileLink&) = delete;
    bool Ok() const { return ok_; }
    const std::string& Why() const { return why_; }

private:
    std::string link_, unixLink_, why_;
    bool ok_ = false;
};

// Whether the platform refuses to open a read-only file for writing, as Windows does. Wine run
// by root does not (root may write any file), so there a read-only file is not "locked".
bool ReadOnlyRefusesWriting();

// Creates a file of `size` bytes of the given fill.
bool MakeFile(const std::string& path, size_t size, char fill = 'k');
unsigned long long SizeOf(const std::string& path);

// Files scheduled for deletion at the next start (PendingFileRenameOperations), as given to
// MoveFileExA; and the removal of those below a folder (a test leaves none behind).
std::vector<std::string> ScheduledDeletions();
void UnscheduleBelow(const std::string& folder);

} // namespace removal_test
