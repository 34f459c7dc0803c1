// Internet Explorer cleaners (the same serve AOL Explorer): cookies, history, temporary Internet
// files, the INDEX.DAT files and the URL cache, typed addresses, AutoComplete forms and passwords.
#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "run/Run.h"
#include "browsers/KeepList.h"
#include "cleaners/Cleaners.h"
#include "cleaners/PStorage.h"
#include "cleaners/UrlCache.h"
#include "platform/LongPath.h"
#include "platform/Text.h"

namespace {

using cleaners::TFolderCleaner;
using cleaners::TRegistryCleaner;

enum { Cookies, History, TemporaryFiles };

const TFolderCleaner kFolderCleaners[] = {
    {.Folder = CSIDL_COOKIES,
     .Mask = "*.txt",
     .Texts = {.Tag = "[IE & AOL Cookies]", .Summary = " IE & AOL cookies have been cleaned."}},
    {.Folder = CSIDL_HISTORY,
     .Mask = "*.*",
     .Texts = {.Tag = "[IE Browser History]", .Summary = " IE Browser History has been cleaned."}},
    {.Folder = CSIDL_INTERNET_CACHE,
     .Mask = "*.*",
     .Texts = {.Tag = "[IE Temporary Internet Files]", .Summary = " IE Temporary Internet Files have been cleaned."}},
};

enum { TypedURLs, VisitedURLs, Passwords };

const TRegistryCleaner kRegistryCleaners[] = {
    {.Key = "Software\\Microsoft\\Internet Explorer",
     .Sections = {"TypedURLs"},
     .Tag = "[IE Typed URLs]",
     .Removed = " Cleared typed URL \"",
     .NotRemoved = " Unable to clear typed URL \"",
     .Summary = " IE Typed URLs have been cleaned."},
    // The same values as the typed addresses: when both options are on, this one finds none left.
    {.Key = "Software\\Microsoft\\Internet Explorer",
     .Sections = {"TypedURLs"},
     .Tag = "[IE Visited URLs]",
     .Removed = " Cleared visited URL \"",
     .NotRemoved = " Unable to clear visited URL \"",
     .Summary = " IE Visited URLs have been cleaned."},
    {.Key = "Software\\Microsoft\\Internet Explorer\\IntelliForms",
     .Sections = {"SPW"},
     .Tag = "[IE AutoComplete Passwords]",
     .Removed = " Cleared encrypted password \"",
     .NotRemoved = " Unable to clear encrypted password \"",
     .Summary = " IE AutoComplete Passwords have been cleaned."},
};

constexpr std::string_view kIndexDatTag = "[IE Hidden INDEX.DAT]";

// The type and subtype of AutoComplete form data in Protected Storage.
constexpr GUID kAutoCompleteForms = {0xe161255a, 0x37c3, 0x11d2, {0xbc, 0xaa, 0x00, 0xc0, 0x4f, 0xd9, 0x29, 0xdb}};

// The keep list's entry that keeps a cookie entry of the URL cache ("Cookie:user@host/path");
// "" for any other entry.
std::string KeptCookieEntry(const std::vector<std::string>& keep, std::string_view url)
{
    constexpr std::string_view kCookie = "cookie:";
    if (keep.empty() || url.size() < kCookie.size() || platform::Lower(url.substr(0, kCookie.size())) != kCookie)
        return {};
    std::string_view host = url.substr(kCookie.size());
    host = host.substr(host.find('@') == std::string_view::npos ? 0 : host.find('@') + 1);
    return browsers::KeepingEntry(keep, host.substr(0, host.find('/')));
}

// Every entry of the WinInet URL cache: each logged first, then deleted, whatever the delete
// says. WinInet is let go of when the walk ends (TUrlCache).
void ClearUrlCache(TRun& form)
{
    try {
        TUrlCache cache;
        std::string url;
        const std::vector<std::string>& keep = form.Options.Items(browsers::kKeepCookies);
        for (bool found = cache.First(url); found && !form.CancelRequested; found = cache.Next(url)) {
            if (url.empty())
                continue;
            // "Cookie:user@host/path": deleting the entry deletes the cookie file.
            if (const std::string entry = KeptCookieEntry(keep, url); !entry.empty()) {
                form.AddReport(std::string(kIndexDatTag) + " Cache entry \"" + url + "\" was kept: it holds cookies of " +
                               entry + ", which is on the cookie keep list.");
                continue;
            }
            form.AddReport(std::string(kIndexDatTag) + " Cleared cache entry \"" + url + "\".");
            form.ClearUrlCacheEntry(cache, url);
        }
    } catch (...) {
        // the files follow whatever happened here
    }
}

} // namespace

