// Operating-system cleaners: the temporary folder, the Recycle Bin of every cleanable drive,
// recent documents, Explorer's and the search assistant's histories, the clipboard, Outlook's
// nickname caches, the registry backups and the swap file.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "run/Run.h"
#include "cleaners/Cleaners.h"
#include "platform/Handle.h"
#include "platform/Links.h"
#include "platform/LongPath.h"
#include "removal/SafeDelete.h"

namespace {

using cleaners::TFolderCleaner;
using cleaners::TRegistryCleaner;
using Texts = TRun::TRemovalTexts;

enum { TempFiles, RecentDocuments, OutlookHistory };

const TFolderCleaner kFolderCleaners[] = {
    {.Folder = platform::TComputerInfo::TempFolderId,
     .Mask = "*.*",
     .Texts = {.Tag = "[OS Temporary Files]", .Summary = " OS Temporary Files have been cleaned."}},
    {.Folder = CSIDL_RECENT,
     .Mask = "*.*",
     .Texts = {.Tag = "[OS Recent Documents]", .Summary = " OS Recent Documents have been cleaned."}},
    // Only the nickname caches directly in the folder; never a directory.
    {.Folder = CSIDL_APPDATA,
     .SubFolder = "\\Microsoft\\Outlook",
     .Mask = "*.nk2",
     .Recurse = false,
     .Texts = {.Tag = "[Outlook Email History]", .Summary = " Outlook Email History has been cleaned."}},
};

enum { RunHistory, FindHistory };

const TRegistryCleaner kRegistryCleaners[] = {
    // Every value goes, the ordering value ("MRUList") beside the entries too.
    {.Key = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer",
     .Sections = {"RunMRU", "FindComputerMRU", "PrnPortsMRU", "StreamMRU", "Doc Find Spec MRU"},
     .Tag = "[OS Run History]",
     .Removed = " Removed history item \"",
     .NotRemoved = " Unable to remove history item \"",
     .Summary = " OS Run History has been cleaned."},
    {.Key = "Software\\Microsoft\\Search Assistant\\ACMru",
     .Entries = TRegistryCleaner::SubKeys,
     .Tag = "[OS Find History]",
     .Removed = " Removed history item \"",
     .NotRemoved = " Unable to remove history item \"",
     .Summary = " OS Find History has been cleaned."},
};

// The two layouts of a drive's Recycle Bin: up to Windows XP, and since Vista.
constexpr std::string_view kRecycleFolders[] = {"RECYCLER", "$Recycle.Bin"};

const Texts kRecycleBinTexts = {.Tag = "[Recycle Bin]", .FileRemoved = Texts::SecurelyRemoved, .ForceSecure = true};
const Texts kRegistryBackupTexts = {.Tag = "[Clear Registry Backups]", .FileRemoved = Texts::SecurelyDeleted};

std::string FileName(const std::string& path)
{
    const size_t slash = removal::LastBackslash(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ParentWithBackslash(const std::string& path)
{
    const size_t slash = removal::LastBackslash(path);
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool SameText(std::string_view a, std::string_view b)
{
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(), int(a.size()), b.data(), int(b.size())) ==
           CSTR_EQUAL;
}

// The Recycle Bin's own files, which Windows keeps in every recycle folder.
bool KeptRecycleFile(const std::string& path)
{
    const std::string name = FileName(path);
    return SameText(name, "INFO2") || SameText(name, "desktop.ini");
}

// The registry snapshots of System Restore up to Windows XP: the "_REGISTRY_*" files below its
// "_restore{GUID}" folders. Nothing else in the folder is a registry backup: since Vista it holds
// the volume's shadow copies (System Restore), the search indexer's identity and the link-tracking
// log, and they stay.
void CollectRegistrySnapshots(TRun& form, const std::string& volumeInformation)
{
    form.FoundFiles.clear();
    form.FoundDirs.clear();
    WIN32_FIND_DATAA entry;
    platform::TSearchHandle search(FindFirstFileA((volumeInformation + "\\_restore*").c_str(), &entry));
    if (search) {
        std::vector<std::string> folders;
        do {
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !platform::IsLinkEntry(entry.dwFileAttributes, entry.dwReserved0))
                folders.push_back(volumeInformation + "\\" + entry.cFileName);
        } while (FindNextFileA(search.Get(), &entry));
        search.Reset();
        for (const std::string& folder : folders)
            if (!form.CancelRequested)
                cleaners::CollectMore(form, folder, "*.*");
    }
    constexpr std::string_view kSnapshot = "_REGISTRY_";
    std::erase_if(form.FoundFiles, [&](const std::string& path) {
        const std::string name = FileName(path);
        return name.size() < kSnapshot.size() || !SameText(std::string_view(name).substr(0, kSnapshot.size()), kSnapshot);
    });
}

bool DirectoryExists(const std::string& path)
{
    const DWORD attributes = platform::FileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

void cleaners::CleanTempFiles(TRun& run)
{
    // An unknown temporary folder is walked as nothing (TComputerInfo::TempFolder).
    cleaners::CleanFolder(run, kFolderCleaners[TempFiles]);
}

void cleaners::CleanRecentDocuments(TRun& run)
{
    cleaners::CleanFolder(run, kFolderCleaners[RecentDocuments]);
}

void cleaners::CleanOutlookHistory(TRun& run)
{
    cleaners::CleanFolder(run, kFolderCleaners[OutlookHistory]);
}

void cleaners::CleanRunHistory(TRun& run)
{
    cleaners::CleanRegistry(run, kRegistryCleaners[RunHistory]);
}

void cleaners::CleanFindHistory(TRun& run)
{
    cleaners::CleanRegistry(run, kRegistryCleaners[FindHistory]);
}

void cleaners::CleanRecycleBin(TRun& run)
{
    for (const std::string& root : run.ComputerInfoEx.CleanableDrives()) {
        for (std::string_view folder : kRecycleFolders) {
            if (run.CancelRequested)
                return;
            CleanRecycleBinFolder(run, root + std::string(folder));
        }
    }
    run.AddReport("[Recycle Bin] Recycle Bin has been cleared.");
}

void cleaners::CleanRecycleBinFolder(TRun& run, const std::string& path)
{
    if (!DirectoryExists(path))
        return;
    // Opened to the user for the walk, and closed again after it (an Analyze run changes no
    // access list, and counts what the user may already see).
    run.GrantFullAccess(path);
    cleaners::Collect(run, path, "*.*");
    if (!run.CancelRequested) {
        std::erase_if(run.FoundFiles, KeptRecycleFile);
        // The per-user folders directly inside stay (Windows made them); what they hold goes.
        const std::string inside = path + "\\";
        std::erase_if(run.FoundDirs, [&](const std::string& dir) { return ParentWithBackslash(dir) == inside; });
        run.RemoveFoundItems(kRecycleBinTexts);
    }
    run.RevokeAccess(path);
}

void cleaners::ClearClipboard(TRun& run)
{
    const bool cleared = run.ClearClipboard();
    run.AddReport(cleared ? "[OS Clipboard] Clipboard has been cleared." : "[OS Clipboard] Unable to clear the clipboard.");
    run.CountItem(cleared);
}

bool cleaners::SetMachineDwordValue(TRun& run, const std::string& key, const std::string& valueName, DWORD value)
{
    return run.WriteMachineDword(key, valueName, value);
}

void cleaners::ClearSwapAtShutdown(TRun& run)
{
    const bool marked = SetMachineDwordValue(run, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management",
                                             "ClearPageFileAtShutdown", 1);
    run.AddReport(marked ? "[Clear System SWAP] Your SWAP file will be cleared on next system reboot."
                     : "[Clear System SWAP] Unable to mark your SWAP file to be cleared on next system reboot.");
}

void cleaners::CleanRegistryBackups(TRun& run)
{
    const std::string windows = run.ComputerInfoEx.Folder(CSIDL_WINDOWS);
    // Without a known Windows folder there is no backup folder: never the current drive's root.
    const std::string drive = ParentWithBackslash(windows);
    if (!drive.empty()) {
        // The cabinets of the registry checker; directories are never removed.
        cleaners::Collect(run, windows + "\\Sysbckup", "Rb0*.cab");
        run.FoundDirs.clear();
        run.RemoveFoundItems(kRegistryBackupTexts);
        // System Restore's registry snapshots, in a folder opened to us for the walk and closed
        // again after it.
        const std::string restore = drive + "System Volume Information";
        if (!run.CancelRequested) {
            run.GrantFullAccess(restore);
            CollectRegistrySnapshots(run, restore);
            run.FoundDirs.clear();
            run.RemoveFoundItems(kRegistryBackupTexts);
            run.RevokeAccess(restore);
        }
    }
    if (!run.CancelRequested)
        run.AddReport("[Clear Registry Backups] Registry backups have been cleared.");
}
