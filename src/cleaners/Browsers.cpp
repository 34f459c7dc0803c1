// Other browser cleaners: Netscape Navigator, Opera and Mozilla Firefox. Nineteen of them take
// files from the browser's profile folders: each is a row of kBrowserFiles, walked by one routine.
// The twentieth, CleanOperaForms, deletes one section of Opera's settings file.
#include <windows.h>

#include <shlobj.h>

#include <span>
#include <string_view>

#include "browsers/KeepList.h"
#include "cleaners/Cleaners.h"
#include "run/Run.h"
#include "cleaners/Folders.h"
#include "platform/ComputerInfo.h"
#include "platform/LongPath.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"

namespace {

enum class Browser { Netscape, Opera, Firefox };

// A system folder and the fixed tail below it; a null tail names no folder.
struct TProfileFolder {
    int csidl;
    const char* tail;
};

// Where a browser keeps its profiles and, within them, its caches (lower-case folder names). A
// browser's temporary Internet files are the files below its cache folders and nothing else: the
// rest of a profile is what its user keeps (bookmarks, saved passwords and their keys, settings,
// add-ons, mail).
struct TBrowserLayout {
    TProfileFolder profiles; // walked by every cleaner of the browser
    TProfileFolder local;    // the same profiles' local half, walked for the temporary files only
    std::span<const std::string_view> caches;
    // True: the folder walked holds profile folders, and a cache folder is one of those names at
    // any depth inside a profile. False: the folder walked is the profile itself, and its cache
    // folders lie directly in it.
    bool cachesInProfiles;
    // A folder directly in a profile that holds no cache of the browser, whatever its folders are
    // named ("" for none).
    std::string_view siteData;
};

// Mozilla's caches: "Cache" (Netscape and Firefox up to 31, inside a salted folder in Netscape's
// profiles), "cache2" and "startupCache" (Firefox since 32 and 4), "OfflineCache" (web
// applications). Windows Vista and later (Local Settings on XP) give them the local profile
// folder, which has the roaming one's layout. A profile's "storage" folder is the sites' own data,
// never a cache of the browser: there the folders named "cache" hold what sites stored for use
// offline.
constexpr std::string_view kMozillaCaches[] = {"cache", "cache2", "startupcache", "offlinecache"};
// Opera's profile sub-folders that its documentation names as caches: pages ("cache4", from 10 on
// "cache"), Opera's own pages ("cacheop", "opcache"), site icons ("images", from 10 on "icons"),
// Speed Dial thumbnails, application caches, and the copies of downloads opened in other programs.
constexpr std::string_view kOperaCaches[] = {"cache",  "cache4",     "cacheop",           "opcache",
                                             "images", "icons",      "thumbnails",        "application_cache",
                                             "temporary_downloads"};

// In the order of Browser.
const TBrowserLayout kLayouts[] = {
    {{CSIDL_APPDATA, "\\Netscape\\Navigator\\Profiles"}, {CSIDL_LOCAL_APPDATA, "\\Netscape\\Navigator\\Profiles"},
     kMozillaCaches, true, "storage"},
    {{CSIDL_PROGRAM_FILES, "\\Opera\\profile"}, {0, nullptr}, kOperaCaches, false, ""},
    {{CSIDL_APPDATA, "\\Mozilla\\Firefox\\Profiles"}, {CSIDL_LOCAL_APPDATA, "\\Mozilla\\Firefox\\Profiles"},
     kMozillaCaches, true, "storage"},
};

// One cleaner. A row with a name takes every file of that name (lower case, compared with the
// lower-case name part of each file found) anywhere below the browser's profile folder; a row
// without one takes the files below the cache folders of both profile folders.
struct TBrowserFiles {
    Browser browser;
    std::string_view take;      // the one name taken; "" takes the files below the cache folders
    std::string_view tag;       // the tag of each file's line
    std::string_view dirTag;    // "" leaves every folder; else each cache folder goes whole, with this tag
    std::string_view finalLine; // the whole closing line
    bool cookies = false;       // the browser's cookies: the cookie keep list applies
};

enum Row {
    NetscapeCookies, NetscapeTypedURLs, NetscapeHistory, NetscapeForms, NetscapePasswords, NetscapeTemporaryFiles,
    OperaCookies, OperaTypedURLs, OperaVisitedURLs, OperaHistory, OperaPasswords, OperaTemporaryFiles,
    FirefoxCookies, FirefoxTypedURLs, FirefoxVisitedURLs, FirefoxHistory, FirefoxForms, FirefoxPasswords,
    FirefoxTemporaryFiles, RowCount
};

using enum Browser;
// In the order of Row.
const TBrowserFiles kBrowserFiles[] = {
    {Netscape, "cookies.txt", "[Netscape Cookies]", "",
                         "[Netscape Cookies] Netscape Navigator cookies have been cleaned.", true},
    {Netscape, "history.dat", "[Netscape Typed URLs]", "",
                           "[Netscape Typed URLs] Netscape Navigator typed URLs have been cleaned."},
    {Netscape, "history.dat", "[Netscape Browser History]", "",
                         "[Netscape Browser History] Netscape Navigator browser history have been cleaned."},
    {Netscape, "formhistory.dat", "[Netscape AutoComplete Forms]", "",
                       "[Netscape AutoComplete Forms] Netscape Navigator auto-complete forms have been cleaned."},
    {Netscape, "signons2.txt", "[Netscape AutoComplete Passwords]", "",
                           "[Netscape AutoComplete Passwords] Netscape Navigator auto-complete passwords have been "
                           "cleaned."},
    {Netscape, "", "[Netscape Temporary Internet Files]", "",
                                "[Netscape Temporary Internet Files] Netscape Navigator temporary Internet files "
                                "have been cleaned."},
    {Opera, "cookies4.dat", "[Opera Cookies]", "", "[Opera Cookies] Opera cookies have been cleaned.", true},
    {Opera, "opera.dir", "[Opera Typed URLs]", "",
                        "[Opera Typed URLs] Opera typed URLs have been cleaned."},
    {Opera, "vlink4.dat", "[Opera Visited URLs]", "",
                          "[Opera Visited URLs] Opera visited URLs have been cleaned."},
    {Opera, "global.dat", "[Opera Browser History]", "",
                      "[Opera Browser History] Opera browser history has been cleaned."},
    {Opera, "wand.dat", "[Opera AutoComplete Passwords]", "",
                        "[Opera AutoComplete Passwords] Opera auto-complete passwords have been cleaned."},
    {Opera, "", "[Opera Temporary Internet Files]", "[Opera Temporary Files]",
                             "[Opera Temporary Internet Files] Opera temporary Internet files have been cleaned."},
    {Firefox, "cookies.txt", "[Mozilla Firefox Cookies]", "",
                        "[Mozilla Firefox Cookies] Mozilla Firefox cookies have been cleaned.", true},
    {Firefox, "history.dat", "[Mozilla Firefox Typed URLs]", "",
                          "[Mozilla Firefox Typed URLs] Mozilla Firefox typed URLs have been cleaned."},
    {Firefox, "history.dat", "[Mozilla Firefox Visited URLs]", "",
                            "[Mozilla Firefox Visited URLs] Mozilla Firefox visited URLs have been cleaned."},
    {Firefox, "history.dat", "[Mozilla Firefox Browser History]", "",
                        "[Mozilla Firefox History] Mozilla Firefox browser history has been cleaned."},
    {Firefox, "formhistory.dat", "[Mozilla Firefox AutoComplete Forms]", "",
                      "[Mozilla Firefox AutoComplete Forms] Mozilla Firefox auto-complete forms have been cleaned."},
    {Firefox, "signons2.txt", "[Mozilla Firefox AutoComplete Passwords]", "",
                          "[Mozilla Firefox AutoComplete Passwords] Mozilla Firefox auto-complete passwords have "
                          "been cleaned."},
    {Firefox, "", "[Mozilla Firefox Temporary Internet Files]", "",
                               "[Mozilla Firefox Temporary Internet Files] Mozilla Firefox temporary Internet files "
                               "have been cleaned."},
};
static_assert(std::size(kBrowserFiles) == RowCount);

// The length of the path of the cache folder that holds `path`, a file or folder found below
// `root` (which has no trailing backslash); 0 when no cache folder holds it. The outermost cache
// folder counts, and `path` itself only when it is a folder (isFolder).
size_t CacheFolderEnd(const std::string& root, const std::string& path, const TBrowserLayout& layout, bool isFolder)
{
    if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '\\')
        return 0;
    size_t start = root.size() + 1;
    for (int depth = 0; start < path.size(); ++depth) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) {
            if (!isFolder)
                return 0;
            end = path.size();
        }
        if (layout.cachesInProfiles ? depth >= 1 : depth == 0) {
            const std::string name = cleaners::LowerCaseName(std::string_view(path).substr(start, end - start));
            for (std::string_view cache : layout.caches)
                if (name == cache)
                    return end;
            if (depth == 1 && name == layout.siteData)
                return 0;
        }
        if (!layout.cachesInProfiles)
            return 0;
        start = end + 1;
    }
    return 0;
}

