// File removal primitives: every file and directory the program removes goes through here.
// Success is judged by the effect (the file or directory no longer exists), never by a call's
// result, save the exclusive delete-on-close open of a plain delete, which the system honours
// on close; nothing here follows a symbolic link or junction, and no command interpreter runs.
// Access lists are changed only where a removal was refused for want of rights, and put back.
#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/Handle.h"
#include "run/Run.h"
#include "platform/Links.h"
#include "platform/LongPath.h"
#include "removal/Protection.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"

namespace {

bool IsFile(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileExists(const std::string& path)
{
    return IsFile(platform::FileAttributes(path));
}

bool DirectoryExists(const std::string& path)
{
    return IsDirectory(platform::FileAttributes(path));
}

bool IsLink(const std::string& path)
{
    return platform::IsLinkAt(path);
}

bool NotFound(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The exclusive open of the lock test: read and write, no sharing. A link is opened as itself.
platform::THandle OpenExclusive(const std::string& path, DWORD extraAccess, DWORD extraFlags)
{
    return platform::THandle(platform::OpenFile(path, GENERIC_READ | GENERIC_WRITE | extraAccess, 0, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | extraFlags));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Files

bool TRun::RemoveFile(const std::string& path, bool forceSecure, bool countSize)
{
    const bool removed = RemoveFileOnce(path, forceSecure, countSize);
    if (!removed && !SimulateOnly)
        leftFiles_.push_back(path);
    return removed;
}

bool TRun::HoldsLeftFile(const std::string& folder) const
{
    const std::string inside = StripTrailingBackslash(folder) + "\\";
    return std::ranges::any_of(leftFiles_, [&](const std::string& path) {
        // A name the code page could not hold names no file: the real one is taken to be there.
        return path.starts_with(inside) &&
               (platform::HoldsWildcard(path) || platform::FileAttributes(path) != INVALID_FILE_ATTRIBUTES);
    });
}

bool TRun::RemoveFileOnce(const std::string& path, bool forceSecure, bool countSize)
{
    // In Analyze every file a cleaner hands over counts towards the space found; in a real run a
    // file counts towards the freed space once it is gone, never when it was left. The exclusive
    // open below tells that the file is itself and no link, so its size can be read by the path;
    // FileSizeOf's own open (a quarter of a millisecond under Wine, more than the delete) is
    // needed only when that open fails.
    lastKept_.reset();
    const bool real = !removal::IsBlank(path) && !SimulateOnly;
    // A name the code page could not hold comes back with "?" in its place: no such file exists,
    // and the real one is still there. Never report it removed.
    if (platform::HoldsWildcard(path)) {
        ShowProgress(path);
        return false;
    }
    // What must stay is neither touched nor counted, in Analyze too.
    lastKept_ = Protection.WhyKept(path);
    if (lastKept_) {
        ShowProgress(path);
        return false;
    }
    if (countSize && !real)
        AddFreedSpace(path);
    ShowProgress(path);
    // A missing file and an Analyze run both end here with true and without a trace.
    if (!real)
        return true;
    const bool plainDelete = Options.Checked("radioNormalDelete") && !forceSecure;
    unsigned long long bytes = 0; // the file's size, counted once it is gone
    try {
        // The lock test's exclusive open also answers whether the file exists, and for a plain
        // delete it carries the delete itself (marked, done on close): one open instead of an
        // existence test, a lock test and a DeleteFileA. Its failures take the long way below.
        platform::THandle file = OpenExclusive(path, plainDelete ? DELETE : 0, 0);
        const DWORD error = GetLastError();
        if (file) {
            // A link is never followed: not one that a walked folder has become since the walk,
            // and not a link to a file under Wine, whose open is its target's. Nothing has been
            // done to the file yet.
            if (linkCheck_.LeadsElsewhere(file.Get(), path, [&] { return LinkOnTheWay(path); }))
                return false;
            // The size by the path: asking the handle would cost more than the delete under Wine.
            if (countSize)
                bytes = std::max<LONGLONG>(platform::FileSizeAt(path), 0);
            AddReport("Preparing to remove \"" + path + "\"...");
            // Marked for deletion through a handle that nobody else's may share: closing it is
            // the system's promise that the file goes. No test left to make.
            FILE_DISPOSITION_INFO disposition{TRUE};
            const bool marked =
                plainDelete && SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
            file.Reset(); // unlocks the file; if marked, deletes it
            if (marked) {
                if (countSize)
                    AddFreedBytes(bytes);
                return true;
            }
            if (plainDelete)
                DeleteFileNormally(path);
            else
                ShredFile(path, PassCount(), countSize);
        } else if (NotFound(error)) {
            if (countSize)
                AddFreedBytes(0);
            return true;
        } else {
            if (countSize)
                bytes = FileSizeOf(path);
            if (!FileExists(path)) {
                if (countSize)
                    AddFreedBytes(0);
                return true;
            }
            if (LinkOnTheWay(path) || (platform::UnderWine() && IsLink(path)))
                return false;
            AddReport("Preparing to remove \"" + path + "\"...");
            if (IsFileLocked(path)) {
                // held by another process, read-only or not writable: left alone
            } else if (plainDelete) {
                DeleteFileNormally(path);
            } else {
                ShredFile(path, PassCount(), countSize);
            }
        }
    } catch (...) {
        // judged by existence alone
    }
    const bool gone = !FileExists(path);
    if (countSize)
        AddFreedBytes(gone ? bytes : 0); // a file left frees nothing (the figures still move on)
    return gone;
}

void TRun::ShredFile(const std::string& path, int passes, bool extraOption)
{
    const std::string quoted = removal::QuoteArgument(path);
    if (quoted.empty())
        return;
    RunHiddenAndWait("kv -p " + std::to_string(passes) + (extraOption ? " -s -q -x " : " -s -q ") + quoted);
}

bool TRun::DeleteFileNormally(const std::string& path)
{
    if (!FileExists(path))
        return true;
    if (platform::DeleteFilePath(path))
        return true;
    // What "del" was meant to do, without a command interpreter that would read %NAME%, & or ^
    // in the path: delete by the \\?\ form; a read-only file stays, as it does for "del".
    removal::DeleteStubbornFile(path);
    return !FileExists(path);
}

bool TRun::IsFileLocked(const std::string& path)
{
    if (OpenExclusive(path, 0, 0))
        return false;
    return FileExists(path); // a missing file is not locked
}

bool TRun::OverwriteFile(const std::string& path)
{
    if (SimulateOnly)
        return true;
    const int passes = Options.Checked("chkUseSecureDelete") ? 1 : PassCount();
    bool denied = false;
    if (OverwritePasses(path, passes, denied))
        return true;
    if (!denied)
        return false;
    // Refused for want of rights: the user is given them for the overwrite, and the file's
    // access list is put back afterwards.
    GrantFullAccess(path);
    const bool written = OverwritePasses(path, passes, denied);
    RevokeAccess(path);
    return written;
}

bool TRun::OverwritePasses(const std::string& path, int passes, bool& denied)
{
    std::vector<char> zeros;
    for (int pass = 0; pass < passes; ++pass) {
        const platform::THandle file(platform::OpenFile(path, GENERIC_WRITE, 0, OPEN_EXISTING,
                                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
        if (!file) {
            denied = GetLastError() == ERROR_ACCESS_DENIED;
            return false;
        }
        // Only the file's own bytes: never through a link, never into one.
        FILE_ATTRIBUTE_TAG_INFO tag{};
        LARGE_INTEGER size{};
        bool ok = GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof tag) &&
                  !(tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                  !platform::HandleLeadsElsewhere(file.Get(), path) && GetFileSizeEx(file.Get(), &size);
        if (ok && zeros.empty() && size.QuadPart > 0)
            zeros.resize(size_t(std::min<LONGLONG>(size.QuadPart, 1 << 20)));
        for (LONGLONG left = size.QuadPart; ok && left > 0;) {
            DWORD chunk = DWORD(std::min<LONGLONG>(left, LONGLONG(zeros.size()))), written = 0;
            ok = WriteFile(file.Get(), zeros.data(), chunk, &written, nullptr) && written == chunk;
            left -= chunk;
        }
        ok = ok && FlushFileBuffers(file.Get());
        if (!ok)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Directories

platform::THandle TRun::OpenFolderToRemove(const std::string& path)
{
    // As RemoveDirectory opens it (the link itself where the system has them), and its way checked
    // as a file's is: a folder swapped for a link since the walk, or lying behind one, is left for
    // the walk to take as itself.
    platform::THandle folder(platform::OpenFile(path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
    if (folder && linkCheck_.LeadsElsewhere(folder.Get(), path, [&] { return LinkOnTheWay(path); }))
        folder.Reset();
    return folder;
}

bool TRun::RemoveEmptiedFolders(const std::string& path, const std::vector<std::string>& walkedDirs)
{
    // The tree's own folder first: its name then vouches for every folder below it (TLinkCheck).
    platform::THandle top = OpenFolderToRemove(path);
    if (!top)
        return false;
    // Deepest first, whatever order the walk found them in: each is empty when its turn comes.
    std::vector<const std::string*> dirs;
    dirs.reserve(walkedDirs.size());
    for (const std::string& dir : walkedDirs)
        dirs.push_back(&dir);
    std::ranges::stable_sort(dirs, std::greater<>(), [](const std::string* dir) { return std::ranges::count(*dir, '\\'); });
    // Marked for deletion through its own handle, closed at once: refused for a folder that is
    // not empty.
    FILE_DISPOSITION_INFO disposition{TRUE};
    for (const std::string* dir : dirs) {
        const platform::THandle folder = OpenFolderToRemove(*dir);
        if (!folder || !SetFileInformationByHandle(folder.Get(), FileDispositionInfo, &disposition, sizeof disposition))
            return false;
    }
    if (!SetFileInformationByHandle(top.Get(), FileDispositionInfo, &disposition, sizeof disposition))
        return false;
    top.Reset();
    return !DirectoryExists(path);
}

bool TRun::RemoveDirectoryTree(const std::string& path, const std::vector<std::string>* walkedDirs)
{
    lastKept_.reset();
    ShowProgress(path);
    if (!DirectoryExists(path))
        return true;
    // A folder that is kept, lies in one, or holds a kept item anywhere below stays whole.
    lastKept_ = Protection.WhyKeptTree(path, !walkedDirs);
    if (lastKept_)
        return false;
    if (SimulateOnly)
        return true;
    if (LinkOnTheWay(path))
        return false;
    // A file that a removal left stays, and so does every folder above it: the tree removal
    // would take it along unshredded, after the line that said it was left.
    if (HoldsLeftFile(path))
        return false;
    AddReport("Preparing to remove directory \"" + path + "\"...");

    ProcessMessages();
    if (walkedDirs && RemoveEmptiedFolders(path, *walkedDirs))
        return true;
    // In-process, never through the shell's file operation: that walks through links into what
    // they point to, and it builds its paths in MAX_PATH buffers. A tree deeper than that once
    // made it delete files of the current directory instead (seen under Wine). RemoveTree works
    // on the \\?\ form at any depth and removes each link as itself.
    bool denied = false;
    removal::RemoveTree(path, &denied);
    if (denied && DirectoryExists(path)) {
        // Refused for want of rights: the folder (for what it holds) and its parent (for the
        // folder itself) are opened to the user for a second try, and put back as they were.
        // A drive root keeps its backslash: "X:" alone is the drive's current directory.
        const std::string folder = StripTrailingBackslash(path);
        const size_t slash = removal::LastBackslash(folder);
        const std::string parent =
            slash == std::string::npos ? std::string() : StripTrailingBackslash(folder.substr(0, slash + 1));
        const std::string parentFolder = parent.size() == 2 && parent[1] == ':' ? parent + "\\" : parent;
        // Only what this call opened is put back here: a grant of a caller (the folder that a
        // cleaner opened for its walk) stays until that caller revokes it.
        const bool folderGranted = GrantAccess(folder, true);
        const bool parentGranted = !parentFolder.empty() && GrantAccess(parentFolder, false);
        removal::RemoveTree(path);
        if (parentGranted)
            RevokeAccess(parentFolder);
        if (folderGranted && DirectoryExists(folder))
            RevokeAccess(folder);
        else if (folderGranted)
            std::erase_if(grantedAccess_, [&](const TGrantedAccess& g) { return g.path == folder; });
    }
    return !DirectoryExists(path);
}

// ---------------------------------------------------------------------------------------------
// Access rights and processes

void TRun::GrantFullAccess(const std::string& path)
{
    GrantAccess(path, true);
}

bool TRun::GrantAccess(const std::string& path, bool inherited)
{
    // An Analyze run changes no access list. A path granted before keeps the list it had first;
    // a link is left alone, since the list that would change is that of its target.
    if (SimulateOnly || removal::IsBlank(path) || IsLink(path) ||
        std::ranges::any_of(grantedAccess_, [&](const TGrantedAccess& g) { return g.path == path; }))
        return false;
    std::vector<unsigned char> original = removal::AccessListOf(path);
    if (original.empty() || !removal::GrantUserFullControl(path, inherited))
        return false;
    grantedAccess_.push_back({path, std::move(original)});
    if (OnAccessChange)
        OnAccessChange(path, true);
    return true;
}

void TRun::RevokeAccess(const std::string& path)
{
    const auto granted =
        std::ranges::find_if(grantedAccess_, [&](const TGrantedAccess& g) { return g.path == path; });
    if (granted == grantedAccess_.end())
        return;
    const std::vector<unsigned char> original = std::move(granted->original);
    grantedAccess_.erase(granted);
    if (IsLink(path))
        return; // replaced by a link since: its target's list is not ours to write
    removal::RestoreAccessList(path, original);
    if (OnAccessChange)
        OnAccessChange(path, false);
}

bool TRun::ScheduleDeleteAtReboot(const std::string& path)
{
    // A name the code page could not hold names no file: nothing real would be scheduled.
    if (removal::IsBlank(path) || platform::HoldsWildcard(path))
        return false;
    if (ScheduleDeleteHook)
        return ScheduleDeleteHook(path);
    return platform::MovePath(path, "", MOVEFILE_DELAY_UNTIL_REBOOT);
}

int TRun::RunHiddenAndWait(const std::string& commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0'); // CreateProcessA may write into its command line
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    const platform::THandle thread(process.hThread), child(process.hProcess);
    DWORD exitCode = 0;
    if (WaitForSingleObject(child.Get(), INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(child.Get(), &exitCode))
        return int(exitCode);
    return -1;
}

int TRun::PassCount() const
{
    return ::PassCount(Options);
}

std::string TRun::StripTrailingBackslash(const std::string& path)
{
    return removal::EndsWithBackslash(path) ? path.substr(0, path.size() - 1) : path;
}

// ---------------------------------------------------------------------------------------------
// The walker's callbacks

void TRun::CollectFoundItems(const std::string& folder, const std::string& mask, bool recursive,
                                  bool cancellable)
{
    FoundFiles.clear();
    FoundDirs.clear();
    RecurseDir->Mask = mask;
    RecurseDir->Directory = folder;
    RecurseDir->RecurseSubDirs = recursive;
    RecurseDir->Stopped = cancellable && CancelRequested;
    RecurseDir->Execute();
    RecurseDir->RecurseSubDirs = true;
}

bool TRun::CollectFoundItemsOnce(const std::string& folder)
{
    for (const TKeptWalk& walk : keptWalks_)
        if (walk.folder == folder) {
            FoundFiles = walk.files;
            FoundDirs = walk.dirs;
            return true;
        }
    CollectFoundItems(folder, "*.*");
    // A cancelled walk is not whole: it is not kept.
    if (!CancelRequested)
        keptWalks_.push_back({folder, FoundFiles, FoundDirs});
    return false;
}

void TRun::RecurseDirFileFound(const std::string& fileName)
{
    RecurseDir->Stopped = CancelRequested;
    FoundFiles.push_back(fileName);
    ProcessMessagesEvery(kProgressPumpMs, progressPumpTick_);
}

void TRun::RecurseDirDirFound(const std::string& dirName)
{
    // The start directory itself is never collected, with or without its trailing backslash.
    const std::string& start = RecurseDir->Directory;
    if (dirName == start ||
        (start.size() == dirName.size() + 1 && start.back() == '\\' && start.starts_with(dirName))) {
        AddWalkRoot(dirName);
        return;
    }
    FoundDirs.push_back(dirName);
}

// ---------------------------------------------------------------------------------------------
// Links met after the walk

void TRun::AddWalkRoot(const std::string& root)
{
    std::string folder = StripTrailingBackslash(root);
    if (std::ranges::find(walkRoots_, folder) != walkRoots_.end())
        return;
    if (walkRoots_.size() >= 64)
        walkRoots_.erase(walkRoots_.begin());
    walkRoots_.push_back(std::move(folder));
}

bool TRun::LinkOnTheWay(const std::string& path)
{
    // The walk never enters a link, so below the walked folder that holds the path there was
    // none when the path was found: one there now has been put in its place since. The longest
    // such folder is the walk's own start; above it the path is the caller's.
    const std::string* root = nullptr;
    for (const std::string& walked : walkRoots_)
        if (path.size() > walked.size() + 1 && path[walked.size()] == '\\' && path.starts_with(walked) &&
            (!root || walked.size() > root->size()))
            root = &walked;
    const size_t slash = removal::LastBackslash(path);
    if (!root || slash == std::string::npos || slash <= root->size())
        return false;
    for (size_t end = path.find('\\', root->size() + 1); end != std::string::npos && end <= slash;
         end = path.find('\\', end + 1))
        if (IsLink(path.substr(0, end)))
            return true;
    return false;
}

bool TRun::HoldsAny(const std::string& folder, const std::vector<std::string>& paths)
{
    const std::string inside = StripTrailingBackslash(folder) + "\\";
    return std::ranges::any_of(paths, [&](const std::string& path) { return path.starts_with(inside); });
}

bool TRun::LeftAsLink(const std::string& path)
{
    return LinkOnTheWay(path) || IsLink(path);
}

// ---------------------------------------------------------------------------------------------
// The removal contract of the cleaners

namespace {

constexpr std::string_view kLinkLeft = "\": it is a link, or lies behind one, and is left in place.";
constexpr std::string_view kNotScheduled = "\". File could not be removed, nor scheduled for removal on system reboot.";

std::string Line(std::string_view tag, std::string_view first, const std::string& path, std::string_view second)
{
    std::string line;
    line.reserve(tag.size() + first.size() + path.size() + second.size());
    line.append(tag).append(first).append(path).append(second);
    return line;
}

} // namespace

void TRun::ReportKept(std::string_view tag, const std::string& path, bool directory, const removal::TKept& kept)
{
    AddReport(Line(tag, directory ? " Directory \"" : " File \"", path, "\" was kept: ") +
              removal::KeptText(path, kept) + ".");
}

bool TRun::RemoveFileReported(const std::string& path, const TRemovalTexts& texts)
{
    if (RemoveFile(path, texts.ForceSecure, true)) {
        if (texts.Quiet)
            return true;
        AddReport(Line(texts.Tag, " File \"", path, texts.FileRemoved));
        CountItem(true);
        return true;
    }
    // Kept: never scheduled for the next start either. Neither removed nor left behind.
    if (lastKept_) {
        ReportKept(texts.Tag, path, false, *lastKept_);
        return false;
    }
    CountItem(false);
    // Never scheduled: a delete at the next start would act on what the link leads to.
    if (!SimulateOnly && LeftAsLink(path)) {
        AddReport(Line(texts.Tag, " Unable to remove file \"", path, kLinkLeft));
        return false;
    }
    // An Analyze run changes nothing, not even the list for the next start. The reboot is
    // promised only when the system took the request (a standard user's is refused).
    if (!SimulateOnly && !ScheduleDeleteAtReboot(path)) {
        AddReport(Line(texts.Tag, " Unable to remove file \"", path, kNotScheduled));
        return false;
    }
    AddReport(Line(texts.Tag, " Unable to remove file \"", path, texts.FileNotRemoved));
    return false;
}

bool TRun::RemoveDirectoryReported(const std::string& path, const TRemovalTexts& texts,
                                   const std::vector<std::string>* walkedDirs)
{
    if (RemoveDirectoryTree(path, walkedDirs)) {
        AddReport(Line(texts.Tag, " Directory \"", path, texts.DirRemoved));
        CountItem(true);
        return true;
    }
    if (lastKept_) {
        ReportKept(texts.Tag, path, true, *lastKept_);
        return false;
    }
    CountItem(false);
    AddReport(Line(texts.Tag, " Unable to remove directory \"", path, texts.DirNotRemoved));
    return false;
}

bool TRun::RemoveFoundItems(const TRemovalTexts& texts)
{
    // By index, each path copied: the message pump inside may run code that touches the lists.
    // Cancel stops within one file; the folders then stay (they would take unreported files
    // with them), and so does the summary (nothing "has been cleaned").
    // A folder that still holds a file that was left (in use, read-only, a link) stays too: its
    // removal would take that file along, unshredded and against its own line.
    std::vector<std::string> left;
    for (size_t i = 0; i < FoundFiles.size(); ++i) {
        if (CancelRequested)
            return false;
        const std::string path = FoundFiles[i];
        // A kept file is no file left behind: its folders tell why they stay (RemoveDirectoryTree).
        if (!RemoveFileReported(path, texts) && !SimulateOnly && !lastKept_)
            left.push_back(path);
    }
    for (size_t i = 0; i < FoundDirs.size(); ++i) {
        if (CancelRequested)
            return false;
        const std::string dir = FoundDirs[i];
        if (HoldsAny(dir, left)) {
            AddReport(Line(texts.Tag, " Unable to remove directory \"", dir, texts.DirNotRemoved));
            CountItem(false);
        } else
            RemoveDirectoryReported(dir, texts);
    }
    if (!texts.Summary.empty())
        AddReport(std::string(texts.Tag).append(texts.Summary));
    return left.empty();
}
