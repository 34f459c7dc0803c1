// The in-memory INI reader of plugins against the platform's profile functions on the same
// text: every section's keys and every value read alike, quirks included.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/Text.h"
#include "plugins/IniText.h"
#include "plugins/Rules.h"

using plugins::TIniText;

namespace {

const std::string kLong(3000, 'x');

const char* const kSections[] = {"Information", "Registry", "File/Folder", " Information ", "a]b", "Other", "Spaced",
                                  " Spaced "};

// Keys as GetPrivateProfileStringA lists them, each name once (the first of a name is the one
// that is read; the reader lists no name twice).
std::vector<std::string> ProfileKeys(const std::string& file, const std::string& section)
{
    std::vector<char> buffer(1 << 16);
    const DWORD n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), DWORD(buffer.size()),
                                             file.c_str());
    std::vector<std::string> keys;
    std::set<std::string> seen;
    for (const char *p = buffer.data(), *end = buffer.data() + n; p < end;) {
        std::string key(p);
        p += key.size() + 1;
        if (!key.empty() && seen.insert(platform::Lower(key)).second)
            keys.push_back(key);
    }
    return keys;
}

std::string ProfileString(const std::string& file, const std::string& section, const std::string& key)
{
    char value[2048];
    const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "(default)", value, sizeof value, file.c_str());
    return std::string(value, n);
}

} // namespace

TEST(IniText, ReadsAsTheProfileFunctionsDo)
{
    const std::string cases[] = {
        "[Information]\r\nName=Cache\r\nDescription=  Browser cache  \r\nProvider=\r\nVersion=1.0",
        // duplicate keys and sections: the first counts
        "[Registry]\nR1=first\nR1=second\nr1=third\nR2=x\n[File/Folder]\nA=1\n[Other]\nB=2\n[file/folder]\nC=3\nA=4\n",
        // quotation marks
        "[Information]\nName=\"quoted\"\nDescription='single'\nProvider=\"unbalanced\nVersion=\"\nQ5=\"\"\n"
        "Q6=\"a\"b\"\nQ7=\"mixed'\nQ8= \" spaced \" \n",
        // blanks around lines, names and values; a section name keeps its own blanks
        "  [Information]  \r\n\t Name \t=\t value with  inner  \t\r\n[ Information ]\nName=inner\n",
        // comments, lines without "=", a "[" without "]", keys before any section, "=" in a value
        "Top=before\n;Name=comment\n[Registry\nR0=after a broken header\n[Registry]\n;R1=hidden\nJustAName\n"
        "R2=a=b;c\n=no name\n[Information]\nName=x\n",
        // long values, plain and quoted
        "[Information]\nName=" + kLong + "\nDescription=\"" + kLong + "\"\nProvider=\"" + std::string(2046, 'y') +
            "\"\nVersion=\"" + std::string(2047, 'z') + "\"\n",
        // a UTF-8 byte order mark, the last line without its end, ^Z at the end
        "\xEF\xBB\xBF[Information]\r\nName=bom\r\nDescription=end\x1a",
        // a section name up to the line's last "]"
        "[a]b]\nName=last bracket\n[Information] trailing\nName=after the bracket\n",
        // old Mac line ends, alone and among others; a section name with blanks inside its brackets
        "[Information]\rName=cr\rDescription=only\r",
        "[Information]\nName=mixed\rDescription=cr inside\r\n[ Spaced ]\nVersion=spaced\n",
    };
    testing_support::TempDir dir;
    int index = 0;
    for (const std::string& text : cases) {
        // A file of its own for each text: the profile functions keep a file they read in memory.
        const std::string file = dir / ("case" + std::to_string(index++) + ".ini");
        ASSERT_TRUE(testing_support::WriteText(file, text));
        const TIniText ini(text);
        SCOPED_TRACE(file);
        for (const char* section : kSections) {
            SCOPED_TRACE(section);
            const std::vector<std::string> keys = ProfileKeys(file, section);
            EXPECT_EQ(ini.ReadKeys(section), keys);
            std::set<std::string> names(keys.begin(), keys.end());
            for (const char* more : {"Name", "Description", "Provider", "Version", "Q5", "Q6", "Q7", "Q8", "R1", "r1",
                                     "R2", "A", "C", "JustAName", "Top", "R0", ";Name", " Name ", "missing", ""})
                names.insert(more);
            for (const std::string& key : names)
                EXPECT_EQ(ini.ReadString(section, key, "(default)"), ProfileString(file, section, key)) << key;
        }
    }
}
