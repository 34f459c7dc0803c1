// The one tree walk, in both of its forms (A names with the \\?\ form beyond MAX_PATH, and UTF-16
// \\?\ paths): every entry once, a directory's Leave after everything below it and the start's
// last, a skipped directory never listed, and nothing at all after the visitor ends the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/LongPath.h"
#include "platform/TreeWalk.h"
#include "removal/SafeDelete.h"

namespace {

const std::string kLong(90, 'd');
// The part below the start is 4+90+1+90+1+90 = 276 characters before c.txt is added.
const std::string kDeep = "sub\\" + kLong + "\\" + kLong + "\\" + kLong; // beyond MAX_PATH below any temp folder

// "dir X", "file X", "leave X (error)" with X relative to the start ("" for the start itself).
struct TRecorder {
    // root is the length of the start path in characters.
    size_t root;
    std::string stopAt, skip;
    std::vector<std::string> events;

    // With a start "C:\t" (root 4), "C:\t\sub\b.txt" becomes "\sub\b.txt" and then "sub\b.txt";
    // the start itself gives "".
    std::string Relative(const std::string& path) const
    {
        const std::string rest = path.substr(std::min(root, path.size()));
        return rest.starts_with('\\') ? rest.substr(1) : rest;
    }
    std::string Relative(const std::wstring& path) const
    {
        // Only the part after root is narrowed, and root dots are put in front of it, so the
        // narrow overload strips exactly those dots. This keeps root counted in wide characters
        // even when narrowing changes lengths.
        return Relative(std::string(root, '.') + platform::Narrow(std::wstring_view(path).substr(std::min(root, path.size()))));
    }
    template <class Char, class Data> platform::TWalkStep Directory(const std::basic_string<Char>& path, const Data&)
    {
        events.push_back("dir " + Relative(path));
        // Skip for the configured directory keeps its contents unlisted; every other directory is
        // entered.
        return Relative(path) == skip ? platform::TWalkStep::Skip : platform::TWalkStep::Enter;
    }
    template <class Char, class Data> bool Entry(const std::basic_string<Char>& path, const Data&, bool link)
    {
        events.push_back((link ? "link " : "file ") + Relative(path));
        // Returning false on the configured entry is what ends the walk.
        return Relative(path) != stopAt;
    }
    template <class Char> void Leave(const std::basic_string<Char>& path, DWORD, DWORD error)
    {
        events.push_back("leave " + Relative(path) + " (" + std::to_string(error) + ")");
    }
};

struct TreeWalk : ::testing::Test {
    testing_support::TempDir dir;
    std::wstring wideRoot = platform::PrefixedPath(platform::Widen(dir.Path()));

    void SetUp() override
    {
        // Parents come before children because CreateDirectoryW does not create missing parents.
        for (const std::string& folder : {std::string("sub"), std::string("skip"), "sub\\" + kLong,
                                          "sub\\" + kLong + "\\" + kLong, kDeep})
            ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr)) << folder;
        for (const std::string& file : {std::string("a.txt"), std::string("sub\\b.txt"), std::string("skip\\x.txt"),
                                        kDeep + "\\c.txt"}) {
            // CREATE_NEW fails if the file already exists; the handle is closed at the end of each
            // pass, leaving an empty file.
            const platform::THandle h(
                CreateFileW(Wide(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            ASSERT_TRUE(h) << file;
        }
    }
    // The tree reaches beyond what the test support's A functions can remove.
    void TearDown() override { removal::RemoveTree(dir.Path()); }
    std::wstring Wide(const std::string& relative) const { return wideRoot + L"\\" + platform::Widen(relative); }

    // Each directory's Leave comes after every event below it, the start's is the last.
    static void ExpectLeavesAfterTheirContent(const std::vector<std::string>& events)
    {
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "leave  (0)");
        for (size_t i = 0; i < events.size(); ++i) {
            // The start's own leave has an empty relative path, which would make every later event
            // count as being under it.
            if (!events[i].starts_with("leave ") || events[i] == "leave  (0)")
                continue;
            // The first 6 characters ("leave ") and the " (error)" suffix are cut and a backslash
            // is added, so "leave sub (0)" yields "sub\" and any later event under sub fails the
            // check.
            const std::string folder = events[i].substr(6, events[i].rfind(" (") - 6) + "\\";
            for (size_t j = i + 1; j < events.size(); ++j)
                EXPECT_EQ(events[j].find(" " + folder), std::string::npos) << events[j] << " after " << events[i];
        }
    }
};

// The skipped folder still gets its dir event, but neither x.txt nor a leave.
const std::vector<std::string> kAll = {
    "file a.txt",
    "dir sub",
    "file sub\\b.txt",
    "dir sub\\" + kLong,
    "dir sub\\" + kLong + "\\" + kLong,
    "dir " + kDeep,
    "file " + kDeep + "\\c.txt",
    "leave " + kDeep + " (0)",
    "leave sub\\" + kLong + "\\" + kLong + " (0)",
    "leave sub\\" + kLong + " (0)",
    "leave sub (0)",
    "dir skip",
    "leave  (0)",
};

std::vector<std::string> Sorted(std::vector<std::string> events)
{
    // Sorting lets the events be compared as a set, whatever order entries are listed in within a
    // folder.
    std::sort(events.begin(), events.end());
    return events;
}

} // namespace

