// The INDEX.DAT cleaner: the WinInet cache entries (logged, then deleted), then the INDEX.DAT
// files directly in the four folders, zero-filled in place.
#include <shlobj.h>

#include "IeOsSupport.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

const std::string kTag = "[IE Hidden INDEX.DAT]";

// The four folders at fixtures, each with an INDEX.DAT, and ones that must not be found.
struct IndexDatFixture {
    // Folders that do not exist yet are fine here: the constructor creates them through MakeTree.
    TempDir dir;
    CleanerForm f;
    // Found: directly in a folder, in any letter case. Not found: deeper, in a folder named like
    // the file, or in another folder.
    const std::vector<std::string> direct = {dir / "Cookies\\index.dat", dir / "History\\index.dat",
                                             dir / "Temp\\INDEX.DAT"};
    // Found: Cookies\index.dat, History\index.dat and Temp\INDEX.DAT. Not found:
    // History.IE5\index.dat is too deep, Cache\index.dat is a folder, Content.IE5\INDEX.DAT is too
    // deep, and Other is not one of the four folders.
    IndexDatFixture()
    {
        MakeTree(dir.Path(), {"Cookies\\index.dat", "Cookies\\a@b.txt", "History\\index.dat",
                              "History\\History.IE5\\index.dat", "Cache\\index.dat\\index.dat",
                              "Cache\\Content.IE5\\INDEX.DAT", "Temp\\INDEX.DAT", "Other\\index.dat"});
        auto& info = f.form.Run().ComputerInfoEx;
        info.SetFolder(CSIDL_COOKIES, dir / "Cookies");
        info.SetFolder(CSIDL_HISTORY, dir / "History");
        info.SetFolder(CSIDL_INTERNET_CACHE, dir / "Cache");
        info.SetFolder(platform::TComputerInfo::TempFolderId, dir / "Temp");
    }
};

} // namespace

TEST(IndexDat, TheFilesDirectlyInTheFourFoldersAreZeroFilledInPlace)
{
    IndexDatFixture x;
    const std::vector<std::string>& files = x.direct;
    const auto before = Snapshot(x.dir.Path());
    cleaners::CleanIEIndexDat(x.f.form.Run());

    std::vector<std::string> expected;
    for (const std::string& file : files)
        expected.push_back(kTag + " Cleared file \"" + file + "\".");
    expected.push_back(kTag + " IE Hidden INDEX.DAT files have been cleaned.");
    std::vector<std::string> lines;
    // Cache-entry lines come from the real WinInet cache and vary, so they are left out. The file
    // lines must come in folder order.
    for (const std::string& line : TaggedLines(x.f.form, kTag))
        if (line.find(" Cleared cache entry \"") == std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, expected) << "in the order cookies, history, cache, temporary folder";

    for (const auto& [path, content] : Snapshot(x.dir.Path())) {
        const bool cleared = Contains(files, path);
        // A cleared file keeps its size with every byte zero. For example, "History\index.dat" is
        // 17 characters, so it becomes 17 zero bytes. Every other file keeps its text.
        EXPECT_EQ(content, cleared ? std::string(before.at(path).size(), '\0') : before.at(path)) << path;
    }
}

