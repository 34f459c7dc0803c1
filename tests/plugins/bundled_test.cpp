// The plugins shipped with Kelvaro: each one over a fixture profile of a Windows 10/11 user
// (three Chromium browsers, Firefox, Explorer, a few programs), removing exactly its list of
// paths, registry items and INI keys, and never what the user keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "PluginSupport.h"
#include "plugins/Check.h"
#include "plugins/Interpreter.h"

using namespace plugins_test;

namespace {

// Each entry pairs a plugin name with its INI text as plain text; WritePlugin enciphers it when
// the tests write the .plugin file. The test body requires at least 5 + kPack.size() entries, and
// Expected must give each name a non-empty list.
const struct {
    const char *name, *text;
} kBundled[] = {
#include "BundledPlugins.inc"
};

// Paths relative to the fixture's temp folder, matching PluginFixture's profile (dir /
// "Users\\Alice"). Each ends in a backslash so the next part can be appended, and results compare
// directly with TreeBelow's relative entries.
const std::string kProfile = "Users\\Alice\\";
const std::string kLocal = kProfile + "AppData\\Local\\";
const std::string kRoaming = kProfile + "AppData\\Roaming\\";
// The key is the part of a plugin name before its first '-'. Expected splits "edge-cookies" into
// "edge" and "cookies", then combines this folder with kKinds["cookies"].
const std::map<std::string, std::string> kBrowsers = {
    {"chrome", kLocal + "Google\\Chrome\\User Data\\"},
    {"edge", kLocal + "Microsoft\\Edge\\User Data\\"},
    {"brave", kLocal + "BraveSoftware\\Brave-Browser\\User Data\\"},
};
// Profile 7 lies beyond the rules' Profile 5: nothing of it goes.
const char* const kProfiles[] = {"Default\\", "Profile 3\\", "Profile 7\\"};

// Per kind of trace: files made in each profile, and what goes with them.
struct TKind {
    // files are made in every profile of every browser. goneFolders are the folders the plugin
    // must remove along with them; Expected adds both lists only for Default and Profile 3.
    std::vector<std::string> files, goneFolders;
};
// Expected uses at(), so a browser plugin whose name after the '-' is not a key here throws
// std::out_of_range, and the test fails with that exception.
const std::map<std::string, TKind> kKinds = {
    {"cache", {{"Cache\\Cache_Data\\data_0", "Code Cache\\js\\index", "GPUCache\\data_1"},
               {"Cache\\", "Cache\\Cache_Data\\", "Code Cache\\", "Code Cache\\js\\", "GPUCache\\"}}},
    {"cookies", {{"Cookies", "Cookies-journal", "Network\\Cookies", "Network\\Cookies-journal"}, {}}},
    {"history", {{"History", "History-journal", "Visited Links", "Top Sites", "Top Sites-journal"}, {}}},
    {"sessions", {{"Sessions\\Session_13350000000000000", "Current Session", "Last Session", "Current Tabs", "Last Tabs"},
                  {"Sessions\\"}}},
};
// Made in every profile, but no expected set lists them, so removing any of them makes gone differ
// from expected.
const char* const kKeptInProfile[] = {"Bookmarks", "Login Data", "Login Data For Account", "Preferences", "Web Data",
                                      "Favicons", "Network\\TransportSecurity", "Extensions\\abc\\1.0\\manifest.json"};

// Firefox keeps the cache under Local and the user's data under Roaming, so one profile folder
// name appears in both trees.
const std::string kFirefoxLocal = kLocal + "Mozilla\\Firefox\\Profiles\\ab12cd34.default-release\\";
const std::string kFirefoxRoaming = kRoaming + "Mozilla\\Firefox\\Profiles\\ab12cd34.default-release\\";
const std::string kRecent = kRoaming + "Microsoft\\Windows\\Recent\\";
const std::string kExplorerCache = kLocal + "Microsoft\\Windows\\Explorer\\";
const std::string kVlcIni = kRoaming + "vlc\\vlc-qt-interface.ini";

// Key prefixes relative to the sandbox HKEY_CURRENT_USER. The trailing backslash lets the values
// lambda append "Sub\\key" directly.
const std::string kExplorerKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
const std::string kApplets = "Software\\Microsoft\\Windows\\CurrentVersion\\Applets\\";
const std::string kPlayer = "Software\\Microsoft\\MediaPlayer\\Player\\";
// Registry values ("key\name") of the fixture; keys are made with them.
const char* const kValues[] = {"RecentDocs\\MRUListEx", "RecentDocs\\0", "RecentDocs\\.txt\\0", "TypedPaths\\url1",
                               "TypedPaths\\url2", "WordWheelQuery\\MRUListEx", "WordWheelQuery\\0", "Advanced\\Hidden"};
// "key\\name" pairs split at the last backslash. The WindowPlacement, FindFlags and Volume entries
// below are in no expected set, so they must survive apps-recent.
const char* const kAppletValues[] = {"Paint\\Recent File List\\File1", "Paint\\Recent File List\\File2",
                                     "Paint\\View\\WindowPlacement", "Wordpad\\Recent File List\\File1",
                                     "Regedit\\LastKey", "Regedit\\FindFlags"};
const char* const kPlayerValues[] = {"RecentFileList\\File0", "RecentFileList\\File1", "RecentURLList\\URL0",
                                     "Settings\\Volume"};

// The Windows 10/11 pack over a profile of that system: per plugin, the files ("path") and
// registry values ("key\\name", HKEY_CURRENT_USER) it finds, and what of them goes (folders and
// keys end in a backslash). Each plugin's fixture also holds what it must leave.
const std::string kCdp = kLocal + "ConnectedDevicesPlatform\\";
// kWerMachine lies under ProgramData beside the profile, matching the fixture's commonAppData (dir
// / "ProgramData"), not under the user's folders.
const std::string kWerUser = kLocal + "Microsoft\\Windows\\WER\\", kWerMachine = "ProgramData\\Microsoft\\Windows\\WER\\";
const std::string kNewTeams = kLocal + "Packages\\MSTeams_8wekyb3d8bbwe\\LocalCache\\Microsoft\\MSTeams\\EBWebView\\";
const std::string kBags = "Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\Shell\\";
const std::string kOffice = "Software\\Microsoft\\Office\\16.0\\";
// files are relative to the temp folder. values are "key\\name" relative to HKEY_CURRENT_USER.
// gone is the exact set Everything must lose, in its format: folders and keys end in a backslash,
// values are "key\\name".
struct TPackFixture {
    std::vector<std::string> files, values;
    Set gone;
};
// The web caches of an Electron program below `base`, and what of them goes.
TPackFixture WebCaches(const std::string& base)
{
    // settings.json, Local Storage, Service Worker\ScriptCache\y and the Service Worker folder
    // itself are made but left out of gone, so the plugin must keep them while taking the whole
    // Cache, Code Cache, GPUCache and CacheStorage trees.
    return {{base + "Cache\\Cache_Data\\data_0", base + "Code Cache\\js\\index", base + "GPUCache\\data_1",
             base + "Service Worker\\CacheStorage\\ab12\\x", base + "Service Worker\\ScriptCache\\y",
             base + "settings.json", base + "Local Storage\\leveldb\\000003.log"},
            {},
            {base + "Cache\\", base + "Cache\\Cache_Data\\", base + "Cache\\Cache_Data\\data_0", base + "Code Cache\\",
             base + "Code Cache\\js\\", base + "Code Cache\\js\\index", base + "GPUCache\\", base + "GPUCache\\data_1",
             base + "Service Worker\\CacheStorage\\", base + "Service Worker\\CacheStorage\\ab12\\",
             base + "Service Worker\\CacheStorage\\ab12\\x"}};
}
// Built in a function because the teams-cache entry is assembled in a loop after the literal map.
std::map<std::string, TPackFixture> PackFixtures()
{
    // Short alias so the long Explorer key prefix fits in the entries below.
    const std::string k = kExplorerKey;
    std::map<std::string, TPackFixture> pack = {
        {"windows-dialogs",
         {{},
          {k + "ComDlg32\\OpenSavePidlMRU\\MRUListEx", k + "ComDlg32\\OpenSavePidlMRU\\docx\\0",
           k + "ComDlg32\\LastVisitedPidlMRU\\0", k + "ComDlg32\\CIDSizeMRU\\0"},
          {k + "ComDlg32\\OpenSavePidlMRU\\", k + "ComDlg32\\OpenSavePidlMRU\\MRUListEx",
           k + "ComDlg32\\OpenSavePidlMRU\\docx\\", k + "ComDlg32\\OpenSavePidlMRU\\docx\\0",
           k + "ComDlg32\\LastVisitedPidlMRU\\", k + "ComDlg32\\LastVisitedPidlMRU\\0"}}},
        {"windows-userassist",
         {{},
          {k + "UserAssist\\{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count\\HRZR_PGYFRFFVBA",
           k + "UserAssist\\{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Version",
           k + "UserAssist\\{F4E57C4B-2036-45F0-A9AB-443BCFE33D9F}\\Count\\HRZR_PGYFUBEGPHG"},
          {k + "UserAssist\\{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count\\",
           k + "UserAssist\\{CEBFF5CD-ACE2-4F4F-9178-9926F41749EA}\\Count\\HRZR_PGYFRFFVBA",
           k + "UserAssist\\{F4E57C4B-2036-45F0-A9AB-443BCFE33D9F}\\Count\\",
           k + "UserAssist\\{F4E57C4B-2036-45F0-A9AB-443BCFE33D9F}\\Count\\HRZR_PGYFUBEGPHG"}}},
        {"windows-shellbags",
         {{},
          {kBags + "BagMRU\\0", kBags + "Bags\\1\\Shell\\Mode", "Software\\Microsoft\\Windows\\Shell\\BagMRU\\0",
           "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop\\IconLayouts", kBags + "MuiCache\\x"},
          {kBags + "BagMRU\\", kBags + "BagMRU\\0", kBags + "Bags\\", kBags + "Bags\\1\\", kBags + "Bags\\1\\Shell\\",
           kBags + "Bags\\1\\Shell\\Mode", "Software\\Microsoft\\Windows\\Shell\\BagMRU\\",
           "Software\\Microsoft\\Windows\\Shell\\BagMRU\\0", "Software\\Microsoft\\Windows\\Shell\\Bags\\",
           "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\", "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop\\",
           "Software\\Microsoft\\Windows\\Shell\\Bags\\1\\Desktop\\IconLayouts"}}},
        {"office-recent",
         {{kRoaming + "Microsoft\\Office\\Recent\\report.docx.LNK", kRoaming + "Microsoft\\Office\\Recent\\index.dat",
           kRoaming + "Microsoft\\Office\\Recent\\keep.txt"},
          {kOffice + "Word\\File MRU\\Item 1", kOffice + "Word\\Place MRU\\Item 1", kOffice + "Excel\\File MRU\\Item 1",
           kOffice + "PowerPoint\\Place MRU\\Item 1", kOffice + "Word\\Options\\AutoSave"},
          {kRoaming + "Microsoft\\Office\\Recent\\report.docx.LNK", kRoaming + "Microsoft\\Office\\Recent\\index.dat",
           kOffice + "Word\\File MRU\\", kOffice + "Word\\File MRU\\Item 1", kOffice + "Word\\Place MRU\\",
           kOffice + "Word\\Place MRU\\Item 1", kOffice + "Excel\\File MRU\\", kOffice + "Excel\\File MRU\\Item 1",
           kOffice + "PowerPoint\\Place MRU\\", kOffice + "PowerPoint\\Place MRU\\Item 1"}}},
        {"windows-crash-reports",
         {{kLocal + "CrashDumps\\app.exe.4321.dmp", kLocal + "CrashDumps\\readme.txt",
           kWerUser + "ReportArchive\\AppCrash_app.exe_1\\Report.wer", kWerUser + "ReportQueue\\AppHang_x\\Report.wer",
           kWerMachine + "ReportArchive\\Kernel_1\\Report.wer", kWerMachine + "ReportQueue\\Critical_2\\memory.hdmp",
           kWerMachine + "Temp\\keep.xml"},
          {},
          {kLocal + "CrashDumps\\app.exe.4321.dmp", kWerUser + "ReportArchive\\AppCrash_app.exe_1\\",
           kWerUser + "ReportArchive\\AppCrash_app.exe_1\\Report.wer", kWerUser + "ReportQueue\\AppHang_x\\",
           kWerUser + "ReportQueue\\AppHang_x\\Report.wer", kWerMachine + "ReportArchive\\Kernel_1\\",
           kWerMachine + "ReportArchive\\Kernel_1\\Report.wer", kWerMachine + "ReportQueue\\Critical_2\\",
           kWerMachine + "ReportQueue\\Critical_2\\memory.hdmp"}}},
        {"directx-shader-cache",
         {{kLocal + "D3DSCache\\5f3c0e2a\\shader.idx"}, {}, {kLocal + "D3DSCache\\5f3c0e2a\\", kLocal + "D3DSCache\\5f3c0e2a\\shader.idx"}}},
        {"windows-temp",
         {{"Windows\\Temp\\setup.log", "Windows\\Temp\\msi1\\a.tmp", "Windows\\win.ini"},
          {},
          {"Windows\\Temp\\setup.log", "Windows\\Temp\\msi1\\a.tmp"}}},
        {"windows-activity-history",
         {{kCdp + "L.alice\\ActivitiesCache.db", kCdp + "L.alice\\ActivitiesCache.db-wal", kCdp + "L.alice\\ActivitiesCache.db-shm",
           kCdp + "L.alice\\Notifications.db", kCdp + "CDPGlobalSettings.cdp"},
          {},
          {kCdp + "L.alice\\ActivitiesCache.db", kCdp + "L.alice\\ActivitiesCache.db-wal", kCdp + "L.alice\\ActivitiesCache.db-shm"}}},
        {"zoom-cache",
         {{kRoaming + "Zoom\\logs\\zoom_stdout.txt", kRoaming + "Zoom\\logs\\meeting\\a.log", kRoaming + "Zoom\\data\\Images\\a.png",
           kRoaming + "Zoom\\data\\zoomus.enc.db"},
          {},
          {kRoaming + "Zoom\\logs\\zoom_stdout.txt", kRoaming + "Zoom\\logs\\meeting\\", kRoaming + "Zoom\\logs\\meeting\\a.log",
           kRoaming + "Zoom\\data\\Images\\a.png"}}},
        {"spotify-cache",
         {{kLocal + "Spotify\\Data\\ab\\cd12.file", kLocal + "Spotify\\Browser\\Cache\\Cache_Data\\f_1",
           kLocal + "Spotify\\Users\\alice-user\\local-files.bnk", kRoaming + "Spotify\\prefs"},
          {},
          {kLocal + "Spotify\\Data\\ab\\", kLocal + "Spotify\\Data\\ab\\cd12.file", kLocal + "Spotify\\Browser\\Cache\\",
           kLocal + "Spotify\\Browser\\Cache\\Cache_Data\\", kLocal + "Spotify\\Browser\\Cache\\Cache_Data\\f_1"}}},
        {"discord-cache", WebCaches(kRoaming + "discord\\")},
        {"slack-cache", WebCaches(kRoaming + "Slack\\")},
    };
    // teams-cache combines the web caches below Roaming with the two profiles of the packaged
    // client. For each profile, only its Cache tree goes and its Preferences file stays.
    TPackFixture teams = WebCaches(kRoaming + "Microsoft\\Teams\\");
    for (const char* profile : {"Default\\", "WV2Profile_tfw\\"}) {
        teams.files.push_back(kNewTeams + profile + "Cache\\Cache_Data\\f_1");
        teams.files.push_back(kNewTeams + profile + "Preferences");
        for (const std::string gone : {"Cache\\", "Cache\\Cache_Data\\", "Cache\\Cache_Data\\f_1"})
            teams.gone.insert(kNewTeams + profile + gone);
    }
    // No literal entry is named teams-cache, so emplace always inserts here.
    pack.emplace("teams-cache", teams);
    return pack;
}
// Built once during static initialization. Expected reads gone from it, and Build makes every
// entry's files and values.
const std::map<std::string, TPackFixture> kPack = PackFixtures();

// Pack plugins come first. Any other name is split at its first '-'. A name without one gives
// npos: substr(0, npos) is the whole name, and npos + 1 wraps to 0, so kind is the whole name too.
// That falls through to the named cases or ends empty.
Set Expected(const std::string& plugin)
{
    Set gone;
    if (kPack.contains(plugin))
        return kPack.at(plugin).gone;
    const std::string browser = plugin.substr(0, plugin.find('-')), kind = plugin.substr(plugin.find('-') + 1);
    if (kBrowsers.contains(browser)) {
        // Profile 7 is left out even though Build fills it, so a plugin reaching beyond Profile 5
        // is caught.
        for (const char* p : {"Default\\", "Profile 3\\"}) {
            const std::string base = kBrowsers.at(browser) + p;
            for (const std::string& f : kKinds.at(kind).files)
                gone.insert(base + f);
            for (const std::string& d : kKinds.at(kind).goneFolders)
                gone.insert(base + d);
        }
    } else if (plugin == "firefox-cache") {
        // Only the two files are listed, so the cache2, entries and startupCache folders must
        // stay; the roaming profile is never touched.
        gone = {kFirefoxLocal + "cache2\\entries\\E1", kFirefoxLocal + "startupCache\\startupCache.8.little"};
    } else if (plugin == "explorer-jumplists") {
        // Of the three jump-list files and report.docx.lnk that Build makes, only these two may
        // go.
        gone = {kRecent + "AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms",
                kRecent + "CustomDestinations\\28c8b86deab549a1.customDestinations-ms"};
    } else if (plugin == "explorer-thumbnails") {
        // iconcache_16.db is made too and must stay.
        gone = {kExplorerCache + "thumbcache_256.db", kExplorerCache + "thumbcache_idx.db"};
    } else if (plugin == "explorer-recent") {
        const std::string k = kExplorerKey;
        // RecentDocs and WordWheelQuery lose their keys as well, but TypedPaths keeps its key and
        // loses only its values. Advanced\Hidden stays.
        gone = {k + "RecentDocs\\",     k + "RecentDocs\\MRUListEx",     k + "RecentDocs\\0",
                k + "RecentDocs\\.txt\\", k + "RecentDocs\\.txt\\0",      k + "TypedPaths\\url1",
                k + "TypedPaths\\url2", k + "WordWheelQuery\\",          k + "WordWheelQuery\\MRUListEx",
                k + "WordWheelQuery\\0"};
    } else if (plugin == "apps-recent") {
        // The Recent File List keys stay and only their values go. The last two names are INI keys
        // in VlcKeys' format, and the [MainWindow] geometry key must stay.
        gone = {kApplets + "Paint\\Recent File List\\File1", kApplets + "Paint\\Recent File List\\File2",
                kApplets + "Wordpad\\Recent File List\\File1", kApplets + "Regedit\\LastKey",
                kPlayer + "RecentFileList\\File0", kPlayer + "RecentFileList\\File1", kPlayer + "RecentURLList\\URL0",
                "vlc [RecentsMRL] list", "vlc [RecentsMRL] times"};
    }
    // An unknown name gives an empty set, which the test reports as a plugin with no fixture.
    return gone;
}

// Build lays every plugin's fixture into one profile, so each plugin run must also leave every
// other plugin's traces untouched.
struct Bundled : PluginFixture {
    void Build()
    {
        // The temp folder with a trailing backslash; the relative constants are appended to it, so
        // the same strings serve both to create files and to compare them.
        const std::string root = dir.Path() + "\\";
        for (const auto& [name, base] : kBrowsers) {
            MakeFile(root + base + "Local State");
            for (const char* p : kProfiles) {
                // Every kind goes into every profile, Profile 7 included. A cookies plugin
                // therefore also sees cache, history and session files it must leave.
                for (const auto& [kind, files] : kKinds)
                    for (const std::string& f : files.files)
                        MakeFile(root + base + p + f);
                for (const char* f : kKeptInProfile)
                    MakeFile(root + base + p + f);
            }
        }
        // Only these two local files are expected to go for firefox-cache. The roaming files below
        // appear in no expected set.
        for (const char* f : {"cache2\\entries\\E1", "startupCache\\startupCache.8.little"})
            MakeFile(root + kFirefoxLocal + f);
        for (const char* f : {"places.sqlite", "cookies.sqlite", "formhistory.sqlite", "logins.json", "key4.db", "cert9.db"})
            MakeFile(root + kFirefoxRoaming + f);
        // Explorer's own jump list holds the user's Quick Access pins: no plugin takes it.
        for (const char* f : {"AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms",
                              "AutomaticDestinations\\f01b4d95cf55d32a.automaticDestinations-ms",
                              "CustomDestinations\\28c8b86deab549a1.customDestinations-ms", "report.docx.lnk"})
            MakeFile(root + kRecent + f);
        for (const char* f : {"thumbcache_256.db", "thumbcache_idx.db", "iconcache_16.db"})
            MakeFile(root + kExplorerCache + f);
        // VLC's own section name: "Recents" + "MRL" (its media resource locators).
        MakeFile(root + kVlcIni, "[RecentsMRL]\r\nlist=file:///C:/a.mp4\r\ntimes=0\r\n[MainWindow]\r\ngeometry=x\r\n");
        // Splits each entry at its last backslash and writes a REG_SZ "v": with prefix
        // kExplorerKey, "RecentDocs\\.txt\\0" becomes key ...Explorer\RecentDocs\.txt and value
        // "0". It is a generic lambda, so it accepts both the C arrays and the vectors.
        auto values = [&](const std::string& prefix, const auto& list) {
            for (const std::string v : list) {
                const size_t slash = v.rfind('\\');
                SetValue(HKEY_CURRENT_USER, prefix + v.substr(0, slash), v.substr(slash + 1));
            }
        };
        values(kExplorerKey, kValues);
        for (const auto& [name, fixture] : kPack) {
            for (const std::string& f : fixture.files)
                MakeFile(root + f);
            // Pack values already hold full key paths below HKEY_CURRENT_USER, so the prefix is
            // empty.
            values(std::string(), fixture.values);
        }
        values(kApplets, kAppletValues);
        values(kPlayer, kPlayerValues);
    }