// Whether `dir`, a folder found below `root`, is a profile's folder of the sites' own data
// ("storage" directly in a profile).
bool IsSiteDataFolder(const std::string& root, const std::string& dir, const TBrowserLayout& layout)
{
    if (layout.siteData.empty() || dir.size() <= root.size() + 1 || dir.compare(0, root.size(), root) != 0 ||
        dir[root.size()] != '\\')
        return false;
    const size_t profileEnd = dir.find('\\', root.size() + 1);
    return profileEnd != std::string::npos && dir.find('\\', profileEnd + 1) == std::string::npos &&
           cleaners::LowerCaseName(dir) == layout.siteData;
}

// Removes what the row takes from one walked folder; false when a cancel stopped it.
bool CleanProfileFolder(TRun& form, const TBrowserFiles& row, const TBrowserLayout& layout,
                        const std::string& root)
{
    // The sites' own data in today's Mozilla profiles is never the browser's file of any row, and
    // often holds most of a profile's folders: the walk leaves it out. The rows of one browser
    // walk the same folders one after another: the run's first walk of a folder is taken again,
    // and a file or folder found then is looked for before it is taken.
    const auto canEnter = form.RecurseDir->CanEnter;
    if (!layout.siteData.empty())
        form.RecurseDir->CanEnter = [&](const std::string& dir) {
            return !IsSiteDataFolder(root, dir, layout) && (!canEnter || canEnter(dir));
        };
    const bool again = form.CollectFoundItemsOnce(root);
    form.RecurseDir->CanEnter = canEnter;
    const TRun::TRemovalTexts files{.Tag = row.tag};
    const size_t count = form.FoundFiles.size();
    for (size_t i = 0; i < count && i < form.FoundFiles.size(); ++i) {
        if (form.CancelRequested)
            return false;
        const std::string path = form.FoundFiles[i]; // a copy: the pump inside may touch the list
        const bool taken = row.take.empty() ? CacheFolderEnd(root, path, layout, false) != 0
                                            : cleaners::LowerCaseName(path) == row.take;
        if (!taken || (again && platform::FileAttributes(path) == INVALID_FILE_ATTRIBUTES))
            continue;
        if (row.cookies)
            browsers::RemoveCookieFile(form, path, row.browser != Opera, files);
        else
            form.RemoveFileReported(path, files);
    }
    if (!row.dirTag.empty()) {
        // The cache folders themselves, each once: a folder inside one goes with it.
        const TRun::TRemovalTexts dirs{.Tag = row.dirTag};
        for (size_t i = 0; i < form.FoundDirs.size(); ++i) {
            if (form.CancelRequested)
                return false;
            const std::string dir = form.FoundDirs[i];
            if (CacheFolderEnd(root, dir, layout, true) == dir.size() &&
                (!again || platform::FileAttributes(dir) != INVALID_FILE_ATTRIBUTES))
                form.RemoveDirectoryReported(dir, dirs);
        }
    }
    return true;
}

