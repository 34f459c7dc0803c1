// Today's browsers without a real browser: where their profiles are found, and the run's row
// primitive on small databases (Analyze changes no byte, a damaged or locked database stays as it
// was, deleted rows leave no text behind).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserSupport.h"
#include "browsers/Browsers.h"
#include "browsers/Profiles.h"
#include "platform/LongPath.h"

using browser_test::BytesHold;
using browser_test::Column;
using browser_test::Count;
using browser_test::MakeFolders;
using browser_test::Sql;
using browser_test::TTestRun;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// A profile folder below the run's system folders, with the file that makes it one (Chromium's
// Preferences, Firefox's prefs.js).
std::string MakeProfile(const TempDir& dir, const std::string& relative, const std::string& marker)
{
    const std::string profile = dir / relative;
    MakeFolders(profile);
    WriteText(profile + "\\" + marker, marker == "Preferences" ? "{}" : "");
    return profile;
}

std::vector<std::string> Folders(const std::vector<browsers::TProfile>& profiles, size_t prefix, bool local = false)
{
    std::vector<std::string> folders;
    for (const browsers::TProfile& p : profiles)
        folders.push_back((local ? p.Local : p.Folder).substr(prefix));
    return folders;
}

TEST(BrowserProfiles, ChromiumTakesLocalStatesProfilesAndEveryFolderWithPreferences)
{
    TempDir dir;
    const std::string data = dir / "User Data";
    for (const char* folder : {"Default", "Profile 7", "Guest Profile", "Crashpad", "Profile 12", "Listed Only"})
        MakeFolders(data + "\\" + folder);
    for (const char* prefs : {"Default", "Guest Profile", "Profile 12"})
        WriteText(data + "\\" + prefs + "\\Preferences", "{}");
    // "Listed Only" has no Preferences (yet): Local State names it. A name that leads out of the
    // folder, and one that is not there, are no profiles.
    WriteText(data + "\\Local State",
              R"({"profile":{"info_cache":{"Profile 7":{},"Listed Only":{},"..\\..\\Windows":{},"Gone":{}}}})");
    const auto profiles = browsers::ChromiumProfiles(data, "");
    EXPECT_EQ(Folders(profiles, data.size()),
              (std::vector<std::string>{"\\Default", "\\Guest Profile", "\\Listed Only", "\\Profile 12", "\\Profile 7"}));
    EXPECT_EQ(Folders(profiles, data.size(), true), Folders(profiles, data.size()));

    // Opera: the user-data folder is the profile, its caches lie in the local twin.
    const std::string opera = dir / "Opera Stable", local = dir / "Local Opera Stable";
    MakeFolders(opera);
    WriteText(opera + "\\Preferences", "{}");
    WriteText(opera + "\\Local State", "not json");
    const auto operaProfiles = browsers::ChromiumProfiles(opera, local);
    ASSERT_EQ(operaProfiles.size(), 1u);
    EXPECT_EQ(operaProfiles[0], (browsers::TProfile{opera, local}));
    EXPECT_TRUE(browsers::ChromiumProfiles(dir / "Missing", "").empty());
}

TEST(BrowserProfiles, FirefoxTakesProfilesIniInstallsIniAndTheProfilesFolder)
{
    TempDir dir;
    const std::string roaming = dir / "Roaming\\Mozilla\\Firefox", local = dir / "Local\\Mozilla\\Firefox",
                      elsewhere = dir / "Elsewhere\\my profile";
    for (const std::string& folder : {roaming + "\\Profiles\\a.default-release", roaming + "\\Profiles\\b.default",
                                      roaming + "\\Profiles\\c.found", roaming + "\\Profiles\\d.empty", elsewhere})
        MakeFolders(folder);
    WriteText(roaming + "\\Profiles\\c.found\\prefs.js", "");
    WriteText(roaming + "\\profiles.ini",
              "[General]\r\nStartWithLastProfile=1\r\n\r\n[Profile1]\r\nName=other\r\nIsRelative=0\r\nPath=" +
                  elsewhere + "\r\n\r\n[Profile0]\r\nName=default\r\nIsRelative=1\r\nPath=Profiles/a.default-release\r\n"
                              "Default=1\r\n[Profile2]\r\nIsRelative=1\r\nPath=../../../Windows\r\n");
    WriteText(roaming + "\\installs.ini", "[308046B0AF4A39CB]\nDefault=Profiles/b.default\nLocked=1\n");
    const auto profiles = browsers::FirefoxProfiles(roaming, local);
    ASSERT_EQ(profiles.size(), 4u);
    EXPECT_EQ(profiles[0], (browsers::TProfile{elsewhere, elsewhere}));
    EXPECT_EQ(profiles[1], (browsers::TProfile{roaming + "\\Profiles\\a.default-release",
                                               local + "\\Profiles\\a.default-release"}));
    EXPECT_EQ(profiles[2].Folder, roaming + "\\Profiles\\b.default");
    EXPECT_EQ(profiles[3].Folder, roaming + "\\Profiles\\c.found");
}

