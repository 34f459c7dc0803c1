// The rule interpreter over fixture folders and sandbox registry keys: tables of rule texts and
// what they remove, Analyze changing nothing, refused rules, links, cancel, and whole plugins.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "PluginSupport.h"
#include "RemovalSupport.h"
#include "removal/RecurseDir.h"
#include "run/RunView.h"
#include "plugins/Catalogue.h"
#include "plugins/Interpreter.h"

using namespace plugins_test;
using testing_support::Exists;
using testing_support::ReadText;

namespace {

//   src\ a.tmp b.txt  sub.tmp\ c.tmp d.txt  plain\ e.tmp f.txt
struct FolderRules : PluginFixture {
    // Root of the fixture tree drawn above. It lies under the profile folder, so it can only be
    // set once the base fixture's SetUp has run.
    std::string src;
    void SetUp() override
    {
        // The base fixture runs first: it provides profile, and Reset below builds under it.
        PluginFixture::SetUp();
        src = profile + "\\src";
        Reset();
    }
    // Removes the whole tree and writes the six files again. Every case then starts from the same
    // eight entries: six files plus the folders sub.tmp and plain. The cancel test counts on that
    // eight.
    void Reset()
    {
        testing_support::RemoveTree(src);
        for (const char* f : {"a.tmp", "b.txt", "sub.tmp\\c.tmp", "sub.tmp\\d.txt", "plain\\e.tmp", "plain\\f.txt"})
            MakeFile(src + "\\" + f);
    }
    // Turns a path relative to src into the form Files() reports, which is relative to the sandbox
    // with Users\Alice as the profile. For example, "sub.tmp\\c.tmp" becomes
    // "Users\\Alice\\src\\sub.tmp\\c.tmp".
    std::string Under(const std::string& relative) const { return "Users\\Alice\\src\\" + relative; }
    // Only what disappeared since the snapshot. A rule can only remove, so anything new would not
    // show here.
    Set Gone(const Set& before) const { return Minus(before, Files()); }
};

// The seeded values are chosen so the pattern "url" matches url1, URL2 and MyUrl whatever their
// case, but not "other" or the default value. The HKEY_LOCAL_MACHINE copy of "other" shows when a
// rule reaches the wrong root.
struct RegistryRules : PluginFixture {
    const std::string key = "Software\\KT\\Key";
    void SetUp() override
    {
        PluginFixture::SetUp();
        // The empty name sets the key's default value, which the tables list as "(default)".
        for (const char* name : {"", "url1", "URL2", "MyUrl", "other"})
            SetValue(HKEY_CURRENT_USER, key, name);
        SetValue(HKEY_CURRENT_USER, key + "\\SubA\\Deep", "x");
        SetValue(HKEY_CURRENT_USER, key + "\\SubA", "y");
        SetValue(HKEY_CURRENT_USER, key + "\\MySUB", "z");
        SetValue(HKEY_CURRENT_USER, key + "\\Keep", "k");
        // Every case compares MachineRegistry() before and after, so a rule that picks the wrong
        // root fails here instead of passing silently.
        SetValue(HKEY_LOCAL_MACHINE, key, "other");
    }
};

} // namespace

TEST_F(FolderRules, EffectsOnAFixtureTree)
{
    // Each row is a rule text and the set of src entries it removes. An empty entry stands for src
    // itself. The DeleteAllBelow row with *.tmp shows that a folder whose own name matches the
    // mask goes whole: sub.tmp is taken with d.txt inside it, while plain is kept.
    const struct {
        const char* rule;
        Set gone; // relative to src; folders end in a backslash
    } cases[] = {
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;", {"a.tmp"}},
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.tmp;", {"a.tmp", "sub.tmp\\c.tmp"}},
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.*;",
         {"a.tmp", "b.txt", "sub.tmp\\c.tmp", "sub.tmp\\d.txt", "plain\\e.tmp", "plain\\f.txt"}},
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;",
         {"a.tmp", "b.txt", "sub.tmp\\", "sub.tmp\\c.tmp", "sub.tmp\\d.txt", "plain\\", "plain\\e.tmp", "plain\\f.txt"}},
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteAllBelow; Pattern: *.tmp;",
         {"a.tmp", "sub.tmp\\", "sub.tmp\\c.tmp", "sub.tmp\\d.txt"}},
        {"Source: %PERSONAL%\\src; Type: Folder; Action: DeleteAll; Pattern: *.tmp;",
         {"", "a.tmp", "b.txt", "sub.tmp\\", "sub.tmp\\c.tmp", "sub.tmp\\d.txt", "plain\\", "plain\\e.tmp", "plain\\f.txt"}},
        {"Source: %Personal%\\src; Type: File; Action: Delete; Pattern: b.txt;", {"b.txt"}},
        {"Source: %Personal%\\src\\plain; Type: File; Action: Delete; Pattern: f.txt;", {"plain\\f.txt"}},
        {"Pattern: b.txt; Action: Delete; Type: File; Source: %Personal%\\src;", {"b.txt"}}, // any order
        // Slips that make a rule do nothing.
        {"Source: %Personal%\\src; Type:Folder; Action: DeleteAll; Pattern: *.*;", {}},
        {"Source: %Personal%\\src; Type: Folder; Action: deleteall; Pattern: *.*;", {}},
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp", {}},
        {"Source: %Personal%\\src; Type: File; Action: Delete; Pattern: missing.txt;", {}},
        {"Source: %Personal%\\nowhere; Type: Folder; Action: DeleteAll; Pattern: *.*;", {}},
    };
    // The slip rows are a missing blank after "Type:", an action in small letters, and no closing
    // semicolon. Each of them leaves the tree exactly as it was.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Rebuilt before each row: rows that delete would otherwise leave nothing for the rows
        // after them.
        Reset();
        const Set before = Files();
        plugins::RunFileRule(form.Run(), c.rule);
        Set expected;
        // A folder entry ends in a backslash, so src itself is written as the profile path plus
        // "src\\".
        for (const std::string& g : c.gone)
            expected.insert(g.empty() ? "Users\\Alice\\src\\" : Under(g));
        EXPECT_EQ(Gone(before), expected);
        // Turning recursion off for one rule must not carry over into the walker's next use.
        EXPECT_TRUE(form.Run().RecurseDir->RecurseSubDirs) << "the walker's recursion is on again after every rule";
    }
}

