// The importer of the community rule database over a small hand-written file: an entry of every
// shape that maps, and one for every refusal.
#include <gtest/gtest.h>

#include <map>

#include "plugins/Check.h"
#include "plugins/Import.h"
#include "plugins/IniText.h"

using namespace plugins;

namespace {

const char kDatabase[] = R"(; a comment
[Foo Chat *]
LangSecRef=3022
DetectFile=%LocalAppData%\Foo\Foo.exe
DetectFile2=%ProgramFiles%\Foo\Foo.exe
Detect=HKCU\Software\Foo
Default=False
FileKey1=%LocalAppData%\Foo\Cache|*.*|RECURSE
FileKey2=%AppData%\Foo\logs|*.log;*.tmp
FileKey3=%LocalAppData%\Foo\Profiles\*\GPUCache|*.*|REMOVESELF
FileKey4=%UserProfile%\.foo\crash|*.dmp
ExcludeKey1=FILE|%LocalAppData%\Foo\Cache\settings\|prefs.json
ExcludeKey2=PATH|%LocalAppData%\Foo\Cache\Pinned\
ExcludeKey3=PATH|%AppData%\Foo\logs\|keep*.log
RegKey1=HKCU\Software\Foo\Recent
RegKey2=HKLM\Software\Foo|LastFile

[Explorer Search Words *]
Warning=Explorer's search box forgets what it suggested.
DetectOS=6.1|
RegKey1=HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\WordWheelQuery

[Docs Variable]
FileKey1=%Documents%\Foo|*.tmp

[Whole Roaming]
FileKey1=%AppData%|*.log

[Wildcard Root]
FileKey1=%LocalAppData%\*\Cache|*.*|RECURSE

[Recursive Mask]
FileKey1=%LocalAppData%\Bar|*.log|RECURSE

[Remove Self Mask]
FileKey1=%LocalAppData%\Bar|*.tmp|REMOVESELF

[Odd Flag]
FileKey1=%LocalAppData%\Bar|*.*|RECURSE|NOHIDDEN

[Whole Folder Excluded]
FileKey1=%LocalAppData%\Baz\Cache|*.*|RECURSE
ExcludeKey1=PATH|%LocalAppData%\Baz\

[Keep One Level]
FileKey1=%LocalAppData%\Baz\Cache|*.*|RECURSE
ExcludeKey1=FILE|%LocalAppData%\Baz\Cache\|index

[Passwords]
FileKey1=%LocalAppData%\Google\Chrome\User Data\Default|Login Data

[Local State]
FileKey1=%LocalAppData%\Google\Chrome\User Data|Local State

[System Key]
RegKey1=HKCU\Software\Microsoft

[Wildcard Key]
RegKey1=HKCU\Software\Foo*

[Special]
SpecialDetect=DET_CHROME
FileKey1=%LocalAppData%\Baz|*.log

[Old Windows]
DetectOS=|6.1
FileKey1=%LocalAppData%\Baz|*.log

[Unknown Key]
FileKey1=%LocalAppData%\Baz|*.log
Unknown1=x

[Nothing]
Detect=HKCU\Software\Nothing

[Foo Chat]
FileKey1=%LocalAppData%\Foo Two\Cache|*.*
)";

} // namespace

