// Which reparse points are links: only name surrogates lead out of a tree. A cloud placeholder
// or a deduplicated file holds the item's own data and is walked, counted and removed as usual.
#include <gtest/gtest.h>

#include "platform/Links.h"

TEST(Links, OnlyNameSurrogatesAreLinks)
{
    constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
    const struct {
        DWORD attributes, tag;
        bool link;
        const char* what;
    } cases[] = {
        {FILE_ATTRIBUTE_NORMAL, 0, false, "a plain file"},
        {FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_SYMLINK, false, "a folder (the tag field means nothing)"},
        {kReparse, IO_REPARSE_TAG_SYMLINK, true, "symbolic link"},
        {kReparse | FILE_ATTRIBUTE_DIRECTORY, IO_REPARSE_TAG_MOUNT_POINT, true, "junction or mounted folder"},
        {kReparse | FILE_ATTRIBUTE_DIRECTORY, 0, true, "no tag (a Unix link under Wine): a link to be safe"},
        {kReparse | FILE_ATTRIBUTE_DIRECTORY, 0x9000601AUL, false, "cloud placeholder folder"},
        {kReparse, 0x9000001AUL, false, "cloud placeholder file"},
        {kReparse, IO_REPARSE_TAG_DEDUP, false, "deduplicated file"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::IsLinkTag(c.attributes, c.tag), c.link) << c.what;
        // Under Wine the tag of a find entry is not filled in, and every reparse point is a link.
        const bool wine = platform::UnderWine() && (c.attributes & kReparse);
        EXPECT_EQ(platform::IsLinkEntry(c.attributes, c.tag), c.link || wine) << c.what;
    }
}