TEST_F(FolderRules, QuickAccessPinsStayWithTheFoldersThatHoldThem)
{
    // Explorer's jump list is the Quick Access list with the user's own pins: no folder rule
    // takes it, and no folder that holds it goes.
    const std::string recent = "Users\\Alice\\AppData\\Roaming\\Microsoft\\Windows\\Recent\\";
    // The three entries are distinct on purpose. The file named pins must survive every row, other
    // must go in every row, and custom must go only when the rule's Source is the Recent folder
    // above both subfolders.
    const std::string pins = recent + "AutomaticDestinations\\f01b4d95cf55d32a.automaticDestinations-ms";
    const std::string other = recent + "AutomaticDestinations\\5f7b5f1e01b83767.automaticDestinations-ms";
    const std::string custom = recent + "CustomDestinations\\28c8b86deab549a1.customDestinations-ms";
    // In every row AutomaticDestinations survives, even under DeleteAll and DeleteAllBelow,
    // because it still holds pins. CustomDestinations, which holds nothing kept, goes with its
    // file.
    const struct {
        const char* rule;
        Set gone;
    } cases[] = {
        {"Source: %AppData%\\Microsoft\\Windows\\Recent\\AutomaticDestinations; Type: Folder; Action: DeleteMatch; "
         "Pattern: *.automaticDestinations-ms;",
         {other}},
        {"Source: %AppData%\\Microsoft\\Windows\\Recent\\AutomaticDestinations; Type: Folder; Action: DeleteAll; "
         "Pattern: *.*;",
         {other}},
        {"Source: %AppData%\\Microsoft\\Windows\\Recent; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;",
         {other, custom, recent + "CustomDestinations\\"}},
        {"Source: %AppData%\\Microsoft\\Windows\\Recent; Type: Folder; Action: DeleteAll; Pattern: *.*;",
         {other, custom, recent + "CustomDestinations\\"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // The Microsoft folder is cleared and reseeded for each row, so an earlier row's removals
        // do not hide what a later row would remove.
        testing_support::RemoveTree(appData + "\\Microsoft");
        for (const std::string& f : {pins, other, custom})
            MakeFile(dir.Path() + "\\" + f);
        const Set before = Files();
        plugins::RunFileRule(form.Run(), c.rule);
        EXPECT_EQ(Minus(before, Files()), c.gone);
    }
}

TEST_F(RegistryRules, EffectsOnSandboxKeys)
{
    // Set entries for values read as the key path, a backslash and the value name. Sub-keys end in
    // a backslash.
    const std::string k = key + "\\";
    // Rows to note: a SubKey with a leading backslash still works. Type Key with a Pattern deletes
    // the value of that name, not a sub-key. An empty Pattern under ValueList or KeyList matches
    // nothing. Type, Action and root names that differ from the expected spelling or case do
    // nothing, except a misspelt root, which becomes HKEY_CURRENT_USER.
    const struct {
        std::string rule;
        Set gone;
    } cases[] = {
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: ValueList; Action: DeleteMatch; Pattern: url;",
         {k + "url1", k + "URL2", k + "MyUrl"}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: \\" + key + "; Type: Value; Action: Delete; Pattern: ;", {k + "(default)"}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: Value; Action: Delete; Pattern: other;", {k + "other"}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: Key; Action: Delete; Pattern: other;", {k + "other"}},
        // Each sub-key whose name holds the pattern goes with everything below it.
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: KeyList; Action: DeleteMatch; Pattern: sub;",
         {k + "SubA\\", k + "SubA\\y", k + "SubA\\Deep\\", k + "SubA\\Deep\\x", k + "MySUB\\", k + "MySUB\\z"}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: ValueList; Action: DeleteMatch; Pattern: ;", {}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: KeyList; Action: DeleteMatch; Pattern: ;", {}},
        // A misspelt root is HKEY_CURRENT_USER.
        {"RootKey: HKEY_LOCAL_MACHIN; SubKey: " + key + "; Type: Value; Action: Delete; Pattern: other;", {k + "other"}},
        // The Type read out of the SubKey's value ("ypedURLs") does nothing.
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "\\TypedURLs; Type: ValueList; Action: DeleteMatch; Pattern: url;", {}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: valuelist; Action: DeleteMatch; Pattern: url;", {}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: Value; Action: DeleteMatch; Pattern: other;", {}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: Software\\KT\\Missing; Type: Value; Action: Delete; Pattern: x;", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // TearDown before SetUp, so each row starts from a freshly seeded sandbox instead of one
        // that an earlier row has partly emptied.
        TearDown();
        SetUp();
        const Set user = UserRegistry(), machine = MachineRegistry();
        plugins::RunRegistryRule(form.Run(), c.rule);
        EXPECT_EQ(Minus(user, UserRegistry()), c.gone);
        // Since the count drops by exactly the expected number, the rule can have added nothing
        // while removing what it did.
        EXPECT_EQ(UserRegistry().size() + c.gone.size(), user.size()) << "keys are never created";
        EXPECT_EQ(MachineRegistry(), machine);
    }
    // hkey_local_machine in small letters is HKEY_LOCAL_MACHINE.
    const Set user = UserRegistry();
    // The one case where the lowercase root does reach HKEY_LOCAL_MACHINE. Only the machine copy
    // of "other" may go, and the user key stays untouched.
    plugins::RunRegistryRule(form.Run(), "RootKey: hkey_local_machine; SubKey: " + key + "; Type: Value; Action: Delete; Pattern: other;");
    EXPECT_EQ(UserRegistry(), user);
    EXPECT_FALSE(MachineRegistry().contains(k + "other"));
}

TEST_F(RegistryRules, EachEntryHasItsLineAndAnalyzeHasTheSameAndChangesNothing)
{
    // Lines name the full path with the root spelled out, unlike the sandbox-relative sets of the
    // previous test.
    const std::string path = "HKEY_CURRENT_USER\\" + key + "\\";
    // The default value's line says "(default value)", while UserRegistry() lists it as
    // "(default)".
    auto value = [&](const std::string& name) { return "[Plugin] Registry value \"" + path + name + "\" has been removed successfully."; };
    const struct {
        std::string rule;
        std::vector<std::string> lines; // in any order
    } cases[] = {
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: ValueList; Action: DeleteMatch; Pattern: url;",
         {value("url1"), value("URL2"), value("MyUrl")}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: Value; Action: Delete; Pattern: ;", {value("(default value)")}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: Key; Action: Delete; Pattern: other;", {value("other")}},
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: KeyList; Action: DeleteMatch; Pattern: sub;",
         {"[Plugin] Registry key \"" + path + "SubA\" has been removed successfully.",
          "[Plugin] Registry key \"" + path + "MySUB\" has been removed successfully."}},
        // A value this PC never had has no line.
        {"RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: Value; Action: Delete; Pattern: missing;", {}},
    };
    // Each row is run twice on one seeding: once as Analyze and once for real.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        TearDown();
        SetUp();
        const Set user = UserRegistry();
        std::vector<std::string> simulated;
        for (const std::string& line : c.lines)
            simulated.push_back("[SIMULATED] " + line);
        // Analyze runs first. It must leave the registry as it was, so the real run finds the same
        // entries and must report the same lines without the "[SIMULATED] " prefix.
        for (bool simulate : {true, false}) {
            form.Run().ClearLines();
            form.Run().SimulateOnly = simulate;
            plugins::RunRegistryRule(form.Run(), c.rule);
            std::vector<std::string> lines = Lines();
            // Both lists are sorted because value and key enumeration order is not fixed.
            std::ranges::sort(lines);
            std::vector<std::string> expected = simulate ? simulated : c.lines;
            std::ranges::sort(expected);
            EXPECT_EQ(lines, expected) << (simulate ? "Analyze" : "cleanup");
            if (simulate)
                EXPECT_EQ(UserRegistry(), user) << "Analyze changes nothing";
        }
        // Only rows that report something may shrink the registry, and those must. The "missing"
        // row does neither.
        EXPECT_EQ(UserRegistry().size() < user.size(), !c.lines.empty());
    }
}