TEST(IndexDat, AFileThatCannotBeOverwrittenIsScheduledForTheNextStartWhereTheSystemTakesIt)
{
    TempDir dir;
    MakeTree(dir.Path(), {"Temp\\index.dat"});
    const std::string held = dir / "Temp\\index.dat";
    CleanerForm f;
    // Three folders point at a path that does not exist, so only the held Temp file is found.
    for (int folder : {CSIDL_COOKIES, CSIDL_HISTORY, CSIDL_INTERNET_CACHE})
        f.form.Run().ComputerInfoEx.SetFolder(folder, dir / "none");
    f.form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, dir / "Temp");
    {
        // The holder keeps the file open so it cannot be overwritten. It is released at the end of
        // the block before the file is read.
        removal_test::FileHolder holder(held);
        ASSERT_TRUE(holder.Holding());
        cleaners::CleanIEIndexDat(f.form.Run());
    }
    std::vector<std::string> lines;
    for (const std::string& line : TaggedLines(f.form, kTag))
        if (line.find(" Cleared cache entry \"") == std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{kTag + " File \"" + held + "\" will be deleted on next system reboot.",
                                               kTag + " IE Hidden INDEX.DAT files have been cleaned."}));
    EXPECT_EQ(ReadText(held), "Temp\\index.dat") << "untouched";
    const auto scheduled = removal_test::ScheduledDeletions();
    // The scheduled name is compared without regard to letter case.
    EXPECT_TRUE(std::any_of(scheduled.begin(), scheduled.end(),
                            [&](const std::string& s) { return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, s.c_str(), -1, held.c_str(), -1) == CSTR_EQUAL; }));
    // Takes the pending delete back off the schedule, so the test leaves none behind.
    removal_test::UnscheduleBelow(dir.Path());

    // Where the system refuses the request (a standard user), no delete is promised.
    f.form.Run().ClearLines();
    // The hook refuses every schedule request, as the system does for a standard user.
    f.form.Run().ScheduleDeleteHook = [](const std::string&) { return false; };
    {
        removal_test::FileHolder holder(held);
        ASSERT_TRUE(holder.Holding());
        cleaners::CleanIEIndexDat(f.form.Run());
    }
    lines.clear();
    for (const std::string& line : TaggedLines(f.form, kTag))
        if (line.find(" Cleared cache entry \"") == std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{kTag + " Unable to clear file \"" + held +
                                                   "\". It could not be scheduled for deletion on next system reboot "
                                                   "either.",
                                               kTag + " IE Hidden INDEX.DAT files have been cleaned."}));
    EXPECT_EQ(ReadText(held), "Temp\\index.dat") << "untouched";
}

TEST(IndexDat, CacheEntriesAreLoggedAndDeleted)
{
    // The query with its %20 is logged exactly as it was added.
    const std::vector<std::string> urls = {"http://kelvaro.test/ieos/page-1.htm", "http://kelvaro.test/ieos/page-2.htm",
                                           "http://kelvaro.test/ieos/page-3.htm?q=a%20b"};
    for (const std::string& url : urls)
        ASSERT_TRUE(UrlCache::Add(url)) << url << " " << GetLastError();
    IndexDatFixture x;
    cleaners::CleanIEIndexDat(x.f.form.Run());
    const std::vector<std::string> lines = Lines(x.f.form.Run());
    for (const std::string& url : urls) {
        EXPECT_TRUE(Contains(lines, kTag + " Cleared cache entry \"" + url + "\".")) << url;
        EXPECT_FALSE(UrlCache::Has(url)) << url;
    }
    // Every entry's line comes before the first file line.
    auto firstFile = std::find_if(lines.begin(), lines.end(),
                                  [](const std::string& l) { return l.find(" Cleared file \"") != std::string::npos; });
    EXPECT_TRUE(std::none_of(firstFile, lines.end(),
                             [](const std::string& l) { return l.find(" Cleared cache entry \"") != std::string::npos; }));
}

