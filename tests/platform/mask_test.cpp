// File-name masks as the directory search reads them. The rows are where the drive sweep's
// matcher and the plugin check's once answered differently, with rows both answered alike beside
// them; the second test holds every row against a real search of a folder.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "TestSupport.h"
#include "platform/Handle.h"
#include "platform/Mask.h"

namespace {

struct Row {
    const char* name;
    const char* mask;
    bool matches;
    bool searchAgrees = true; // under Wine
};

const Row kRows[] = {
    // A "*" goes on past the first dot: the last ".tmp" decides.
    {"a.b.tmp", "*.tmp", true},
    {"report.old.tmp", "*.TMP", true},
    {"letter.docx.bak", "*.bak", true},
    {"a.tmp.x", "*.tmp", false},
    // A "*" matches nothing, too; "*.*" matches every name, with a dot or without; "**" is "*".
    {"abc", "abc*", true},
    {"abcd", "abc*", true},
    {"Bookmarks", "*.*", true},
    {"a.b", "**", true},
    // A "*" before a "?" is a mask like any other (Wine's search lists nothing for these).
    {"a.b", "*?", true, false},
    {"a.b", "a*?b", true, false},
    // Letters match in either case beyond A to Z (the programs' code page is UTF-8).
    {"\xC3\x84rger.tmp", "\xC3\xA4RGER.TMP", true},
    {"\xC3\x84rger.tmp", "\xC3\xB6rger.tmp", false},
    {"\xC3\x84rger.tmp", "?rger.tmp", true},
    {"\xC3\x84rger.tmp", "*.tmp", true},
    // Both read these alike.
    {"report.tmp", "*.tmp", true},
    {"~DF12.TMP", "*.tmp", true},
    {".tmp", "*.tmp", true},
    {"tmp", "*.tmp", false},
    // A search also matches the short 8.3 name the system may give a long one (REPORT~1.TMP).
    {"report.tmpx", "*.tmp", false, false},
    {"a.tmp", "?.TMP", true},
    {"ab.tmp", "?.tmp", false},
    {"Thumbs.db.old", "Thumbs.db", false},
    {"xThumbs.db", "Thumbs.db", false},
    {"thumbcache_256.db", "thumbcache_*.db", true},
    {"Login Data", "login*", true},
};

} // namespace

TEST(Masks, Rows)
{
    for (const Row& r : kRows)
        EXPECT_EQ(platform::MatchesMask(r.name, r.mask), r.matches) << '"' << r.name << "\" against \"" << r.mask << '"';
    // Told to, letters must match as they stand.
    EXPECT_FALSE(platform::MatchesMask("thumbs.db", "Thumbs.db", true));
    EXPECT_TRUE(platform::MatchesMask("Thumbs.db", "Thumbs.db", true));
    EXPECT_FALSE(platform::MatchesMask("\xC3\xA4rger.tmp", "\xC3\x84RGER.TMP", true));
}

TEST(Masks, RowsAreWhatTheDirectorySearchLists)
{
    testing_support::TempDir dir;
    std::set<std::string> names;
    for (const Row& r : kRows)
        if (names.insert(r.name).second)
            ASSERT_TRUE(testing_support::WriteText(dir / r.name, "x")) << r.name;
    for (const Row& r : kRows) {
        if (!r.searchAgrees)
            continue;
        bool listed = false;
        WIN32_FIND_DATAA found;
        platform::TSearchHandle search(FindFirstFileA((dir / r.mask).c_str(), &found));
        for (bool more = bool(search); more; more = FindNextFileA(search.Get(), &found))
            listed = listed || std::string(found.cFileName) == r.name;
        EXPECT_EQ(listed, r.matches) << '"' << r.name << "\" against \"" << r.mask << '"';
    }
}
