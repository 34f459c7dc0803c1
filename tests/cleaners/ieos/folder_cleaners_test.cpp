// The folder cleaners of both groups: which files and folders each removes, its lines, and an
// Analyze run that reports the same with "[SIMULATED] " and changes nothing.
#include <shlobj.h>

#include "IeOsSupport.h"
#include "removal/RecurseDir.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

// One cleaner case. entries are seeded below "F", and one ending in a backslash is an empty
// folder. files and dirs list exactly what goes.
struct Row {
    const char* tag;
    void (*cleaner)(TRun&);
    int folder;                         // the system folder pointed at the fixture's "F"
    std::vector<std::string> entries;   // below "F"
    std::vector<std::string> files;     // the files that go, below "F"
    std::vector<std::string> dirs;      // the folders that go, below "F"
    // The text after the tag on the cleaner's last line.
    const char* summary;
};

const Row kRows[] = {
    // Only names ending in ".txt", and only folders named so are entered.
    {"[IE & AOL Cookies]", &cleaners::CleanIECookies, CSIDL_COOKIES,
     {"a@site.txt", "B@OTHER.TXT", "index.dat", "sub\\c.txt", "old.txt\\d.txt", "old.txt\\e.dat"},
     {"a@site.txt", "B@OTHER.TXT", "old.txt\\d.txt"},
     {"old.txt"},
     "IE & AOL cookies have been cleaned."},
    {"[IE Browser History]", &cleaners::CleanIEHistory, CSIDL_HISTORY,
     {"desktop.ini", "History.IE5\\index.dat", "History.IE5\\MSHist01\\index.dat", "empty\\"},
     {"desktop.ini", "History.IE5\\index.dat", "History.IE5\\MSHist01\\index.dat"},
     {"History.IE5", "History.IE5\\MSHist01", "empty"},
     "IE Browser History has been cleaned."},
    {"[IE Temporary Internet Files]", &cleaners::CleanIETemporaryFiles, CSIDL_INTERNET_CACHE,
     {"top.gif", "Content.IE5\\X1\\page.htm", "Content.IE5\\index.dat"},
     {"top.gif", "Content.IE5\\X1\\page.htm", "Content.IE5\\index.dat"},
     {"Content.IE5", "Content.IE5\\X1"},
     "IE Temporary Internet Files have been cleaned."},
    {"[OS Temporary Files]", &cleaners::CleanTempFiles, platform::TComputerInfo::TempFolderId,
     {"a.tmp", "setup\\b.log", "setup\\deep\\c"},
     {"a.tmp", "setup\\b.log", "setup\\deep\\c"},
     {"setup", "setup\\deep"},
     "OS Temporary Files have been cleaned."},
    {"[OS Recent Documents]", &cleaners::CleanRecentDocuments, CSIDL_RECENT,
     {"letter.doc.lnk", "CustomDestinations\\1.customDestinations-ms"},
     {"letter.doc.lnk", "CustomDestinations\\1.customDestinations-ms"},
     {"CustomDestinations"},
     "OS Recent Documents have been cleaned."},
    // Explorer's jump list holds the folders pinned to Quick Access by hand: it stays, and so does
    // its folder; the other jump lists go.
    {"[OS Recent Documents]", &cleaners::CleanRecentDocuments, CSIDL_RECENT,
     {"letter.doc.lnk", "AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms",
      "AutomaticDestinations\\F01B4D95CF55D32A.automaticDestinations-ms", "Old\\f01b4d95cf55d32a.automaticDestinations-ms",
      "Old\\notes.txt.lnk"},
     {"letter.doc.lnk", "AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms", "Old\\notes.txt.lnk"},
     {},
     "OS Recent Documents have been cleaned."},
    // "*.nk2" directly in the Outlook folder only; no folder ever goes.
    {"[Outlook Email History]", &cleaners::CleanOutlookHistory, CSIDL_APPDATA,
     {"Microsoft\\Outlook\\Outlook.NK2", "Microsoft\\Outlook\\work.nk2", "Microsoft\\Outlook\\mail.pst",
      "Microsoft\\Outlook\\old.nk2\\inner.nk2", "Microsoft\\Outlook\\sub\\x.nk2", "Microsoft\\top.nk2"},
     {"Microsoft\\Outlook\\Outlook.NK2", "Microsoft\\Outlook\\work.nk2"},
     {},
     "Outlook Email History has been cleaned."},
};

