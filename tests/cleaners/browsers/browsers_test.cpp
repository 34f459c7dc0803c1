// The Netscape, Opera and Firefox cleaners over fixture profiles: which files each takes (by
// name, in any letter case, in every profile and sub-folder; the temporary files only from the
// cache folders, in the roaming and the local profile folders), its exact lines, Opera's settings
// file, missing profiles, the Netscape typed-URL cleaner run twice, and Analyze.
#include <algorithm>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "platform/IniFile.h"
#include "removal/RecurseDir.h"
#include "cleaners/Cleaners.h"

using cleaner_test::CleanerFixture;
using cleaner_test::FileRemovedLines;
using cleaner_test::Tree;

namespace {

const std::string N = "AppData\\Netscape\\Navigator\\Profiles\\";
const std::string O = "Program Files\\Opera\\profile\\";
const std::string F = "AppData\\Mozilla\\Firefox\\Profiles\\";
// The local halves of the Mozilla profiles, where the caches live since Windows Vista.
const std::string NL = "LocalAppData\\Netscape\\Navigator\\Profiles\\";
const std::string FL = "LocalAppData\\Mozilla\\Firefox\\Profiles\\";

// Every browser's files: the names each cleaner takes, a name differing only in letter case, a
// name that merely begins like one, files in cache folders (in a salted folder too, and in the
// local profile folders), two Firefox profiles, the files a profile of today keeps (bookmarks,
// passwords and their key, settings, add-ons, cookies, forms, the session, what a site stored for
// use offline in a folder named "cache"), and a profile that is itself named like a cache.
const char* const kProfileFiles[] = {
    "default\\COOKIES.TXT", "default\\history.dat", "default\\formhistory.dat", "default\\signons2.txt",
    "default\\cookies.txt.bak", "default\\Cache\\0A1B2C3D", "default\\x1y2.slt\\Cache\\_CACHE_MAP_",
    "default\\x1y2.slt\\bookmarks.html", "default\\prefs.js", "Cache\\prefs.js",
};
const char* const kNetscapeLocalFiles[] = {"default\\Cache\\_CACHE_001_", "default\\urlclassifier3.sqlite"};
const char* const kOperaFiles[] = {
    "cookies4.dat", "opera.dir", "vlink4.dat", "global.dat", "wand.dat", "opera6.ini", "opera6.adr",
    "cache4\\opr0001.tmp", "cache4\\wand.dat", "icons\\0001.ico", "sessions\\autosave.win", "mail\\index.ini",
};
const char* const kFirefoxFiles[] = {
    "a1.default\\cookies.txt", "a1.default\\history.dat", "b2.work\\History.dat", "a1.default\\formhistory.dat",
    "b2.work\\signons2.txt", "a1.default\\cookies.txt.bak", "a1.default\\Cache\\_CACHE_001_",
    "a1.default\\places.sqlite", "a1.default\\logins.json", "a1.default\\key4.db", "a1.default\\cert9.db",
    "a1.default\\prefs.js", "a1.default\\extensions\\addon@example.org.xpi", "a1.default\\cookies.sqlite",
    "a1.default\\formhistory.sqlite", "a1.default\\sessionstore.jsonlz4", "b2.work\\OfflineCache\\index.sqlite",
    "a1.default\\storage\\default\\https+++example.org\\cache\\caches.sqlite",
    // A site's own file that is named like the browser's: the sites' data is never walked.
    "a1.default\\storage\\default\\https+++example.org\\ls\\cookies.txt",
};
const char* const kFirefoxLocalFiles[] = {
    "a1.default\\cache2\\entries\\0A1B2C", "a1.default\\cache2\\index", "a1.default\\startupCache\\startupCache.8.little",
    "a1.default\\thumbnails\\site.png",
};

struct Browsers : CleanerFixture {
    void Seed()
    {
        testing_support::RemoveTree(appData);
        testing_support::RemoveTree(programFiles);
        testing_support::RemoveTree(localAppData);
        for (const char* f : kProfileFiles)
            Make(N + f);
        for (const char* f : kNetscapeLocalFiles)
            Make(NL + f);
        for (const char* f : kOperaFiles)
            Make(O + f);
        for (const char* f : kFirefoxFiles)
            Make(F + f);
        for (const char* f : kFirefoxLocalFiles)
            Make(FL + f);
    }
};

using Routine = void (*)(TRun&);

struct Row {
    const char* what;
    Routine routine;
    std::string tag;
    std::vector<std::string> files; // taken, relative to the fixture root
    std::vector<std::string> dirs;  // removed whole (Opera's temporary files)
    std::string finalLine;
};

const Row kRows[] = {
    {"Netscape cookies, a name in upper case", &cleaners::CleanNetscapeCookies, "[Netscape Cookies]",
     {N + "default\\COOKIES.TXT"}, {}, "[Netscape Cookies] Netscape Navigator cookies have been cleaned."},
    {"Netscape typed URLs", &cleaners::CleanNetscapeTypedURLs, "[Netscape Typed URLs]", {N + "default\\history.dat"},
     {}, "[Netscape Typed URLs] Netscape Navigator typed URLs have been cleaned."},
    {"Netscape history", &cleaners::CleanNetscapeHistory, "[Netscape Browser History]", {N + "default\\history.dat"},
     {}, "[Netscape Browser History] Netscape Navigator browser history have been cleaned."},
    {"Netscape forms", &cleaners::CleanNetscapeForms, "[Netscape AutoComplete Forms]",
     {N + "default\\formhistory.dat"}, {},
     "[Netscape AutoComplete Forms] Netscape Navigator auto-complete forms have been cleaned."},
    {"Netscape passwords", &cleaners::CleanNetscapePasswords, "[Netscape AutoComplete Passwords]",
     {N + "default\\signons2.txt"}, {},
     "[Netscape AutoComplete Passwords] Netscape Navigator auto-complete passwords have been cleaned."},
    {"Netscape temporary files: the files of the cache folders only, roaming and local, folders kept",
     &cleaners::CleanNetscapeTemporaryFiles, "[Netscape Temporary Internet Files]",
     {N + "default\\Cache\\0A1B2C3D", N + "default\\x1y2.slt\\Cache\\_CACHE_MAP_", NL + "default\\Cache\\_CACHE_001_"},
     {},
     "[Netscape Temporary Internet Files] Netscape Navigator temporary Internet files have been cleaned."},
    {"Opera cookies", &cleaners::CleanOperaCookies, "[Opera Cookies]", {O + "cookies4.dat"}, {},
     "[Opera Cookies] Opera cookies have been cleaned."},
    {"Opera typed URLs", &cleaners::CleanOperaTypedURLs, "[Opera Typed URLs]", {O + "opera.dir"}, {},
     "[Opera Typed URLs] Opera typed URLs have been cleaned."},
    {"Opera visited URLs", &cleaners::CleanOperaVisitedURLs, "[Opera Visited URLs]", {O + "vlink4.dat"}, {},
     "[Opera Visited URLs] Opera visited URLs have been cleaned."},
    {"Opera history", &cleaners::CleanOperaHistory, "[Opera Browser History]", {O + "global.dat"}, {},
     "[Opera Browser History] Opera browser history has been cleaned."},
    {"Opera passwords, in the profile and below it", &cleaners::CleanOperaPasswords,
     "[Opera AutoComplete Passwords]", {O + "wand.dat", O + "cache4\\wand.dat"}, {},
     "[Opera AutoComplete Passwords] Opera auto-complete passwords have been cleaned."},
    {"Opera temporary files: the cache folders go whole, wand.dat in one too; the rest of the profile stays",
     &cleaners::CleanOperaTemporaryFiles, "[Opera Temporary Internet Files]",
     {O + "cache4\\opr0001.tmp", O + "cache4\\wand.dat", O + "icons\\0001.ico"}, {O + "cache4", O + "icons"},
     "[Opera Temporary Internet Files] Opera temporary Internet files have been cleaned."},
    {"Firefox cookies", &cleaners::CleanFirefoxCookies, "[Mozilla Firefox Cookies]", {F + "a1.default\\cookies.txt"},
     {}, "[Mozilla Firefox Cookies] Mozilla Firefox cookies have been cleaned."},
    {"Firefox typed URLs, both profiles", &cleaners::CleanFirefoxTypedURLs, "[Mozilla Firefox Typed URLs]",
     {F + "a1.default\\history.dat", F + "b2.work\\History.dat"}, {},
     "[Mozilla Firefox Typed URLs] Mozilla Firefox typed URLs have been cleaned."},
    {"Firefox visited URLs, both profiles", &cleaners::CleanFirefoxVisitedURLs, "[Mozilla Firefox Visited URLs]",
     {F + "a1.default\\history.dat", F + "b2.work\\History.dat"}, {},
     "[Mozilla Firefox Visited URLs] Mozilla Firefox visited URLs have been cleaned."},
    {"Firefox history: files under one tag, the closing line under another", &cleaners::CleanFirefoxHistory,
     "[Mozilla Firefox Browser History]", {F + "a1.default\\history.dat", F + "b2.work\\History.dat"}, {},
     "[Mozilla Firefox History] Mozilla Firefox browser history has been cleaned."},
    {"Firefox forms", &cleaners::CleanFirefoxForms, "[Mozilla Firefox AutoComplete Forms]",
     {F + "a1.default\\formhistory.dat"}, {},
     "[Mozilla Firefox AutoComplete Forms] Mozilla Firefox auto-complete forms have been cleaned."},
    {"Firefox passwords", &cleaners::CleanFirefoxPasswords, "[Mozilla Firefox AutoComplete Passwords]",
     {F + "b2.work\\signons2.txt"}, {},
     "[Mozilla Firefox AutoComplete Passwords] Mozilla Firefox auto-complete passwords have been cleaned."},
    {"Firefox temporary files: the files of the cache folders only, roaming and local, folders kept",
     &cleaners::CleanFirefoxTemporaryFiles, "[Mozilla Firefox Temporary Internet Files]",
     {F + "a1.default\\Cache\\_CACHE_001_", F + "b2.work\\OfflineCache\\index.sqlite",
      FL + "a1.default\\cache2\\entries\\0A1B2C", FL + "a1.default\\cache2\\index",
      FL + "a1.default\\startupCache\\startupCache.8.little"},
     {},
     "[Mozilla Firefox Temporary Internet Files] Mozilla Firefox temporary Internet files have been cleaned."},
};

bool Below(const std::string& entry, const std::string& folder)
{
    return entry == folder + "\\" || entry.starts_with(folder + "\\");
}

} // namespace

