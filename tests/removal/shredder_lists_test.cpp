// The user's shredder lists through a whole cleanup run (no other option selected): listed files
// and folders go (read-only ones too: the user asked for them), a file held by another process is
// reported and scheduled for the next start, and its folder stays; a missing entry is reported
// as not found, an entry listed twice is handled once; a link inside a listed folder is never
// followed, and an Analyze run touches nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RemovalSupport.h"
#include "TestSupport.h"
#include "app/Main.h"

using namespace removal_test;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// Exercises the user's shredder lists through TMainForm::PerformCleanup with every Select All box
// unchecked, so FilesToErase and DirectoriesToErase are the only work in each run. Each test
// builds files and folders in its own TempDir, fills the lists and runs PerformCleanup (false for
// a real run, true for Analyze). It then checks the disk, the report lines from RunLines, the
// run's FoundFiles and ScheduledDeletions. MakeTree builds a fixed four-file tree with one
// read-only file, and TreeFiles returns the same four paths, so FoundFiles can be compared as a
// set whatever order the walk took. Files are kept busy with FileHolder for the length of a run,
// and TearDown passes the temporary folder to UnscheduleBelow after each test.
struct ShredderLists : ::testing::Test {
    TempDir dir;
    TMainForm form;

    void SetUp() override
    {
        // With every box off, the shredder lists are the only source of report lines, so each test
        // can expect the whole report line for line.
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
    }
    // Held-file tests leave entries in ScheduledDeletions under the temporary folder; clearing
    // them here keeps one test's entries out of the next test's checks.
    void TearDown() override { UnscheduleBelow(dir.Path()); }

