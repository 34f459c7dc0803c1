// The rule language's later forms through a run (no window) over a fixture profile and sandbox
// registry keys: folders found through wildcard parts, several masks and Keep masks, both program
// folders, key trees and registry links, and plugins whose program is not installed.
#include <gtest/gtest.h>

#include <algorithm>

#include "PluginSupport.h"
#include "RemovalSupport.h"
#include "plugins/Interpreter.h"
#include "run/Run.h"

using namespace plugins_test;
using testing_support::Exists;

namespace {

struct Language : ::testing::Test {
    testing_support::TempDir dir;
    TRun run;
    std::string profile, localAppData, programFiles, programFilesX86;
    std::optional<TRedirectedRegistry> registry;
    HKEY user = nullptr, machine = nullptr; // registry's

    void SetUp() override
    {
        profile = dir / "Users\\Alice";
        localAppData = profile + "\\AppData\\Local";
        programFiles = dir / "Program Files";
        programFilesX86 = dir / "Program Files (x86)";
        const std::pair<int, std::string> folders[] = {
            {CSIDL_PROFILE, profile},
            {CSIDL_APPDATA, profile + "\\AppData\\Roaming"},
            {CSIDL_LOCAL_APPDATA, localAppData},
            {CSIDL_WINDOWS, dir / "Windows"},
            {CSIDL_PROGRAM_FILES, programFiles},
            {CSIDL_PROGRAM_FILESX86, programFilesX86},
            {platform::TComputerInfo::NativeProgramFilesId, programFiles},
            {CSIDL_COMMON_APPDATA, dir / "ProgramData"},
            {platform::TComputerInfo::TempFolderId, localAppData + "\\Temp"},
            {platform::TComputerInfo::PublicFolderId, dir / "Users\\Public"},
            {platform::TComputerInfo::SystemDriveId, dir / "SystemDrive"},
        };
        for (const auto& [id, folder] : folders) {
            MakeFile(folder + "\\.keep");
            DeleteFileA((folder + "\\.keep").c_str());
            run.ComputerInfoEx.SetFolder(id, folder);
        }
        registry.emplace("language");
        ASSERT_TRUE(registry->Ok());
        user = registry->user;
        machine = registry->machine;
    }

    void TearDown() override
    {
        registry.reset();
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < run.Lines().Count(); ++i)
            lines.emplace_back(run.Lines().Caption(i));
        return lines;
    }
    bool HasLine(std::string_view start) const
    {
        return std::ranges::any_of(Lines(), [&](const std::string& l) { return l.starts_with(start); });
    }
    Set Files() const { return TreeBelow(dir.Path()); }
    Set UserRegistry() const { return PluginFixture::Registry(user); }
    void SetValue(const std::string& key, const std::string& name)
    {
        HKEY k = platform::CreateKey(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS);
        ASSERT_TRUE(k) << key;
        RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 2);
        RegCloseKey(k);
    }
    // A volatile link key (as Windows makes them) at `path` below the sandbox root, leading to `target`.
    void MakeLinkKey(const std::string& path, const std::string& target)
    {
        HKEY t = platform::OpenKey(HKEY_CURRENT_USER, target, KEY_READ);
        ASSERT_TRUE(t);
        const std::wstring targetName = RegistryKeyName(t);
        RegCloseKey(t);
        ASSERT_FALSE(targetName.empty());
        HKEY link = nullptr;
        ASSERT_EQ(RegCreateKeyExA(user, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                                  KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, &link, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(targetName.data()),
                                 DWORD(targetName.size() * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(link);
    }
};

} // namespace

// A wildcard part finds each profile folder; each is held to what a written-out Source is: a link
// among them is refused with its line (what it leads to stays), a folder on the Never remove list
// stays with its line, and a file that matches the wildcard is no folder.
TEST_F(Language, ProfilesAreFoundThroughAWildcardPartAndEachIsCheckedAsASource)
{
    const std::string data = localAppData + "\\Browser\\User Data";
    const std::string outside = dir / "outside";
    for (const char* f : {"Default\\Cache\\a.bin", "Profile 1\\Cache\\b.bin", "Profile 1\\Cache\\sub\\c.bin",
                          "Kept\\Cache\\d.bin", "Default\\History"})
        MakeFile(data + "\\" + f);
    MakeFile(data + "\\Cache");   // a file named as the folder the rule wants, in User Data itself
    MakeFile(outside + "\\Cache\\e.bin");
    removal_test::DirectoryLink link(data + "\\Linked", outside);
    ASSERT_TRUE(link.Ok()) << link.Why();
    run.Protection.SetNeverRemove({data + "\\Kept"});

    plugins::RunFileRule(run, "Source: %LocalAppData%\\Browser\\User Data\\*\\Cache; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;");

    for (const char* gone : {"Default\\Cache\\a.bin", "Profile 1\\Cache\\b.bin", "Profile 1\\Cache\\sub\\"})
        EXPECT_FALSE(Exists(data + "\\" + gone)) << gone;
    for (const char* stays : {"Default\\Cache", "Profile 1\\Cache", "Default\\History", "Kept\\Cache\\d.bin", "Cache"})
        EXPECT_TRUE(Exists(data + "\\" + stays)) << stays;
    EXPECT_TRUE(Exists(outside + "\\Cache\\e.bin")) << "a link among the profiles is never entered";
    EXPECT_TRUE(HasLine("[Plugin] Rule \"")) << testing::PrintToString(Lines());
    EXPECT_TRUE(std::ranges::any_of(Lines(), [](const std::string& l) { return l.find("is a link") != std::string::npos; }))
        << testing::PrintToString(Lines());
    EXPECT_TRUE(HasLine("[Plugin] Directory \"" + data + "\\Kept\\Cache\" was kept")) << testing::PrintToString(Lines());

    // Right under a variable folder a wildcard part stays refused, and nothing is looked at.
    run.ClearLines();
    const Set before = Files();
    plugins::RunFileRule(run, "Source: %LocalAppData%\\*\\Cache; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;");
    EXPECT_EQ(Files(), before);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("right under the %LocalAppData% folder"), std::string::npos) << Lines()[0];
}