TEST_F(Browsers, EachCleanerTakesItsFilesWithItsLines)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        Seed();
        const std::vector<std::string> before = Tree(root.Path());
        Run(row.routine);

        // Exactly the named files are gone, and the removed folders with all they held.
        std::vector<std::string> expected;
        for (const std::string& entry : before) {
            const bool taken = std::find(row.files.begin(), row.files.end(), entry) != row.files.end() ||
                               std::any_of(row.dirs.begin(), row.dirs.end(),
                                           [&](const std::string& d) { return Below(entry, d); });
            if (!taken)
                expected.push_back(entry);
        }
        EXPECT_EQ(Tree(root.Path()), expected);

        // One pair of lines per file (in the walk's order), then per folder, then the closing line.
        std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), row.finalLine);
        lines.pop_back();
        std::vector<std::string> fileLines(lines.begin(), lines.begin() + std::min(lines.size(), 2 * row.files.size()));
        std::vector<std::string> dirLines(lines.begin() + fileLines.size(), lines.end());
        std::vector<std::string> wanted;
        for (const std::string& f : row.files)
            for (const std::string& l : FileRemovedLines(row.tag, root / f))
                wanted.push_back(l);
        EXPECT_EQ(cleaner_test::Pairs(fileLines), cleaner_test::Pairs(wanted));
        std::vector<std::string> wantedDirs;
        for (const std::string& d : row.dirs) {
            wantedDirs.push_back("Preparing to remove directory \"" + root / d + "\"...");
            wantedDirs.push_back("[Opera Temporary Files] Directory \"" + root / d + "\" has been removed successfully.");
        }
        EXPECT_EQ(cleaner_test::Pairs(dirLines), cleaner_test::Pairs(wantedDirs));
    }
}

