// The directory walker, alone and through the main window's callbacks into FoundFiles and
// FoundDirs: paths, masks, order, the recurse flag, hidden files, cancel, an empty start, links,
// and the searches it keeps open.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RemovalSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "removal/RecurseDir.h"

using namespace removal_test;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

using Names = std::set<std::string>;

Names Set(const std::vector<std::string>& list)
{
    return Names(list.begin(), list.end());
}

// root\ top.txt top.log hidden.txt system.txt read-only.txt
//       Low\ low.txt
//       a\ a.txt  b\ b.txt  c\ c.txt
struct WalkerTest : ::testing::Test {
    TempDir dir;
    TMainForm form;
    std::string root;

    void SetUp() override
    {
        root = dir / "root";
        for (const char* d : {"", "\\Low", "\\a", "\\a\\b", "\\a\\b\\c"})
            ASSERT_TRUE(CreateDirectoryA((root + d).c_str(), nullptr));
        for (const char* f : {"\\top.txt", "\\top.log", "\\hidden.txt", "\\system.txt", "\\read-only.txt",
                              "\\Low\\low.txt", "\\a\\a.txt", "\\a\\b\\b.txt", "\\a\\b\\c\\c.txt"})
            ASSERT_TRUE(WriteText(root + f, "x"));
        ASSERT_TRUE(SetFileAttributesA((root + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(SetFileAttributesA((root + "\\system.txt").c_str(), FILE_ATTRIBUTE_SYSTEM));
        ASSERT_TRUE(SetFileAttributesA((root + "\\read-only.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    }

    // One walk the way every user of RecurseDir does it.
    bool Walk(const std::string& directory, const std::string& mask = "*.*", bool recurse = true)
    {
        form.Run().FoundFiles.clear();
        form.Run().FoundDirs.clear();
        form.Run().RecurseDir->Mask = mask;
        form.Run().RecurseDir->Directory = directory;
        form.Run().RecurseDir->RecurseSubDirs = recurse;
        form.Run().RecurseDir->Stopped = form.Run().CancelRequested;
        return form.Run().RecurseDir->Execute();
    }

    Names AllFiles() const
    {
        Names names;
        for (const char* f : {"\\top.txt", "\\top.log", "\\hidden.txt", "\\system.txt", "\\read-only.txt",
                              "\\Low\\low.txt", "\\a\\a.txt", "\\a\\b\\b.txt", "\\a\\b\\c\\c.txt"})
            names.insert(root + f);
        return names;
    }
    Names AllDirs() const { return {root + "\\Low", root + "\\a", root + "\\a\\b", root + "\\a\\b\\c"}; }
};

} // namespace

TEST_F(WalkerTest, SamePathsWithOrWithoutTrailingBackslash)
{
    for (const std::string& start : {root, root + "\\"}) {
        SCOPED_TRACE(start);
        EXPECT_TRUE(Walk(start));
        EXPECT_EQ(Set(form.Run().FoundFiles), AllFiles()) << "hidden, system and read-only files included";
        EXPECT_EQ(form.Run().FoundFiles.size(), AllFiles().size()) << "each file once";
        EXPECT_EQ(Set(form.Run().FoundDirs), AllDirs()) << "the start directory is never collected";
    }
}

TEST_F(WalkerTest, DirectoriesComeBeforeWhatTheyHold)
{
    Walk(root);
    auto at = [&](const std::string& d) {
        return std::find(form.Run().FoundDirs.begin(), form.Run().FoundDirs.end(), root + d) - form.Run().FoundDirs.begin();
    };
    EXPECT_LT(at("\\a"), at("\\a\\b"));
    EXPECT_LT(at("\\a\\b"), at("\\a\\b\\c"));
    // Depth first: a directory's whole sub-tree is walked before its next entry, so the files of
    // a\b\c come right after a\b\c is entered, before anything that follows a in its parent.
    auto fileAt = [&](const std::string& f) {
        return std::find(form.Run().FoundFiles.begin(), form.Run().FoundFiles.end(), root + f) - form.Run().FoundFiles.begin();
    };
    EXPECT_LT(fileAt("\\a\\b\\b.txt"), long(form.Run().FoundFiles.size()));
    const long low = fileAt("\\Low\\low.txt");
    const long first = std::min({fileAt("\\a\\a.txt"), fileAt("\\a\\b\\b.txt"), fileAt("\\a\\b\\c\\c.txt")});
    const long last = std::max({fileAt("\\a\\a.txt"), fileAt("\\a\\b\\b.txt"), fileAt("\\a\\b\\c\\c.txt")});
    EXPECT_TRUE(low < first || low > last) << "the files under a are not interleaved with those of Low";
}

TEST_F(WalkerTest, MaskAppliesToDirectoriesToo)
{
    // "Low" does not match *.txt: only the start directory's own .txt files are seen.
    Walk(root, "*.txt");
    EXPECT_EQ(Set(form.Run().FoundFiles),
              (Names{root + "\\top.txt", root + "\\hidden.txt", root + "\\system.txt", root + "\\read-only.txt"}));
    EXPECT_TRUE(form.Run().FoundDirs.empty());
    // A directory whose name matches is entered, and the mask applies inside it as well.
    Walk(root, "?ow*");
    EXPECT_EQ(Set(form.Run().FoundDirs), Names{root + "\\Low"});
    EXPECT_EQ(Set(form.Run().FoundFiles), Names{root + "\\Low\\low.txt"});
}

TEST_F(WalkerTest, WithoutRecursionOnlyTheStartFiles)
{
    Walk(root + "\\", "*.*", false);
    EXPECT_EQ(Set(form.Run().FoundFiles), (Names{root + "\\top.txt", root + "\\top.log", root + "\\hidden.txt",
                                           root + "\\system.txt", root + "\\read-only.txt"}));
    EXPECT_TRUE(form.Run().FoundDirs.empty());
}

TEST_F(WalkerTest, MissingOrEmptyStart)
{
    std::vector<std::string> dirsSeen;
    int ends = 0;
    TRecurseDir walker;
    walker.OnDirFound = [&](TRecurseDir* sender, const std::string& d) {
        EXPECT_EQ(sender, &walker);
        dirsSeen.push_back(d);
    };
    walker.OnFileFound = [&](TRecurseDir*, const std::string& f) { ADD_FAILURE() << "file " << f; };
    walker.OnEnd = [&](TRecurseDir* sender) {
        EXPECT_EQ(sender, &walker);
        ++ends;
    };
    // An empty or blank start reports nothing (above all, not the current drive's root).
    for (const char* start : {"", "   "}) {
        walker.Directory = start;
        EXPECT_TRUE(walker.Execute());
    }
    EXPECT_TRUE(dirsSeen.empty());
    EXPECT_EQ(ends, 2);
    // A missing start is reported as entered, and yields nothing.
    walker.Directory = dir / "missing";
    EXPECT_TRUE(walker.Execute());
    EXPECT_EQ(dirsSeen, std::vector<std::string>{dir / "missing"});
    EXPECT_EQ(ends, 3);
    EXPECT_TRUE(Walk(dir / "missing"));
    EXPECT_TRUE(form.Run().FoundDirs.empty());
}

// A cancel seen during a walk: the file being reported is still added, the walk ends, OnEnd is
// raised and Execute says so; the next run (cancel cleared) finds everything again.
TEST_F(WalkerTest, CancelStopsTheWalkAndTheNextRunFindsFilesAgain)
{
    int ends = 0, seen = 0;
    form.Run().RecurseDir->OnEnd = [&](TRecurseDir*) { ++ends; };
    form.Run().RecurseDir->OnFileFound = [&](TRecurseDir*, const std::string& f) {
        form.Run().RecurseDirFileFound(f);
        if (++seen == 2)
            form.Run().CancelRequested = true; // a click on Cancel handled by the message pump
    };
    EXPECT_FALSE(Walk(root));
    EXPECT_EQ(form.Run().FoundFiles.size(), 3u) << "the file that saw the cancel is still added";
    EXPECT_EQ(ends, 1);
    // Later walks of the same cancelled run find nothing.
    EXPECT_FALSE(Walk(root));
    EXPECT_TRUE(form.Run().FoundFiles.empty());
    EXPECT_EQ(ends, 2);

    form.Run().CancelRequested = false;
    seen = -1000;
    EXPECT_TRUE(Walk(root));
    EXPECT_EQ(Set(form.Run().FoundFiles), AllFiles());
    EXPECT_EQ(ends, 3);
}

// A link to a folder outside the tree is neither entered nor collected.
TEST_F(WalkerTest, NeverEntersALink)
{
    const std::string outside = dir / "outside";
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((outside + "\\sub").c_str(), nullptr));
    ASSERT_TRUE(WriteText(outside + "\\canary.txt", "alive") && WriteText(outside + "\\sub\\deep.txt", "alive"));
    DirectoryLink link(root + "\\a\\link", outside);
    ASSERT_TRUE(link.Ok()) << link.Why();

    Walk(root);
    EXPECT_EQ(Set(form.Run().FoundFiles), AllFiles());
    EXPECT_EQ(Set(form.Run().FoundDirs), AllDirs());
    // Started at the link itself: reported as the start, never listed through.
    std::vector<std::string> dirsSeen;
    TRecurseDir walker;
    walker.Directory = link.Path();
    walker.OnDirFound = [&](TRecurseDir*, const std::string& d) { dirsSeen.push_back(d); };
    walker.OnFileFound = [&](TRecurseDir*, const std::string& f) { ADD_FAILURE() << "listed through the link: " << f; };
    EXPECT_TRUE(walker.Execute());
    EXPECT_EQ(dirsSeen, std::vector<std::string>{link.Path()});
    // Started at the target itself, the walk is of the target: the caller chose it.
    Walk(outside);
    EXPECT_EQ(Set(form.Run().FoundFiles), (Names{outside + "\\canary.txt", outside + "\\sub\\deep.txt"}));
}

// Only the searches of the directories on the current path are open: a wide tree does not pile
// up searches of siblings, and a deep one holds one per level. Neither GetProcessHandleCount nor
// the process list counts handles under Wine, and the slot the next handle gets says nothing when
// the table has a hole below its top; so the open handles are counted by asking each slot of the
// table whether it holds one. Wine lets go of a search's handle once its listing has been read to
// the end, so there this sees the unfinished searches only.
namespace {

long OpenHandles()
{
    constexpr ULONG_PTR kSlots = 4096; // far above what this process ever holds
    long open = 0;
    for (ULONG_PTR slot = 1; slot < kSlots; ++slot) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(slot * 4), &flags)) ++open;
    }
    return open;
}

} // namespace

TEST(Walker, HoldsOnlyTheCurrentPathsSearches)
{
    TempDir dir;
    const std::string wide = dir / "wide";
    ASSERT_TRUE(CreateDirectoryA(wide.c_str(), nullptr));
    for (int i = 0; i < 40; ++i) {
        const std::string sub = wide + "\\s" + std::to_string(i);
        ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
        ASSERT_TRUE(WriteText(sub + "\\f.txt", "x"));
    }
    std::string deep = dir / "deep";
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
        deep += "\\d";
    }
    ASSERT_TRUE(WriteText(deep + ".txt", "x"));

    // Holes below the top of the handle table, as a process's earlier handles leave them.
    std::vector<HANDLE> held;
    for (int i = 0; i < 8; ++i) held.push_back(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    for (size_t i = 0; i < held.size(); i += 2) CloseHandle(held[i]);

    for (const std::string& start : {wide, dir / "deep"}) {
        SCOPED_TRACE(start);
        const long before = OpenHandles();
        long most = 0;
        int files = 0;
        TRecurseDir walker;
        walker.Directory = start;
        walker.OnFileFound = [&](TRecurseDir*, const std::string& f) {
            ++files;
            const long open = OpenHandles() - before;
            const long depth = long(std::count(f.begin() + long(start.size()), f.end(), '\\'));
            most = std::max(most, open);
            EXPECT_LE(open, depth) << f; // one search per directory from the start down to f's
        };
        EXPECT_TRUE(walker.Execute());
        EXPECT_EQ(files, start == wide ? 40 : 1);
        EXPECT_EQ(OpenHandles(), before) << "every search is ended";
        EXPECT_GE(most, start == wide ? 2 : 30) << "the measure should see the open searches";
    }
    for (size_t i = 1; i < held.size(); i += 2) CloseHandle(held[i]);
}