TEST_F(FolderRules, EraseMatchDeletesOneKeyOfOneSection)
{
    const std::string ini = profile + "\\app\\app.ini";
    // The same key LastUser sits in two sections. Only the one named in the pattern may go.
    MakeFile(ini, "[Settings]\r\nLastUser=alice\r\nTheme=dark\r\n[Other]\r\nLastUser=bob\r\n");
    // An EraseMatch pattern names a section in brackets, then "::", then a key. The file's other
    // keys are left alone.
    plugins::RunFileRule(form.Run(), "Source: %Personal%\\app\\app.ini; Type: File; Action: EraseMatch; Pattern: [Settings]::LastUser;");
    char value[64];
    // Read back with the platform's profile functions, so the check does not depend on the plugin
    // reader.
    GetPrivateProfileStringA("Settings", "LastUser", "(gone)", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "(gone)");
    GetPrivateProfileStringA("Settings", "Theme", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "dark");
    GetPrivateProfileStringA("Other", "LastUser", "", value, sizeof value, ini.c_str());
    EXPECT_STREQ(value, "bob");
}

TEST_F(FolderRules, AnalyzeOnlyCounts)
{
    const std::string ini = profile + "\\app.ini";
    MakeFile(ini, "[Settings]\r\nLastUser=alice\r\n");
    SetValue(HKEY_CURRENT_USER, "Software\\KT", "url1");
    const Set files = Files(), registry = UserRegistry();
    const std::string iniText = ReadText(ini);
    form.Run().SimulateOnly = true;
    // Cleared so the total below counts only these rules.
    form.Run().AnalyzeFreedMB = 0;
    // The three folder rules each count all six files under src, and the file rule counts b.txt
    // once more. The EraseMatch rule and the registry rule add nothing to the total.
    for (const char* rule : {
             "Source: %Personal%\\src; Type: Folder; Action: DeleteAll; Pattern: *.*;",
             "Source: %Personal%\\src; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;",
             "Source: %Personal%\\src; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.*;",
             "Source: %Personal%\\src; Type: File; Action: Delete; Pattern: b.txt;",
             "Source: %Personal%\\app.ini; Type: File; Action: EraseMatch; Pattern: [Settings]::LastUser;"})
        plugins::RunFileRule(form.Run(), rule);
    plugins::RunRegistryRule(form.Run(), "RootKey: HKEY_CURRENT_USER; SubKey: Software\\KT; Type: ValueList; Action: DeleteMatch; Pattern: url;");
    // Analyze leaves files, registry and the ini text unchanged, even for the EraseMatch rule.
    EXPECT_EQ(Files(), files);
    EXPECT_EQ(UserRegistry(), registry);
    EXPECT_EQ(ReadText(ini), iniText);
    // Six files of 5 bytes three times, and b.txt once more.
    EXPECT_NEAR(double(form.Run().AnalyzeFreedMB * 1048576), 5.0 * (6 * 3 + 1), 0.01);
}

