// The cleaners of today's browsers (browsers/Browsers.h).
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browsers/Browsers.h"
#include "browsers/Database.h"
#include "browsers/KeepList.h"
#include "browsers/Profiles.h"
#include "browsers/Running.h"
#include "cleaners/Folders.h"
#include "platform/LongPath.h"
#include "platform/Text.h"
#include "run/Run.h"

namespace browsers {

namespace {

using enum TFamily;

const TBrowser kBrowsers[] = {
    {"Google Chrome", "chkChrome", Chromium, CSIDL_LOCAL_APPDATA, "\\Google\\Chrome\\User Data", 0, "", "chrome.exe"},
    {"Microsoft Edge", "chkEdge", Chromium, CSIDL_LOCAL_APPDATA, "\\Microsoft\\Edge\\User Data", 0, "", "msedge.exe"},
    {"Brave", "chkBrave", Chromium, CSIDL_LOCAL_APPDATA, "\\BraveSoftware\\Brave-Browser\\User Data", 0, "",
     "brave.exe"},
    {"Vivaldi", "chkVivaldi", Chromium, CSIDL_LOCAL_APPDATA, "\\Vivaldi\\User Data", 0, "", "vivaldi.exe"},
    {"Chromium", "chkChromium", Chromium, CSIDL_LOCAL_APPDATA, "\\Chromium\\User Data", 0, "", "chrome.exe"},
    // Opera's profile is its roaming folder; its caches lie in the local one of the same name.
    {"Opera", "chkOpera", Chromium, CSIDL_APPDATA, "\\Opera Software\\Opera Stable", CSIDL_LOCAL_APPDATA,
     "\\Opera Software\\Opera Stable", "opera.exe"},
    {"Opera GX", "chkOpera", Chromium, CSIDL_APPDATA, "\\Opera Software\\Opera GX Stable", CSIDL_LOCAL_APPDATA,
     "\\Opera Software\\Opera GX Stable", "opera.exe"},
    {"Mozilla Firefox", "chkFirefox", Firefox, CSIDL_APPDATA, "\\Mozilla\\Firefox", CSIDL_LOCAL_APPDATA,
     "\\Mozilla\\Firefox", "firefox.exe"},
};

enum TKindId { Cookies, History, Cache, Typed, Visited, Forms, Passwords };

// The kinds of trace, in the order the Settings page lists their boxes.
const struct TKind {
    TKindId Id;
    std::string_view Option, Tag, Noun;
    bool Singular = false; // "has been cleaned"
} kKinds[] = {
    {Cookies, "chkClearCookies", "Cookies", "cookies"},
    {History, "chkClearBrowserHistory", "Browser History", "browser history", true},
    {Cache, "chkClearTemporaryInternetFiles", "Temporary Internet Files", "temporary Internet files"},
    {Typed, "chkClearTypedURLs", "Typed URLs", "typed URLs"},
    {Visited, "chkClearVisitedURLs", "Visited URLs", "visited URLs"},
    {Forms, "chkClearAutoCompleteForms", "AutoComplete Forms", "auto-complete forms"},
    {Passwords, "chkClearBrowserPasswords", "Saved Passwords", "saved passwords"},
};

using TChanges = std::vector<TRun::TRowChange>;

// --- Chromium family -------------------------------------------------------------------------------
// Cookie databases: the network service's (since 96), the older one, and the extensions'.
const char* const kChromiumCookieFiles[] = {"Network\\Cookies", "Cookies", "Extension Cookies"};
// Site data that goes with the cookies: a folder per origin (web sites' go, add-ons' stay), and the
// stores of every origin at once (Local Storage, Session Storage: add-ons keep their settings in
// "Local Extension Settings", which stays).
const char* const kChromiumSiteFolders[] = {"IndexedDB", "databases"};
const char* const kChromiumSharedSiteData[] = {"Local Storage", "Session Storage"};
// The history: visits, the visited-link table, most-visited tiles, the address bar's shortcuts and
// predictor, page icons, the sessions (open tabs, recently closed).
const char* const kChromiumHistoryFiles[] = {
    "History", "History-journal", "Visited Links", "Top Sites", "Top Sites-journal", "Shortcuts", "Shortcuts-journal",
    "Network Action Predictor", "Network Action Predictor-journal", "Favicons", "Favicons-journal",
    "History Provider Cache", "Current Session", "Current Tabs", "Last Session", "Last Tabs"};
const char* const kChromiumHistoryFolders[] = {"Sessions", "Sessions_Encrypted"};
// Caches of a profile, and of the user-data folder.
const char* const kChromiumCaches[] = {"Cache", "Code Cache", "GPUCache", "DawnCache", "DawnGraphiteCache",
                                       "DawnWebGPUCache", "Service Worker\\CacheStorage", "Service Worker\\ScriptCache"};
const char* const kChromiumSharedCaches[] = {"ShaderCache", "GrShaderCache", "GraphiteDawnCache", "GPUPersistentCache",
                                             "component_crx_cache"};
// What the address bar learned of typed text.
const char* const kChromiumTypedFiles[] = {"Shortcuts", "Shortcuts-journal", "Network Action Predictor",
                                           "Network Action Predictor-journal"};
const char* const kChromiumPasswordFiles[] = {"Login Data", "Login Data For Account"};

const TChanges& ChromiumCookieRows()
{
    static const TChanges rows{{"cookies", "NOT kept(host_key)"}};
    return rows;
}
// Typed addresses: the pages reached by typing and their visits, and the searches typed.
const TChanges& ChromiumTypedRows()
{
    static const TChanges rows{
        {"visits", "url IN (SELECT id FROM urls WHERE typed_count > 0)", {}, false},
        {"keyword_search_terms", ""},
        {"segment_usage", "segment_id IN (SELECT id FROM segments WHERE url_id IN (SELECT id FROM urls WHERE "
                          "typed_count > 0))", {}, false},
        {"segments", "url_id IN (SELECT id FROM urls WHERE typed_count > 0)", {}, false},
        {"urls", "typed_count > 0"},
    };
    return rows;
}
// Form entries only: never the addresses, payment cards or search engines of the same file.
const TChanges& ChromiumFormRows()
{
    static const TChanges rows{{"autofill", ""}};
    return rows;
}
const TChanges& ChromiumPasswordRows()
{
    static const TChanges rows{{"insecure_credentials", "", {}, false}, {"password_notes", "", {}, false},
                               {"stats", "", {}, false}, {"logins", ""}};
    return rows;
}

// --- Firefox -----------------------------------------------------------------------------------------
// A place stays while a bookmark or a keyword holds it.
#define KELVARO_KEPT_PLACE "(SELECT fk FROM moz_bookmarks WHERE fk NOT NULL)"
const TChanges& FirefoxHistoryRows()
{
    static const TChanges rows{
        {"moz_historyvisits", ""},
        {"moz_historyvisits_extra", "", {}, false},
        {"moz_inputhistory", "", {}, false},
        {"moz_places_metadata", "", {}, false},
        {"moz_places_metadata_search_queries", "", {}, false},
        {"moz_previews_tombstones", "", {}, false},
        {"moz_annos", "place_id NOT IN " KELVARO_KEPT_PLACE, {}, false},
        {"moz_places_extra", "place_id NOT IN " KELVARO_KEPT_PLACE, {}, false},
        {"moz_places", "id NOT IN " KELVARO_KEPT_PLACE " AND id NOT IN (SELECT place_id FROM moz_keywords)"},
        {"moz_places", "", "visit_count = 0, last_visit_date = NULL, typed = 0", false},
        {"moz_origins", "id NOT IN (SELECT origin_id FROM moz_places)", {}, false},
    };
    return rows;
}
const TChanges& FirefoxTypedRows()
{
    static const TChanges rows{
        {"moz_inputhistory", ""},
        {"moz_historyvisits", "place_id IN (SELECT id FROM moz_places WHERE typed = 1 AND id NOT IN "
                              KELVARO_KEPT_PLACE ")", {}, false},
        {"moz_places", "typed = 1 AND id NOT IN " KELVARO_KEPT_PLACE
                       " AND id NOT IN (SELECT place_id FROM moz_keywords)"},
        {"moz_places", "typed = 1", "typed = 0", false},
        {"moz_origins", "id NOT IN (SELECT origin_id FROM moz_places)", {}, false},
    };
    return rows;
}
#undef KELVARO_KEPT_PLACE
// Icons of the pages that no longer are in places.sqlite (kept(): a bookmarked page's address).
const TChanges& FirefoxIconRows()
{
    static const TChanges rows{
        {"moz_icons_to_pages", "page_id IN (SELECT id FROM moz_pages_w_icons WHERE NOT kept(page_url))", {}, false},
        {"moz_pages_w_icons", "NOT kept(page_url)", {}, false},
        {"moz_icons", "id NOT IN (SELECT icon_id FROM moz_icons_to_pages)"},
    };
    return rows;
}
const TChanges& FirefoxCookieRows()
{
    static const TChanges rows{{"moz_cookies", "NOT kept(host)"}};
    return rows;
}
const TChanges& FirefoxFormRows()
{
    static const TChanges rows{{"moz_history_to_sources", "", {}, false}, {"moz_sources", "", {}, false},
                               {"moz_formhistory", ""}};
    return rows;
}
const char* const kFirefoxHistoryFiles[] = {"sessionstore.jsonlz4", "sessionstore.js"};
const char* const kFirefoxHistoryFolders[] = {"sessionstore-backups"};
const char* const kFirefoxPasswordFiles[] = {"logins.json", "logins-backup.json", "signons.sqlite"};
const char* const kFirefoxCaches[] = {"cache2", "startupCache", "thumbnails", "OfflineCache", "jumpListCache"};

// --- Lines -------------------------------------------------------------------------------------------
class TCleaner {
public:
    TCleaner(TRun& run, const TBrowser& browser, const TKind& kind)
        : run_(run)
    {
        tag_.append("[").append(browser.Name).append(" ").append(kind.Tag).append("]");
    }
    const std::string& Tag() const { return tag_; }
    // True once a database, file or folder of the kind was there (and has its line).
    bool Found() const { return found_; }
    TRun& Run() const { return run_; }

