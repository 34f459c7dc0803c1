// The sweep's name matcher as a table of rows, and its file-time unit: local date-times exact to
// the millisecond, what is read and written, folders and missing files.
#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "../ProfileFixture.h"
#include "TestSupport.h"
#include "cleaners/DriveSweep.h"

using cleaners::TDateTime;

// Each row gives a name, a mask, case sensitivity and the expected result. The ".tmp" row shows
// that '*' may match nothing before a dot.
TEST(WildcardMatch, Rows)
{
    struct Row {
        const char* name;
        const char* mask;
        bool caseSensitive;
        bool result;
    };
    const Row rows[] = {
        {"Thumbs.db", "Thumbs.db", false, true},
        {"THUMBS.DB", "Thumbs.db", false, true},
        {"thumbs.db", "Thumbs.db", true, false},
        {"Thumbs.db.old", "Thumbs.db", false, false},
        {"xThumbs.db", "Thumbs.db", false, false},
        {"report.tmp", "*.tmp", false, true},
        {"~DF12.TMP", "*.tmp", false, true},
        {"report.old.tmp", "*.tmp", false, false}, // '*' stops at the first dot: no backtracking
        {"a.b.tmp", "*.tmp", false, false},
        {"report.tmpx", "*.tmp", false, false},
        {".tmp", "*.tmp", false, true},
        {"tmp", "*.tmp", false, false},
        {"backup.BAK", "*.bak", false, true},
        {"FILE0000.CHK", "*.chk", false, true},
        {"abc", "abc*", false, false}, // the name ends with the '*' left over
        {"abcd", "abc*", false, true},
        {"anything", "*", false, true},
        {"", "*", false, false},
        {"", "", false, true},
        {"a", "", false, false},
        {"abc", "a?c", false, true},
        {"ac", "a?c", false, false},
        {"abc", "???", false, true},
        {"abcd", "???", false, false},
        {"x.y", "*.?", false, true},
        {"\xC4rger.tmp", "\xE4RGER.TMP", false, true}, // upper case in the locale (Windows-1252)
    };
    // The message names the name and mask, so a failing row identifies itself.
    for (const Row& r : rows)
        EXPECT_EQ(cleaners::WildcardMatch(r.name, r.mask, r.caseSensitive), r.result)
            << '"' << r.name << "\" against \"" << r.mask << '"';
}

TEST(WildcardMatch, StarFollowedByAWildcardIsAnInvalidMask)
{
    for (const char* mask : {"**", "*?", "a*?b", "*.*"}) {
        SCOPED_TRACE(mask);
        const bool reached = std::string(mask) != "*.*"; // "*.*" is valid: a dot follows the star
        // For a mask that should throw, getting past the call fails EXPECT_FALSE(reached).
        try {
            cleaners::WildcardMatch("a.b", mask, false);
            EXPECT_FALSE(reached) << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_TRUE(reached);
            EXPECT_STREQ(e.what(), "Invalid mask");
        }
    }
    // Only reached masks raise it: the loop ends before a '*' it never meets.
    EXPECT_FALSE(cleaners::WildcardMatch("", "**", false));
}

// A TDateTime counts days from 30 December 1899, with the time of day as the fraction. For
// example, 1 January 1900 at noon is 2 days plus half a day, which is 2.5.
TEST(FileTimes, DateTimesAreDaysSince1899ExactToTheMillisecond)
{
    struct Row {
        SYSTEMTIME time;
        TDateTime value;
    };
    // SYSTEMTIME fields run year, month, day of week (0 here), day, hour, minute, second and
    // millisecond.
    const Row rows[] = {
        {{1899, 12, 0, 30, 0, 0, 0, 0}, 0.0},
        {{1900, 1, 0, 1, 12, 0, 0, 0}, 2.5},
        {{2000, 1, 0, 1, 0, 0, 0, 0}, 36526.0},
        {{2001, 2, 0, 3, 4, 5, 6, 789}, 36925.0 + (4 * 3600 + 5 * 60 + 6.789) / 86400.0},
        {{1601, 1, 0, 1, 0, 0, 0, 1}, -109205.0 + 0.001 / 86400.0},
    };
    for (const Row& r : rows) {
        // A tolerance of 1e-9 days is about 86 µs, below one millisecond (about 1.16e-8 days).
        EXPECT_NEAR(cleaners::DateTimeFromSystemTime(r.time), r.value, 1e-9) << r.time.wYear;
        SYSTEMTIME back{};
        // The round trip must give back every field, including the milliseconds.
        ASSERT_TRUE(cleaners::SystemTimeFromDateTime(cleaners::DateTimeFromSystemTime(r.time), back));
        EXPECT_EQ(back.wYear, r.time.wYear);
        EXPECT_EQ(back.wMonth, r.time.wMonth);
        EXPECT_EQ(back.wDay, r.time.wDay);
        EXPECT_EQ(back.wHour, r.time.wHour);
        EXPECT_EQ(back.wMinute, r.time.wMinute);
        EXPECT_EQ(back.wSecond, r.time.wSecond);
        EXPECT_EQ(back.wMilliseconds, r.time.wMilliseconds);
    }
    SYSTEMTIME t;
    // -200000 days falls before the 1601 limit of -109205, so the conversion refuses it.
    EXPECT_FALSE(cleaners::SystemTimeFromDateTime(-200000.0, t)) << "before 1601";
    ASSERT_TRUE(cleaners::SystemTimeFromDateTime(36925.0, t));
    // The day of week is filled in on output; SYSTEMTIME numbers Sunday as 0, so 6 is Saturday.
    EXPECT_EQ(t.wDayOfWeek, 6) << "3 February 2001 was a Saturday";
}