// A small cookie database in a folder of its own.
struct Rows : ::testing::Test {
    TempDir dir;
    TTestRun run{dir.Path()};
    const std::string db = dir / "Cookies";
    const std::vector<TRun::TRowChange> changes{{"cookies", "NOT kept(host_key)"}, {"no_such_table", ""}};

    void SetUp() override
    {
        Sql(db, "PRAGMA journal_mode = DELETE; CREATE TABLE cookies (host_key TEXT, value TEXT);"
                "CREATE TABLE meta (key TEXT, value TEXT); INSERT INTO meta VALUES ('version', 'kept-meta');"
                "INSERT INTO cookies VALUES ('.tracker.example', 'secret-one'), ('ads.tracker.example', 'secret-two'),"
                "('.bank.example', 'kept-bank');");
    }
    TRun::TRowsResult Change(bool simulate)
    {
        run.SimulateOnly = simulate;
        return run.ChangeRows(db, changes, [](std::string_view host) { return host.ends_with("bank.example"); });
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dir.Path() + "\\Cookies*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                names.push_back(fd.cFileName);
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        return names;
    }
};

TEST_F(Rows, AnalyzeCountsAndChangesNoByte)
{
    for (const char* mode : {"DELETE", "WAL"}) {
        SCOPED_TRACE(mode);
        Sql(db, std::string("PRAGMA journal_mode = ") + mode);
        const std::string before = ReadText(db);
        const auto files = Files();
        const TRun::TRowsResult result = Change(true);
        EXPECT_EQ(result.State, TRun::TRowsResult::Done) << result.Why;
        EXPECT_EQ(result.Rows, 2);
        EXPECT_TRUE(ReadText(db) == before) << "the file changed";
        EXPECT_EQ(Files(), files); // no journal, log or index file made
    }
}

TEST_F(Rows, DeletedRowsLeaveNoTextAndKeptOnesStay)
{
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL" : "rollback journal");
        for (const std::string& file : {db, db + "-wal", db + "-shm", db + "-journal"})
            DeleteFileA(file.c_str());
        SetUp();
        Sql(db, std::string("PRAGMA journal_mode = ") + (wal ? "WAL" : "DELETE") +
                    "; INSERT INTO cookies VALUES ('x.tracker.example', 'secret-three')");
        const TRun::TRowsResult result = Change(false);
        ASSERT_EQ(result.State, TRun::TRowsResult::Done) << result.Why;
        EXPECT_EQ(result.Rows, 3);
        EXPECT_EQ(Column(db, "SELECT value FROM cookies"), (std::vector<std::string>{"kept-bank"}));
        EXPECT_EQ(Count(db, "meta"), "1");
        for (const std::string& file : {db, db + "-wal", db + "-journal"})
            for (const char* text : {"secret-one", "secret-two", "secret-three", "tracker.example"})
                EXPECT_FALSE(BytesHold(file, text)) << file << " holds " << text;
        // The log is emptied, never left with the old pages.
        EXPECT_LE(platform::FileSizeAt(db + "-wal"), 0);
    }
}

TEST_F(Rows, SecureEraseRebuildsTheFile)
{
    Sql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
            " INSERT INTO cookies SELECT 'bulk.tracker.example', printf('secret-bulk-%d-%0200d', i, 0) FROM n");
    run.Options.SetChecked("radioNormalDelete", false);
    run.Options.SetChecked("radioSecureErase", true);
    const auto before = ReadText(db).size();
    ASSERT_EQ(Change(false).State, TRun::TRowsResult::Done);
    EXPECT_EQ(Column(db, "PRAGMA freelist_count"), (std::vector<std::string>{"0"}));
    EXPECT_LT(ReadText(db).size(), before / 4);
}