    // One database: its rows changed, one line. True when they were.
    bool Rows(const std::string& path, const TChanges& changes, const std::function<bool(std::string_view)>& kept = {})
    {
        if (run_.CancelRequested)
            return false;
        // The user's Never remove list keeps a database whole, rows and all. (The built-in list
        // keeps these files from removal; their rows are what this cleaner takes.)
        std::optional<removal::TKept> listed;
        {
            const removal::TProtection::TUserListOnly userList(run_.Protection);
            listed = run_.Protection.WhyKept(path);
        }
        if (listed) {
            if (platform::FileAttributes(path) != INVALID_FILE_ATTRIBUTES) {
                found_ = true;
                run_.ReportKept(tag_, path, false, *listed);
            }
            return false;
        }
        const TRun::TRowsResult result = run_.ChangeRows(path, changes, kept);
        const std::string what = tag_ + " Database \"" + path + "\"";
        if (result.State != TRun::TRowsResult::Missing)
            found_ = true;
        switch (result.State) {
        case TRun::TRowsResult::Missing: return false;
        case TRun::TRowsResult::Done:
            run_.AddReport(what + ": " + std::to_string(result.Rows) + (result.Rows == 1 ? " row" : " rows") +
                           " removed.");
            run_.CountItem(true);
            return true;
        case TRun::TRowsResult::InUse:
            run_.AddReport(what + " was left untouched: it is in use (" + result.Why + ").");
            break;
        case TRun::TRowsResult::Damaged:
            run_.AddReport(what + " was left untouched: it is damaged (" + result.Why + ").");
            break;
        case TRun::TRowsResult::Failed:
            run_.AddReport(what + " was left untouched: " + result.Why + ".");
            break;
        }
        run_.CountItem(false);
        return false;
    }

