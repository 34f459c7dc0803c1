// plugin-tool's check: each slip named on its line, as an error or a warning, and the exit code.
#include <gtest/gtest.h>

#include "plugins/Check.h"
#include "removal/Protection.h"

using namespace plugins;

namespace {

const char kHeader[] = "[Information]\r\nName=Test\r\nDescription=d\r\n";

// The findings of one rule text on line 5 ([Registry] or [File/Folder] opens on line 4).
std::vector<TFinding> Rule(const std::string& section, const std::string& rule, bool shipped = false)
{
    return CheckPluginText(std::string(kHeader) + "[" + section + "]\r\nR1=" + rule + "\r\n", shipped);
}

bool Has(const std::vector<TFinding>& findings, bool error, const std::string& text, int line = 5)
{
    // A finding must match all three at once: kind, line and text; the right text on the wrong
    // line does not count.
    for (const TFinding& f : findings)
        if (f.Error == error && f.Line == line && f.Text.find(text) != std::string::npos)
            return true;
    return false;
}

std::string All(const std::vector<TFinding>& findings)
{
    // t.ini is only the name printed before each line number, as in "t.ini(6): warning: ".
    return FormatFindings("t.ini", findings);
}

} // namespace

TEST(Check, CleanPluginHasNoFindings)
{
    // Both a folder rule and an INI-entry rule pass even with shipped true, the stricter setting.
    for (const char* rule : {"Source: %Personal%\\AppData\\Local\\App\\Cache; Type: Folder; Action: DeleteAll; Pattern: *.*;",
                             "Source: %AppData%\\App\\app.ini; Type: File; Action: EraseMatch; Pattern: [Recent]::File1;"}) {
        const auto findings = Rule("File/Folder", rule, true);
        EXPECT_TRUE(findings.empty()) << All(findings);
        EXPECT_EQ(ExitCodeOf(findings), 0);
    }
    const auto registry = Rule("Registry", "Type: ValueList; Action: DeleteMatch; RootKey: HKEY_CURRENT_USER; "
                                           "SubKey: Software\\App\\TypedPaths; Pattern: url;");
    EXPECT_TRUE(registry.empty()) << All(registry);
}

TEST(Check, SlipsAreNamedWithTheirFix)
{
    const struct {
        const char *section, *rule;
        bool error;
        const char* text;
    } cases[] = {
        {"File/Folder", "Source: C:\\App; Type: folder; Action: DeleteAll; Pattern: *.*;", true, "must be written \"Folder\""},
        {"File/Folder", "Source: C:\\App; Type: Folder; Action: Deleteall; Pattern: *.*;", true, "must be written \"DeleteAll\""},
        {"File/Folder", "Source: C:\\App; Type: Directory; Action: DeleteAll; Pattern: *.*;", true, "unknown Type \"Directory\""},
        {"Registry", "RootKey: HKEY_CURRENT_USER; SubKey: S; Type: Value; Action: Remove; Pattern: a;", true, "unknown Action \"Remove\""},
        {"Registry", "RootKey: HKEY_CURRENT_USER; SubKey: S; Type: Value; Action: DeleteMatch; Pattern: a;", true, "goes with Action Delete"},
        {"File/Folder", "Source: C:\\App; Type:Folder; Action: DeleteAll; Pattern: *.*;", true, "write \"Type: Folder;\""},
        {"File/Folder", "Source: C:\\App; Type: Folder; Action: DeleteAll; Pattern: *.*", true, "has no closing semicolon"},
        {"Registry", "RootKey: HKEY_CURRENT_USER; SubKey: Software\\TypedURLs; Type: ValueList; Action: DeleteMatch; Pattern: url;",
         true, "the name Type first occurs inside an earlier value"},
        {"File/Folder", "Type: Folder; Source: C:\\App; Action: DeleteMatch;", false, "no Pattern field: it reads \"Folder\""},
        {"Registry", "RootKey: HKEY_LOCAL_MACHIN; SubKey: S; Type: Value; Action: Delete; Pattern: a;", false, "HKEY_CURRENT_USER"},
        {"Registry", "RootKey: HKEY_CURRENT_USER; SubKey: S; Type: ValueList; Action: DeleteMatch; Pattern: ;", false, "selects nothing"},
        {"File/Folder", "Source: %AppData%; Type: Folder; Action: DeleteAll; Pattern: *.*;", true, "is the %AppData% folder itself"},
        {"File/Folder", "Source: C:\\; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;", true, "is a drive root"},
        {"File/Folder", "Source: Cache; Type: Folder; Action: DeleteAll; Pattern: *.*;", true, "is not a full path"},
        {"File/Folder", "Source: %UserProfile%\\X; Type: Folder; Action: DeleteMatch; Pattern: *.*;", true, "path variable"},
        {"File/Folder", "Source: C:\\; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.tmp;", false, "as a whole"},
        {"File/Folder", "Source: C:\\App\\a.ini; Type: File; Action: EraseMatch; Pattern: Settings.LastUser;", true, "is no INI key"},
    };
    // Each case needs at least one finding of the given kind containing the text; the exit code of
    // 1 then shows that each warning-only case raised no error.
    for (const auto& c : cases) {
        const auto findings = Rule(c.section, c.rule);
        EXPECT_TRUE(Has(findings, c.error, c.text)) << c.rule << "\n" << All(findings);
        EXPECT_EQ(ExitCodeOf(findings), c.error ? 2 : 1) << c.rule << "\n" << All(findings);
    }
}