    // A key counts as present when GetPrivateProfileStringA returns a non-empty value; once it has
    // been removed, the "" default gives 0. Entries use the "vlc [Section] key" form that Expected
    // writes.
    Set VlcKeys() const
    {
        Set keys;
        char value[256];
        for (const char* key : {"list", "times"})
            if (GetPrivateProfileStringA("RecentsMRL", key, "", value, sizeof value, (dir.Path() + "\\" + kVlcIni).c_str()) > 0)
                keys.insert(std::string("vlc [RecentsMRL] ") + key);
        if (GetPrivateProfileStringA("MainWindow", "geometry", "", value, sizeof value, (dir.Path() + "\\" + kVlcIni).c_str()) > 0)
            keys.insert("vlc [MainWindow] geometry");
        return keys;
    }
    // Files, sandbox user registry and INI keys are combined in one set. The sandbox machine
    // registry is not scanned, so changes under HKEY_LOCAL_MACHINE do not show here.
    Set Everything() const
    {
        Set all = Files();
        all.merge(UserRegistry());
        all.merge(VlcKeys());
        // The INI path is relative, like TreeBelow's entries, so erasing it keeps a rewritten or
        // deleted file from counting apart from its keys.
        all.erase(kVlcIni); // the INI file itself stays; its keys count
        return all;
    }
};

} // namespace