TEST_F(Browsers, MissingProfileFoldersGiveOnlyTheClosingLines)
{
    for (const Row& row : kRows) {
        Run(row.routine);
        EXPECT_EQ(Lines(), std::vector<std::string>{row.finalLine}) << row.what;
    }
    // A system folder the system does not know: nothing is walked, not even the tail alone on
    // the current drive.
    form.Run().ComputerInfoEx.SetFolder(CSIDL_APPDATA, "");
    Run(&cleaners::CleanFirefoxCookies);
    EXPECT_EQ(Lines(), std::vector<std::string>{kRows[12].finalLine});
    EXPECT_EQ(form.Run().RecurseDir->Directory, "");
}

TEST_F(Browsers, OperaFormsDeleteOnlyThePersonalInfoSection)
{
    const std::string closing = "[Opera AutoComplete Forms] Opera auto-complete forms have been cleaned.";
    const std::string ini = root / "Program Files\\Opera\\profiles\\opera6.ini";

    // No settings file: the closing line, and nothing created.
    Run(&cleaners::CleanOperaForms);
    EXPECT_EQ(Lines(), std::vector<std::string>{closing});
    EXPECT_FALSE(testing_support::Exists(ini));
    EXPECT_FALSE(testing_support::Exists(root / "Program Files\\Opera"));

    // The walked "profile" folder's copy is not the one: only "profiles" (with an s) counts.
    const std::string text = "[User Prefs]\r\nHome URL=about:blank\r\n[Personal Info]\r\nFirst name=Kim\r\n"
                             "E-mail=kim@example.com\r\n[Adv User Prefs]\r\nZoom=100\r\n";
    const std::string decoy = Make("Program Files\\Opera\\profile\\opera6.ini", text);
    Make("Program Files\\Opera\\profiles\\opera6.ini", text);

    Run(&cleaners::CleanOperaForms, true); // Analyze: unchanged
    EXPECT_EQ(Lines(), std::vector<std::string>{"[SIMULATED] " + closing});
    EXPECT_EQ(testing_support::ReadText(ini), text);

    Run(&cleaners::CleanOperaForms);
    EXPECT_EQ(Lines(), std::vector<std::string>{closing});
    EXPECT_EQ(testing_support::ReadText(decoy), text);
    platform::TIniFile after(ini);
    EXPECT_TRUE(after.ReadKeys("Personal Info").empty());
    EXPECT_EQ(after.ReadString("User Prefs", "Home URL", "?"), "about:blank");
    EXPECT_EQ(after.ReadString("Adv User Prefs", "Zoom", "?"), "100");
    EXPECT_EQ(testing_support::ReadText(ini).find("Personal Info"), std::string::npos);
    EXPECT_EQ(form.Run().AnalyzeFreedMB + form.Run().SessionFreedMB, 0) << "nothing is counted";
}