// Several masks take what each would take; Keep masks keep their files and every folder that
// holds one, in a cleanup and in Analyze alike.
TEST_F(Language, SeveralMasksAndAnExclusion)
{
    const std::string logs = localAppData + "\\App\\Logs";
    auto seed = [&] {
        for (const char* f : {"a.log", "b.tmp", "c.txt", "keep.ini", "settings\\x.log", "settings\\y.tmp", "sub.log\\z.log",
                              "sub.log\\w.ini", "old\\q.log"})
            MakeFile(logs + "\\" + f);
    };
    seed();
    plugins::RunFileRule(run, "Source: %LocalAppData%\\App\\Logs; Type: Folder; Action: DeleteMatchWithinSub; "
                              "Pattern: *.log|*.tmp; Keep: *.ini|settings\\*;");
    // As with one mask, only sub-folders whose names match a mask are entered (old\q.log stays).
    EXPECT_EQ(TreeBelow(logs), (Set{"c.txt", "keep.ini", "old\\", "old\\q.log", "settings\\", "settings\\x.log",
                                    "settings\\y.tmp", "sub.log\\", "sub.log\\w.ini"}));

    // DeleteAll: whatever the Keep masks keep stays, with the folders on its way and the Source.
    for (bool simulate : {true, false}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        testing_support::RemoveTree(logs);
        seed();
        const Set before = TreeBelow(logs);
        run.ClearLines();
        run.SimulateOnly = simulate;
        plugins::RunFileRule(run, "Source: %LocalAppData%\\App\\Logs; Type: Folder; Action: DeleteAll; Pattern: *.*; "
                                  "Keep: *.ini|settings\\*;");
        if (simulate) {
            EXPECT_EQ(TreeBelow(logs), before);
        } else {
            EXPECT_EQ(TreeBelow(logs), (Set{"keep.ini", "settings\\", "settings\\x.log", "settings\\y.tmp", "sub.log\\",
                                            "sub.log\\w.ini"}));
        }
        const std::string prefix = simulate ? "[SIMULATED] [Plugin]" : "[Plugin]";
        EXPECT_TRUE(HasLine(prefix + " Directory \"" + logs + "\" was kept")) << testing::PrintToString(Lines());
        EXPECT_TRUE(HasLine(prefix + " File \"" + logs + "\\a.log\" has been removed")) << testing::PrintToString(Lines());
        EXPECT_FALSE(std::ranges::any_of(Lines(), [](const std::string& l) { return l.find(".ini\"") != std::string::npos; }));
    }
    run.SimulateOnly = false;
}

TEST_F(Language, ProgramFilesMeansBothProgramFolders)
{
    for (const std::string& folder : {programFiles, programFilesX86})
        MakeFile(folder + "\\App\\Logs\\run.log");
    MakeFile(programFilesX86 + "\\App\\Logs\\keep.txt");
    plugins::RunFileRule(run, "Source: %ProgramFiles%\\App\\Logs; Type: Folder; Action: DeleteMatch; Pattern: *.log;");
    EXPECT_FALSE(Exists(programFiles + "\\App\\Logs\\run.log"));
    EXPECT_FALSE(Exists(programFilesX86 + "\\App\\Logs\\run.log"));
    EXPECT_TRUE(Exists(programFilesX86 + "\\App\\Logs\\keep.txt"));
}