// Builds the removal lines, files before folders, each with the full path. For example, "a.tmp"
// gives: [OS Temporary Files] File "<dir>\F\a.tmp" has been removed successfully.
std::vector<std::string> ExpectedLines(const Row& row, const std::string& folder)
{
    std::vector<std::string> lines;
    for (const std::string& file : row.files)
        lines.push_back(std::string(row.tag) + " File \"" + folder + "\\" + file + "\" has been removed successfully.");
    for (const std::string& dir : row.dirs)
        lines.push_back(std::string(row.tag) + " Directory \"" + folder + "\\" + dir + "\" has been removed successfully.");
    return lines;
}

} // namespace

TEST(FolderCleaners, RemoveWhatTheirMaskFindsAndLogEachItem)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.tag);
        // Each row gets a fresh TempDir and form, so no row sees another's files or lines.
        TempDir dir;
        const std::string folder = dir / "F";
        MakeTree(folder, row.entries);
        CleanerForm f;
        // Only this row's folder id is pointed at "F". The cleaner must find nothing elsewhere.
        f.form.Run().ComputerInfoEx.SetFolder(row.folder, folder);
        row.cleaner(f.form.Run());

        std::vector<std::string> lines = TaggedLines(f.form, row.tag);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::string(row.tag) + " " + row.summary);
        lines.pop_back();
        // The order within a kind is the walk's, so the lines are compared sorted. The
        // files-before-folders rule is checked just below.
        EXPECT_EQ(Sorted(lines), Sorted(ExpectedLines(row, folder)));
        // Files first, then folders.
        auto firstDir = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.find(" Directory \"") != std::string::npos; });
        EXPECT_TRUE(std::all_of(firstDir, lines.end(),
                                [](const std::string& l) { return l.find(" Directory \"") != std::string::npos; }));

        // Every seeded entry must exist exactly when neither lists nor a removed parent folder
        // account for it.
        for (const std::string& entry : row.entries) {
            const bool file = entry.back() != '\\';
            // Folder entries lose their trailing backslash to match the dirs list and the Exists
            // path.
            const std::string name = file ? entry : entry.substr(0, entry.size() - 1);
            bool removed = Contains(file ? row.files : row.dirs, name);
            // A file inside a removed folder goes with it.
            for (const std::string& gone : row.dirs)
                removed = removed || name.rfind(gone + "\\", 0) == 0;
            EXPECT_EQ(Exists(folder + "\\" + name), !removed) << name;
        }
    }
}

TEST(FolderCleaners, AnalyzeReportsTheSameLinesCountsTheSizesAndChangesNothing)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.tag);
        TempDir dir;
        const std::string folder = dir / "F";
        MakeTree(folder, row.entries);
        const auto before = Snapshot(dir.Path());
        CleanerForm f;
        f.form.Run().ComputerInfoEx.SetFolder(row.folder, folder);
        // SimulateOnly makes this an Analyze run.
        f.form.Run().SimulateOnly = true;
        row.cleaner(f.form.Run());

        EXPECT_EQ(Snapshot(dir.Path()), before);
        std::vector<std::string> expected;
        for (const std::string& line : ExpectedLines(row, folder))
            expected.push_back("[SIMULATED] " + line);
        std::vector<std::string> lines = Lines(f.form.Run());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[SIMULATED] " + std::string(row.tag) + " " + row.summary);
        lines.pop_back();
        // All lines are read here, not only the tagged ones.
        EXPECT_EQ(Sorted(lines), Sorted(expected)) << "no other line (nothing is prepared for removal)";
        // Only the files the mask matched are counted, not those that go with a removed folder.
        // For example, the temporary row gives 5 + 11 + 12 = 28 bytes, and 28 / 1048576 MB is
        // expected.
        size_t bytes = 0;
        for (const std::string& file : row.files)
            bytes += file.size(); // each fixture file holds its own name
        EXPECT_DOUBLE_EQ(double(f.form.Run().AnalyzeFreedMB), double(bytes) / 1048576.0);
    }
}

