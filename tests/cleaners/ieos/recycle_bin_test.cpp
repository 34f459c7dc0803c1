// The Recycle Bin cleaner over the sandbox's drives C: and D:, their types set by a probe: both
// layouts of the recycle folder, the kept files and per-user folders, forced shredding, and the
// access lists opened for the walk of a real run and put back after it.
#include "IeOsSupport.h"
#include "removal/SafeDelete.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

// Maps a drive letter to the type the probe reports. Each test fills it, and the fixture's
// destructor clears it.
std::map<char, UINT> driveTypes;

// Only the first character of root is looked at, so "C:\\" maps through 'C'; unknown letters read
// as DRIVE_NO_ROOT_DIR.
UINT ProbeDriveType(const char* root)
{
    auto it = driveTypes.find(root[0]);
    return it == driveTypes.end() ? DRIVE_NO_ROOT_DIR : it->second;
}

// The same tree is built on each drive, with both layouts. A trailing backslash marks a folder
// entry, which the checks strip before asking whether it exists.
const std::vector<std::string> kEntries = {
    "RECYCLER\\info2",
    "RECYCLER\\Desktop.INI",
    "RECYCLER\\S-1-5-21-1000\\INFO2",
    "RECYCLER\\S-1-5-21-1000\\desktop.ini",
    "RECYCLER\\S-1-5-21-1000\\Dc1.txt",
    "RECYCLER\\S-1-5-21-1000\\Dc2\\inner.txt",
    "$Recycle.Bin\\DESKTOP.INI",
    "$Recycle.Bin\\S-1-5-18\\",
    "$Recycle.Bin\\S-1-5-21-1000\\desktop.ini",
    "$Recycle.Bin\\S-1-5-21-1000\\$IAB12CD.txt",
    "$Recycle.Bin\\S-1-5-21-1000\\$RAB12CD.txt",
    "$Recycle.Bin\\S-1-5-21-1000\\$REF34GH\\photo.jpg",
};
// Only the deleted items' own files go. INFO2 and desktop.ini files stay at every level.
const std::vector<std::string> kRemovedFiles = {
    "RECYCLER\\S-1-5-21-1000\\Dc1.txt", "RECYCLER\\S-1-5-21-1000\\Dc2\\inner.txt",
    "$Recycle.Bin\\S-1-5-21-1000\\$IAB12CD.txt", "$Recycle.Bin\\S-1-5-21-1000\\$RAB12CD.txt",
    "$Recycle.Bin\\S-1-5-21-1000\\$REF34GH\\photo.jpg"};
// Only folders inside a per-user folder are removed. The per-user folders, the empty S-1-5-18
// folder and the bin roots stay.
const std::vector<std::string> kRemovedDirs = {"RECYCLER\\S-1-5-21-1000\\Dc2",
                                               "$Recycle.Bin\\S-1-5-21-1000\\$REF34GH"};
const char* kTwin = "kelvaro-ieos-twin.txt"; // a second name of Dc1.txt's data, outside the bin

// Both sandbox drives get the same recycle folders; removed again at the end.
struct RecycleFixture {
    // Both drives are always built, even when a case expects only one to be cleaned, so that the
    // other can be checked as untouched.
    const std::vector<std::string> roots = {"C:\\", "D:\\"};
    RecycleFixture()
    {
        // Clear runs first so that leftovers from an earlier failed run cannot change the outcome.
        Clear();
        for (const std::string& root : roots) {
            MakeTree(root.substr(0, 2), kEntries);
            // The hard link gives Dc1.txt's data a second name outside the bin. Overwriting the
            // data in place shows through kTwin even after Dc1.txt is gone.
            CreateHardLinkA((root + kTwin).c_str(), (root + "RECYCLER\\S-1-5-21-1000\\Dc1.txt").c_str(), nullptr);
        }
    }
    // driveTypes is cleared too, so the next case starts with no drive known.
    ~RecycleFixture()
    {
        Clear();
        driveTypes.clear();
    }
    void Clear()
    {
        for (const std::string& root : roots) {
            testing_support::RemoveTree(root + "RECYCLER");
            testing_support::RemoveTree(root + "$Recycle.Bin");
            DeleteFileA((root + kTwin).c_str());
        }
    }
};

// Gives seven lines per root: five files, then two folders. For "D:\\", the first is File
// "D:\\RECYCLER\\S-1-5-21-1000\\Dc1.txt" has been securely removed successfully. Callers sort
// before comparing, so the order does not matter.
std::vector<std::string> ExpectedLines(const std::string& root, const std::string& prefix = "")
{
    std::vector<std::string> lines;
    for (const std::string& file : kRemovedFiles)
        lines.push_back(prefix + "[Recycle Bin] File \"" + root + file + "\" has been securely removed successfully.");
    for (const std::string& dir : kRemovedDirs)
        lines.push_back(prefix + "[Recycle Bin] Directory \"" + root + dir + "\" has been removed successfully.");
    return lines;
}

// Opened for the walk, then put back: nothing else changes a list.
std::vector<std::string> GrantedAndRestored(const std::vector<std::string>& roots)
{
    std::vector<std::string> changes;
    for (const std::string& root : roots)
        for (const char* folder : {"RECYCLER", "$Recycle.Bin"}) {
            changes.push_back("grant " + root + folder);
            changes.push_back("restore " + root + folder);
        }
    return changes;
}

} // namespace