TEST(IndexDat, AnalyzeReportsTheRealRunsLinesAndLeavesTheCacheAndTheFiles)
{
    const std::string url = "http://kelvaro.test/ieos/analyzed.htm";
    ASSERT_TRUE(UrlCache::Add(url));
    IndexDatFixture x;
    const auto before = Snapshot(x.dir.Path());
    x.f.form.Run().SimulateOnly = true;
    cleaners::CleanIEIndexDat(x.f.form.Run());
    // The cache entry must still be in the cache, and the files must be unchanged.
    const std::vector<std::string> analyzed = Lines(x.f.form.Run());
    EXPECT_TRUE(UrlCache::Has(url));
    EXPECT_EQ(Snapshot(x.dir.Path()), before);
    EXPECT_TRUE(Contains(analyzed, "[SIMULATED] " + kTag + " Cleared cache entry \"" + url + "\"."));
    std::vector<std::string> files;
    for (const std::string& line : analyzed)
        if (line.find(" Cleared cache entry \"") == std::string::npos)
            files.push_back(line);
    EXPECT_EQ(files, (std::vector<std::string>{
                         "[SIMULATED] " + kTag + " Cleared file \"" + x.direct[0] + "\".",
                         "[SIMULATED] " + kTag + " Cleared file \"" + x.direct[1] + "\".",
                         "[SIMULATED] " + kTag + " Cleared file \"" + x.direct[2] + "\".",
                         "[SIMULATED] " + kTag + " IE Hidden INDEX.DAT files have been cleaned."}));
    // The real run afterwards takes the entry, with the same lines.
    x.f.form.Run().SimulateOnly = false;
    x.f.form.Run().ClearLines();
    cleaners::CleanIEIndexDat(x.f.form.Run());
    EXPECT_FALSE(UrlCache::Has(url));
    std::vector<std::string> cleaned = Lines(x.f.form.Run());
    // The prefix is added to each real line, so the whole sequence, cache entries included, must
    // equal the Analyze output.
    for (std::string& line : cleaned)
        line = "[SIMULATED] " + line;
    EXPECT_EQ(cleaned, analyzed);
}

TEST(IndexDat, CancelStopsBetweenFilesWithoutTheSummary)
{
    IndexDatFixture x;
    // The run is cancelled once a "Cleared file" line is logged. Only the first file is cleared,
    // and no summary follows.
    TCancelOn cancel(x.f.form.Run(), " Cleared file \"");
    cleaners::CleanIEIndexDat(x.f.form.Run());
    std::vector<std::string> lines;
    for (const std::string& line : TaggedLines(x.f.form, kTag))
        if (line.find(" Cleared cache entry \"") == std::string::npos)
            lines.push_back(line);
    EXPECT_EQ(lines, std::vector<std::string>{kTag + " Cleared file \"" + x.direct[0] + "\"."});
    // The History file still holds its seeded text, so the cancel took effect before the second
    // file.
    EXPECT_EQ(ReadText(x.direct[1]), "History\\index.dat");
}

TEST(IndexDat, TheProgramHoldsNoCacheFileOnceARunIsOver)
{
    // WinInet keeps the INDEX.DAT files of the cache open while it is loaded: after a run that
    // walked the cache, the next run in the same process (Analyze, then the cleanup it offers)
    // must find none of them held by the program itself.
    ASSERT_TRUE(UrlCache::Add("http://kelvaro.test/ieos/two-runs.htm"));
    // This is the real cache folder, not a fixture: the entry added above makes sure its
    // Content.IE5 INDEX.DAT exists.
    char cache[MAX_PATH] = "";
    ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_INTERNET_CACHE, nullptr, SHGFP_TYPE_CURRENT, cache), S_OK);
    const std::string container = std::string(cache) + "\\Content.IE5";
    ASSERT_TRUE(Exists(container + "\\index.dat"));
    TRun run;
    run.Options = TOptions{};
    for (const char* option : {"radioNormalDelete", "chkIE", "chkClearCookies", "chkClearBrowserHistory",
                               "chkClearTemporaryInternetFiles", "chkClearHiddenIndexDat"})
        run.Options.SetChecked(option, true);
    // The two cleanups after Analyze show that no run leaves a cache file held for the next one.
    for (bool simulate : {true, false, false}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        run.BeginRun(simulate);
        run.RunCleanupSteps();
        run.EndRun();
        const std::vector<std::string> lines = Lines(run);
        EXPECT_FALSE(lines.empty());
        for (const std::string& line : lines)
            EXPECT_TRUE(line.find("Unable to") == std::string::npos && line.find("reboot") == std::string::npos) << line;
        EXPECT_EQ(GetModuleHandleA("wininet.dll"), nullptr) << "WinInet is let go of";
    }
    EXPECT_FALSE(Exists(container)) << "the cache's files went with the first cleanup";
}