    // A database whose rows of this kind went with the browser history earlier in the run: one
    // line, nothing opened again.
    void RowsWentWithHistory(const std::string& path)
    {
        if (run_.CancelRequested)
            return;
        found_ = true;
        run_.AddReport(tag_ + " Database \"" + path + "\": removed with the browser history.");
    }

    // One file, by the removal contract.
    void File(const std::string& path)
    {
        if (run_.CancelRequested || platform::FileAttributes(path) == INVALID_FILE_ATTRIBUTES)
            return;
        found_ = true;
        run_.RemoveFileReported(path, TRun::TRemovalTexts{.Tag = tag_});
    }

    // One folder with everything in it: one line, with the number of files it held. Each file goes
    // by the removal contract (shredded under secure erase, its size counted, in Analyze too)
    // without a line of its own; one that stays has its line, and so does the folder it keeps.
    void Folder(const std::string& path)
    {
        const DWORD attributes = platform::FileAttributes(path);
        if (run_.CancelRequested || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        found_ = true;
        run_.CollectFoundItems(path, "*.*");
        const std::vector<std::string> files = std::move(run_.FoundFiles);
        run_.FoundFiles.clear();
        const std::vector<std::string> dirs = std::move(run_.FoundDirs);
        run_.FoundDirs.clear();
        size_t removed = 0;
        for (const std::string& file : files) {
            if (run_.CancelRequested)
                return; // the folder stays: it would take unreported files with it
            removed += run_.RemoveFileReported(file, TRun::TRemovalTexts{.Tag = tag_, .Quiet = true});
        }
        // Every file gone and no folder below kept: the tree need not be walked again.
        const bool emptied = removed == files.size() && std::ranges::none_of(dirs, [&](const std::string& dir) {
                                 return run_.Protection.WhyKept(dir).has_value();
                             });
        const std::string line = "\" has been removed successfully (" + std::to_string(removed) +
                                 (removed == 1 ? " file)." : " files).");
        run_.RemoveDirectoryReported(path, TRun::TRemovalTexts{.Tag = tag_, .DirRemoved = line}, emptied ? &dirs : nullptr);
    }

    // A folder that holds one folder (or file) per origin: the web sites' go, but for those of the
    // sites whose cookies are kept. `host` tells a web site's host from an entry's name, "" for
    // any other origin (an add-on's, a local file's), which stays.
    void SiteEntries(const std::string& folder, std::string (*host)(const std::string&),
                     const std::vector<std::string>& keep)
    {
        const DWORD attributes = platform::FileAttributes(folder);
        if (run_.CancelRequested || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return;
        WIN32_FIND_DATAA data;
        bool wide = false;
        std::vector<std::pair<std::string, bool>> entries;
        if (const platform::TSearchHandle search = platform::FindFirst(folder + "\\*", data, 0, wide)) {
            do {
                const std::string name = data.cFileName;
                if (name != "." && name != "..")
                    entries.emplace_back(name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
            } while (platform::FindNext(search, data, wide));
        }
        for (const auto& [name, isFolder] : entries) {
            const std::string site = host(name);
            if (site.empty() || KeepsHost(keep, site))
                continue;
            isFolder ? Folder(folder + "\\" + name) : File(folder + "\\" + name);
        }
    }

    // Site data that every site shares one store of: with a keep list it stays, and says why.
    void SharedSiteData(const std::string& path, const std::vector<std::string>& keep, bool folder)
    {
        if (platform::FileAttributes(path) == INVALID_FILE_ATTRIBUTES)
            return;
        if (!keep.empty()) {
            found_ = true;
            run_.AddReport(tag_ + (folder ? " Directory \"" : " File \"") + path +
                           "\" was kept: it holds the data of the sites whose cookies are kept too.");
            return;
        }
        folder ? Folder(path) : File(path);
    }

private:
    TRun& run_;
    std::string tag_;
    bool found_ = false;
};

// The host of a web site's entry in Chromium's per-origin folders: "https_www.example.com_0.indexeddb.leveldb"
// (IndexedDB), "https_www.example.com_0" (databases); "" for another origin ("chrome-extension_...").
std::string ChromiumSiteHost(const std::string& name)
{
    for (std::string_view scheme : {"http_", "https_"})
        if (name.starts_with(scheme)) {
            const size_t end = name.find('_', scheme.size());
            return end == std::string::npos ? std::string() : name.substr(scheme.size(), end - scheme.size());
        }
    return {};
}

// The host of a web site's folder in Firefox's storage\default: "https+++www.example.com+8080^userContextId=1";
// "" for another origin ("moz-extension+++...", "file++++...").
std::string FirefoxSiteHost(const std::string& name)
{
    for (std::string_view scheme : {"http+++", "https+++"})
        if (name.starts_with(scheme)) {
            const size_t end = name.find_first_of("+^", scheme.size());
            return name.substr(scheme.size(), end == std::string::npos ? std::string::npos : end - scheme.size());
        }
    return {};
}

void CleanChromiumProfile(TCleaner& c, TKindId kind, const TProfile& p, const std::vector<std::string>& keep)
{
    auto keptHost = [&keep](std::string_view host) { return KeepsHost(keep, host); };
    const std::string f = p.Folder + "\\", l = p.Local + "\\";
    switch (kind) {
    case Cookies:
        for (const char* file : kChromiumCookieFiles)
            c.Rows(f + file, ChromiumCookieRows(), keptHost);
        for (const char* folder : kChromiumSiteFolders)
            c.SiteEntries(f + folder, &ChromiumSiteHost, keep);
        for (const char* data : kChromiumSharedSiteData)
            c.SharedSiteData(f + data, keep, true);
        break;
    case History:
        for (const char* file : kChromiumHistoryFiles)
            c.File(f + file);
        for (const char* folder : kChromiumHistoryFolders)
            c.Folder(f + folder);
        break;
    case Cache:
        for (const char* folder : kChromiumCaches) {
            c.Folder(l + folder);
            if (!platform::SameFolder(p.Local, p.Folder))
                c.Folder(f + folder);
        }
        break;
    case Typed:
        c.Rows(f + "History", ChromiumTypedRows());
        for (const char* file : kChromiumTypedFiles)
            c.File(f + file);
        break;
    case Visited: c.File(f + "Visited Links"); break;
    case Forms: c.Rows(f + "Web Data", ChromiumFormRows()); break;
    case Passwords:
        for (const char* file : kChromiumPasswordFiles)
            c.Rows(f + file, ChromiumPasswordRows());
        break;
    }
}

// The places.sqlite files whose history rows this run has taken: the typed and visited URLs are
// among them (visits, input history, the pages no bookmark holds), so those kinds find nothing
// left there, and the database is not opened again for them.
using THistoryTaken = std::set<std::string>;

void CleanFirefoxProfile(TCleaner& c, TKindId kind, const TProfile& p, const std::vector<std::string>& keep,
                         THistoryTaken& historyTaken)
{
    auto keptHost = [&keep](std::string_view host) { return KeepsHost(keep, host); };
    const std::string f = p.Folder + "\\";
    const std::string places = f + "places.sqlite";
    if ((kind == Typed || kind == Visited) && historyTaken.contains(places)) {
        c.RowsWentWithHistory(places);
        return;
    }
    switch (kind) {
    case Cookies:
        c.Rows(f + "cookies.sqlite", FirefoxCookieRows(), keptHost);
        c.SiteEntries(f + "storage\\default", &FirefoxSiteHost, keep);
        c.SharedSiteData(f + "webappsstore.sqlite", keep, false);
        c.SharedSiteData(f + "webappsstore.sqlite-wal", keep, false);
        break;
    case History:
    case Visited: {
        if (c.Rows(places, FirefoxHistoryRows()) && kind == History)
            historyTaken.insert(places);
        // The icons of the pages that went: what places.sqlite still holds keeps its icons. When
        // it cannot be read, no icon goes.
        if (const auto pages = ReadColumn(places, "SELECT url FROM moz_places")) {
            const std::set<std::string, std::less<>> kept(pages->begin(), pages->end());
            c.Rows(f + "favicons.sqlite", FirefoxIconRows(),
                   [&kept](std::string_view url) { return kept.contains(url); });
        }
        if (kind == History) {
            for (const char* file : kFirefoxHistoryFiles)
                c.File(f + file);
            for (const char* folder : kFirefoxHistoryFolders)
                c.Folder(f + folder);
        }
        break;
    }
    case Cache:
        for (const char* folder : kFirefoxCaches) {
            c.Folder(p.Local + "\\" + folder);
            if (!platform::SameFolder(p.Local, p.Folder))
                c.Folder(f + folder);
        }
        break;
    case Typed: c.Rows(places, FirefoxTypedRows()); break;
    case Forms: c.Rows(f + "formhistory.sqlite", FirefoxFormRows()); break;
    case Passwords: {
        // The user asked for exactly these: the built-in list, which keeps them from every other
        // removal, stands aside (the Never remove list does not). key4.db stays: it holds more
        // than the passwords' key.
        const removal::TProtection::TUserListOnly asked(c.Run().Protection);
        for (const char* file : kFirefoxPasswordFiles)
            c.File(f + file);
        break;
    }
    }
}

} // namespace

std::span<const TBrowser> Browsers() { return kBrowsers; }

std::vector<std::string> CookieHostsOfProfiles(const TRun& run)
{
    std::vector<std::string> hosts;
    for (const TBrowser& browser : kBrowsers) {
        const std::string folder = cleaners::SystemSubfolder(run.ComputerInfoEx, browser.Csidl, browser.Tail);
        const std::vector<TProfile> profiles =
            browser.Family == Chromium ? ChromiumProfiles(folder, {}) : FirefoxProfiles(folder, {});
        for (const TProfile& profile : profiles) {
            const std::string f = profile.Folder + "\\";
            auto read = [&](const std::string& database, const char* query) {
                if (const auto column = ReadColumn(database, query))
                    for (const std::string& host : *column)
                        hosts.push_back(platform::FromUtf8(host));
            };
            if (browser.Family == Chromium)
                for (const char* file : kChromiumCookieFiles)
                    read(f + file, "SELECT DISTINCT host_key FROM cookies");
            else
                read(f + "cookies.sqlite", "SELECT DISTINCT host FROM moz_cookies");
        }
    }
    return hosts;
}

void CleanBrowsers(TRun& run)
{
    const std::vector<std::string>& keep = run.Options.Items("KeepCookies");
    for (const TBrowser& browser : kBrowsers) {
        if (run.CancelRequested)
            return;
        if (!run.Options.Checked(browser.Option))
            continue;
        bool anyKind = false;
        for (const TKind& kind : kKinds)
            anyKind = anyKind || run.Options.Checked(kind.Option);
        const std::string folder = cleaners::SystemSubfolder(run.ComputerInfoEx, browser.Csidl, browser.Tail);
        const std::string local =
            browser.LocalCsidl ? cleaners::SystemSubfolder(run.ComputerInfoEx, browser.LocalCsidl, browser.LocalTail)
                               : std::string();
        const std::vector<TProfile> profiles =
            browser.Family == Chromium ? ChromiumProfiles(folder, local) : FirefoxProfiles(folder, local);
        if (!anyKind || profiles.empty())
            continue;
        if (EnsureClosed(run, browser.Name, {browser.Exe}) == TBrowserState::Running)
            continue;
        THistoryTaken historyTaken;
        for (const TKind& kind : kKinds) {
            if (!run.Options.Checked(kind.Option))
                continue;
            TCleaner cleaner(run, browser, kind);
            for (const TProfile& profile : profiles) {
                if (run.CancelRequested)
                    return;
                if (browser.Family == Chromium)
                    CleanChromiumProfile(cleaner, kind.Id, profile, keep);
                else
                    CleanFirefoxProfile(cleaner, kind.Id, profile, keep, historyTaken);
            }
            // The caches the profiles share, in the user-data folder (and its local twin).
            if (kind.Id == Cache && browser.Family == Chromium)
                for (const char* shared : kChromiumSharedCaches) {
                    cleaner.Folder(folder + "\\" + shared);
                    if (!local.empty() && !platform::SameFolder(local, folder))
                        cleaner.Folder(local + "\\" + shared);
                }
            if (run.CancelRequested)
                return;
            // A kind the browser has nothing of gets no line (the old versions' cleaners of Opera
            // and Firefox have theirs).
            if (!cleaner.Found())
                continue;
            run.AddReport(cleaner.Tag() + " " + std::string(browser.Name) + " " + std::string(kind.Noun) +
                          (kind.Singular ? " has" : " have") + " been cleaned (" + std::to_string(profiles.size()) +
                          (profiles.size() == 1 ? " profile)." : " profiles)."));
        }
    }
}

} // namespace browsers