namespace {

// SystemTimeToFileTime takes the fields as UTC, here at 10:20:30 plus ms.
FILETIME Utc(WORD year, WORD month, WORD day, WORD ms)
{
    SYSTEMTIME s{year, month, 0, day, 10, 20, 30, ms};
    FILETIME f;
    SystemTimeToFileTime(&s, &f);
    return f;
}

// Ticks gives the FILETIME as one 64-bit count of 100 ns units.
unsigned long long Ticks(const FILETIME& f)
{
    return (unsigned long long)f.dwHighDateTime << 32 | f.dwLowDateTime;
}

} // namespace

TEST(FileTimes, ReadAndWrittenAsLocalDateTimes)
{
    testing_support::TempDir dir;
    const std::string file = dir / "stamped.txt";
    ASSERT_TRUE(testing_support::WriteText(file, "x"));
    HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The years and milliseconds differ so that each time identifies itself.
    const FILETIME created = Utc(2003, 4, 5, 123), accessed = Utc(2004, 5, 6, 0), written = Utc(2005, 6, 7, 456);
    ASSERT_TRUE(SetFileTime(h, &created, &accessed, &written));
    CloseHandle(h);

    TDateTime c, m, a;
    ASSERT_TRUE(cleaners::GetFileTimes(file, c, m, a));
    FILETIME local;
    SYSTEMTIME s;
    // GetFileTimes returns local times, so the UTC write time is converted to local before
    // comparing.
    FileTimeToLocalFileTime(&written, &local);
    FileTimeToSystemTime(&local, &s);
    EXPECT_NEAR(m, cleaners::DateTimeFromSystemTime(s), 1e-9) << "the last-write time is the modified one";
    // From 6 May 2004 to 7 June 2005 is 365 plus 32, which is 397 days. That lies inside 300 to
    // 400 and is far from the 2003 creation time.
    EXPECT_LT(m - a, 400.0);
    EXPECT_GT(m - a, 300.0) << "2005 against 2004";

    // Written back: each time lands where it was asked, to the millisecond; 0 leaves one alone.
    const TDateTime newWrite = m + 1.0 + 0.5 / 86400.0; // a day and half a second later
    // Passing 0 for creation leaves the creation time unchanged.
    ASSERT_TRUE(cleaners::SetFileTimes(file, 0, newWrite, a));
    WIN32_FILE_ATTRIBUTE_DATA after;
    ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &after));
    // One day is 86400 × 10^7, which is 864000000000 ticks, and half a second is 5000000 ticks.
    // Exact equality shows that nothing was lost to rounding.
    EXPECT_EQ(Ticks(after.ftLastWriteTime), Ticks(written) + 864000000000ULL + 5000000ULL);
    // The access time is written back as read, so its ticks are unchanged.
    EXPECT_EQ(Ticks(after.ftLastAccessTime), Ticks(accessed));
    TDateTime c2, m2, a2;
    ASSERT_TRUE(cleaners::GetFileTimes(file, c2, m2, a2));
    // Creation is compared only where the file system keeps a creation time that was written back.
    if (cleaner_test::CreationTimeKeepable()) {
        EXPECT_EQ(c2, c) << "creation as it was";
    }

    // A folder is no file to these routines; a missing file neither.
    TDateTime x = 1, y = 1, z = 1;
    EXPECT_FALSE(cleaners::GetFileTimes(dir.Path(), x, y, z));
    EXPECT_EQ(x + y + z, 0) << "all three set to 0 first";
    // A folder is rejected for writing too, as is a missing file below.
    EXPECT_FALSE(cleaners::SetFileTimes(dir.Path(), 40000, 40000, 40000));
    EXPECT_FALSE(cleaners::GetFileTimes(dir / "missing", x, y, z));
    EXPECT_FALSE(cleaners::SetFileTimes(dir / "missing", 40000, 40000, 40000));
}
