// What the settings store stands on: the profile-file wrapper and the data protection.
#include <gtest/gtest.h>
#include <windows.h>

#include "SettingsFiles.h"
#include "TestSupport.h"
#include "platform/IniFile.h"
#include "platform/Protect.h"

using testing_support::TempDir;

namespace {

// A count of zero or less gives an empty string.
std::string Repeated(const std::string& piece, int times)
{
    std::string all;
    while (times-- > 0)
        all += piece;
    return all;
}

} // namespace

TEST(Base64, TheCryptApisEncodingOnOneLine)
{
    struct Case {
        std::string bytes, text;
    };
    const Case cases[] = {
        {"Man", "TWFu"},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {std::string("\0\xff\x10", 3), "AP8Q"},
        {std::string(100, '\xfb'), Repeated("+/v7", 33) + "+w=="}, // longer than one line of the encoder
    };
    for (const Case& c : cases) {
        const std::string text = platform::Base64Encode(c.bytes);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(platform::Base64Decode(text), c.bytes);
    }
    // An empty text does not decode to an empty string. It is reported as a failure.
    EXPECT_EQ(platform::Base64Decode(""), std::nullopt);
    EXPECT_EQ(platform::Base64Decode("not base64 at all!"), std::nullopt);
}

TEST(Protect, RoundTripsAndNeverShowsThePlainText)
{
    // The third text is built with an explicit length of 10 so the byte after its embedded zero is
    // kept.
    for (const std::string& plain : {std::string("hunter2"), std::string(""), std::string("p\xe4ss w\0rd", 10),
                                     std::string(3000, 'z')}) {
        const std::optional<std::string> text = platform::ProtectText(plain);
        ASSERT_TRUE(text) << plain;
        // The protected text holds only Base64 characters, so it can be stored as a profile-file
        // value.
        EXPECT_EQ(text->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        // Texts of three bytes or fewer are skipped; this keeps the empty text out, since find("")
        // matches at position 0 in any text.
        if (plain.size() > 3) {
            EXPECT_EQ(text->find(plain), std::string::npos);
        }
        EXPECT_EQ(platform::UnprotectText(*text), plain);
    }
    // Texts that were never protected, Base64 or not, do not unprotect.
    for (const char* text : {"hunter2", "", "abcd", "TWFu", "?"})
        EXPECT_EQ(platform::UnprotectText(text), std::nullopt) << text;
}

TEST(IniFile, ReadsAsTheProfileFunctionsDo)
{
    TempDir dir;
    platform::TIniFile ini(dir / "test.ini");
    EXPECT_EQ(ini.Path(), dir / "test.ini");
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    // A name without a folder lands in the Windows directory, as it does with the profile
    // functions.
    EXPECT_EQ(platform::TIniFile("Bare.ini").Path(), std::string(windows) + "\\Bare.ini") << "a bare name";
    EXPECT_TRUE(ini.WriteString("Main", "Plain", "  spaced  "));
    EXPECT_TRUE(ini.WriteString("Main", "Quoted", "\"in quotes\""));
    EXPECT_TRUE(ini.WriteString("Main", "Single", "'in quotes'"));
    EXPECT_TRUE(ini.WriteString("Main", "Half", "\"half"));
    EXPECT_TRUE(ini.WriteString("Main", "Long", std::string(3000, 'L')));
    EXPECT_TRUE(ini.WriteInteger("Main", "Number", -42));
    EXPECT_TRUE(ini.WriteString("Other", "Key", "x"));

    EXPECT_EQ(ini.ReadString("Main", "Plain", "?"), "spaced");
    // One pair of matching quotes is stripped, single or double. A lone quote (Half) stays, and
    // surrounding spaces are trimmed (Plain).
    EXPECT_EQ(ini.ReadString("MAIN", "quoted", "?"), "in quotes") << "one pair stripped, names in any case";
    EXPECT_EQ(ini.ReadString("Main", "Single", "?"), "in quotes");
    EXPECT_EQ(ini.ReadString("Main", "Half", "?"), "\"half");
    // ReadString returns at most 2047 of the 3000 characters written, while ReadSection below
    // returns the value whole.
    EXPECT_EQ(ini.ReadString("Main", "Long", "?"), std::string(2047, 'L'));
    EXPECT_EQ(ini.ReadString("Main", "Missing", "default"), "default");
    EXPECT_EQ(ini.ReadInteger("Main", "Number", 0), -42);
    EXPECT_EQ(ini.ReadInteger("Main", "Plain", 7), 7) << "no number: the default";
    // Keys come back in the order they were written.
    EXPECT_EQ(ini.ReadKeys("Main"), (std::vector<std::string>{"Plain", "Quoted", "Single", "Half", "Long", "Number"}));
    EXPECT_TRUE(ini.ReadKeys("Nowhere").empty());
    // The whole section at once: the same keys and values, a long value whole.
    using Entries = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(ini.ReadSection("main"), (Entries{{"Plain", "spaced"},
                                                {"Quoted", "in quotes"},
                                                {"Single", "in quotes"},
                                                {"Half", "\"half"},
                                                {"Long", std::string(3000, 'L')},
                                                {"Number", "-42"}}));
    EXPECT_TRUE(ini.ReadSection("Nowhere").empty());

    EXPECT_TRUE(ini.EraseSection("Main"));
    // Erasing a section that was never there still reports success.
    EXPECT_TRUE(ini.EraseSection("Never there"));
    EXPECT_TRUE(ini.ReadKeys("Main").empty());
    EXPECT_EQ(ini.ReadString("Other", "Key", "?"), "x");
    EXPECT_FALSE(ini.WriteFailed());
}

TEST(IniFile, AFileThatCannotBeWrittenIsNoticed)
{
    TempDir dir;
    platform::TIniFile ini(dir / "locked.ini");
    ASSERT_TRUE(ini.WriteString("Main", "Key", "before"));
    {
        // While the lock is held, writes fail but reads still see the old value.
        settings_test::WriteLock lock(ini.Path());
        ASSERT_TRUE(lock.Held());
        EXPECT_EQ(ini.ReadString("Main", "Key", "?"), "before") << "reading goes on";
        EXPECT_FALSE(ini.WriteString("Main", "Key", "after"));
        EXPECT_FALSE(ini.WriteString("Main", "Other", "value"));
        EXPECT_TRUE(ini.WriteFailed());
    }
    // After the lock is gone, the old value is still on disk and the failed key was never written.
    EXPECT_NE(testing_support::ReadText(ini.Path()).find("Key=before"), std::string::npos);
    EXPECT_EQ(testing_support::ReadText(ini.Path()).find("Other"), std::string::npos);
    EXPECT_TRUE(ini.WriteString("Main", "Key", "after"));
    // WriteFailed stays set even after a later write succeeds.
    EXPECT_TRUE(ini.WriteFailed()) << "a failure is remembered";
}

TEST(IniFile, IntegersAreWholeDecimalNumbers)
{
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Only an optional sign and decimal digits within the int range parse. One past INT_MAX, empty
    // text, trailing text, a leading space, hex and fractions all give nullopt.
    for (Case c : {Case{"0", 0}, Case{"17", 17}, Case{"-5", -5}, Case{"+3", 3}, Case{"2147483647", 2147483647},
                   Case{"2147483648", std::nullopt}, Case{"", std::nullopt}, Case{"12x", std::nullopt},
                   Case{" 1", std::nullopt}, Case{"0x10", std::nullopt}, Case{"1.5", std::nullopt}})
        EXPECT_EQ(platform::ParseInteger(c.text), c.value) << c.text;
}
