// The \\?\ form that every file call beyond MAX_PATH goes through: which paths take it as written,
// and which must not (the form would read "." and ".." as names, keep forward slashes, or reach a
// device).
#include <gtest/gtest.h>

#include <string>

#include "platform/LongPath.h"

// Each expected form is compared as a whole string, so a path that should get no prefixed form
// must come back empty, not half-converted. A share path such as \\server\share\dir becomes
// \\?\UNC\server\share\dir, with its two leading backslashes dropped.
TEST(LongPath, PrefixedForms)
{
    const struct {
        const wchar_t *path, *prefixed; // "" : no \\?\ form as written
    } cases[] = {
        {L"C:\\Users\\A\\x.txt", L"\\\\?\\C:\\Users\\A\\x.txt"},
        {L"z:\\", L"\\\\?\\z:\\"},
        {L"C:\\dir\\name ends in a dot.", L"\\\\?\\C:\\dir\\name ends in a dot."},
        {L"C:\\dir\\ends in a blank ", L"\\\\?\\C:\\dir\\ends in a blank "},
        {L"C:\\a..b\\.hidden", L"\\\\?\\C:\\a..b\\.hidden"}, // dots inside names are names
        {L"\\\\server\\share\\dir", L"\\\\?\\UNC\\server\\share\\dir"},
        {L"\\\\?\\C:\\already", L"\\\\?\\C:\\already"},
        {L"\\\\?\\UNC\\server\\share", L"\\\\?\\UNC\\server\\share"},
        {L"C:\\dir\\..\\secret", L""},
        {L"C:\\dir\\.\\x", L""},
        {L"C:\\dir\\..", L""},
        {L"C:\\dir\\.", L""},
        {L"C:\\dir/x", L""},
        {L"C:relative", L""},
        {L"relative\\x", L""},
        {L"\\rooted\\x", L""},
        {L"\\\\.\\PhysicalDrive0", L""},
        {L"\\\\.\\C:", L""},
        {L"1:\\x", L""},
        {L"", L""},
    };
    // The narrowed path is streamed into the failure message, so a failing row names its input.
    for (const auto& c : cases)
        EXPECT_EQ(platform::PrefixedPath(c.path), c.prefixed) << platform::Narrow(c.path);
}

TEST(LongPath, OnlyLongPathsTakeTheWideForm)
{
    // The tail alone is kLong characters long, so every path built on it is longer than kLong,
    // while "C:\short" is not and gets an empty result.
    const std::string tail(platform::kLongPath, 'n');
    EXPECT_EQ(platform::LongWidePath("C:\\short"), L"");
    // Widening the tail one char at a time gives the right wide string only because the tail is
    // plain ASCII.
    EXPECT_EQ(platform::LongWidePath("C:\\" + tail), L"\\\\?\\C:\\" + std::wstring(tail.begin(), tail.end()));
    EXPECT_EQ(platform::LongWidePath("\\\\server\\share\\" + tail),
              L"\\\\?\\UNC\\server\\share\\" + std::wstring(tail.begin(), tail.end()));
    EXPECT_EQ(platform::LongWidePath("C:\\x\\..\\" + tail), L"") << "left to the A function, which fails";
    EXPECT_EQ(platform::LongWidePath("\\\\.\\" + tail), L"");
}

TEST(LongPath, WildcardsButNotThePrefixsQuestionMark)
{
    const struct {
        const char* path;
        bool holds;
    } cases[] = {
        {"C:\\dir\\x.txt", false}, {"\\\\?\\C:\\dir\\x.txt", false}, {"C:\\dir\\?.txt", true},
        {"\\\\?\\C:\\dir\\?", true},   {"C:\\*", true},                  {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::HoldsWildcard(c.path), c.holds) << c.path;
}