void cleaners::CleanIECookies(TRun& run)
{
    const TFolderCleaner& cleaner = kFolderCleaners[Cookies];
    cleaners::Collect(run, run.ComputerInfoEx.Folder(cleaner.Folder), std::string(cleaner.Mask));
    if (run.CancelRequested)
        return;
    // One file per site: the files of kept sites stay, and so does a folder that holds one.
    const std::vector<std::string>& keep = run.Options.Items(browsers::kKeepCookies);
    std::vector<std::string> kept;
    std::erase_if(run.FoundFiles, [&](const std::string& path) {
        const std::string entry = browsers::KeptIECookieFile(keep, path);
        if (entry.empty())
            return false;
        run.ReportKept(cleaner.Texts.Tag, path, false,
                       {path, "holds cookies of " + entry + ", which is on the cookie keep list"});
        kept.push_back(path);
        return true;
    });
    std::erase_if(run.FoundDirs, [&](const std::string& dir) { return TRun::HoldsAny(dir, kept); });
    run.RemoveFoundItems(cleaner.Texts);
}

void cleaners::CleanIEHistory(TRun& run)
{
    // Posted only: the browser lets go of its history files while the folder is walked. An
    // Analyze run closes nothing (TRun::AskToClose).
    CloseInternetExplorerWindows(run);
    cleaners::CleanFolder(run, kFolderCleaners[History]);
}

void cleaners::CleanIETemporaryFiles(TRun& run)
{
    cleaners::CleanFolder(run, kFolderCleaners[TemporaryFiles]);
}

void cleaners::CloseInternetExplorerWindows(TRun& run)
{
    // Every top-level window, first to last in Z order (topmost ones included).
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        char text[257];
        const int title = GetWindowTextA(window, text, 256);
        if (std::string_view(text, size_t(std::max(title, 0))).find("Microsoft Internet Explorer") != std::string_view::npos) {
            run.AskToClose(window);
            continue;
        }
        const int name = GetClassNameA(window, text, 256);
        if (std::string_view(text, size_t(std::max(name, 0))) == "IEFrame")
            run.AskToClose(window);
    }
}

void cleaners::CleanIEIndexDat(TRun& run)
{
    ClearUrlCache(run);

    // The mask applies to folders too, so only the INDEX.DAT files directly in the four folders.
    run.FoundFiles.clear();
    run.FoundDirs.clear();
    for (int folder : {CSIDL_COOKIES, CSIDL_HISTORY, CSIDL_INTERNET_CACHE, platform::TComputerInfo::TempFolderId})
        cleaners::CollectMore(run, run.ComputerInfoEx.Folder(folder), "index.dat", false);
    if (run.CancelRequested)
        return;
    for (size_t i = 0; i < run.FoundFiles.size(); ++i) {
        if (run.CancelRequested)
            return;
        const std::string path = run.FoundFiles[i];
        run.ShowProgress(path);
        // Zero-filled in place (Windows keeps these files open; the overwrite fails then).
        const bool cleared = run.OverwriteFile(path);
        run.CountItem(cleared);
        if (cleared)
            run.AddReport(std::string(kIndexDatTag) + " Cleared file \"" + path + "\".");
        else if (run.ScheduleDeleteAtReboot(path)) // promised only when the system took the request
            run.AddReport(std::string(kIndexDatTag) + " File \"" + path + "\" will be deleted on next system reboot.");
        else
            run.AddReport(std::string(kIndexDatTag) + " Unable to clear file \"" + path +
                      "\". It could not be scheduled for deletion on next system reboot either.");
    }
    run.AddReport(std::string(kIndexDatTag) + " IE Hidden INDEX.DAT files have been cleaned.");
}

void cleaners::CleanIETypedURLs(TRun& run)
{
    cleaners::CleanRegistry(run, kRegistryCleaners[TypedURLs]);
}

void cleaners::CleanIEVisitedURLs(TRun& run)
{
    cleaners::CleanRegistry(run, kRegistryCleaners[VisitedURLs]);
}

void cleaners::CleanIEAutoCompletePasswords(TRun& run)
{
    cleaners::CleanRegistry(run, kRegistryCleaners[Passwords]);
}

void cleaners::CleanIEAutoCompleteForms(TRun& run)
{
    constexpr std::string_view tag = "[IE AutoComplete Forms]";
    {
        TPStorage storage;
        if (TPStorage::Available() && storage.Connect()) {
            const TItemList items = storage.ListItems(kAutoCompleteForms, kAutoCompleteForms);
            for (int i = 0; i < items.Count(); ++i) {
                const std::string name = items.Get(i);
                const bool removed = run.RemoveStoredItem(storage, kAutoCompleteForms, kAutoCompleteForms, name);
                run.CountItem(removed);
                if (removed)
                    run.AddReport(std::string(tag) + " Removed item \"" + name + "\" successfully.");
                else
                    run.AddReport(std::string(tag) + " Unable to remove item \"" + name + "\".");
            }
        }
    }
    run.AddReport(std::string(tag) + " IE AutoComplete Forms have been cleaned.");
}