TEST_F(Bundled, EveryShippedPluginRemovesExactlyItsList)
{
    // At least five browser or named plugins beyond the pack entries must ship.
    ASSERT_GE(std::size(kBundled), 5u + kPack.size());
    for (const auto& plugin : kBundled) {
        SCOPED_TRACE(plugin.name);
        // Each text must pass the checker before it is run.
        const auto findings = plugins::CheckPluginText(plugin.text, true);
        EXPECT_TRUE(findings.empty()) << plugins::FormatFindings(plugin.name, findings);
        const Set expected = Expected(plugin.name);
        EXPECT_FALSE(expected.empty()) << "a fixture and a list of removed paths for every shipped plugin";

        // TearDown and SetUp replace the sandbox keys with fresh ones, so registry items removed
        // by the previous plugin return. Build then recreates every fixture file in the same temp
        // folder.
        TearDown();
        SetUp();
        Build();
        const Set before = Everything();
        // Every expected item must exist beforehand; otherwise a missing fixture would look like a
        // plugin that removed it.
        for (const std::string& item : expected)
            EXPECT_TRUE(before.contains(item)) << "the fixture holds " << item;
        const std::string file = dir / (std::string(plugin.name) + ".plugin");
        ASSERT_TRUE(WritePlugin(file, plugin.text));
        // Cleared so that Lines holds only this plugin's output for the "refused" check.
        form.Run().ClearLines();
        plugins::RunPlugin(form.Run(), file);
        // Earlier plugins' .plugin files are in both snapshots and cancel out. The erase keeps the
        // plugin's own file from ever counting as removed.
        Set gone = Minus(before, Everything());
        gone.erase(std::string(plugin.name) + ".plugin");
        EXPECT_EQ(gone, expected);
        for (const std::string& line : Lines())
            EXPECT_EQ(line.find("refused"), std::string::npos) << line;
    }
}