TEST_F(FolderRules, RefusedRulesRemoveNothingAndSayWhy)
{
    // Each refused Source or Pattern gets one line, built from the fixed opening with the rule
    // text quoted, then the reason, then a closing full stop. The rows cover an empty Source, a
    // variable folder itself, a folder above a variable folder, a relative path, ".." climbing
    // out, a path in a file name, and a path in a mask.
    const struct {
        const char *rule, *why;
    } cases[] = {
        {"Source: ; Type: Folder; Action: DeleteAll; Pattern: *.*;", "its Source is empty"},
        {"Source: %Personal%; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;", "is the %Personal% folder itself"},
        {"Source: %AppData%; Type: Folder; Action: DeleteAll; Pattern: *.*;", "is the %AppData% folder itself"},
        {"Source: %Windows%\\; Type: Folder; Action: DeleteAll; Pattern: *.*;", "is the %Windows% folder itself"},
        {"Source: %Personal%\\AppData; Type: Folder; Action: DeleteAll; Pattern: *.*;", "holds the %AppData% folder"},
        {"Source: src; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.*;", "is not a full path"},
        {"Source: %Personal%\\src\\plain\\..\\..; Type: Folder; Action: DeleteMatchWithinSub; Pattern: *.*;", "leaves its folder"},
        {"Source: %Personal%\\src\\plain; Type: File; Action: Delete; Pattern: ..\\b.txt;", "is not a file name"},
        {"Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: plain\\*.txt;", "is not a file mask"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        form.Run().ClearLines();
        const Set before = Files();
        plugins::RunFileRule(form.Run(), c.rule);
        EXPECT_EQ(Files(), before);
        // Exactly one line per refused rule: a refusal is reported once and the rule reports
        // nothing else.
        ASSERT_EQ(Lines().size(), 1u);
        EXPECT_TRUE(Lines()[0].starts_with(std::string("[Plugin] Rule \"") + c.rule + "\" was refused: its ")) << Lines()[0];
        EXPECT_TRUE(Lines()[0].ends_with(".")) << Lines()[0];
        EXPECT_NE(Lines()[0].find(c.why), std::string::npos) << Lines()[0];
    }
    // A drive root: whatever lies on that drive stays (checked on the text: the sandbox's drive
    // holds the tests themselves).
    form.Run().ClearLines();
    // Only the text is checked here. If this rule were not refused it would reach the real drive,
    // not a fixture.
    plugins::RunFileRule(form.Run(), "Source: C:\\; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("is a drive root"), std::string::npos);
}

TEST_F(FolderRules, LinksLeadNowhere)
{
    const std::string outside = dir / "outside";
    MakeFile(outside + "\\keep.txt");
    // A directory link inside src pointing outside the sandbox tree.
    removal_test::DirectoryLink inTree(src + "\\link", outside);
    ASSERT_TRUE(inTree.Ok()) << inTree.Why();
    // A link inside the tree is never entered: what it points to stays.
    plugins::RunFileRule(form.Run(), "Source: %Personal%\\src; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;");
    EXPECT_TRUE(Exists(outside + "\\keep.txt"));
    EXPECT_FALSE(Exists(src + "\\a.tmp"));

    // A Source that runs through a link is refused.
    removal_test::DirectoryLink asSource(profile + "\\linked", outside);
    ASSERT_TRUE(asSource.Ok()) << asSource.Why();
    form.Run().ClearLines();
    // The same Source is refused whether it is used as a folder, for a single file or with a mask,
    // and each rule gives its own "is a link" line.
    for (const char* rule : {"Source: %Personal%\\linked; Type: Folder; Action: DeleteAll; Pattern: *.*;",
                             "Source: %Personal%\\linked; Type: File; Action: Delete; Pattern: keep.txt;",
                             "Source: %Personal%\\linked; Type: Folder; Action: DeleteMatch; Pattern: *.*;"})
        plugins::RunFileRule(form.Run(), rule);
    EXPECT_TRUE(Exists(outside + "\\keep.txt"));
    ASSERT_EQ(Lines().size(), 3u);
    for (const std::string& line : Lines())
        EXPECT_NE(line.find("is a link"), std::string::npos) << line;
}

TEST_F(FolderRules, CancelStopsBetweenFilesAndKeepsTheFolders)
{
    // With cancel in place, the DeleteAll removes one file and then stops. Seven of the eight
    // entries stay, and so does src.
    testing_support::TCancelOn cancel(form.Run());
    plugins::RunFileRule(form.Run(), "Source: %Personal%\\src; Type: Folder; Action: DeleteAll; Pattern: *.*;");
    const Set left = TreeBelow(src);
    EXPECT_EQ(left.size(), 8u - 1u) << "one file removed, then the rule stopped";
    EXPECT_TRUE(Exists(src));
    // Cleared by hand so the request does not carry over to anything else run on this form.
    form.Run().CancelRequested = false;
}

// A file the rule's file pass leaves (read-only: a plain delete keeps it, as "del" does) is never
// taken along by the folder removals after it: those folders stay, each with its line under the
// plugin's name.
TEST_F(FolderRules, AFolderThatHoldsALeftFileStaysWithItsLine)
{
    // e.tmp is made read-only. A plain delete then fails on it, while every other file in the
    // rule's tree goes.
    const std::string plugin = dir / "p.plugin", kept = src + "\\plain\\e.tmp";
    ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=P\r\n"
                                    "[File/Folder]\r\nF1=Source: %Personal%\\src; Type: Folder; Action: DeleteAll; Pattern: *.*;\r\n"));
    ASSERT_TRUE(SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY));
    // The outcome relies on the normal delete mode, so the test stops early if it is not the
    // selected one.
    ASSERT_TRUE(form.radioNormalDelete->Checked());
    plugins::RunPlugin(form.Run(), plugin);
    // Restored right after the run, before the checks, so a failed check cannot leave a read-only
    // file in the sandbox.
    SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);

    // Every other file went through the file pass; only the kept file and its folders are left.
    EXPECT_EQ(TreeBelow(src), (Set{"plain\\", "plain\\e.tmp"}));
    const auto lines = Lines();
    // Both plain and src, the folders that hold e.tmp, have their failure line, prefixed by the
    // plugin's Name instead of "[Plugin]".
    for (const std::string& folder : {src + "\\plain", src})
        EXPECT_TRUE(std::ranges::find(lines, "[P] Unable to remove directory \"" + folder + "\"!") != lines.end())
            << folder << "\n" << testing::PrintToString(lines);
}

