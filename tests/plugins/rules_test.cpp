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
    // Every field, Pattern included, is written with its closing "; " because a field whose
    // semicolon is missing reads as empty. With the default empty folders a %Var% in the Source
    // expands to nothing.
    return ReadFileRule("Source: " + source + "; Type: " + type + "; Action: " + action + "; Pattern: " + pattern + ";",
                        folders);
}

// Every path variable a rule can name, as one user's machine has them.
const TPathVariables kAllFolders{"C:\\Windows",
                                 "C:\\Program Files",
                                 "C:\\Users\\A\\AppData\\Roaming",
                                 "C:\\Users\\A",
                                 "C:\\ProgramData",
                                 "C:\\Users\\A\\AppData\\Local",
                                 "C:\\Users\\A\\AppData\\Local\\Temp",
                                 "C:",
                                 "C:\\Users\\Public",
                                 "C:\\ProgramData",
                                 "C:\\Program Files (x86)"};

} // namespace

// The table pins how a field's value is cut from a rule. Names match in any case, and the first
// place the name appears counts even inside another value. Exactly one character after the colon
// is skipped: "Type:Folder;" gives "older", because the "F" is taken as the separator. A value
// ends at the next semicolon, so colons inside it stay. A value with no closing semicolon reads
// empty, and spaces inside it are kept.
TEST(Rules, ReadRuleValue)
{
    const struct {
        // The field asked for, the whole rule text, and the value expected back.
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
    // On failure the message names both the field and the text, since one field is asked of
    // several texts.
    for (const auto& c : cases)
        EXPECT_EQ(ReadRuleValue(c.field, c.text), c.value) << c.field << " in " << c.text;
}

// Only the five full root names are known, matched in any case. A near miss, an abbreviation such
// as "HKLM", an empty name or a leading space all fall back to HKEY_CURRENT_USER, so a misspelt
// root does not cause a refusal.
TEST(Rules, RootKeyFromName)
{
    const struct {
        const char* name;
        // The HKEY constant expected for the name.
        HKEY root;
    } cases[] = {{"HKEY_CURRENT_USER", HKEY_CURRENT_USER},     {"hkey_local_machine", HKEY_LOCAL_MACHINE},
                 {"HKEY_USERS", HKEY_USERS},                   {"Hkey_Classes_Root", HKEY_CLASSES_ROOT},
                 {"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}, {"HKEY_LOCAL_MACHIN", HKEY_CURRENT_USER},
                 {"HKLM", HKEY_CURRENT_USER},                  {"", HKEY_CURRENT_USER},
                 {" HKEY_USERS", HKEY_CURRENT_USER}};
    // Each name is printed on failure, because several cases expect the same fallback root.
    for (const auto& c : cases)
        EXPECT_EQ(RootKeyFromName(c.name), c.root) << c.name;
}

// Variable names are replaced wherever they occur and in any case. A name that is not in the
// language, such as %UserProfile%, and an unclosed "%Personal" are left as written.
TEST(Rules, ExpandPathVariables)
{
    // kAllFolders gives %ProgramData% and %CommonAppData% the same folder, and %ProgramFiles% has
    // a second, x86, folder.
    const TPathVariables& folders = kAllFolders;
    const struct {
        const char *text, *expanded;
    } cases[] = {
        {"%Windows%\\Temp", "C:\\Windows\\Temp"},
        {"%WINDOWS%\\a;%windows%\\b", "C:\\Windows\\a;C:\\Windows\\b"}, // every occurrence, any case
        {"%ProgramFiles%\\X", "C:\\Program Files\\X"},
        {"%AppData%\\vlc", "C:\\Users\\A\\AppData\\Roaming\\vlc"},
        {"%Personal%\\AppData\\Local", "C:\\Users\\A\\AppData\\Local"},
        {"%CommonAppData%\\Y", "C:\\ProgramData\\Y"},
        {"%LocalAppData%\\Z", "C:\\Users\\A\\AppData\\Local\\Z"},
        {"%localappdata%\\Z;%AppData%", "C:\\Users\\A\\AppData\\Local\\Z;C:\\Users\\A\\AppData\\Roaming"},
        {"%Temp%\\x", "C:\\Users\\A\\AppData\\Local\\Temp\\x"},
        {"%SystemDrive%\\Windows.old", "C:\\Windows.old"},
        {"%Public%\\Documents", "C:\\Users\\Public\\Documents"},
        {"%ProgramData%\\Microsoft\\Windows\\WER", "C:\\ProgramData\\Microsoft\\Windows\\WER"},
        {"%UserProfile%\\Z", "%UserProfile%\\Z"}, // not a variable of the language
        {"C:\\plain", "C:\\plain"},
        {"%Personal", "%Personal"},
    };
    // Each case is a single call. "%localappdata%\Z;%AppData%" shows that two different variables
    // in one text both expand.
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPathVariables(c.text, folders), c.expanded) << c.text;
    // An unknown folder expands to nothing (and the refusals then see a relative path).
    EXPECT_EQ(ExpandPathVariables("%AppData%\\x", TPathVariables{}), "\\x");

    // %ProgramFiles% runs a rule in both program folders where the PC has two, and only there.
    EXPECT_EQ(ExpandSources("%ProgramFiles%\\App\\Logs", folders),
              (std::vector<std::string>{"C:\\Program Files\\App\\Logs", "C:\\Program Files (x86)\\App\\Logs"}));
    // Only %ProgramFiles% can give more than one Source. Any other variable gives exactly one
    // path.
    EXPECT_EQ(ExpandSources("%AppData%\\App", folders), std::vector<std::string>{"C:\\Users\\A\\AppData\\Roaming\\App"});
    // This copy stands for a PC with a single program folder.
    TPathVariables one = folders;
    // With ProgramFilesOther empty, %ProgramFiles% gives only the first program folder and no
    // second entry.
    one.ProgramFilesOther.clear();
    EXPECT_EQ(ExpandSources("%ProgramFiles%\\App", one), std::vector<std::string>{"C:\\Program Files\\App"});
}

// The section is the text between the brackets. The key is what follows "]" once exactly two
// characters are skipped, so "::", "->" and two spaces all work as separators. "[S]:Key" gives
// "ey" because ":K" is the part skipped. Text without brackets gives an empty section and an empty
// key.
TEST(Rules, IniKeyPatterns)
{
    const struct {
        // The pattern as written in a rule, with its expected section and key.
        const char *pattern, *section, *key;
    } cases[] = {{"[Settings]::LastUser", "Settings", "LastUser"},
                 {"[Settings]->LastUser", "Settings", "LastUser"},
                 {"[Recent Files]  File1", "Recent Files", "File1"},
                 {"[S]:Key", "S", "ey"}, // exactly two characters go
                 {"[S]", "S", ""},
                 {"no brackets", "", ""}};
    // Both halves are checked for each pattern, since the two functions read the same text
    // separately.
    for (const auto& c : cases) {
        EXPECT_EQ(IniSectionOf(c.pattern), c.section) << c.pattern;
        EXPECT_EQ(IniKeyOf(c.pattern), c.key) << c.pattern;
    }
}

// Each Type and Action pair is turned into one TRuleAct when the rule is read. The values are
// matched with case counting ("key", "deleteall"), unlike field names. A pair the language does
// not know, or a rule meant for the other section, reads as None.
TEST(Rules, ARuleIsReadOnceIntoWhatItDoes)
{
    using enum TRuleAct;
    // registry picks ReadRegistryRule or ReadFileRule for the text.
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
    // Only the first five folders are given, which is enough because the only variable used below
    // is %AppData%.
    const TPathVariables folders{"C:\\Windows", "C:\\Program Files", "C:\\Users\\A\\AppData\\Roaming", "C:\\Users\\A",
                                 "C:\\ProgramData"};
    // One expected act per case. A wrong reader would give None rather than fail.
    for (const auto& c : cases)
        EXPECT_EQ(c.registry ? ReadRegistryRule(c.text).Act : ReadFileRule(c.text, folders).Act, c.act) << c.text;

    // The fields as read, and what they name.
    const TRule key = ReadRegistryRule("RootKey: hkey_local_machine; SubKey: \\\\Software\\X; Type: Key; Action: Delete;");
    EXPECT_EQ(key.Root, HKEY_LOCAL_MACHINE);
    // RootNamed records that the name was recognized. Root alone cannot show this, because
    // HKEY_CURRENT_USER is also the fallback.
    EXPECT_TRUE(key.RootNamed);
    EXPECT_EQ(key.SubKey, "\\\\Software\\X");
    EXPECT_EQ(key.Key, "\\Software\\X") << "one leading backslash goes";
    // "HKLM" is not known, so Root falls back to HKEY_CURRENT_USER and RootNamed stays false.
    const TRule unnamed = ReadRegistryRule("RootKey: HKLM; SubKey: S; Type: Key; Action: Delete;");
    EXPECT_EQ(unnamed.Root, HKEY_CURRENT_USER);
    EXPECT_FALSE(unnamed.RootNamed);
    // Source keeps the variable as written, while Path holds the text expanded through the given
    // folders.
    const TRule file = ReadFileRule("Source: %AppData%\\App; Type: Folder; Action: DeleteAll; Pattern: *.*;", folders);
    EXPECT_EQ(file.Source, "%AppData%\\App");
    EXPECT_EQ(file.Path, "C:\\Users\\A\\AppData\\Roaming\\App");
    EXPECT_EQ(file.Pattern, "*.*");
}

// RefusalOf returns "" for an allowed rule, else a reason. The table checks a part of each reason.
// A share such as \\server\share counts as a drive root, and "C:App" and "\App" are not full
// paths. A trailing backslash or lower case still names a variable folder. "." and ".." parts are
// refused for every action, and a Pattern that is not one plain name or mask is refused.
TEST(Rules, RefusedSources)
{
    const TPathVariables folders{"C:\\Windows", "C:\\Program Files", "C:\\Users\\A\\AppData\\Roaming", "C:\\Users\\A",
                                 "C:\\ProgramData"};
    const struct {
        // An empty reason means the rule must be allowed. Otherwise the reason must contain this
        // text.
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
        // The same folders go to the reader and to RefusalOf, so the expanded Path and the
        // variable folders it is compared with agree.
        const std::string reason = RefusalOf(FileRule(c.type, c.action, c.source, c.pattern, folders), folders);
        SCOPED_TRACE(std::string(c.type) + " " + c.action + " " + c.source + " " + c.pattern);
        // An empty expected reason calls for an exact "" match. A part of a reason could not show
        // that a rule was allowed.
        if (std::string(c.reason).empty())
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

// MatchesMask ignores case ("?.TMP" matches "a.tmp"). "*.*" also matches a name with no dot, such
// as "Bookmarks", and "?" stands for exactly one character.
TEST(Rules, MasksAndKeptItems)
{
    EXPECT_TRUE(platform::MatchesMask("Bookmarks", "*.*"));
    EXPECT_TRUE(platform::MatchesMask("thumbcache_256.db", "thumbcache_*.db"));
    EXPECT_TRUE(platform::MatchesMask("Login Data", "login*"));
    EXPECT_TRUE(platform::MatchesMask("a.tmp", "?.TMP"));
    EXPECT_FALSE(platform::MatchesMask("Bookmarks", "*.tmp"));
    EXPECT_FALSE(platform::MatchesMask("ab.tmp", "?.tmp"));

    // A browser profile folder, used to test which rule on it touches items the check keeps.
    const std::string profile = "C:\\Users\\A\\AppData\\Local\\Google\\Chrome\\User Data\\Default";
    const struct {
        const char* type;
        const char* action;
        std::string source;
        const char* pattern;
        // kept is true when KeptItemOf names an item, that is when its result is not empty.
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
    // No folders are passed, because every Source here is already a full path.
    for (const auto& c : cases)
        EXPECT_EQ(!KeptItemOf(FileRule(c.type, c.action, c.source, c.pattern)).empty(), c.kept)
            << c.type << " " << c.action << " " << c.source << " " << c.pattern;
}

// ReadWrittenField reports whether "Keep" appears as a field of its own. The name matches in any
// case, even after two spaces. It must be followed by ": " and a closing semicolon. Where it is
// missing, the value stays empty, unlike ReadRuleValue, which falls back to the first field's
// value. That fallback would read "*.*" here and keep everything.
TEST(Rules, FieldsAddedLaterCountOnlyWhereWrittenAsFields)
{
    const struct {
        const char* text;
        bool written;
        const char* value;
    } cases[] = {
        {"Source: C:\\x; Type: Folder; Action: DeleteMatch; Pattern: *.*; Keep: *.ini|a\\*;", true, "*.ini|a\\*"},
        {"Keep: *.ini; Source: C:\\x;", true, "*.ini"},
        {"Source: C:\\x;  keep: *.ini;", true, "*.ini"},
        // An older rule that lacks the field never reads its first value (here "*.*", which would keep everything).
        {"Pattern: *.*; Source: C:\\x; Type: Folder; Action: DeleteMatch;", false, ""},
        // The name inside another value is no field.
        {"Source: C:\\Keep: x; Type: Folder; Action: DeleteMatch; Pattern: *.*;", false, ""},
        {"Source: C:\\x\\Keepsake; Type: Folder; Action: DeleteMatch; Pattern: *.*;", false, ""},
        {"Source: C:\\x; Keep:*.ini;", false, ""},
        {"Source: C:\\x; Keep: *.ini", false, ""}, // without its semicolon it reads empty
    };
    // The flag, the value read, and the Keep member of a rule read through ReadFileRule must all
    // agree for each text.
    for (const auto& c : cases) {
        std::string value;
        EXPECT_EQ(ReadWrittenField("Keep", c.text, value), c.written) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(ReadFileRule(c.text, {}).Keep, c.value) << c.text;
    }
    // DeleteTree is known only with Type Key. With KeyList the same Action reads as None.
    EXPECT_EQ(ReadRegistryRule("SubKey: Software\\X; Type: Key; Action: DeleteTree;").Act, TRuleAct::DeleteKeyTree);
    EXPECT_EQ(ReadRegistryRule("SubKey: Software\\X; Type: KeyList; Action: DeleteTree;").Act, TRuleAct::None);
}

TEST(Rules, SeveralMasksAndKeepMasks)
{
    // Pieces are split on "|", trimmed of spaces, and empty pieces are dropped. An empty text
    // gives no masks at all.
    EXPECT_EQ(SplitMasks("*.log|*.tmp"), (std::vector<std::string>{"*.log", "*.tmp"}));
    EXPECT_EQ(SplitMasks(" *.log | | *.tmp|"), (std::vector<std::string>{"*.log", "*.tmp"}));
    EXPECT_EQ(SplitMasks(""), std::vector<std::string>{});
    // One mask as written, also an empty one (an older rule's Pattern is read as it always was).
    EXPECT_EQ(FileRule("Folder", "DeleteMatch", "C:\\x", "*.tmp").Masks(), std::vector<std::string>{"*.tmp"});
    // Masks() differs from SplitMasks here. An empty Pattern gives one empty mask, not none.
    EXPECT_EQ(FileRule("Folder", "DeleteMatch", "C:\\x", "").Masks(), std::vector<std::string>{""});
    // The case of each mask is kept as written. Matching later ignores case anyway.
    EXPECT_EQ(FileRule("Folder", "DeleteMatch", "C:\\x", "*.log|*.TMP").Masks(), (std::vector<std::string>{"*.log", "*.TMP"}));

    // One name-only mask, one mask for a folder and everything below it, and one mask with a
    // folder part and a "?".
    const std::vector<std::string> keep = {"*.ini", "settings\\*", "Cache\\keep?.bin"};
    const struct {
        const char* relative;
        bool kept;
    } cases[] = {
        {"a.ini", true},           {"deep\\er\\b.INI", true},      {"a.log", false},
        {"settings\\x.log", true}, {"settings\\sub\\y.log", true}, {"other\\settings\\x.log", false},
        {"settings", false}, // the folder itself is only kept for what it holds
        {"Cache\\keep1.bin", true}, {"Cache\\keep12.bin", false},  {"sub\\Cache\\keep1.bin", false},
        {"x.ini\\inside.log", true}, // a folder whose name matches keeps what it holds
    };
    // A mask without a backslash is tried against the file name at any depth ("deep\er\b.INI"). A
    // mask with a folder part is anchored at the Source, so "other\settings\x.log" and
    // "sub\Cache\keep1.bin" are not kept. "settings" alone is not kept, but a folder whose own
    // name matches, "x.ini", keeps everything it holds.
    for (const auto& c : cases)
        EXPECT_EQ(KeptByMasks(c.relative, keep), c.kept) << c.relative;
    // An empty Keep list keeps nothing.
    EXPECT_FALSE(KeptByMasks("a.ini", {}));
}

// A wildcard part may sit only below a fixed named folder. Directly under a drive root or a
// variable folder it is refused, and so is any wildcard that could match a variable folder or one
// that holds one, such as "C:\Users\*\AppData". Patterns with several masks are allowed when each
// piece is a plain mask. For a File rule, "a.log|b.log" is not one file name.
TEST(Rules, WildcardFolderPartsAndNewFormsAreHeldToTheirFolders)
{
    const TPathVariables& folders = kAllFolders;
    const std::string local = "C:\\Users\\A\\AppData\\Local";
    const struct {
        const char* type;
        const char* action;
        std::string source;
        const char* pattern;
        // An empty reason means the rule may run. Otherwise this text must appear in RefusalOf's
        // result.
        const char* reason; // "" when the rule may run
    } cases[] = {
        {"Folder", "DeleteAll", local + "\\Google\\Chrome\\User Data\\*\\Service Worker\\CacheStorage", "*.*", ""},
        {"Folder", "DeleteMatch", "C:\\Users\\A\\AppData\\Roaming\\Mozilla\\Firefox\\Profiles\\*.default*", "*.tmp", ""},
        {"File", "Delete", local + "\\App\\*\\*", "x.log", ""},
        {"Folder", "DeleteMatch", local + "\\App\\Logs", "*.log|*.tmp", ""},
        {"Folder", "DeleteMatch", "C:\\*\\x", "*.*", "holds wildcards right under the drive root"},
        {"Folder", "DeleteMatch", "C:\\Us*\\x", "*.*", "holds wildcards right under the drive root"},
        {"Folder", "DeleteMatch", "*:\\x", "*.*", "not a full path"},
        {"Folder", "DeleteMatch", "C:\\Users\\A\\*", "*.tmp", "right under the %Personal% folder"},
        {"Folder", "DeleteMatch", local + "\\*\\Cache", "*.*", "right under the %LocalAppData% folder"},
        {"Folder", "DeleteMatch", "C:\\Users\\*\\AppData", "*.*", "or a folder that holds it"},
        {"Folder", "DeleteMatch", "C:\\Program Files (x86)\\*\\Logs", "*.*", "right under the %ProgramFiles% folder"},
        {"Folder", "DeleteMatch", "C:\\Users\\A\\AppData\\*\\x", "*.*", "or a folder that holds it"},
        {"Folder", "DeleteMatch", local + "\\App", "*.log|..", "is not a file mask"},
        {"Folder", "DeleteMatch", local + "\\App", "*.log|sub\\*.tmp", "is not a file mask"},
        {"File", "Delete", local + "\\App", "a.log|b.log", "is not a file name"},
        // The whole-tree refusals hold for every new variable folder.
        {"Folder", "DeleteAllBelow", local + "\\Temp", "*.*", "is the %Temp% folder itself"},
        {"Folder", "DeleteAll", "C:\\Users\\Public", "*.*", "is the %Public% folder itself"},
        {"Folder", "DeleteAll", "C:\\Users\\A\\AppData", "*.*", "holds the %AppData% folder"},
        {"Folder", "DeleteAll", local, "*.*", "is the %LocalAppData% folder itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.action + " " + c.source + " " + c.pattern);
        // The rule is read with kAllFolders, so each variable folder it names has a real path to
        // be compared with.
        const std::string reason = RefusalOf(FileRule(c.type, c.action, c.source, c.pattern, folders), folders);
        if (std::string(c.reason).empty())
            EXPECT_EQ(reason, "");
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
    // A Keep mask must stay below its Source. A climb through "..", even after a part, as in
    // "a\..\..\b", a leading backslash, or a drive are each refused.
    for (const char* keep : {"..\\x", "\\x", "C:\\x", "a\\..\\..\\b"}) {
        const TRule rule = ReadFileRule("Source: " + local + "\\App; Type: Folder; Action: DeleteMatch; Pattern: *.*; Keep: " +
                                            keep + ";",
                                        folders);
        EXPECT_NE(RefusalOf(rule, folders).find("is not a mask of files below its Source"), std::string::npos) << keep;
    }

    const struct {
        const char* subKey;
        bool refused;
    } keys[] = {{"Software\\Example", false},        {"Software\\Example\\Recent", false},
                {"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\WordWheelQuery", false},
                {"Software", true},                  {"", true},
                {"Software\\Microsoft", true},       {"\\software\\\\microsoft\\", true},
                {"Software\\Classes", true},         {"Software\\Microsoft\\Windows\\CurrentVersion", true},
                {"SYSTEM\\CurrentControlSet", true}, {"Software\\..\\Example", true}};
    // A key-tree deletion is refused for the empty key, for "Software", and for the system keys
    // listed, with case, doubled, leading and trailing backslashes ignored. A ".." part is also
    // refused. A key below a refused one, such as WordWheelQuery under CurrentVersion, is allowed,
    // so only the keys themselves and the keys that hold them are guarded.
    for (const auto& k : keys)
        EXPECT_EQ(!RegistryRefusalOf(ReadRegistryRule(std::string("SubKey: ") + k.subKey + "; Type: Key; Action: DeleteTree;")).empty(),
                  k.refused)
            << k.subKey;
    // Only the key-tree form is held to this: the older forms keep their meaning.
    EXPECT_EQ(RegistryRefusalOf(ReadRegistryRule("SubKey: Software; Type: KeyList; Action: DeleteMatch; Pattern: x;")), "");
}