namespace {

// The profiles of today's browsers, with the names Firefox and the Chromium family write (checked
// against profiles Debian's chromium makes; on Windows the cookies lie in "Network").
const std::string kFirefoxHome = kRoaming + "Mozilla\\Firefox\\";
// The databases among them lose rows, never the file (here they hold no database: they stay
// whole, each with a line saying so).
const char* const kFirefoxKept[] = {
    "places.sqlite", "places.sqlite-wal", "favicons.sqlite", "logins.json", "logins-backup.json", "key4.db",
    "cert9.db", "prefs.js", "extensions.json", "extensions\\uBlock0@raymondhill.net.xpi",
    "extensions\\{446900e4-71c2-419f-a6a7-df9c091e268b}.xpi", "cookies.sqlite", "formhistory.sqlite",
    "permissions.sqlite", "bookmarkbackups\\bookmarks-2026-12-01_12_AbCd==.jsonlz4", "xulstore.json",
    "search.json.mozlz4", "times.json",
    // An add-on's own storage, beside the sites'.
    "storage\\default\\moz-extension+++0a1b2c3d^userContextId=4294967295\\idb\\3647222921wleabcEoxlt-eengsairo.sqlite"};
// The session store (browser history) and a site's data (cookies), taken by the built-in cleaner.
const char* const kFirefoxRoamingTaken[] = {
    "sessionstore.jsonlz4", "sessionstore-backups\\", "sessionstore-backups\\recovery.jsonlz4",
    "storage\\default\\https+++example.org\\", "storage\\default\\https+++example.org\\ls\\",
    "storage\\default\\https+++example.org\\ls\\data.sqlite"};
// All of these sit in the local profile and go: the ones under cache2 and startupCache go with the
// built-in cleaner, the others with the plugin.
const char* const kFirefoxLocalCaches[] = {
    "cache2\\entries\\0A1B2C3D4E5F60718293A4B5C6D7E8F901234567", "cache2\\index", "startupCache\\startupCache.8.little",
    "startupCache\\scriptCache-current.bin", "thumbnails\\5f2b.png", "jumpListCache\\Qk2x.ico",
    "safebrowsing\\google4\\goog-phish-proto.vlpset"};
// Browser-wide files beside the profiles that must stay.
const char* const kChromiumUserDataKept[] = {"Local State", "Last Version", "First Run"};
// The databases among them (the cookies, the forms in Web Data) lose rows, never the file; here
// they hold no database and stay whole, each with a line saying so.
const char* const kChromiumProfileKept[] = {
    "Bookmarks", "Bookmarks.bak", "Login Data", "Login Data-journal", "Login Data For Account", "Web Data",
    "Web Data-journal", "Preferences", "Secure Preferences", "Affiliation Database", "Network\\Cookies",
    "Network\\Cookies-journal", "Network\\TransportSecurity", "Network\\Network Persistent State",
    "Extensions\\cjpalhdlnbpafiamejdnhcphjbkeiagm\\1.61.2_0\\manifest.json",
    "Local Extension Settings\\cjpalhdlnbpafiamejdnhcphjbkeiagm\\000003.log", "Extension State\\CURRENT",
    "IndexedDB\\chrome-extension_cjpalhdlnbpafiamejdnhcphjbkeiagm_0.indexeddb.leveldb\\CURRENT"};
// What the built-in cleaner takes from each Chromium browser's profile, folders included: caches,
// history, sessions, the address bar's shortcuts, and the sites' data that goes with the cookies.
const char* const kChromiumProfileTaken[] = {
    "Cache\\", "Cache\\Cache_Data\\", "Cache\\Cache_Data\\index", "Cache\\Cache_Data\\data_0", "Cache\\Cache_Data\\f_000001",
    "Code Cache\\", "Code Cache\\js\\", "Code Cache\\js\\index", "Code Cache\\wasm\\", "Code Cache\\wasm\\index",
    "GPUCache\\", "GPUCache\\data_0", "GPUCache\\index", "History", "History-journal", "Visited Links", "Top Sites",
    "Top Sites-journal", "Sessions\\", "Sessions\\Session_13441886486091823", "Sessions\\Tabs_13441886486189145",
    "Current Session", "Last Session", "Favicons", "Shortcuts", "Local Storage\\", "Local Storage\\leveldb\\",
    "Local Storage\\leveldb\\000003.log",
    "IndexedDB\\https_example.org_0.indexeddb.leveldb\\", "IndexedDB\\https_example.org_0.indexeddb.leveldb\\CURRENT",
    "Session Storage\\", "Session Storage\\CURRENT"};
// The cache folders themselves go with the built-in cleaner (the plugin takes the rest).
const char* const kFirefoxLocalCacheFolders[] = {"cache2\\", "cache2\\entries\\", "startupCache\\", "thumbnails\\",
                                                 "jumpListCache\\"};

// Builds its own fixture with Seed instead of Build, so the pack fixtures are absent here. kept
// and taken hold relative paths in TreeBelow's format.
struct TodaysBrowsers : Bundled {
    std::vector<std::string> pluginFiles;
    Set kept, taken;