TEST_F(TreeWalk, EveryEntryOnceLeavesLastSkippedNeverListed)
{
    // The fields are the start's length, no entry to stop at, and "skip" as the folder to skip.
    TRecorder narrow{dir.Path().size(), "", "skip", {}};
    EXPECT_TRUE(platform::WalkTree<char>(dir.Path(), "*", FILE_ATTRIBUTE_DIRECTORY, narrow));
    EXPECT_EQ(Sorted(narrow.events), Sorted(kAll));
    ExpectLeavesAfterTheirContent(narrow.events);

    TRecorder wide{wideRoot.size(), "", "skip", {}};
    // The wide walk starts at a path ending in a backslash, and it must still give the same
    // events.
    EXPECT_TRUE(platform::WalkTree<wchar_t>(wideRoot + L"\\", L"*", FILE_ATTRIBUTE_DIRECTORY, wide));
    EXPECT_EQ(Sorted(wide.events), Sorted(kAll)) << "the \\\\?\\ form, and a start with its backslash";
    ExpectLeavesAfterTheirContent(wide.events);
}

TEST_F(TreeWalk, NothingAfterTheVisitorEndsTheWalk)
{
    TRecorder recorder{dir.Path().size(), "sub\\b.txt", "", {}};
    // After sub\b.txt stops the walk, WalkTree returns false, and neither sub nor the start gets a
    // leave.
    EXPECT_FALSE(platform::WalkTree<char>(dir.Path(), "*", FILE_ATTRIBUTE_DIRECTORY, recorder));
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.back(), "file sub\\b.txt");
    for (const char* open : {"leave sub (0)", "leave  (0)"})
        EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), open), 0) << open << ": it was not done";
}

TEST_F(TreeWalk, AMaskSelectsFilesAndFoldersAlikeAndAFolderThatCannotBeListedSaysWhy)
{
    TRecorder recorder{dir.Path().size(), "", "", {}};
    // The mask applies at every level, so a.txt is not listed. Inside sub and skip nothing matches
    // "s*", and each of them leaves with ERROR_FILE_NOT_FOUND.
    EXPECT_TRUE(platform::WalkTree<char>(dir.Path(), "s*", FILE_ATTRIBUTE_DIRECTORY, recorder));
    EXPECT_EQ(Sorted(recorder.events),
              Sorted({"dir sub", "dir skip", "leave sub (" + std::to_string(ERROR_FILE_NOT_FOUND) + ")",
                      "leave skip (" + std::to_string(ERROR_FILE_NOT_FOUND) + ")", "leave  (0)"}));

    TRecorder missing{dir.Path().size(), "", "", {}};
    // A start that does not exist still gives a single leave with a nonzero error, and the walk
    // returns true.
    EXPECT_TRUE(platform::WalkTree<char>(dir / "missing", "*", FILE_ATTRIBUTE_DIRECTORY, missing));
    ASSERT_EQ(missing.events.size(), 1u);
    EXPECT_TRUE(missing.events[0].starts_with("leave missing (")) << missing.events[0];
    EXPECT_NE(missing.events[0], "leave missing (0)");
}