TEST(Check, KeptItemsAreErrorsOnlyInShippedPlugins)
{
    // This rule deletes Login Data in the Default profile, an item the user keeps, so one rule
    // serves both settings.
    const std::string rule = "Source: %Personal%\\AppData\\Local\\Google\\Chrome\\User Data\\Default; Type: File; "
                             "Action: Delete; Pattern: Login Data;";
    EXPECT_TRUE(Has(Rule("File/Folder", rule, true), true, "which the user keeps"));
    const auto other = Rule("File/Folder", rule, false);
    EXPECT_TRUE(Has(other, false, "which the user keeps"));
    EXPECT_EQ(ExitCodeOf(other), 1);
}

// The check knows what the program itself never removes: every name of that one list, in the
// profile folder of its browser.
TEST(Check, KeptItemsAreTheProgramsOwnList)
{
    // Builds one rule per kept name, in a profile path of the matching browser kind: a folder is
    // removed whole with DeleteAll on its path, and a file is removed by Delete with its name as
    // Pattern.
    for (const removal::TKeptName& kept : removal::KeptNames()) {
        const std::string profile = kept.Kind == removal::TBrowserKind::Chromium
                                        ? "%Personal%\\AppData\\Local\\Google\\Chrome\\User Data\\Default"
                                        : "%AppData%\\Mozilla\\Firefox\\Profiles\\ab12.default-release";
        const std::string rule = kept.Folder ? "Source: " + profile + "\\" + std::string(kept.Name) +
                                                   "; Type: Folder; Action: DeleteAll; Pattern: *.*;"
                                             : "Source: " + profile + "; Type: File; Action: Delete; Pattern: " +
                                                   std::string(kept.Name) + ";";
        EXPECT_TRUE(Has(Rule("File/Folder", rule, true), true, "which the user keeps")) << rule;
    }
}

TEST(Check, FileLevelFindings)
{
    // One text holding each file-level slip: a key before any section, no Name, two rule keys
    // differing only in case, a section the program ignores, and a line with no equals sign.
    const auto findings = CheckPluginText("Orphan=1\r\n"
                                          "[Information]\r\n"
                                          "Description=no name\r\n"
                                          "[Registry]\r\n"
                                          "R1=Type: Value; Action: Delete; RootKey: HKEY_CURRENT_USER; SubKey: S; Pattern: a;\r\n"
                                          "r1=Type: Value; Action: Delete; RootKey: HKEY_CURRENT_USER; SubKey: S; Pattern: b;\r\n"
                                          "[Settings]\r\n"
                                          "Key=1\r\n"
                                          "just text\r\n",
                                          false);
    EXPECT_TRUE(Has(findings, true, "no Name in [Information]", 0)) << All(findings);
    EXPECT_TRUE(Has(findings, false, "stands before any section", 1)) << All(findings);
    EXPECT_TRUE(Has(findings, false, "only the one on line 5 is read", 6)) << All(findings);
    EXPECT_TRUE(Has(findings, false, "which the program does not read", 8)) << All(findings);
    EXPECT_TRUE(Has(findings, false, "is not read", 9)) << All(findings);
    // The missing Name is an error, so the file exits with 2 although all the other findings are
    // warnings.
    EXPECT_EQ(ExitCodeOf(findings), 2);
    EXPECT_NE(All(findings).find("t.ini(6): warning: "), std::string::npos);
}