    void Seed()
    {
        const std::string root = dir.Path() + "\\";
        // Entries ending in a backslash are folders: they are only recorded, because MakeFile
        // creates them as parents of the files listed with them.
        auto make = [&](const std::string& relative, Set& into) {
            if (!relative.ends_with('\\'))
                MakeFile(root + relative);
            into.insert(relative);
        };
        make(kFirefoxHome + "profiles.ini", kept);
        make(kFirefoxHome + "installs.ini", kept);
        for (const char* f : kFirefoxKept)
            make(kFirefoxRoaming + f, kept);
        for (const char* f : kFirefoxLocalCaches)
            make(kFirefoxLocal + f, taken);
        for (const char* f : kFirefoxRoamingTaken)
            make(kFirefoxRoaming + f, taken);
        for (const char* f : kFirefoxLocalCacheFolders)
            make(kFirefoxLocal + f, taken);
        for (const auto& [name, base] : kBrowsers) {
            for (const char* f : kChromiumUserDataKept)
                make(base + f, kept);
            // Profile 1 lies within the profile range the rules cover, unlike Profile 7 in
            // Bundled.
            for (const char* p : {"Default\\", "Profile 1\\"}) {
                for (const char* f : kChromiumProfileKept)
                    make(base + p + f, kept);
                for (const char* f : kChromiumProfileTaken)
                    make(base + p + f, taken);
            }
        }
    }
};

} // namespace