// "Key" "DeleteTree" removes one named key with everything below it; Analyze says the same and
// changes nothing. A link key, a key reached through one and a tree that holds one stay, each
// with its line, and what the links lead to stays.
TEST_F(Language, AKeyGoesWithItsTreeAndALinkKeyIsLeftAlone)
{
    const std::string app = "Software\\KT\\App";
    SetValue(app, "MRU0");
    SetValue(app + "\\Recent\\Deep", "x");
    SetValue("Software\\KT\\Other", "stays");
    SetValue("Software\\KT\\Target\\Child", "deep");
    SetValue("Software\\KT\\Holder\\Plain", "p");
    MakeLinkKey("Software\\KT\\Linked", "Software\\KT\\Target");
    MakeLinkKey("Software\\KT\\Holder\\InnerLink", "Software\\KT\\Target");
    const std::string rule = "RootKey: HKEY_CURRENT_USER; SubKey: " + app + "; Type: Key; Action: DeleteTree;";
    const std::string line = "Registry key \"HKEY_CURRENT_USER\\" + app + "\" has been removed successfully.";

    const Set before = UserRegistry();
    run.SimulateOnly = true;
    plugins::RunRegistryRule(run, rule);
    EXPECT_EQ(UserRegistry(), before);
    EXPECT_EQ(Lines(), std::vector<std::string>{"[SIMULATED] [Plugin] " + line});
    run.SimulateOnly = false;
    run.ClearLines();
    plugins::RunRegistryRule(run, rule);
    EXPECT_EQ(Lines(), std::vector<std::string>{"[Plugin] " + line});
    const Set after = UserRegistry();
    EXPECT_FALSE(after.contains(app + "\\"));
    EXPECT_EQ(Minus(before, after), (Set{app + "\\", app + "\\MRU0", app + "\\Recent\\", app + "\\Recent\\Deep\\",
                                        app + "\\Recent\\Deep\\x"}));

    run.ClearLines();
    for (const char* key : {"Software\\KT\\Linked", "Software\\KT\\Linked\\Child", "Software\\KT\\Holder"})
        plugins::RunRegistryRule(run, std::string("RootKey: HKEY_CURRENT_USER; SubKey: ") + key + "; Type: Key; Action: DeleteTree;");
    EXPECT_EQ(UserRegistry(), after);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "[Plugin] Registry key \"HKEY_CURRENT_USER\\Software\\KT\\Linked\" was kept: it is a registry link.");
    EXPECT_EQ(lines[1], "[Plugin] Registry key \"HKEY_CURRENT_USER\\Software\\KT\\Linked\\Child\" was kept: the key "
                        "\"HKEY_CURRENT_USER\\Software\\KT\\Linked\" on its way is a registry link.");
    EXPECT_EQ(lines[2], "[Plugin] Registry key \"HKEY_CURRENT_USER\\Software\\KT\\Holder\" was kept: the key "
                        "\"HKEY_CURRENT_USER\\Software\\KT\\Holder\\InnerLink\" in it is a registry link.");

    // A key of the system's own is refused, and a key this PC does not have has no line.
    run.ClearLines();
    plugins::RunRegistryRule(run, "RootKey: HKEY_CURRENT_USER; SubKey: Software\\Microsoft; Type: Key; Action: DeleteTree;");
    plugins::RunRegistryRule(run, "RootKey: HKEY_CURRENT_USER; SubKey: Software\\KT\\Missing; Type: Key; Action: DeleteTree;");
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_NE(Lines()[0].find("was refused: its SubKey \"Software\\Microsoft\" is a key of the system's own"), std::string::npos);
}

// A plugin whose Detect finds nothing is skipped: no line and no change in a cleanup, one line in
// Analyze. Any one place found (a folder, a file through a wildcard, a registry key) runs it.
TEST_F(Language, APluginForAMissingProgramIsSkipped)
{
    const std::string cache = localAppData + "\\Chat\\Cache";
    MakeFile(cache + "\\c.bin");
    const std::string plugin = dir / "chat.plugin";
    auto write = [&](const std::string& detect) {
        ASSERT_TRUE(WritePlugin(plugin, "[Information]\r\nName=Chat\r\nDetect=" + detect +
                                            "\r\n[File/Folder]\r\nF=Source: %LocalAppData%\\Chat\\Cache; Type: Folder; "
                                            "Action: DeleteMatch; Pattern: *.*;\r\n"));
    };
    write("%LocalAppData%\\Chat\\app-*\\Chat.exe|HKCU\\Software\\Chat");
    for (bool simulate : {true, false}) {
        run.ClearLines();
        run.SimulateOnly = simulate;
        EXPECT_FALSE(plugins::RunPlugin(run, plugin));
        EXPECT_TRUE(Exists(cache + "\\c.bin"));
        if (simulate)
            EXPECT_EQ(Lines(), std::vector<std::string>{
                                   "[SIMULATED] [Chat] The program is not installed: the plugin has nothing to clean."});
        else
            EXPECT_EQ(Lines(), std::vector<std::string>{});
    }
    const struct {
        const char* detect;
        std::function<void()> make;
    } found[] = {
        {"%LocalAppData%\\Chat\\app-*\\Chat.exe", [&] { MakeFile(localAppData + "\\Chat\\app-1.2\\Chat.exe"); }},
        {"HKCU\\Software\\Chat|%LocalAppData%\\Nothing", [&] { SetValue("Software\\Chat", "v"); }},
        {"%LocalAppData%\\Chat", [] {}},
    };
    for (const auto& f : found) {
        SCOPED_TRACE(f.detect);
        MakeFile(cache + "\\c.bin");
        write(f.detect);
        f.make();
        run.ClearLines();
        EXPECT_TRUE(plugins::RunPlugin(run, plugin));
        EXPECT_FALSE(Exists(cache + "\\c.bin"));
    }
}