TEST_F(FolderRules, RunPluginRunsRegistryThenFileRulesAndLeavesNoCopy)
{
    const std::string plugin = dir / "p.plugin";
    SetValue(HKEY_CURRENT_USER, "Software\\KT", "url1");
    // F1 removes a.tmp and R1 removes url1, while F2 is refused. The refusal must not stop the
    // other rules.
    ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=P\r\n"
                                    "[File/Folder]\r\nF1=Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;\r\n"
                                    "F2=Source: C:\\; Type: Folder; Action: DeleteAll; Pattern: *.*;\r\n"
                                    "[Registry]\r\nR1=RootKey: HKEY_CURRENT_USER; SubKey: Software\\KT; Type: Value; Action: Delete; Pattern: url1;\r\n"));
    plugins::RunPlugin(form.Run(), plugin);
    EXPECT_FALSE(Exists(src + "\\a.tmp"));
    EXPECT_TRUE(Exists(src + "\\b.txt"));
    EXPECT_FALSE(UserRegistry().contains("Software\\KT\\url1"));
    // A run must leave no Tmp.tmp beside the program.
    EXPECT_FALSE(Exists(platform::ExeFolder() + "Tmp.tmp"));
    // The refused rule is named by its plugin and key.
    const auto lines = Lines();
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& l) {
        // Inside a plugin, a refusal quotes the rule's key (F2) under the plugin's name, not the
        // rule text as a lone RunFileRule does.
        return l.starts_with("[P] Rule \"F2\" was refused: its Source \"C:\\\" is a drive root");
    })) << testing::PrintToString(lines);

    // No sections: no rule, no copy left.
    ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=Empty\r\n"));
    const Set before = Files();
    form.Run().ClearLines();
    plugins::RunPlugin(form.Run(), plugin);
    EXPECT_EQ(Files(), before);
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(Exists(platform::ExeFolder() + "Tmp.tmp"));

    // A plugin path that does not exist throws, while an empty path quietly runs nothing.
    EXPECT_THROW(plugins::RunPlugin(form.Run(), dir / "missing.plugin"), plugins::EPluginFileError);
    EXPECT_NO_THROW(plugins::RunPlugin(form.Run(), "")) << "an item without a file runs nothing";
    EXPECT_FALSE(Exists(platform::ExeFolder() + "Tmp.tmp"));
}

