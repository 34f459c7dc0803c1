// The browser cleaners over profiles made by the real chromium and firefox-esr, seeded at the
// Windows places: two Chrome profiles (one of them "Profile 7", which keeps its cookies at the
// older place), Edge, and Firefox with two profiles, one at a path of its own. Only
// real_profiles_test.sh runs these (it makes the profiles and names their folder in
// KELVARO_BROWSER_FIXTURES); hence DISABLED_.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BrowserSupport.h"
#include "browsers/Browsers.h"

using browser_test::BytesHold;
using browser_test::Column;
using browser_test::Count;
using browser_test::MakeFolders;
using browser_test::TTestRun;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// Copies a folder's tree depth first, making each target folder before copying into it; files
// already at the target are overwritten because the fail-if-exists flag is FALSE.
void CopyTree(const std::string& from, const std::string& to)
{
    MakeFolders(to);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((from + "\\*").c_str(), &fd);
    // The source folder must exist; a missing fixture folder fails with its path.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << from;
    do {
        const std::string name = fd.cFileName;
        // The find lists "." and ".." in every folder, and recursing into them would never end.
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            CopyTree(from + "\\" + name, to + "\\" + name);
        else
            ASSERT_TRUE(CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE)) << name;
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// Every file below a folder and its bytes.
void Snapshot(const std::string& root, const std::string& relative, std::map<std::string, std::string>& out)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + relative + "\\*").c_str(), &fd);
    // A root that does not exist adds nothing to the map.
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // operator[] inserts the folder's key with an empty value.
            out[relative + "\\" + name + "\\"];
            Snapshot(root, relative + "\\" + name, out);
        } else {
            out[relative + "\\" + name] = ReadText(root + relative + "\\" + name);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// Each test gets a fresh temp folder standing for the user's home, with the Windows browser
// folders below it. Members are built in declaration order, so dir must stay above run and the
// paths, which all read it.
struct RealProfiles : ::testing::Test {
    TempDir dir;
    TTestRun run{dir.Path()};
    // The variable is empty when unset, which SetUp rejects before anything is copied.
    const std::string fixtures = std::getenv("KELVARO_BROWSER_FIXTURES") ? std::getenv("KELVARO_BROWSER_FIXTURES") : "";
    const std::string local = dir / "AppData\\Local", roaming = dir / "AppData\\Roaming";
    const std::string chrome = local + "\\Google\\Chrome\\User Data", edge = local + "\\Microsoft\\Edge\\User Data";
    const std::string firefox = roaming + "\\Mozilla\\Firefox";
    const std::string ffA = firefox + "\\Profiles\\a.default-release";
    const std::string ffALocal = local + "\\Mozilla\\Firefox\\Profiles\\a.default-release";
    // This profile lies outside AppData, so All snapshots it separately, and profiles.ini names it
    // by its full path.
    const std::string ffB = dir / "Elsewhere\\Firefox B";

    // Each Chromium profile and where it keeps its cookies.
    struct TChromiumProfile {
        // cookies is the full path of the profile's cookie database, which may or may not be below
        // Network.
        std::string folder, cookies;
    };
    std::vector<TChromiumProfile> ChromiumProfiles() const
    {
        // Profile 7's cookies sit directly in its folder because SetUp moves only Default's into
        // Network.
        return {{chrome + "\\Default", chrome + "\\Default\\Network\\Cookies"},
                {chrome + "\\Profile 7", chrome + "\\Profile 7\\Cookies"},
                {edge + "\\Default", edge + "\\Default\\Network\\Cookies"}};
    }

    // The steps run in order: copy the fixtures, move files to where Windows keeps them, write the
    // Firefox ini files, then set the options. Every later test relies on this layout.
    void SetUp() override
    {
        ASSERT_FALSE(fixtures.empty()) << "made and run by real_profiles_test.sh";
        CopyTree(fixtures + "\\chrome", chrome);
        CopyTree(fixtures + "\\edge", edge);
        // Chrome on Windows keeps a profile's cookies in Network (since 96); Profile 7 keeps them
        // at the older place.
        for (const std::string& user : {chrome, edge}) {
            // Only each user folder's Default profile is moved; Profile 7 keeps its cookies where
            // the fixture put them.
            MakeFolders(user + "\\Default\\Network");
            for (const char* file : {"Cookies", "Cookies-journal"})
                MoveFileA((user + "\\Default\\" + file).c_str(), (user + "\\Default\\Network\\" + file).c_str());
        }
        CopyTree(fixtures + "\\firefox-a", ffA);
        CopyTree(fixtures + "\\firefox-b", ffB);
        // Firefox on Windows keeps a profile's caches in the local twin.
        MakeFolders(ffALocal);
        // After this move, profile A's caches exist only under the local twin, so the cleaner must
        // find them there; the cleanup test checks that both are gone.
        for (const char* cache : {"cache2", "startupCache"})
            MoveFileA((ffA + "\\" + cache).c_str(), (ffALocal + "\\" + cache).c_str());
        // Profile1 is absolute (IsRelative=0) and points at ffB; Profile0 is relative to the
        // Firefox folder and written with a forward slash.
        WriteText(firefox + "\\profiles.ini",
                  "[Profile1]\r\nName=b\r\nIsRelative=0\r\nPath=" + ffB +
                      "\r\n\r\n[Profile0]\r\nName=default-release\r\nIsRelative=1\r\nPath=Profiles/a.default-release\r\n"
                      "\r\n[General]\r\nStartWithLastProfile=1\r\nVersion=2\r\n");
        // installs.ini names profile A as the default, in the same relative form as profiles.ini.
        WriteText(firefox + "\\installs.ini", "[308046B0AF4A39CB]\r\nDefault=Profiles/a.default-release\r\nLocked=1\r\n");
        // The passwords box is left unchecked, so Login Data and logins.json must survive every
        // test except the one that checks it.
        for (const char* option : {"chkChrome", "chkEdge", "chkFirefox", "chkClearCookies", "chkClearBrowserHistory",
                                   "chkClearTemporaryInternetFiles", "chkClearTypedURLs", "chkClearVisitedURLs",
                                   "chkClearAutoCompleteForms"})
            run.Options.SetChecked(option, true);
        run.Options.SetItems("KeepCookies", {"localhost"});
    }

    // The snapshot covers AppData and the outside Firefox profile, so Analyze's no-change check
    // covers every seeded file.
    std::map<std::string, std::string> All() const
    {
        std::map<std::string, std::string> files;
        Snapshot(dir.Path() + "\\AppData", "", files);
        Snapshot(ffB, "", files);
        return files;
    }
    // simulate=true is Analyze: lines are prefixed "[SIMULATED]" and no file may change.
    void Clean(bool simulate)
    {
        run.BeginRun(simulate);
        run.RunCleanupSteps();
        run.EndRun();
    }
};

// Snapshots every byte before and after Analyze, then checks that each profile was still counted
// as if cleaned.
TEST_F(RealProfiles, DISABLED_AnalyzeCountsEveryProfileAndChangesNoByte)
{
    const auto before = All();
    Clean(true);
    EXPECT_TRUE(All() == before) << "Analyze changed a file";
    const std::string lines = run.Joined();
    // The tag is chosen from the folder: for example, edge + "\\Default" contains "Edge" and gives
    // "Microsoft Edge"; both Chrome profiles give "Google Chrome".
    for (const TChromiumProfile& p : ChromiumProfiles())
        EXPECT_NE(lines.find("[SIMULATED] [" + std::string(p.folder.find("Edge") != std::string::npos
                                                                 ? "Microsoft Edge"
                                                                 : "Google Chrome") +
                             " Cookies] Database \"" + p.cookies + "\": 2 rows removed."),
                  std::string::npos)
            << lines;
    for (const std::string& profile : {ffA, ffB})
        EXPECT_NE(lines.find("[SIMULATED] [Mozilla Firefox Cookies] Database \"" + profile +
                             "\\cookies.sqlite\": 2 rows removed."),
                  std::string::npos)
            << lines;
    // "2 profiles" means Default and Profile 7; Edge is reported under its own tag.
    EXPECT_NE(lines.find("[SIMULATED] [Google Chrome Cookies] Google Chrome cookies have been cleaned (2 profiles)."),
              std::string::npos);
    EXPECT_NE(lines.find("[SIMULATED] [Mozilla Firefox Browser History] Mozilla Firefox browser history has been "
                         "cleaned (2 profiles)."),
              std::string::npos);
}

// Reads counts and file contents before the cleanup, cleans for real, then checks each profile for
// what went and what stayed.
TEST_F(RealProfiles, DISABLED_CleanupRemovesTheTracesAndKeepsWhatTheUserKeeps)
{
    std::map<std::string, std::string> keywords, logins;
    for (const TChromiumProfile& p : ChromiumProfiles()) {
        keywords[p.folder] = Count(p.folder + "\\Web Data", "keywords");
        ASSERT_EQ(Count(p.folder + "\\Web Data", "autofill"), "1") << p.folder;
        ASSERT_EQ(Count(p.cookies, "cookies", "host_key = '127.0.0.1'"), "2") << p.folder;
    }
    std::map<std::string, std::string> bookmarks, loginsJson;
    for (const std::string& profile : {ffA, ffB}) {
        bookmarks[profile] = Count(profile + "\\places.sqlite", "moz_bookmarks");
        loginsJson[profile] = ReadText(profile + "\\logins.json");
        ASSERT_EQ(Count(profile + "\\places.sqlite", "moz_places", "url LIKE '%/secret-visited-page'"), "1");
    }
    const std::string localState = ReadText(chrome + "\\Local State");

    Clean(false);
    const std::string lines = run.Joined();
    // Attaches the whole log to every failure below.
    SCOPED_TRACE(lines);

    for (const TChromiumProfile& p : ChromiumProfiles()) {
        SCOPED_TRACE(p.folder);
        // Cookies: the kept host's stay, the other's are gone to the last byte.
        EXPECT_EQ(Column(p.cookies, "SELECT DISTINCT host_key FROM cookies"), (std::vector<std::string>{"localhost"}));
        // Raw bytes are checked in the database and its journal as well, so deleted rows must not
        // linger in free pages either.
        for (const std::string& file : {p.cookies, p.cookies + "-journal"})
            EXPECT_FALSE(BytesHold(file, "loopbackip")) << file;
        // History, sessions, caches: gone.
        for (const char* gone : {"History", "Visited Links", "Top Sites", "Favicons", "Sessions", "Sessions_Encrypted",
                                 "Cache", "Code Cache", "GPUCache"})
            EXPECT_FALSE(Exists(p.folder + "\\" + gone)) << gone;
        // Forms: the entries only, never the search engines of the same file.
        EXPECT_EQ(Count(p.folder + "\\Web Data", "autofill"), "0");
        // Autofill and keywords share Web Data; the keyword count must equal its value before the
        // run.
        EXPECT_EQ(Count(p.folder + "\\Web Data", "keywords"), keywords[p.folder]);
        EXPECT_FALSE(BytesHold(p.folder + "\\Web Data", "secret-form-value"));
        // What the user keeps.
        for (const char* kept : {"Bookmarks", "Preferences", "Secure Preferences", "Login Data"})
            EXPECT_TRUE(Exists(p.folder + "\\" + kept)) << kept;
        EXPECT_TRUE(BytesHold(p.folder + "\\Bookmarks", "kept-bookmark-page"));
        EXPECT_EQ(Column(p.folder + "\\Login Data", "SELECT username_value FROM logins"),
                  (std::vector<std::string>{"kept-user"}));
    }
    // Local State sits beside the profiles and must stay byte for byte.
    EXPECT_EQ(ReadText(chrome + "\\Local State"), localState);
    // Shows that the cookies at Profile 7's older place were found and cleaned.
    EXPECT_NE(lines.find("[Google Chrome Cookies] Database \"" + chrome + "\\Profile 7\\Cookies\": 2 rows removed."),
              std::string::npos);

    for (const std::string& profile : {ffA, ffB}) {
        SCOPED_TRACE(profile);
        const std::string places = profile + "\\places.sqlite";
        EXPECT_EQ(Column(profile + "\\cookies.sqlite", "SELECT DISTINCT host FROM moz_cookies"),
                  (std::vector<std::string>{"localhost"}));
        // History: the visits and the pages no bookmark holds; the bookmarks stay, with their pages.
        EXPECT_EQ(Count(places, "moz_historyvisits"), "0");
        EXPECT_EQ(Count(places, "moz_inputhistory"), "0");
        EXPECT_EQ(Count(places, "moz_bookmarks"), bookmarks[profile]);
        EXPECT_EQ(Count(places, "moz_places", "url LIKE '%/kept-bookmark-page'"), "1");
        // Pages that were only visited go; the bookmarked page stays, as the line above checks.
        EXPECT_EQ(Count(places, "moz_places", "url LIKE '%/kept-host-page' OR url LIKE '%/secret-visited-page'"), "0");
        EXPECT_EQ(Column(profile + "\\favicons.sqlite", "SELECT icon_url FROM moz_icons WHERE icon_url LIKE "
                                                      "'http://127.0.0.1/%'"),
                  (std::vector<std::string>{"http://127.0.0.1/kept-icon.png"}));
        EXPECT_EQ(Count(profile + "\\formhistory.sqlite", "moz_formhistory"), "0");
        // Each database and its -wal file must hold none of the marker texts anywhere in their
        // bytes.
        for (const std::string& db : {"cookies.sqlite", "places.sqlite", "favicons.sqlite", "formhistory.sqlite"})
            for (const std::string& file : {profile + "\\" + db, profile + "\\" + db + "-wal"})
                for (const char* text : {"loopbackip", "secret-visited-page", "secret-typed-input", "secret-title",
                                         "secret-icon", "secret-form-value"})
                    EXPECT_FALSE(BytesHold(file, text)) << file << " holds " << text;
        // Site data of the removed host only.
        std::vector<std::string> sites;
        WIN32_FIND_DATAA fd;
        // Only the http site folders are listed; their names start with the host.
        HANDLE h = FindFirstFileA((profile + "\\storage\\default\\http+++*").c_str(), &fd);
        // more starts true only if the first find succeeded, so a missing storage folder leaves
        // sites empty.
        for (bool more = h != INVALID_HANDLE_VALUE; more; more = FindNextFileA(h, &fd))
            sites.push_back(std::string(fd.cFileName).substr(0, 17));
        if (h != INVALID_HANDLE_VALUE)
            FindClose(h);
        EXPECT_EQ(sites, (std::vector<std::string>{"http+++localhost+"}));
        for (const char* kept : {"key4.db", "prefs.js", "places.sqlite"})
            EXPECT_TRUE(Exists(profile + "\\" + kept)) << kept;
        // Passwords are untouched while their box is unchecked: logins.json must be
        // byte-identical.
        EXPECT_EQ(ReadText(profile + "\\logins.json"), loginsJson[profile]);
    }
    // Profile A's caches were moved to the local twin in SetUp; profile B keeps its cache in its
    // own folder.
    EXPECT_FALSE(Exists(ffALocal + "\\cache2"));
    EXPECT_FALSE(Exists(ffALocal + "\\startupCache"));
    EXPECT_FALSE(Exists(ffB + "\\cache2"));
    EXPECT_NE(lines.find("[Mozilla Firefox Cookies] Database \"" + ffB + "\\cookies.sqlite\": 2 rows removed."),
              std::string::npos);

    // The script starts the real browsers on a copy of the cleaned profiles.
    if (const char* copy = std::getenv("KELVARO_CLEANED_COPY")) {
        // Copies only when the variable is set, after every check above has run.
        CopyTree(chrome, std::string(copy) + "\\chrome");
        CopyTree(ffB, std::string(copy) + "\\firefox-b");
    }
}

// Clears the keep list and checks the passwords box, so every cookie and every saved login should
// go.
TEST_F(RealProfiles, DISABLED_SavedPasswordsGoOnlyWithTheirOwnBox)
{
    run.Options.SetItems("KeepCookies", {});
    run.Options.SetChecked("chkClearBrowserPasswords", true);
    Clean(false);
    SCOPED_TRACE(run.Joined());
    for (const TChromiumProfile& p : ChromiumProfiles()) {
        EXPECT_EQ(Count(p.folder + "\\Login Data", "logins"), "0") << p.folder;
        EXPECT_FALSE(BytesHold(p.folder + "\\Login Data", "kept-user")) << p.folder;
        // Without a keep list, every cookie goes.
        EXPECT_EQ(Count(p.cookies, "cookies"), "0") << p.folder;
    }
    for (const std::string& profile : {ffA, ffB}) {
        // Firefox's logins.json goes as a whole file, while key4.db beside it stays.
        EXPECT_FALSE(Exists(profile + "\\logins.json")) << profile;
        EXPECT_TRUE(Exists(profile + "\\key4.db")) << profile;
    }
}

} // namespace
