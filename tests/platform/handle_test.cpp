// The handle owners: a handle is closed once, by its last owner, and never by one it left.
// A file opened without sharing shows whether its handle is still open: a second open fails
// while it is.
#include <gtest/gtest.h>

#include <utility>

#include "TestSupport.h"
#include "platform/Handle.h"

namespace {

HANDLE OpenUnshared(const std::string& path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool IsOpen(const std::string& path)
{
    const platform::THandle probe(OpenUnshared(path));
    return !probe && GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

TEST(Handles, TheLastOwnerClosesTheHandleOnce)
{
    testing_support::TempDir dir;
    const std::string a = dir / "a.txt", b = dir / "b.txt";
    ASSERT_TRUE(testing_support::WriteText(a, "a"));
    ASSERT_TRUE(testing_support::WriteText(b, "b"));

    platform::THandle kept;
    {
        platform::THandle first(OpenUnshared(a));
        ASSERT_TRUE(first);
        EXPECT_TRUE(IsOpen(a));
        platform::THandle second(std::move(first));
        EXPECT_FALSE(first);
        kept = std::move(second);
        EXPECT_FALSE(second);
    }
    EXPECT_TRUE(IsOpen(a)) << "the owners that gave it away left it open";

    platform::THandle other(OpenUnshared(b));
    ASSERT_TRUE(other);
    kept = std::move(other);
    EXPECT_FALSE(IsOpen(a)) << "an owner given another handle closes the one it held";
    EXPECT_TRUE(IsOpen(b));

    const HANDLE raw = kept.Release();
    EXPECT_FALSE(kept);
    EXPECT_TRUE(IsOpen(b)) << "released, not closed";
    kept.Reset(raw);
    kept.Reset();
    EXPECT_FALSE(IsOpen(b));

    // What a failed open gives is no handle, whichever value it is.
    EXPECT_FALSE(platform::THandle(INVALID_HANDLE_VALUE));
    EXPECT_FALSE(platform::THandle(nullptr));
    WIN32_FIND_DATAA found;
    EXPECT_FALSE(platform::TSearchHandle(FindFirstFileA((dir / "missing*").c_str(), &found)));
}

TEST(Handles, AMovedSearchGoesOn)
{
    testing_support::TempDir dir;
    ASSERT_TRUE(testing_support::WriteText(dir / "x.txt", "x"));
    WIN32_FIND_DATAA found;
    platform::TSearchHandle moved;
    {
        platform::TSearchHandle search(FindFirstFileA((dir / "*.txt").c_str(), &found));
        ASSERT_TRUE(search);
        EXPECT_STREQ(found.cFileName, "x.txt");
        moved = platform::TSearchHandle(std::move(search));
    }
    EXPECT_FALSE(FindNextFileA(moved.Get(), &found));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_MORE_FILES)) << "the moved search is still the live one";
}