TEST_F(FolderRules, APluginsRemovalsHaveTheCleanersLines)
{
    const std::string plugin = dir / "p.plugin";
    // F3 names a missing file and F4 a missing folder. Neither may add a line, in Analyze or in
    // the real run.
    ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=P\r\n[File/Folder]\r\n"
                                    "F1=Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;\r\n"
                                    "F2=Source: %Personal%\\src; Type: File; Action: Delete; Pattern: b.txt;\r\n"
                                    "F3=Source: %Personal%\\src; Type: File; Action: Delete; Pattern: missing.txt;\r\n"
                                    "F4=Source: %Personal%\\nowhere; Type: Folder; Action: DeleteAll; Pattern: *.*;\r\n"));
    const std::string a = src + "\\a.tmp", b = src + "\\b.txt";
    // Analyze names each file it counts; a real run says what became of each.
    form.Run().SimulateOnly = true;
    plugins::RunPlugin(form.Run(), plugin);
    // Analyze reports only the two files that exist, in rule order, and deletes neither.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[SIMULATED] [P] File \"" + a + "\" has been removed successfully.",
                                                 "[SIMULATED] [P] File \"" + b + "\" has been removed successfully."}));
    EXPECT_TRUE(Exists(a) && Exists(b));

    form.Run().SimulateOnly = false;
    form.Run().ClearLines();
    // Opened with no sharing, so b.txt cannot be deleted while this handle is open.
    HANDLE held = CreateFileA(b.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    plugins::RunPlugin(form.Run(), plugin);
    CloseHandle(held);
    const auto lines = Lines();
    // Each file gets a "Preparing" line followed by its outcome: success for a.tmp, failure for
    // the held b.txt.
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Preparing to remove \"" + a + "\"...");
    EXPECT_EQ(lines[1], "[P] File \"" + a + "\" has been removed successfully.");
    EXPECT_EQ(lines[2], "Preparing to remove \"" + b + "\"...");
    EXPECT_TRUE(lines[3].starts_with("[P] Unable to remove file \"" + b + "\"")) << lines[3];
    EXPECT_FALSE(Exists(a));
    EXPECT_TRUE(Exists(b));
    removal_test::UnscheduleBelow(dir.Path());
}

TEST_F(FolderRules, DeleteAllKeepsAFolderThatHoldsAFileItLeft)
{
    const std::string held = src + "\\sub.tmp\\d.txt";
    // The held d.txt keeps sub.tmp, and with it src, from being removed.
    HANDLE file = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    plugins::RunFileRule(form.Run(), "Source: %Personal%\\src; Type: Folder; Action: DeleteAll; Pattern: *.*;");
    CloseHandle(file);
    // Only the held file and the folder that holds it are left. Every other file and plain are
    // gone.
    EXPECT_EQ(TreeBelow(src), (Set{"sub.tmp\\", "sub.tmp\\d.txt"}));
    const auto lines = Lines();
    for (const std::string& folder : {src + "\\sub.tmp", src})
        EXPECT_TRUE(std::ranges::find(lines, "[Plugin] Unable to remove directory \"" + folder + "\"!") != lines.end())
            << folder << ": " << testing::PrintToString(lines);
    // plain holds nothing held, so it goes and gets its success line even though its siblings
    // stay.
    EXPECT_TRUE(std::ranges::find(lines, "[Plugin] Directory \"" + src + "\\plain\" has been removed successfully.") !=
                lines.end());
    removal_test::UnscheduleBelow(dir.Path());
}