TEST_F(Rows, ADamagedOrLockedOrMissingDatabaseIsLeftAsItWas)
{
    // Damaged: a page of a table the deletes do not read overwritten with noise (the check
    // before the change finds it; the deletes alone would not).
    const auto root = Column(db, "SELECT rootpage FROM sqlite_master WHERE name = 'meta'");
    ASSERT_EQ(root.size(), 1u);
    const size_t page = size_t(std::stoi(root[0]) - 1) * 4096;
    std::string bytes = ReadText(db);
    ASSERT_GE(bytes.size(), page + 4096);
    for (size_t i = page; i < page + 4096; ++i)
        bytes[i] = char(i * 7);
    ASSERT_TRUE(WriteText(db, bytes));
    for (bool simulate : {true, false}) {
        const TRun::TRowsResult result = Change(simulate);
        EXPECT_EQ(result.State, TRun::TRowsResult::Damaged) << result.Why;
        EXPECT_TRUE(ReadText(db) == bytes) << "the damaged file changed";
    }
    // Not a database at all.
    ASSERT_TRUE(WriteText(db, "this is no database, but a file of the same name"));
    EXPECT_EQ(Change(false).State, TRun::TRowsResult::Damaged);
    EXPECT_EQ(ReadText(db), "this is no database, but a file of the same name");

    // Locked: another connection is writing.
    DeleteFileA(db.c_str());
    SetUp();
    const std::string before = ReadText(db);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; DELETE FROM meta;", nullptr, nullptr, nullptr), SQLITE_OK);
    const TRun::TRowsResult locked = Change(false);
    EXPECT_EQ(locked.State, TRun::TRowsResult::InUse) << locked.Why;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(ReadText(db) == before) << "the file changed";
    EXPECT_EQ(Count(db, "cookies"), "3");

    // In use by a reader of a database in write-ahead-log mode (an idle browser holds it so): its
    // log is empty, so the change checks and writes on one connection, which must not get in.
    DeleteFileA(db.c_str());
    SetUp();
    Sql(db, "PRAGMA journal_mode = WAL");
    const std::string walBefore = ReadText(db);
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM cookies", nullptr, nullptr, nullptr), SQLITE_OK);
    const TRun::TRowsResult held = Change(false);
    EXPECT_EQ(held.State, TRun::TRowsResult::InUse) << held.Why;
    sqlite3_close(other);
    EXPECT_TRUE(ReadText(db) == walBefore) << "the file changed";
    EXPECT_EQ(Count(db, "cookies"), "3");

    // Damaged, in write-ahead-log mode and without a log: checked on the connection that would
    // change it, which leaves no log or index file behind.
    bytes = ReadText(db);
    for (size_t i = page; i < page + 4096; ++i)
        bytes[i] = char(i * 7);
    ASSERT_TRUE(WriteText(db, bytes));
    const auto files = Files();
    EXPECT_EQ(Change(false).State, TRun::TRowsResult::Damaged);
    EXPECT_TRUE(ReadText(db) == bytes) << "the damaged file changed";
    EXPECT_EQ(Files(), files);

    // Missing: never created.
    DeleteFileA(db.c_str());
    EXPECT_EQ(Change(false).State, TRun::TRowsResult::Missing);
    EXPECT_FALSE(testing_support::Exists(db));
}

TEST_F(Rows, AFolderNameOutsideAsciiIsReached)
{
    // "Café" in the code page of the A functions: SQLite takes UTF-8, never those bytes.
    const std::string folder = dir / platform::Narrow(L"Caf\u00e9 \u00c5ngstr\u00f6m");
    ASSERT_EQ(platform::Widen(folder).back(), L'm');
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(CopyFileA(db.c_str(), (folder + "\\Cookies").c_str(), FALSE));
    for (bool simulate : {true, false}) {
        run.SimulateOnly = simulate;
        const TRun::TRowsResult result = run.ChangeRows(folder + "\\Cookies", changes);
        EXPECT_EQ(result.State, TRun::TRowsResult::Done) << result.Why;
        EXPECT_EQ(result.Rows, 3);
    }
    EXPECT_EQ(Count(db, "cookies"), "3"); // the copy changed, not the file it came from
}