TEST_F(Browsers, NetscapeTypedURLsRunTwiceForTypedAndVisited)
{
    Seed();
    form.chkNetscape->SetChecked(true);
    form.chkClearTypedURLs->SetChecked(true);
    form.chkClearVisitedURLs->SetChecked(true);
    form.PerformCleanup(false);
    const std::string history = root / (N + "default\\history.dat");
    const std::string closing = "[Netscape Typed URLs] Netscape Navigator typed URLs have been cleaned.";
    std::vector<std::string> expected = FileRemovedLines("[Netscape Typed URLs]", history);
    expected.push_back(closing);
    expected.push_back(closing); // the second run finds nothing more
    EXPECT_EQ(RunLines(), expected);
    EXPECT_FALSE(testing_support::Exists(history));
    EXPECT_TRUE(testing_support::Exists(root / (N + "default\\COOKIES.TXT")));
}

TEST_F(Browsers, TheRowsOfOneRunEachFindWhatIsLeft)
{
    // Firefox's rows walk the same profiles one after another (the run's first walk of a folder is
    // taken again): the typed-URL row takes history.dat, the rows after it find it gone, and every
    // file has one line.
    Seed();
    for (ui::TCheckBox* box : {form.chkClearCookies, form.chkClearBrowserHistory, form.chkClearTypedURLs,
                               form.chkClearVisitedURLs, form.chkClearAutoCompleteForms, form.chkFirefox})
        box->SetChecked(true);
    form.PerformCleanup(false);
    const std::vector<std::string> lines = Lines();
    for (const char* file : {"a1.default\\cookies.txt", "a1.default\\history.dat", "b2.work\\History.dat",
                             "a1.default\\formhistory.dat"}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(testing_support::Exists(root / (F + file)));
        const std::string removed = "File \"" + root / (F + file) + "\" has been removed successfully.";
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(removed); }),
                  1);
    }
    EXPECT_TRUE(testing_support::Exists(root / (F + "b2.work\\signons2.txt"))); // its box is off
}

TEST_F(Browsers, AnalyzeCountsAndChangesNothing)
{
    Seed();
    const std::string ini = Make("Program Files\\Opera\\profiles\\opera6.ini", "[Personal Info]\r\nName=Kim\r\n");
    for (ui::TCheckBox* box : {form.chkClearCookies, form.chkClearBrowserHistory, form.chkClearTemporaryInternetFiles,
                               form.chkClearTypedURLs, form.chkClearVisitedURLs, form.chkClearAutoCompleteForms,
                               form.chkClearAutoCompletePasswords, form.chkNetscape, form.chkOpera, form.chkFirefox})
        box->SetChecked(true);
    const std::vector<std::string> before = Tree(root.Path());
    form.PerformCleanup(true);
    EXPECT_EQ(Tree(root.Path()), before);
    EXPECT_EQ(testing_support::ReadText(ini), "[Personal Info]\r\nName=Kim\r\n");
    EXPECT_GT(form.Run().AnalyzeFreedMB, 0);
    EXPECT_EQ(form.Run().SessionFreedMB, 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines)
        EXPECT_TRUE(line.starts_with("[SIMULATED] [")) << line;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[SIMULATED] [Opera Temporary Files] Directory \"" + root / (O + "cache4") +
                            "\" has been removed successfully."),
              lines.end());
}