    // tree\ one.txt  read-only.txt  sub\ two.txt  sub\deeper\ three.txt
    std::string MakeTree(const std::string& name)
    {
        const std::string tree = dir / name;
        // Parent before child: CreateDirectoryA makes one level at a time, so the tree must exist
        // before sub, and sub before deeper.
        for (const std::string& d : {tree, tree + "\\sub", tree + "\\sub\\deeper"})
            EXPECT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
        for (const char* f : {"\\one.txt", "\\read-only.txt", "\\sub\\two.txt", "\\sub\\deeper\\three.txt"})
            EXPECT_TRUE(WriteText(tree + f, "secret"));
        // Set after the write, so the file has its content; a plain DeleteFile refuses a read-only
        // file, which is the case the tests need inside the tree.
        EXPECT_TRUE(SetFileAttributesA((tree + "\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
        return tree;
    }
    std::set<std::string> TreeFiles(const std::string& tree) const
    {
        // Must name exactly the four files MakeTree writes; callers compare it as a set, so the
        // walk's order does not matter.
        return {tree + "\\one.txt", tree + "\\read-only.txt", tree + "\\sub\\two.txt", tree + "\\sub\\deeper\\three.txt"};
    }
    static bool Contains(const std::vector<std::string>& list, const std::string& item)
    {
        // A linear search over the list; the order of the entries plays no part.
        return std::find(list.begin(), list.end(), item) != list.end();
    }
};

} // namespace

TEST_F(ShredderLists, FilesAndFoldersGoAHeldFileIsScheduled)
{
    // The '&' and the spaces here, and "%USERNAME%" in the folder name below, check that paths are
    // used as written: the expected lines quote them unchanged.
    const std::string one = dir / "one & only.txt", held = dir / "held.txt", missing = dir / "missing.txt",
                      readOnly = dir / "read-only listed.txt";
    ASSERT_TRUE(WriteText(one, "secret") && WriteText(held, "secret") && WriteText(readOnly, "secret"));
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string tree = MakeTree("tree %USERNAME%"), missingFolder = dir / "no such folder";
    // Each duplicate entry differs from the original only in letter case; the expected lines name
    // each file and folder once, so the run must treat such entries as one.
    auto upper = [](std::string path) { // the same file or folder, in another letter case
        CharUpperBuffA(path.data(), DWORD(path.size()));
        return path;
    };
    // Five file entries: one is a case twin of `one`, and `missing` is never created.
    for (const std::string& entry : {one, held, missing, upper(one), readOnly})
        form.FilesToErase->Add(entry);
    for (const std::string& entry : {tree, missingFolder, upper(tree)})
        form.DirectoriesToErase->Add(entry);

    {
        // The holder's scope ends right after the run, so the held file is released before the
        // checks look at it.
        FileHolder holder(held);
        ASSERT_TRUE(holder.Holding());
        form.PerformCleanup(false);
    }

    EXPECT_FALSE(Exists(one));
    EXPECT_TRUE(Exists(held));
    EXPECT_FALSE(Exists(readOnly)) << "a listed read-only file is what the user asked to destroy";
    EXPECT_FALSE(Exists(tree)) << "its read-only file went through the file loop first";
    // FoundFiles holds only the files found by walking listed folders; a size of 4 shows the tree
    // was walked once although it is listed twice.
    EXPECT_EQ(std::set<std::string>(form.Run().FoundFiles.begin(), form.Run().FoundFiles.end()), TreeFiles(tree));
    EXPECT_EQ(form.Run().FoundFiles.size(), 4u);

    // File entries come first, in list order: the missing one gets only its not-found line, with
    // no "Preparing" line, and the case twin gets no line at all.
    std::vector<std::string> expected = {
        "Preparing to remove \"" + one + "\"...",
        "[Secure Erase] File \"" + one + "\" securely deleted successfully.",
        "Preparing to remove \"" + held + "\"...",
        "[Secure Erase] Unable to remove file \"" + held + "\". File will be deleted on system reboot.",
        "[Secure Erase] File \"" + missing + "\" was not found.",
        "Preparing to remove \"" + readOnly + "\"...",
        "[Secure Erase] File \"" + readOnly + "\" securely deleted successfully.",
    };
    // The tests do not fix the walk order, so the lines for the tree's files are built from
    // FoundFiles rather than written out.
    for (const std::string& f : form.Run().FoundFiles) { // in the order the walk found them
        expected.push_back("Preparing to remove \"" + f + "\"...");
        expected.push_back("[Secure Erase] File \"" + f + "\" securely deleted successfully.");
    }
    expected.push_back("Preparing to remove directory \"" + tree + "\"...");
    expected.push_back("[Secure Erase] Directory \"" + tree + "\" removed successfully.");
    expected.push_back("[Secure Erase] Directory \"" + missingFolder + "\" was not found.");
    EXPECT_EQ(RunLines(form.Run()), expected);

    // Only the held file is scheduled; the tree's read-only file was deleted outright, so it is
    // not in the list.
    const std::vector<std::string> scheduled = ScheduledDeletions();
    EXPECT_TRUE(Contains(scheduled, held));
    EXPECT_FALSE(Contains(scheduled, tree + "\\read-only.txt"));
    EXPECT_FALSE(Contains(scheduled, one));
    // The lists are the user's: a run leaves them as they were.
    EXPECT_EQ(form.FilesToErase->Count(), 5);
    EXPECT_EQ(form.DirectoriesToErase->Count(), 3);
}

TEST_F(ShredderLists, AFolderThatKeepsAHeldFileStays)
{
    // The file pass leaves a held file: the folder's removal would take it along unshredded,
    // right after the line that said it was left.
    form.radioNormalDelete->SetChecked(false);
    form.radioSecureErase->SetChecked(true);
    // The held file is the deepest one, so every folder above it must stay while the other three
    // files go.
    const std::string tree = MakeTree("tree"), held = tree + "\\sub\\deeper\\three.txt";
    form.DirectoriesToErase->Add(tree);
    {
        FileHolder holder(held);
        ASSERT_TRUE(holder.Holding());
        form.PerformCleanup(false);
    }

    // The content is still "secret", so the held file was not overwritten before its removal
    // failed.
    EXPECT_EQ(ReadText(held), "secret");
    for (const std::string& f : TreeFiles(tree))
        EXPECT_EQ(Exists(f), f == held) << f;
    std::vector<std::string> expected;
    for (const std::string& f : form.Run().FoundFiles) {
        expected.push_back("Preparing to remove \"" + f + "\"...");
        // A file found in a folder walk gets "removed on system reboot", while a listed file gets
        // "deleted on system reboot".
        expected.push_back(f == held ? "[Secure Erase] Unable to remove file \"" + f +
                                           "\". File will be removed on system reboot."
                                     : "[Secure Erase] File \"" + f + "\" securely deleted successfully.");
    }
    // No "Preparing to remove directory" line: the folder is refused before its removal starts,
    // right after the held file's line.
    expected.push_back("[Secure Erase] Unable to remove directory \"" + tree + "\"!");
    EXPECT_EQ(RunLines(form.Run()), expected);

    // Once that file is gone, the next run takes the folder.
    ASSERT_TRUE(DeleteFileA(held.c_str()));
    // The lists persist between runs, so this second run walks the same tree again, now with no
    // held file.
    form.PerformCleanup(false);
    EXPECT_FALSE(Exists(tree));
}

TEST_F(ShredderLists, ARefusedScheduleIsNeverPromised)
{
    // A standard user may not schedule a delete for the next start: the line then says the file
    // could not be removed, and promises nothing.
    const std::string held = dir / "held.txt";
    ASSERT_TRUE(WriteText(held, "secret"));
    form.FilesToErase->Add(held);
    std::vector<std::string> asked;
    // Two passes with the same held file: the hook accepts in the first and refuses in the second,
    // and since the hook only records, the file stays for the second pass.
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "scheduled" : "refused");
        // The hook takes the place of the real scheduling, and its result decides the line: true
        // gives the reboot promise, false the line that promises nothing.
        form.Run().ScheduleDeleteHook = [&](const std::string& path) {
            asked.push_back(path);
            return accepted;
        };
        {
            FileHolder holder(held);
            ASSERT_TRUE(holder.Holding());
            form.PerformCleanup(false);
        }
        EXPECT_EQ(RunLines(form.Run()), (std::vector<std::string>{
                                   "Preparing to remove \"" + held + "\"...",
                                   "[Secure Erase] Unable to remove file \"" + held +
                                       (accepted ? "\". File will be deleted on system reboot."
                                                 : "\". File could not be removed, nor scheduled for removal on "
                                                   "system reboot."),
                               }));
    }
    // Each pass asks to schedule exactly once, with the listed path.
    EXPECT_EQ(asked, (std::vector<std::string>{held, held}));
    EXPECT_TRUE(Exists(held));
}