TEST_F(FolderRules, ARunReadsItsRulesOnceAndNothingOnDiskChangesThem)
{
    // Another copy of the program (an older one, or a click on its plugin list) writes and
    // deletes "Tmp.tmp" beside the program, and the plugin file itself changes, while this run
    // is at its first rule.
    const std::string plugin = dir / "p.plugin", temp = platform::ExeFolder() + "Tmp.tmp";
    const std::string other = "[Information]\r\nName=Other\r\n[File/Folder]\r\n"
                              "F2=Source: %Personal%\\src\\plain; Type: File; Action: Delete; Pattern: f.txt;\r\n";
    ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=P\r\n[File/Folder]\r\n"
                                    "F1=Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;\r\n"
                                    "F2=Source: %Personal%\\src; Type: File; Action: Delete; Pattern: b.txt;\r\n"));
    // A run view that plays the other program copy. On the first line the run adds, it writes
    // other both to Tmp.tmp and over the plugin file.
    struct OtherCopy : IRunView {
        std::string plugin, temp, other;
        bool done = false;
        void LineAdded(const std::string&, const std::string&) override
        {
            // std::exchange returns the old flag and sets it, so only the first call gets past
            // this check.
            if (std::exchange(done, true))
                return;
            testing_support::WriteText(temp, other);
            WritePlugin(plugin, other);
        }
    } copy;
    copy.plugin = plugin;
    copy.temp = temp;
    copy.other = other;
    // Removed first so a leftover Tmp.tmp cannot count as the other copy's file.
    DeleteFileA(temp.c_str());
    form.Run().AddRunView(&copy);
    plugins::RunPlugin(form.Run(), plugin);
    // Detached before copy goes out of scope with this block.
    form.Run().RemoveRunView(&copy);
    const bool tempLeft = Exists(temp);
    const std::string tempText = tempLeft ? ReadText(temp) : "";
    DeleteFileA(temp.c_str());
    EXPECT_TRUE(copy.done);
    // b.txt gone and f.txt kept show that the rules were read before the first line. A change on
    // disk after that does not reach the run.
    EXPECT_FALSE(Exists(src + "\\b.txt")) << "the run's own second rule ran";
    EXPECT_TRUE(Exists(src + "\\plain\\f.txt")) << "the other text's rule did not";
    // The other copy's Tmp.tmp is still there with its own text, so the run neither read it nor
    // deleted it.
    EXPECT_TRUE(tempLeft && tempText == other) << "the other copy's file is neither read nor deleted";
}