TEST_F(Rows, ALongPathIsReached)
{
    // Beyond MAX_PATH: only the \\?\ form reaches it.
    std::vector<std::wstring> folders;
    std::string deep = dir.Path();
    while (deep.size() < 300) {
        deep += "\\a folder with a long name";
        folders.push_back(L"\\\\?\\" + platform::Widen(deep));
        ASSERT_TRUE(CreateDirectoryW(folders.back().c_str(), nullptr));
    }
    const std::wstring copy = folders.back() + L"\\Cookies";
    ASSERT_TRUE(CopyFileW(platform::Widen(db).c_str(), copy.c_str(), FALSE));
    const TRun::TRowsResult result = run.ChangeRows(deep + "\\Cookies", changes);
    EXPECT_EQ(result.State, TRun::TRowsResult::Done) << result.Why;
    EXPECT_EQ(result.Rows, 3);
    DeleteFileW(copy.c_str());
    for (auto f = folders.rbegin(); f != folders.rend(); ++f)
        RemoveDirectoryW(f->c_str());
}

// A database on the user's Never remove list keeps its rows: Analyze and cleanup both say so.
// A cache folder goes file by file under the removal contract (each file shredded under secure
// erase): its files count towards the space found and freed. One line for the folder.
TEST(BrowserCleanup, ACacheFolderCountsItsFilesWithEitherDeleteMethod)
{
    TempDir dir;
    TTestRun run(dir.Path());
    const std::string profile = MakeProfile(dir, "AppData\\Local\\Google\\Chrome\\User Data\\Default", "Preferences");
    const std::string cache = profile + "\\Cache\\Cache_Data";
    run.Options.SetChecked("chkChrome", true);
    run.Options.SetChecked("chkClearTemporaryInternetFiles", true);
    const Megabytes size = 3 * 1000 / 1048576.0L;
    for (bool secure : {false, true}) {
        MakeFolders(cache);
        for (const char* name : {"f_000001", "f_000002", "data_0"})
            ASSERT_TRUE(WriteText(cache + "\\" + name, std::string(1000, 'c')));
        run.Options.SetChecked("radioNormalDelete", !secure);
        run.Options.SetChecked("radioSecureErase", secure);
        run.BeginRun(true);
        browsers::CleanBrowsers(run);
        run.EndRun();
        EXPECT_EQ(run.AnalyzeFreedMB, size) << run.Joined();
        EXPECT_TRUE(testing_support::Exists(cache + "\\data_0"));
        run.BeginRun(false);
        browsers::CleanBrowsers(run);
        run.EndRun();
        EXPECT_EQ(run.RunFreedMB, size) << run.Joined();
        EXPECT_FALSE(testing_support::Exists(profile + "\\Cache")) << run.Joined();
        EXPECT_NE(run.Joined().find("Directory \"" + profile + "\\Cache\" has been removed successfully (3 files)."),
                  std::string::npos)
            << run.Joined();
        EXPECT_EQ(run.Joined().find(" File \"" + cache), std::string::npos) << "no line per file: " << run.Joined();
    }
    // What users keep, lying in a cache folder (a profile's bookmarks copied there): the other
    // files go, it stays, and so does the folder, each with its line.
    MakeFolders(cache);
    ASSERT_TRUE(WriteText(cache + "\\f_000001", "c"));
    ASSERT_TRUE(WriteText(profile + "\\Cache\\Bookmarks", "{}"));
    run.BeginRun(false);
    browsers::CleanBrowsers(run);
    run.EndRun();
    EXPECT_TRUE(testing_support::Exists(profile + "\\Cache\\Bookmarks")) << run.Joined();
    EXPECT_FALSE(testing_support::Exists(cache + "\\f_000001")) << run.Joined();
    EXPECT_NE(run.Joined().find("Directory \"" + profile + "\\Cache\" was kept: "), std::string::npos) << run.Joined();
}

TEST(BrowserCleanup, TheNeverRemoveListKeepsADatabaseWhole)
{
    TempDir dir;
    TTestRun run(dir.Path());
    const std::string profile = MakeProfile(dir, "AppData\\Local\\Google\\Chrome\\User Data\\Default", "Preferences");
    MakeFolders(profile + "\\Network");
    const std::string cookies = profile + "\\Network\\Cookies";
    Sql(cookies, "CREATE TABLE cookies (host_key TEXT, value TEXT); INSERT INTO cookies VALUES ('.example', 'x')");
    run.Options.SetChecked("chkChrome", true);
    run.Options.SetChecked("chkClearCookies", true);
    run.Options.SetItems("NeverRemove", {profile}); // the run takes it as it starts
    for (bool simulate : {true, false}) {
        run.BeginRun(simulate);
        browsers::CleanBrowsers(run);
        run.EndRun();
        EXPECT_NE(run.Joined().find("[Google Chrome Cookies] File \"" + cookies + "\" was kept: "), std::string::npos)
            << run.Joined();
        EXPECT_EQ(Count(cookies, "cookies"), "1");
    }
    // Off the list, the row goes.
    run.Options.SetItems("NeverRemove", {});
    run.BeginRun(false);
    browsers::CleanBrowsers(run);
    run.EndRun();
    EXPECT_EQ(Count(cookies, "cookies"), "0") << run.Joined();
}