TEST_F(ShredderLists, SecureEraseRunsTheShredder)
{
    form.radioNormalDelete->SetChecked(false);
    form.radioSecureErase->SetChecked(true);
    const std::string file = dir / "file.txt", twin = dir / "second name.txt";
    ASSERT_TRUE(WriteText(file, "secret"));
    // A hard link is a second name for the same data; after the run that name still exists but
    // holds 0 bytes, so the data was rewritten and cut rather than unlinked.
    ASSERT_TRUE(CreateHardLinkA(twin.c_str(), file.c_str(), nullptr));
    const std::string tree = dir / "tree";
    ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr));
    ASSERT_TRUE(WriteText(tree + "\\a.txt", "secret") && WriteText(tree + "\\b.txt", "secret"));
    form.FilesToErase->Add(file);
    form.DirectoriesToErase->Add(tree);

    form.PerformCleanup(false);

    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(SizeOf(twin), 0u) << "the data itself is overwritten and cut, not only one name dropped";
    EXPECT_FALSE(Exists(tree));
    std::vector<std::string> expected = {
        "Preparing to remove \"" + file + "\"...",
        "[Secure Erase] File \"" + file + "\" securely deleted successfully.",
    };
    for (const std::string& f : form.Run().FoundFiles) {
        expected.push_back("Preparing to remove \"" + f + "\"...");
        expected.push_back("[Secure Erase] File \"" + f + "\" securely deleted successfully.");
    }
    expected.push_back("Preparing to remove directory \"" + tree + "\"...");
    expected.push_back("[Secure Erase] Directory \"" + tree + "\" removed successfully.");
    // The tree holds only a.txt and b.txt, so the walk found exactly those two.
    EXPECT_EQ(form.Run().FoundFiles.size(), 2u);
    EXPECT_EQ(RunLines(form.Run()), expected);
}