TEST(RecycleBin, FixedAndNetworkDrivesAreEmptiedOthersNot)
{
    struct Case {
        const char* what;
        UINT c, d;
        std::vector<std::string> cleaned;
    };
    const Case cases[] = {
        {"a network drive is visited, a CD-ROM is not", DRIVE_CDROM, DRIVE_REMOTE, {"D:\\"}},
        {"a fixed drive is visited, a removable one is not", DRIVE_FIXED, DRIVE_REMOVABLE, {"C:\\"}},
        {"a RAM disk and a drive of unknown type are not visited", DRIVE_RAMDISK, DRIVE_UNKNOWN, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecycleFixture fixture;
        // Set after the fixture is built, since the previous case's fixture cleared the map when
        // it was destroyed.
        driveTypes = {{'C', c.c}, {'D', c.d}};
        CaclsRecorder cacls;
        ASSERT_TRUE(cacls.Ready());
        CleanerForm f;
        AccessRecorder access(f.form);
        f.form.Run().ComputerInfoEx.SetDriveTypeProbe(&ProbeDriveType);
        // Normal delete stays selected, yet the twin check below shows that the bin's files are
        // overwritten anyway.
        ASSERT_TRUE(f.form.radioNormalDelete->Checked()) << "shredded although Normal delete is selected";
        cleaners::CleanRecycleBin(f.form.Run());

        // The summary is the last tagged line even when no drive was visited, as in the RAM disk
        // case.
        std::vector<std::string> lines = TaggedLines(f.form, "[Recycle Bin]");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[Recycle Bin] Recycle Bin has been cleared.");
        lines.pop_back();
        std::vector<std::string> expected;
        for (const std::string& root : c.cleaned)
            for (const std::string& line : ExpectedLines(root))
                expected.push_back(line);
        EXPECT_EQ(Sorted(lines), Sorted(expected));

        EXPECT_EQ(access.Changes(), GrantedAndRestored(c.cleaned));
        // Access lists are changed only through the recorded calls; cacls is never run.
        EXPECT_EQ(cacls.Calls(), std::vector<std::string>{}) << "no cacls, least of all the current directory's";
        for (const std::string& root : fixture.roots) {
            SCOPED_TRACE(root);
            const bool cleaned = Contains(c.cleaned, root);
            for (const std::string& entry : kEntries) {
                const std::string name = entry.back() == '\\' ? entry.substr(0, entry.size() - 1) : entry;
                // An entry goes only on a cleaned drive, and only if it is listed as removed or
                // lies inside a removed folder, such as Dc2\inner.txt.
                bool removed = cleaned && (Contains(kRemovedFiles, name) || Contains(kRemovedDirs, name) ||
                                           name.find("\\Dc2\\") != std::string::npos ||
                                           name.find("\\$REF34GH\\") != std::string::npos);
                EXPECT_EQ(Exists(root + name), !removed) << name;
            }
            // Shredded: the data behind the file's second name is overwritten too.
            EXPECT_EQ(ReadText(root + kTwin) == "RECYCLER\\S-1-5-21-1000\\Dc1.txt", !cleaned);
        }
    }
}

// Only D: is fixed, and C: reads as having no root. The snapshots of both folders must match
// before and after the Analyze run.
TEST(RecycleBin, AnalyzeCountsAndChangesNothing)
{
    RecycleFixture fixture;
    driveTypes = {{'D', DRIVE_FIXED}};
    const auto before = Snapshot("D:\\RECYCLER");
    const auto beforeNew = Snapshot("D:\\$Recycle.Bin");
    CaclsRecorder cacls;
    CleanerForm f;
    AccessRecorder access(f.form);
    f.form.Run().ComputerInfoEx.SetDriveTypeProbe(&ProbeDriveType);
    f.form.Run().SimulateOnly = true;
    cleaners::CleanRecycleBin(f.form.Run());

    std::vector<std::string> expected = ExpectedLines("D:\\", "[SIMULATED] ");
    expected.push_back("[SIMULATED] [Recycle Bin] Recycle Bin has been cleared.");
    std::vector<std::string> lines = Lines(f.form.Run());
    // The last line is checked separately because the sorted comparison cannot show that the
    // summary comes last.
    EXPECT_EQ(lines.back(), expected.back());
    EXPECT_EQ(Sorted(lines), Sorted(expected));
    EXPECT_EQ(Snapshot("D:\\RECYCLER"), before);
    EXPECT_EQ(Snapshot("D:\\$Recycle.Bin"), beforeNew);
    // The files are counted toward the size even though nothing is removed.
    EXPECT_GT(f.form.Run().AnalyzeFreedMB, 0);
    EXPECT_EQ(access.Changes(), std::vector<std::string>{}) << "an Analyze run opens no access list";
    EXPECT_EQ(cacls.Calls(), std::vector<std::string>{});
}

// The cancel triggers on the first File line. The single line that remains comes from C:\RECYCLER,
// so C: is visited before D:, RECYCLER comes before $Recycle.Bin, and no summary follows.
TEST(RecycleBin, CancelEndsTheRunWithoutTheSummary)
{
    RecycleFixture fixture;
    driveTypes = {{'C', DRIVE_FIXED}, {'D', DRIVE_FIXED}};
    CleanerForm f;
    f.form.Run().ComputerInfoEx.SetDriveTypeProbe(&ProbeDriveType);
    f.form.Run().SimulateOnly = true; // the same loops, without the shredder's time
    TCancelOn cancel(f.form.Run(), "[Recycle Bin] File \"");
    cleaners::CleanRecycleBin(f.form.Run());
    const std::vector<std::string> lines = Lines(f.form.Run());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("[SIMULATED] [Recycle Bin] File \"C:\\RECYCLER\\", 0), 0u) << lines[0];
}