// One cleanup with every browser box but the passwords ones, for every browser, and every shipped
// plugin, over profiles of today's Firefox, Chrome, Edge and Brave: bookmarks, passwords and
// their keys, settings, add-ons and the databases that hold cookies, history and forms all stay;
// the caches, the session stores and the sites' data go, and the history files of the Chromium
// family.
TEST_F(TodaysBrowsers, EveryBrowserBoxAndEveryShippedPluginKeepWhatUsersKeep)
{
    Seed();
    // Every box is cleared first, so only the browser boxes below act.
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    for (ui::TCheckBox* box : {form.chkClearCookies, form.chkClearBrowserHistory, form.chkClearTemporaryInternetFiles,
                               form.chkClearHiddenIndexDat, form.chkClearTypedURLs, form.chkClearVisitedURLs,
                               form.chkClearAutoCompleteForms, form.chkIE, form.chkNetscape, form.chkOpera, form.chkAOL,
                               form.chkFirefox, form.chkChrome, form.chkEdge, form.chkBrave, form.chkVivaldi,
                               form.chkChromium})
        box->SetChecked(true);
    // Internet Explorer's folders in the fixture too, and no drive for anything to sweep.
    for (const auto& [csidl, tail] : std::initializer_list<std::pair<int, const char*>>{
             {CSIDL_COOKIES, "\\Microsoft\\Windows\\INetCookies"},
             {CSIDL_HISTORY, "\\Microsoft\\Windows\\History"},
             {CSIDL_INTERNET_CACHE, "\\Microsoft\\Windows\\INetCache"},
             {platform::TComputerInfo::TempFolderId, "\\Temp"}})
        form.Run().ComputerInfoEx.SetFolder(csidl, localAppData + tail);
    // The probe answers DRIVE_NO_ROOT_DIR for every drive.
    form.Run().ComputerInfoEx.SetDriveTypeProbe([](const char*) -> UINT { return DRIVE_NO_ROOT_DIR; });
    // Cleared so that only the shipped plugins and the checked boxes remove anything.
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
    form.EmailAccounts->Clear();
    form.Plugins->Clear();
    const std::string plugins = dir / "Plugins";
    ASSERT_TRUE(CreateDirectoryA(plugins.c_str(), nullptr));
    for (const auto& plugin : kBundled) {
        const std::string file = plugins + "\\" + plugin.name + ".plugin";
        ASSERT_TRUE(WritePlugin(file, plugin.text));
        // The item carries the plugin file's path as its object; checking it makes the cleanup run
        // it.
        form.Plugins->Add(plugin.name, new std::string(file));
        form.Plugins->SetChecked(form.Plugins->Count() - 1, true);
    }
    const Set before = Files();

    // A single cleanup runs the checked boxes and every plugin over the same profiles.
    form.PerformCleanup(false);
    form.ReleasePlugins();
    form.Plugins->Clear();

    const Set after = Files();
    // Three checks: every kept item remains, every taken item is gone, and nothing outside taken
    // disappeared.
    for (const std::string& item : kept)
        EXPECT_TRUE(after.contains(item)) << "kept: " << item;
    for (const std::string& item : taken)
        EXPECT_FALSE(after.contains(item)) << "taken: " << item;
    for (const std::string& item : Minus(before, after))
        EXPECT_TRUE(taken.contains(item)) << "nothing else goes: " << item;
    // The built-in cleaner took the files of Firefox's cache folders, each with its line; the
    // plugin the rest of the local profile.
    const std::string tag = "[Mozilla Firefox Temporary Internet Files]";
    // Only lines starting with the tag followed by File " are collected. Set equality then means
    // the thumbnails, jump-list and safebrowsing files, which the plugin takes, have no line with
    // this tag.
    Set cacheLines, expectedLines;
    for (const std::string& line : Lines())
        if (line.starts_with(tag + " File \""))
            cacheLines.insert(line);
    for (const char* f : {"cache2\\entries\\0A1B2C3D4E5F60718293A4B5C6D7E8F901234567", "cache2\\index",
                          "startupCache\\startupCache.8.little", "startupCache\\scriptCache-current.bin"})
        expectedLines.insert(tag + " File \"" + dir / (kFirefoxLocal + f) + "\" has been removed successfully.");
    EXPECT_EQ(cacheLines, expectedLines);
}