// Firefox's typed and visited URLs are rows that its history takes too: with the history's box
// checked, they say so, and places.sqlite is not changed again. Alone, the typed URLs take their
// own rows. A history that stayed (a damaged database) is not claimed for them.
TEST(BrowserCleanup, FirefoxsTypedAndVisitedURLsGoWithItsHistoryWhenItWent)
{
    TempDir dir;
    TTestRun run(dir.Path());
    const std::string places =
        MakeProfile(dir, "AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\x.default-release", "prefs.js") +
        "\\places.sqlite";
    auto seed = [&] {
        DeleteFileA(places.c_str());
        Sql(places, "CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT, typed INTEGER DEFAULT 0,"
                    " visit_count INTEGER DEFAULT 0, last_visit_date INTEGER, origin_id INTEGER);"
                    "CREATE TABLE moz_historyvisits (id INTEGER PRIMARY KEY, place_id INTEGER);"
                    "CREATE TABLE moz_inputhistory (place_id INTEGER, input TEXT);"
                    "CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, fk INTEGER);"
                    "CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY, place_id INTEGER);"
                    "INSERT INTO moz_places (id, url, typed) VALUES (1, 'https://typed.example/', 1),"
                    " (2, 'https://visited.example/', 0), (3, 'https://bookmarked.example/', 1);"
                    "INSERT INTO moz_historyvisits (place_id) VALUES (1), (2), (3);"
                    "INSERT INTO moz_inputhistory VALUES (1, 'typ');"
                    "INSERT INTO moz_bookmarks (fk) VALUES (3);");
    };
    const std::string db = " Database \"" + places + "\"";
    auto clean = [&](std::initializer_list<const char*> boxes) {
        for (const char* box : {"chkClearBrowserHistory", "chkClearTypedURLs", "chkClearVisitedURLs"})
            run.Options.SetChecked(box, false);
        for (const char* box : boxes)
            run.Options.SetChecked(box, true);
        run.BeginRun(false);
        browsers::CleanBrowsers(run);
        run.EndRun();
        return run.Joined();
    };
    run.Options.SetChecked("chkFirefox", true);

    seed();
    std::string lines = clean({"chkClearBrowserHistory", "chkClearTypedURLs", "chkClearVisitedURLs"});
    EXPECT_EQ(Column(places, "SELECT url FROM moz_places"), (std::vector<std::string>{"https://bookmarked.example/"}));
    EXPECT_EQ(Count(places, "moz_historyvisits"), "0");
    EXPECT_EQ(Count(places, "moz_inputhistory"), "0");
    EXPECT_NE(lines.find("[Mozilla Firefox Browser History]" + db + ": "), std::string::npos) << lines;
    for (const char* kind : {"Typed URLs", "Visited URLs"})
        EXPECT_NE(lines.find("[Mozilla Firefox " + std::string(kind) + "]" + db + ": removed with the browser history."),
                  std::string::npos)
            << lines;

    seed();
    lines = clean({"chkClearTypedURLs"});
    EXPECT_NE(lines.find("[Mozilla Firefox Typed URLs]" + db + ": 2 rows removed."), std::string::npos) << lines;
    EXPECT_EQ(Column(places, "SELECT url FROM moz_places ORDER BY id"),
              (std::vector<std::string>{"https://visited.example/", "https://bookmarked.example/"}));

    ASSERT_TRUE(WriteText(places, "this is no database, but a file of the same name"));
    lines = clean({"chkClearBrowserHistory", "chkClearTypedURLs", "chkClearVisitedURLs"});
    EXPECT_EQ(lines.find("removed with"), std::string::npos) << lines;
    for (const char* kind : {"Browser History", "Typed URLs", "Visited URLs"})
        EXPECT_NE(lines.find("[Mozilla Firefox " + std::string(kind) + "]" + db + " was left untouched: it is damaged"),
                  std::string::npos)
            << lines;
    EXPECT_EQ(ReadText(places), "this is no database, but a file of the same name");
}

} // namespace