TEST(FolderCleaners, AMissingFolderGivesOnlyTheSummary)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.tag);
        TempDir dir;
        CleanerForm f;
        // "not-there" is never created.
        f.form.Run().ComputerInfoEx.SetFolder(row.folder, dir / "not-there");
        row.cleaner(f.form.Run());
        // A missing folder still gives the summary line, and nothing else.
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{std::string(row.tag) + " " + row.summary});
    }
}

TEST(FolderCleaners, AnUnknownTemporaryFolderIsNeverTheCurrentDirectory)
{
    // The system's lookup falls back to the current directory: that answer means "unknown", and
    // the cleaner then removes nothing at all.
    TempDir dir;
    MakeTree(dir.Path(), {"keep.txt", "sub\\keep.txt"});
    char previous[MAX_PATH];
    // The current directory is saved, moved to dir so a fallback to it would point at the seeded
    // files, and put back after the loop.
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    // An empty path, dir, and dir with a trailing backslash all name the current directory. Each
    // must count as unknown.
    for (const std::string& temp : {std::string(), dir.Path(), dir.Path() + "\\"}) {
        SCOPED_TRACE("temporary folder \"" + temp + "\"");
        CleanerForm f;
        f.form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, temp);
        cleaners::CleanTempFiles(f.form.Run());
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[OS Temporary Files] OS Temporary Files have been cleaned."});
    }
    SetCurrentDirectoryA(previous);
    EXPECT_TRUE(Exists(dir / "keep.txt"));
    EXPECT_TRUE(Exists(dir / "sub\\keep.txt"));
}

TEST(FolderCleaners, AnUnknownApplicationDataFolderIsNotTheDriveRoot)
{
    // "\Microsoft\Outlook" alone would name a folder on the current drive's root.
    CleanerForm f;
    f.form.Run().ComputerInfoEx.SetFolder(CSIDL_APPDATA, "");
    cleaners::CleanOutlookHistory(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[Outlook Email History] Outlook Email History has been cleaned."});
    // Directory left empty shows the walker was never given a folder.
    EXPECT_TRUE(f.form.Run().RecurseDir->Directory.empty());
}

TEST(FolderCleaners, CancelBeforeOrDuringTheWalkLeavesEverythingAndLogsNothing)
{
    TempDir dir;
    MakeTree(dir / "F", {"1.tmp", "2.tmp", "sub\\3.tmp"});
    CleanerForm f;
    f.form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, dir / "F");
    // A cancel set before the run means no line at all, not even the summary.
    f.form.Run().CancelRequested = true;
    cleaners::CleanTempFiles(f.form.Run());
    EXPECT_TRUE(Lines(f.form.Run()).empty());
    // The four entries are 1.tmp, 2.tmp, the sub folder and sub\3.tmp.
    EXPECT_EQ(Snapshot(dir / "F").size(), 4u);

    // The walker's stop, left set by that cancelled run, does not cut the next run's walks short.
    f.form.Run().CancelRequested = false;
    ASSERT_TRUE(f.form.Run().RecurseDir->Stopped);
    cleaners::CleanTempFiles(f.form.Run());
    // The five lines are three files, the sub folder and the summary.
    EXPECT_EQ(TaggedLines(f.form, "[OS Temporary Files]").size(), 5u);
    // The snapshot of F does not list F itself, so the empty result means everything below it
    // went.
    EXPECT_TRUE(Snapshot(dir / "F").empty());
}