// Walks the row's folders, removes every file it takes (and, for Opera's temporary files, every
// cache folder), then logs the closing line. A cancel stops between two items; the closing line
// is then left out, since the folders have not been cleaned.
void CleanBrowserFiles(TRun& form, Row which)
{
    const TBrowserFiles& row = kBrowserFiles[which];
    const TBrowserLayout& layout = kLayouts[int(row.browser)];
    const std::string profiles =
        cleaners::SystemSubfolder(form.ComputerInfoEx, layout.profiles.csidl, layout.profiles.tail);
    if (!CleanProfileFolder(form, row, layout, profiles))
        return;
    if (row.take.empty() && layout.local.tail) {
        const std::string local = cleaners::SystemSubfolder(form.ComputerInfoEx, layout.local.csidl, layout.local.tail);
        if (!local.empty() && !platform::SameFolder(local, profiles) && !CleanProfileFolder(form, row, layout, local))
            return;
    }
    form.AddReport(std::string(row.finalLine));
}

} // namespace

void cleaners::CleanNetscapeCookies(TRun& run) { CleanBrowserFiles(run, NetscapeCookies); }
void cleaners::CleanNetscapeHistory(TRun& run) { CleanBrowserFiles(run, NetscapeHistory); }
void cleaners::CleanNetscapeTemporaryFiles(TRun& run) { CleanBrowserFiles(run, NetscapeTemporaryFiles); }
void cleaners::CleanNetscapeTypedURLs(TRun& run) { CleanBrowserFiles(run, NetscapeTypedURLs); }
void cleaners::CleanNetscapeForms(TRun& run) { CleanBrowserFiles(run, NetscapeForms); }
void cleaners::CleanNetscapePasswords(TRun& run) { CleanBrowserFiles(run, NetscapePasswords); }
void cleaners::CleanOperaCookies(TRun& run) { CleanBrowserFiles(run, OperaCookies); }
void cleaners::CleanOperaHistory(TRun& run) { CleanBrowserFiles(run, OperaHistory); }
void cleaners::CleanOperaTemporaryFiles(TRun& run) { CleanBrowserFiles(run, OperaTemporaryFiles); }
void cleaners::CleanOperaTypedURLs(TRun& run) { CleanBrowserFiles(run, OperaTypedURLs); }
void cleaners::CleanOperaVisitedURLs(TRun& run) { CleanBrowserFiles(run, OperaVisitedURLs); }
void cleaners::CleanOperaPasswords(TRun& run) { CleanBrowserFiles(run, OperaPasswords); }
void cleaners::CleanFirefoxCookies(TRun& run) { CleanBrowserFiles(run, FirefoxCookies); }
void cleaners::CleanFirefoxHistory(TRun& run) { CleanBrowserFiles(run, FirefoxHistory); }
void cleaners::CleanFirefoxTemporaryFiles(TRun& run) { CleanBrowserFiles(run, FirefoxTemporaryFiles); }
void cleaners::CleanFirefoxTypedURLs(TRun& run) { CleanBrowserFiles(run, FirefoxTypedURLs); }
void cleaners::CleanFirefoxVisitedURLs(TRun& run) { CleanBrowserFiles(run, FirefoxVisitedURLs); }
void cleaners::CleanFirefoxForms(TRun& run) { CleanBrowserFiles(run, FirefoxForms); }
void cleaners::CleanFirefoxPasswords(TRun& run) { CleanBrowserFiles(run, FirefoxPasswords); }

// Opera keeps its saved form data in the "Personal Info" section of its settings file (in the
// "profiles" folder, unlike the profile the other Opera cleaners walk). An Analyze run leaves
// the file as it is (TRun::EraseIniSection); nothing is counted.
void cleaners::CleanOperaForms(TRun& run)
{
    const std::string ini =
        cleaners::SystemSubfolder(run.ComputerInfoEx, CSIDL_PROGRAM_FILES, "\\Opera\\profiles\\opera6.ini");
    const DWORD attributes = ini.empty() ? INVALID_FILE_ATTRIBUTES : platform::FileAttributes(ini);
    const bool file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (file)
        run.EraseIniSection(ini, "Personal Info");
    run.AddReport("[Opera AutoComplete Forms] Opera auto-complete forms have been cleaned.");
}