TEST_F(RegistryRules, ALinkKeyIsRemovedAsItselfNeverWhatItLeadsTo)
{
    // Links made as Windows makes them: a volatile key created as a link, whose
    // "SymbolicLinkValue" (REG_LINK) holds the target's full name in the registry's namespace.
    SetValue(HKEY_CURRENT_USER, "Software\\KT\\Target\\Child", "deep");
    SetValue(HKEY_CURRENT_USER, "Software\\KT\\Target", "kept");
    // The target's name in the registry's namespace is needed as the link's value, so it is read
    // from an open handle to the target.
    HKEY target = platform::OpenKey(HKEY_CURRENT_USER, "Software\\KT\\Target", KEY_READ);
    ASSERT_TRUE(target);
    const std::wstring targetName = RegistryKeyName(target);
    RegCloseKey(target);
    ASSERT_FALSE(targetName.empty()) << "the registry gives no key names here";
    auto makeLink = [&](const std::string& path) {
        HKEY link = nullptr;
        // REG_OPTION_CREATE_LINK with KEY_CREATE_LINK makes a link key instead of an ordinary one.
        // It is volatile, as links made by Windows are.
        ASSERT_EQ(RegCreateKeyExA(user, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr),
                  ERROR_SUCCESS)
            << path;
        // The size is in bytes and covers the name's wide characters only, without a terminating
        // null.
        ASSERT_EQ(RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(targetName.data()),
                                 DWORD(targetName.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(link);
    };
    makeLink(key + "\\SubLink");        // a matched key that is a link
    makeLink(key + "\\SubA\\InnerLink"); // a link below a matched key
    // Opening through the link must reach the target's value "kept", which proves the link works
    // before the rule runs.
    HKEY through = platform::OpenKey(HKEY_CURRENT_USER, key + "\\SubLink", KEY_READ);
    ASSERT_TRUE(through) << "the link leads nowhere";
    EXPECT_EQ(platform::ValueNames(through), std::vector<std::string>{"kept"}) << "the link leads to the target";
    RegCloseKey(through);

    // SubLink matches "sub" itself, and InnerLink sits below the matched SubA. Both links go, but
    // neither Target nor its Child.
    plugins::RunRegistryRule(form.Run(), "RootKey: HKEY_CURRENT_USER; SubKey: " + key + "; Type: KeyList; Action: DeleteMatch; Pattern: sub;");
    const Set after = UserRegistry();
    for (const char* gone : {"SubLink\\", "SubA\\", "MySUB\\"})
        EXPECT_FALSE(after.contains(key + "\\" + gone)) << gone;
    EXPECT_TRUE(after.contains("Software\\KT\\Target\\kept"));
    EXPECT_TRUE(after.contains("Software\\KT\\Target\\Child\\deep"));
    // Keep does not match "sub", so its value stays.
    EXPECT_TRUE(after.contains(key + "\\Keep\\k"));
}

TEST_F(FolderRules, ThroughTheDriverEveryCheckedPluginRunsAndIsLogged)
{
    // The plugin folder is emptied and recreated, so LoadPlugins finds exactly the one plugin
    // written here.
    const std::string folder = plugins::PluginFolder();
    testing_support::RemoveTree(folder);
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(WritePlugin(folder + "\\tmp.plugin", "[Information]\r\nName=Tmp\r\nDescription=tmp files\r\n"
                                                     "[File/Folder]\r\nF=Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;\r\n"));
    form.Plugins->Clear();
    form.LoadPlugins();
    ASSERT_EQ(form.Plugins->Count(), 1);
    // All plugins are selected and every other cleaner box and list is cleared, so the cleanup
    // runs only this plugin.
    form.btnSelectAllPluginsClick();
    for (auto* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.chkClearOutlookHistory->SetChecked(false);
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
    form.EmailAccounts->Clear();
    form.PerformCleanup(false);
    testing_support::RemoveTree(folder);
    EXPECT_FALSE(Exists(src + "\\a.tmp"));
    const auto lines = Lines();
    // The line names the plugin as its Name with its Description in brackets.
    EXPECT_TRUE(std::ranges::find(lines, "[Tmp (tmp files)] This plugin has been activated and the data was cleaned.") !=
                lines.end())
        << testing::PrintToString(lines);
    // Released and cleared so the next test's form starts with no loaded plugins.
    form.ReleasePlugins();
    form.Plugins->Clear();
}

// A third-party plugin that empties a Chromium user-data folder: the files that hold what the
// user keeps stay, with the folders that hold them, each with its line; everything else goes.
// Analyze says the same and counts only what would go.
TEST_F(FolderRules, ADeleteAllOverABrowsersUserDataKeepsWhatItsUserKeeps)
{
    // The rule reaches this folder as %Personal%\AppData\Local, not through a local-app-data
    // variable. Files under it are kept whatever path names them.
    const std::string data = localAppData + "\\Google\\Chrome\\User Data", profileDir = data + "\\Default";
    const char* const kept[] = {"Local State", "Default\\Bookmarks", "Default\\Login Data", "Default\\Preferences",
                                "Default\\Extensions\\abcdef\\1.0\\manifest.json"};
    const char* const gone[] = {"Default\\History", "Default\\Cache\\Cache_Data\\data_0", "Crashpad\\reports\\x.dmp"};
    // Writes every file again. The cleanup pass, which follows Analyze, then starts from the full
    // tree.
    auto seed = [&] {
        for (const char* f : kept)
            MakeFile(data + "\\" + f);
        for (const char* f : gone)
            MakeFile(data + "\\" + f);
    };
    const std::string plugin = dir / "wipe.plugin";
    ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=Wipe\r\n[File/Folder]\r\n"
                                    "F1=Source: %Personal%\\AppData\\Local\\Google\\Chrome\\User Data; Type: Folder; "
                                    "Action: DeleteAll; Pattern: *.*;\r\n"));
    auto has = [&](const std::string& line) {
        const auto lines = Lines();
        return std::ranges::find(lines, line) != lines.end();
    };
    auto hasStart = [&](const std::string& start) {
        return std::ranges::any_of(Lines(), [&](const std::string& l) { return l.starts_with(start); });
    };
    // Analyze goes first. It leaves the tree intact, and the real pass must then keep and report
    // the same things.
    for (bool simulate : {true, false}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        seed();
        const Set before = Files();
        form.Run().ClearLines();
        form.Run().SimulateOnly = simulate;
        form.Run().AnalyzeFreedMB = 0;
        plugins::RunPlugin(form.Run(), plugin);

        const std::string prefix = simulate ? "[SIMULATED] [Wipe]" : "[Wipe]";
        for (const char* f : kept)
            EXPECT_TRUE(Exists(data + "\\" + f)) << f;
        for (const char* f : gone)
            EXPECT_EQ(Exists(data + "\\" + f), simulate) << f;
        if (simulate) {
            EXPECT_EQ(Files(), before);
            // Only the three files in gone are counted, 5 bytes each. The kept files add nothing
            // to the total.
            EXPECT_NEAR(double(form.Run().AnalyzeFreedMB * 1048576), 5.0 * std::size(gone), 0.01) << "kept files are not counted";
        }
        EXPECT_TRUE(has(prefix + " File \"" + data + "\\Local State\" was kept: it holds the key to the browser's saved "
                                 "passwords and cookies."))
            << testing::PrintToString(Lines());
        EXPECT_TRUE(has(prefix + " File \"" + profileDir + "\\Bookmarks\" was kept: it holds the browser's bookmarks."));
        EXPECT_TRUE(has(prefix + " File \"" + profileDir + "\\Login Data\" was kept: it holds the browser's saved passwords."));
        EXPECT_TRUE(has(prefix + " Directory \"" + profileDir + "\\Extensions\" was kept: it holds the browser's add-ons."));
        // Only the start is checked: the line goes on to name one of the kept files inside the
        // folder.
        EXPECT_TRUE(hasStart(prefix + " Directory \"" + profileDir + "\" was kept: it holds \"" + profileDir + "\\"));
        EXPECT_TRUE(hasStart(prefix + " Directory \"" + data + "\" was kept: it holds \"" + data + "\\"));
        // The Extensions folder gets its own line, but the files inside it are not listed one by
        // one.
        EXPECT_FALSE(hasStart(prefix + " File \"" + profileDir + "\\Extensions\\")) << "the add-ons' files are not listed";
    }
    // Cache and Crashpad hold nothing kept, so DeleteAll removes each folder along with its files.
    EXPECT_FALSE(Exists(profileDir + "\\Cache")) << "a folder that holds nothing kept goes";
    EXPECT_FALSE(Exists(data + "\\Crashpad"));
}