TEST_F(ShredderLists, ALinkInAListedFolderIsNeverFollowed)
{
    const std::string outside = dir / "outside", empty = dir / "outside-empty";
    for (const std::string& d : {outside, outside + "\\sub", empty})
        ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
    ASSERT_TRUE(WriteText(outside + "\\canary.txt", "alive") && WriteText(outside + "\\sub\\deep.txt", "alive"));
    const std::string tree = MakeTree("tree");
    // Both links sit inside the listed tree: one points to a folder with files and a subfolder,
    // and one to an empty folder, which must also survive the tree's removal.
    DirectoryLink toFull(tree + "\\sub\\link", outside), toEmpty(tree + "\\empty link", empty);
    ASSERT_TRUE(toFull.Ok()) << toFull.Why();
    ASSERT_TRUE(toEmpty.Ok()) << toEmpty.Why();
    form.DirectoriesToErase->Add(tree);
    form.DirectoriesToErase->Add(toFull.Path()); // a listed link: at most the link goes

    form.PerformCleanup(false);

    EXPECT_EQ(ReadText(outside + "\\canary.txt"), "alive");
    EXPECT_EQ(ReadText(outside + "\\sub\\deep.txt"), "alive");
    EXPECT_TRUE(Exists(empty));
    for (const std::string& f : TreeFiles(tree))
        EXPECT_FALSE(Exists(f)) << f;
    // No report line names any path under `outside`, so nothing past a link was walked or
    // reported.
    for (int i = 0; i < form.Report->Count(); ++i)
        EXPECT_EQ(form.Report->Item(i).Caption.find(outside), std::string::npos) << form.Report->Item(i).Caption;
    // Windows removes the links with the tree; Wine cannot remove a Unix link, so there the tree
    // stays with nothing in it but the links, and the run says so.
    EXPECT_EQ(std::set<std::string>(form.Run().FoundFiles.begin(), form.Run().FoundFiles.end()), std::set<std::string>{})
        << "the listed link is not listed through";
    // Both outcomes are accepted: with the tree gone, its removal line is checked; with the tree
    // kept, the links are the only things left in it.
    if (Exists(tree)) {
        EXPECT_TRUE(Exists(tree + "\\sub\\link") && Exists(tree + "\\empty link"));
        // The real subfolder beside the link is gone, so the walk still cleaned everything that
        // was not a link.
        EXPECT_FALSE(Exists(tree + "\\sub\\deeper"));
        EXPECT_TRUE(Contains(Lines(form.Run()), "[Secure Erase] Unable to remove directory \"" + tree + "\"!"));
        EXPECT_TRUE(Contains(Lines(form.Run()), "[Secure Erase] Unable to remove directory \"" + toFull.Path() + "\"!"));
    } else {
        EXPECT_TRUE(Contains(Lines(form.Run()), "[Secure Erase] Directory \"" + tree + "\" removed successfully."));
    }
}