TEST(Import, EveryShapeThatMapsIsWrittenRuleForRule)
{
    const TImportResult result = ImportCommunityRules(kDatabase, "Winapp2.ini");
    std::map<std::string, const TImportedPlugin*> byEntry;
    for (const TImportedPlugin& p : result.Plugins)
        byEntry[p.Entry] = &p;
    ASSERT_EQ(byEntry.size(), 3u) << result.Summary();

    const TImportedPlugin& foo = *byEntry.at("Foo Chat *");
    EXPECT_EQ(foo.FileName, "foo-chat.plugin");
    EXPECT_EQ(byEntry.at("Foo Chat")->FileName, "foo-chat-2.plugin");
    const TIniText ini(foo.Text);
    EXPECT_EQ(ini.ReadString("Information", "Name", ""), "Foo Chat");
    EXPECT_EQ(ini.ReadString("Information", "License", ""), "CC BY-SA 4.0");
    EXPECT_NE(ini.ReadString("Information", "Provider", "").find("Winapp2.ini"), std::string::npos);
    EXPECT_EQ(ini.ReadString("Information", "StartUnchecked", ""), "Yes") << "written unchecked";
    EXPECT_EQ(ini.ReadString("Information", "Detect", ""),
              "%LocalAppData%\\Foo\\Foo.exe|%ProgramFiles%\\Foo\\Foo.exe|HKCU\\Software\\Foo");
    EXPECT_EQ(ini.ReadString("Information", "Warning", ""), "");

    const TPathVariables& folders = TypicalFolders();
    const TRule cache = ReadFileRule(ini.ReadString("File/Folder", "F1", ""), folders);
    EXPECT_EQ(cache.Act, TRuleAct::DeleteMatchWithinSub);
    EXPECT_EQ(cache.Source, "%LocalAppData%\\Foo\\Cache");
    EXPECT_EQ(cache.Pattern, "*.*");
    EXPECT_EQ(cache.Keep, "settings\\prefs.json|Pinned\\*");
    const TRule logs = ReadFileRule(ini.ReadString("File/Folder", "F2", ""), folders);
    EXPECT_EQ(logs.Act, TRuleAct::DeleteMatch);
    EXPECT_EQ(logs.Masks(), (std::vector<std::string>{"*.log", "*.tmp"}));
    EXPECT_EQ(logs.Keep, "keep*.log");
    const TRule gpu = ReadFileRule(ini.ReadString("File/Folder", "F3", ""), folders);
    EXPECT_EQ(gpu.Act, TRuleAct::DeleteFolder);
    EXPECT_EQ(gpu.Source, "%LocalAppData%\\Foo\\Profiles\\*\\GPUCache");
    EXPECT_EQ(ReadFileRule(ini.ReadString("File/Folder", "F4", ""), folders).Source, "%Personal%\\.foo\\crash");
    const TRule recent = ReadRegistryRule(ini.ReadString("Registry", "R1", ""));
    EXPECT_EQ(recent.Act, TRuleAct::DeleteKeyTree);
    EXPECT_EQ(recent.Key, "Software\\Foo\\Recent");
    const TRule value = ReadRegistryRule(ini.ReadString("Registry", "R2", ""));
    EXPECT_EQ(value.Act, TRuleAct::DeleteValue);
    EXPECT_EQ(value.Root, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(value.Pattern, "LastFile");

    const TIniText words(byEntry.at("Explorer Search Words *")->Text);
    EXPECT_EQ(words.ReadString("Information", "Warning", ""), "Explorer's search box forgets what it suggested.");
    // The Type field must not be read out of "TypedPaths"-like key names: the SubKey goes last.
    EXPECT_EQ(ReadRegistryRule(words.ReadString("Registry", "R1", "")).Key,
              "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\WordWheelQuery");

    // Every plugin written passes the check without an error.
    for (const TImportedPlugin& p : result.Plugins)
        EXPECT_LT(ExitCodeOf(CheckPluginText(p.Text, false)), 2) << p.Text << FormatFindings(p.FileName, CheckPluginText(p.Text, false));
}

TEST(Import, EveryEntryThatWouldDeleteMoreOrCannotBeSaidIsRefusedWithItsReason)
{
    const TImportResult result = ImportCommunityRules(kDatabase, "Winapp2.ini");
    std::map<std::string, std::string> reasons;
    for (const TImportRefusal& r : result.Refusals)
        reasons[r.Entry] = r.Reason + " (" + r.Detail + ")";
    const std::map<std::string, std::string> expected = {
        {"Docs Variable", "a folder variable with no counterpart (%Documents%)"},
        {"Whole Roaming", "a bare variable folder or drive root (%AppData%)"},
        {"Wildcard Root", "a rule Kelvaro refuses"},
        {"Recursive Mask", "RECURSE or REMOVESELF with a file mask narrower than *.*"},
        {"Remove Self Mask", "RECURSE or REMOVESELF with a file mask narrower than *.*"},
        {"Odd Flag", "a FileKey flag the importer does not know (NOHIDDEN)"},
        {"Whole Folder Excluded", "an exclusion of a whole folder a FileKey cleans"},
        {"Keep One Level", "an exclusion the rule language cannot say"},
        {"Passwords", "a file or folder users keep"},
        {"Local State", "a file or folder users keep"},
        {"System Key", "a registry key of the system's own"},
        {"Wildcard Key", "a registry path the rule language cannot say"},
        {"Special", "a SpecialDetect the rule language cannot say (DET_CHROME)"},
        {"Old Windows", "an entry for Windows versions other than 10 and 11 (|6.1)"},
        {"Unknown Key", "a key the importer does not know (Unknown1)"},
        {"Nothing", "an entry without FileKey or RegKey ()"},
    };
    ASSERT_EQ(reasons.size(), expected.size()) << result.Summary();
    for (const auto& [entry, reason] : expected) {
        ASSERT_TRUE(reasons.contains(entry)) << entry;
        EXPECT_TRUE(reasons[entry].starts_with(reason)) << entry << ": " << reasons[entry];
    }
    const std::string summary = result.Summary();
    EXPECT_TRUE(summary.starts_with("3 entries written (unchecked), 16 refused\n")) << summary;
    EXPECT_NE(summary.find("  2 refused: a file or folder users keep\n"), std::string::npos) << summary;
    EXPECT_NE(summary.find("  2 refused: RECURSE or REMOVESELF with a file mask narrower than *.*\n"), std::string::npos) << summary;
}
