// The rule language's stateless pieces, as tables: field lookup, root keys, path variables, INI
// key patterns, the refusals that keep a rule inside the folders it names, and the items the
// check keeps from shipped plugins.
#include <gtest/gtest.h>

#include "platform/Mask.h"
#include "plugins/Check.h"
#include "plugins/Rules.h"

using namespace plugins;

namespace {

// A file or folder rule written the usual way.
TRule FileRule(const std::string& type, const std::string& action, const std::string& source,
               const std::string& pattern, const TPathVariables& folders = {})
{
    return ReadFileRule("Source: " + source + "; Type: " + type + "; Action: " + action + "; Pattern: " + pattern + ";",
                        folders);
}

} // namespace

TEST(Rules, ReadRuleValue)
{
    const struct {
        const char *field, *text, *value;
    } cases[] = {
        {"Type", "Source: C:\\x; Type: Folder; Action: DeleteAll; Pattern: *.*;", "Folder"},
        {"type", "TYPE: Folder;", "Folder"},                               // names without regard to case
        {"Type", "Type:Folder;", "older"},                                  // exactly one separator character
        {"Pattern", "Type: File; Pattern: a.txt", ""},                      // no closing semicolon: empty
        {"Pattern", "Source: C:\\x; Type: File;", "C:\\x"},                 // missing: the first field's value
        {"Source", "Source: C:\\a b ;", "C:\\a b "},                        // taken as written, no trimming
        {"Source", "Source: http://x:8080/y;", "http://x:8080/y"},          // colons inside a value
        {"Type", "SubKey: Software\\TypedURLs; Type: ValueList;", "ypedURLs"}, // first occurrence counts
        {"Type", "no colon here;", "o colon here"},                         // no colon: only the first character goes
        {"Type", "", ""},
        {"Action", "Action: ;", ""},
        {"Action", "Action:;", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadRuleValue(c.field, c.text), c.value) << c.field << " in " << c.text;
}

TEST(Rules, RootKeyFromName)
{
    const struct {
        const char* name;
        HKEY root;
    } cases[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},     {"hkey_local_machine", HKEY_LOCAL_MACHINE},
                 {"HKEY_USERS", HKEY_USERS},                   {"Hkey_Classes_Root", HKEY_CLASSES_ROOT},
                 {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKEY_LOCAL_MACHIN", HKEY_CURRENT_USER},
                 {"HKLM", HKEY_CURRENT_USER},                  {"", HKEY_CURRENT_USER},
                 {" HKEY_USERS", HKEY_CURRENT_USER}};
    for (const auto& c : cases)
        EXPECT_EQ(RootKeyFromName(c.name), c.root) << c.name;
}

TEST(Rules, ExpandPathVariables)
{
    const TPathVariables folders{"C:\\Windows", "C:\\Program Files", "C:\\Users\\A\\AppData\\Roaming", "C:\\Users\\A",
                                 "C:\\ProgramData"};
    const struct {
        const char *text, *expanded;
    } cases[] = {
        {"%Windows%\\Temp", "C:\\Windows\\Temp"},
        {"%WINDOWS%\\a;%windows%\\b", "C:\\Windows\\a;C:\\Windows\\b"}, // every occurrence, any case
        {"%ProgramFiles%\\X", "C:\\Program Files\\X"},
        {"%AppData%\\vlc", "C:\\Users\\A\\AppData\\Roaming\\vlc"},
        {"%Personal%\\AppData\\Local", "C:\\Users\\A\\AppData\\Local"},
        {"%CommonAppData%\\Y", "C:\\ProgramData\\Y"},
        {"%LocalAppData%\\Z", "%LocalAppData%\\Z"}, // not a variable of the language
        {"C:\\plain", "C:\\plain"},
        {"%Personal", "%Personal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPathVariables(c.text, folders), c.expanded) << c.text;
    // An unknown folder expands to nothing (and the refusals then see a relative path).
    EXPECT_EQ(ExpandPathVariables("%AppData%\\x", TPathVariables{}), "\\x");
}

TEST(Rules, IniKeyPatterns)
{
    const struct {
        const char *pattern, *section, *key;
    } cases[] = {{"[Settings]::LastUser", "Settings", "LastUser"},
                 {"[Settings]->LastUser", "Settings", "LastUser"},
                 {"[Recent Files]  File1", "Recent Files", "File1"},
                 {"[S]:Key", "S", "ey"}, // exactly two characters go
                 {"[S]", "S", ""},
                 {"no brackets", "", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(IniSectionOf(c.pattern), c.section) << c.pattern;
        EXPECT_EQ(IniKeyOf(c.pattern), c.key) << c.pattern;
    }
}

TEST(Rules, ARuleIsReadOnceIntoWhatItDoes)
{
    using enum TRuleAct;
    const struct {
        bool registry;
        const char* text;
        TRuleAct act;
    } cases[] = {
        {true, "RootKey: HKEY_CURRENT_USER; SubKey: Software\\X; Type: Key; Action: Delete;", DeleteKey},
        {true, "SubKey: S; Type: KeyList; Action: DeleteMatch; Pattern: p;", DeleteMatchingKeys},
        {true, "SubKey: S; Type: Value; Action: Delete; Pattern: v;", DeleteValue},
        {true, "SubKey: S; Type: ValueList; Action: DeleteMatch; Pattern: url;", DeleteMatchingValues},
        {true, "SubKey: S; Type: Key; Action: DeleteMatch;", None},   // a pair the language does not know
        {true, "SubKey: S; Type: key; Action: Delete;", None},        // case counts
        {true, "Source: C:\\x; Type: File; Action: Delete;", None},  // the other section's
        {false, "Source: C:\\x; Type: File; Action: Delete; Pattern: a.txt;", DeleteOneFile},
        {false, "Source: C:\\x.ini; Type: File; Action: EraseMatch; Pattern: [S]::K;", EraseIniKey},
        {false, "Source: C:\\x; Type: Folder; Action: DeleteAll; Pattern: *.*;", DeleteFolder},
        {false, "Source: C:\\x; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;", DeleteFolderContents},
        {false, "Source: C:\\x; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;", DeleteMatch},
        {false, "Source: C:\\x; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.tmp;", DeleteMatchWithinSub},
        {false, "Source: C:\\x; Type: Folder; Action: Delete;", None},
        {false, "Source: C:\\x; Type: Folder; Action: deleteall;", None},
        {false, "SubKey: S; Type: Key; Action: Delete;", None},
    };
    const TPathVariables folders{"C:\\Windows", "C:\\Program Files", "C:\\Users\\A\\AppData\\Roaming", "C:\\Users\\A",
                                 "C:\\ProgramData"};
    for (const auto& c : cases)
        EXPECT_EQ(c.registry ? ReadRegistryRule(c.text).Act : ReadFileRule(c.text, folders).Act, c.act) << c.text;

    // The fields as read, and what they name.
    const TRule key = ReadRegistryRule("RootKey: hkey_local_machine; SubKey: \\\\Software\\X; Type: Key; Action: Delete;");
    EXPECT_EQ(key.Root, HKEY_LOCAL_MACHINE);
    EXPECT_TRUE(key.RootNamed);
    EXPECT_EQ(key.SubKey, "\\\\Software\\X");
    EXPECT_EQ(key.Key, "\\Software\\X") << "one leading backslash goes";
    const TRule unnamed = ReadRegistryRule("RootKey: HKLM; SubKey: S; Type: Key; Action: Delete;");
    EXPECT_EQ(unnamed.Root, HKEY_CURRENT_USER);
    EXPECT_FALSE(unnamed.RootNamed);
    const TRule file = ReadFileRule("Source: %AppData%\\App; Type: Folder; Action: DeleteAll; Pattern: *.*;", folders);
    EXPECT_EQ(file.Source, "%AppData%\\App");
    EXPECT_EQ(file.Path, "C:\\Users\\A\\AppData\\Roaming\\App");
    EXPECT_EQ(file.Pattern, "*.*");
}

TEST(Rules, RefusedSources)
{
    const TPathVariables folders{"C:\\Windows", "C:\\Program Files", "C:\\Users\\A\\AppData\\Roaming", "C:\\Users\\A",
                                 "C:\\ProgramData"};
    const struct {
        const char *type, *action, *source, *pattern, *reason; // "" reason: allowed
    } cases[] = {
        {"Folder", "DeleteAll", "C:\\Users\\A\\AppData\\Local\\App\\Cache", "*.*", ""},
        {"Folder", "DeleteAll", "", "*.*", "its Source is empty"},
        {"Folder", "DeleteAllBelow", "D:\\", "*.*", "is a drive root"},
        {"Folder", "DeleteAll", "\\\\server\\share", "*.*", "is a drive root"},
        {"Folder", "DeleteAll", "App\\Cache", "*.*", "is not a full path"},
        {"Folder", "DeleteAll", "\\App\\Cache", "*.*", "is not a full path"},
        {"Folder", "DeleteAll", "C:App", "*.*", "is not a full path"},
        {"Folder", "DeleteAll", "C:\\Windows", "*.*", "is the %Windows% folder itself"},
        {"Folder", "DeleteAllBelow", "c:\\program files\\", "*.*", "is the %ProgramFiles% folder itself"},
        {"Folder", "DeleteAll", "C:\\Users\\A\\AppData\\Roaming", "*.*", "is the %AppData% folder itself"},
        {"Folder", "DeleteAll", "C:\\Users\\A", "*.*", "is the %Personal% folder itself"},
        {"Folder", "DeleteAll", "C:\\ProgramData", "*.*", "is the %CommonAppData% folder itself"},
        {"Folder", "DeleteAll", "C:\\Users\\A\\AppData", "*.*", "holds the %AppData% folder"},
        {"Folder", "DeleteAll", "C:\\Users\\A\\App\\..\\..", "*.*", "leaves its folder through \"..\""},
        {"Folder", "DeleteMatch", "C:\\Users\\A\\App\\..\\..", "*.*", "leaves its folder through \"..\""},
        {"File", "Delete", "C:\\Users\\A\\.\\App", "x", "leaves its folder through \".\""},
        {"Folder", "DeleteAll", "C:\\Users\\A\\*", "*.*", "holds wildcards"},
        {"File", "Delete", "C:\\Users\\A\\App", "..\\..\\secret.txt", "is not a file name"},
        {"File", "Delete", "C:\\Users\\A\\App", "", "is not a file name"},
        {"File", "Delete", "", "x.txt", "its Source is empty"},
        {"File", "EraseMatch", "settings.ini", "[S]::K", "is not a full path"},
        {"Folder", "DeleteMatch", "C:\\Users\\A\\App", "..\\*.*", "is not a file mask"},
        // The drive root and the variable folders themselves are refused to the whole-tree actions only.
        {"Folder", "DeleteMatch", "C:\\Users\\A", "*.tmp", ""},
        {"Folder", "DeleteMatchWithinSub", "D:\\", "*.tmp", ""},
        // Pairs the language does not know do nothing, so there is nothing to refuse.
        {"Folder", "Deleteall", "", "*.*", ""},
        {"Folders", "DeleteAll", "C:\\", "*.*", ""},
    };
    for (const auto& c : cases) {
        const std::string reason = RefusalOf(FileRule(c.type, c.action, c.source, c.pattern, folders), folders);
        SCOPED_TRACE(std::string(c.type) + " " + c.action + " " + c.source + " " + c.pattern);
        if (std::string(c.reason).empty())
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(Rules, MasksAndKeptItems)
{
    EXPECT_TRUE(platform::MatchesMask("Bookmarks", "*.*"));
    EXPECT_TRUE(platform::MatchesMask("thumbcache_256.db", "thumbcache_*.db"));
    EXPECT_TRUE(platform::MatchesMask("Login Data", "login*"));
    EXPECT_TRUE(platform::MatchesMask("a.tmp", "?.TMP"));
    EXPECT_FALSE(platform::MatchesMask("Bookmarks", "*.tmp"));
    EXPECT_FALSE(platform::MatchesMask("ab.tmp", "?.tmp"));

    const std::string profile = "C:\\Users\\A\\AppData\\Local\\Google\\Chrome\\User Data\\Default";
    const struct {
        const char* type;
        const char* action;
        std::string source;
        const char* pattern;
        bool kept;
    } cases[] = {
        {"File", "Delete", profile, "Cookies", false},
        {"File", "Delete", profile, "Bookmarks", true},
        {"File", "Delete", profile, "login data-journal", true},
        {"File", "Delete", profile, "Web Data", true},
        {"File", "Delete", profile + "\\..\\", "Local State", true},
        {"Folder", "DeleteAll", profile + "\\Cache", "*.*", false},
        {"Folder", "DeleteAll", profile + "\\Extensions", "*.*", true},
        {"Folder", "DeleteMatch", profile, "*.*", true},
        {"Folder", "DeleteMatch", profile, "*.tmp", false},
        {"Folder", "DeleteAllBelow", profile, "*.tmp", true},
        {"Folder", "DeleteAll", "C:\\Users\\A\\AppData\\Local\\Google\\Chrome\\User Data", "*.tmp", true},
        {"Folder", "DeleteMatch", "C:\\Users\\A\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\ab.default", "*.sqlite", true},
        {"File", "Delete", "C:\\Users\\A\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\ab.default", "key4.db", true},
        {"Folder", "DeleteMatchWithinSub", "C:\\Users\\A\\AppData\\Local\\Mozilla\\Firefox\\Profiles", "*.*", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!KeptItemOf(FileRule(c.type, c.action, c.source, c.pattern)).empty(), c.kept)
            << c.type << " " << c.action << " " << c.source << " " << c.pattern;
}