TEST_F(ShredderLists, AnalyzeCountsAndTouchesNothing)
{
    const std::string file = dir / "file.txt";
    // 5000 bytes, which is part of the freed figure checked below.
    ASSERT_TRUE(MakeFile(file, 5000));
    const std::string tree = MakeTree("tree");
    form.FilesToErase->Add(file);
    form.DirectoriesToErase->Add(tree);

    form.PerformCleanup(true);

    EXPECT_TRUE(Exists(file));
    for (const std::string& f : TreeFiles(tree))
        EXPECT_EQ(ReadText(f), "secret");
    // An Analyze run writes no "Preparing" lines; each item gets its would-be success line with
    // the "[SIMULATED] " prefix.
    std::vector<std::string> expected = {"[SIMULATED] [Secure Erase] File \"" + file + "\" securely deleted successfully."};
    for (const std::string& f : form.Run().FoundFiles)
        expected.push_back("[SIMULATED] [Secure Erase] File \"" + f + "\" securely deleted successfully.");
    expected.push_back("[SIMULATED] [Secure Erase] Directory \"" + tree + "\" removed successfully.");
    EXPECT_EQ(RunLines(form.Run()), expected);
    // 5000 bytes plus the tree's four 6-byte "secret" files is 5024 bytes, and 5024 / 1048576 is
    // about 0.00479 MB; EXPECT_DOUBLE_EQ allows a few units in the last place.
    EXPECT_DOUBLE_EQ(double(form.Run().AnalyzeFreedMB), (5000.0 + 4 * 6) / 1048576.0);
    // rfind(prefix, 0) == 0 means the entry starts with the temporary folder's path; no such entry
    // may exist after a run that only analyzed.
    for (const std::string& scheduled : ScheduledDeletions())
        EXPECT_NE(scheduled.rfind(dir.Path(), 0), 0u) << scheduled;
}

// The shredder's lists are the user's own choice: a browser's bookmarks file listed there is
// shredded. Only the Never remove list stands above them: a file on both stays, and so does a
// listed folder that holds a listed one, each with its line.
TEST_F(ShredderLists, TheNeverRemoveListStandsAboveThemTheBrowsersFilesDoNot)
{
    const std::string profileDir = dir / "User Data\\Default";
    // CreateDirectoryA makes one level at a time, so "User Data" comes before Default.
    ASSERT_TRUE(CreateDirectoryA((dir / "User Data").c_str(), nullptr) && CreateDirectoryA(profileDir.c_str(), nullptr));
    const std::string bookmarks = profileDir + "\\Bookmarks", both = dir / "both.txt";
    ASSERT_TRUE(WriteText(bookmarks, "{}") && WriteText(profileDir + "\\Preferences", "{}") && WriteText(both, "mine"));
    const std::string tree = MakeTree("tree");
    form.FilesToErase->Add(bookmarks);
    form.FilesToErase->Add(both);
    form.DirectoriesToErase->Add(tree);
    // Never remove holds one listed file and a subfolder of the listed tree.
    form.NeverRemove->SetItems({both, tree + "\\sub\\deeper"});

    form.PerformCleanup(false);

    EXPECT_FALSE(Exists(bookmarks));
    // Preferences is in the same folder as the listed file but is not listed itself, so it stays.
    EXPECT_TRUE(Exists(profileDir + "\\Preferences"));
    EXPECT_TRUE(Exists(both));
    EXPECT_TRUE(Exists(tree + "\\sub\\deeper\\three.txt"));
    // The tree's files outside the kept subfolder still go; only the kept path and the folders
    // above it stay.
    EXPECT_FALSE(Exists(tree + "\\one.txt"));
    EXPECT_FALSE(Exists(tree + "\\sub\\two.txt"));
    std::vector<std::string> lines;
    for (int i = 0; i < form.Report->Count(); ++i)
        lines.push_back(form.Report->Item(i).Caption);
    EXPECT_TRUE(Contains(lines, "[Secure Erase] File \"" + bookmarks + "\" securely deleted successfully."))
        << testing::PrintToString(lines);
    EXPECT_TRUE(Contains(lines, "[Secure Erase] File \"" + both + "\" was kept: it is on the Never remove list."));
    EXPECT_TRUE(Contains(lines, "[Secure Erase] Directory \"" + tree + "\" was kept: it holds \"" + tree +
                                    "\\sub\\deeper\", which is on the Never remove list."));
    // No line names anything below the kept subfolder, so its contents were neither shredded nor
    // reported.
    EXPECT_FALSE(std::ranges::any_of(lines, [&](const std::string& l) { return l.find(tree + "\\sub\\deeper\\") != l.npos; }))
        << "a kept folder is not walked";
}
