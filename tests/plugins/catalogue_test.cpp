// The plugin catalogue: what the list shows for each plugin file, the information box, the check
// marks (kept by position), Select/Deselect All, the download page, and nothing written to read one.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

#include "PluginSupport.h"
#include "plugins/Catalogue.h"

using namespace plugins_test;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::RemoveTree;
using testing_support::WriteText;

namespace {

// Builds the plain text of an [Information] section with CRLF line ends. Tests pass it to Add,
// which enciphers it into a plugin file, or write it raw to make files the catalogue must tell
// apart from plugins. The Catalogue fixture empties the plugins folder and the saved settings
// before and after each test, so every TMainForm a test builds reads only the files that test
// added. Listed turns the form's list into a map keyed by file name, so checks do not depend on
// list order. Some tests drive the form through its click handlers and a message box hook; others
// call the catalogue's free functions directly.
std::string Info(const std::string& name, const std::string& description, const std::string& provider = "",
                 const std::string& version = "")
{
    // Provider and Version default to empty, so every section carries all four keys; a test that
    // needs a key missing writes the text by hand, as two.plugin does.
    return "[Information]\r\nName=" + name + "\r\nDescription=" + description + "\r\nProvider=" + provider +
           "\r\nVersion=" + version + "\r\n";
}

// Fixture for the TEST_F cases: folder is where the form looks for plugin files, and temp is a
// Tmp.tmp beside the program whose absence or unchanged content shows that plugins are read in
// memory.
struct Catalogue : ::testing::Test {
    const std::string folder = plugins::PluginFolder();
    const std::string temp = platform::ExeFolder() + "Tmp.tmp";

    // Each test starts from no settings and a freshly made, empty plugins folder; a stale Tmp.tmp
    // is removed so a later Exists(temp) can only see a file the code under test wrote.
    void SetUp() override
    {
        testing_support::ForgetSettings();
        RemoveTree(folder);
        DeleteFileA(temp.c_str());
        // CreateDirectoryA fails when the folder already exists, so this also checks that
        // RemoveTree really removed it.
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    }
    // Undoes the same three things so no later test or run meets these plugin files or marks.
    void TearDown() override
    {
        RemoveTree(folder);
        DeleteFileA(temp.c_str());
        testing_support::ForgetSettings();
    }
    // ASSERT_TRUE in a void helper only returns from Add, so after a failed write the test still
    // runs on with one plugin fewer.
    void Add(const std::string& file, const std::string& text) { ASSERT_TRUE(WritePlugin(folder + "\\" + file, text)); }

    // List text by plugin file name.
    static std::map<std::string, std::string> Listed(const TMainForm& form)
    {
        // Each list item carries a pointer to its full path as Data; the key is the part after the
        // last backslash, and with no backslash find_last_of gives npos, npos + 1 wraps to 0, and
        // the whole path is kept.
        std::map<std::string, std::string> listed;
        for (int i = 0; i < form.Plugins->Count(); ++i) {
            const auto* path = static_cast<const std::string*>(form.Plugins->Data(i));
            // A null Data is reported but skipped, so one bad item does not stop the others from
            // being compared.
            EXPECT_TRUE(path);
            if (path)
                listed[path->substr(path->find_last_of('\\') + 1)] = form.Plugins->Text(i);
        }
        return listed;
    }
};

} // namespace

TEST_F(Catalogue, ListsEveryPluginFileWithNameAndDescription)
{
    Add("cache.plugin", Info("Cache", "Browser cache"));
    Add("empty-description.plugin", Info("Cache", ""));
    // A file with no [Information] section still shows, as an empty name followed by empty
    // brackets.
    Add("no-information.plugin", "[Registry]\r\nR=RootKey: HKEY_CURRENT_USER;\r\n");
    // Enciphered with another key, the text yields no name or description, so this file is listed
    // like the one above rather than dropped.
    ASSERT_TRUE(WriteText(folder + "\\wrong-key.plugin", Enciphered(Info("Other key", "x"), {1, 2, 3})));
    // Only .plugin files are listed: plain.txt holds a valid section but is absent from expected.
    ASSERT_TRUE(WriteText(folder + "\\plain.txt", Info("Not a plugin", "")));
    // This Tmp.tmp must come through the form's start unchanged; the check at the end compares its
    // text.
    ASSERT_TRUE(WriteText(temp, Info("Another copy's", "")));
    TMainForm form;
    const std::map<std::string, std::string> expected = {
        {"cache.plugin", "Cache (Browser cache)"},
        {"empty-description.plugin", "Cache ()"}, // two plugins of one name, each with its own file
        {"no-information.plugin", " ()"},
        {"wrong-key.plugin", " ()"},
    };
    EXPECT_EQ(Listed(form), expected);
    // Every Data path starts with the plugins folder and a backslash, so items hold full paths,
    // not bare names.
    for (int i = 0; i < form.Plugins->Count(); ++i)
        EXPECT_EQ(static_cast<const std::string*>(form.Plugins->Data(i))->substr(0, folder.size() + 1), folder + "\\");
    EXPECT_EQ(testing_support::ReadText(temp), Info("Another copy's", ""))
        << "plugins are read in memory: a Tmp.tmp of another copy is neither read nor deleted";
}

TEST_F(Catalogue, AnUnreadablePluginIsNamedAndStopsNothingElse)
{
    Add("a.plugin", Info("A", "first"));
    Add("held.plugin", Info("Held", ""));
    Add("z.plugin", Info("Z", "last"));
    // Share mode 0 denies every other open, so the form's read of held.plugin fails while the
    // other two files succeed.
    HANDLE held = CreateFileA((folder + "\\held.plugin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::unique_ptr<TMainForm> form = std::make_unique<TMainForm>();
    // The handle is closed only after the form is built, because the list is read when the form is
    // made, not later.
    CloseHandle(held);
    const auto listed = Listed(*form);
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed.at("a.plugin"), "A (first)");
    EXPECT_EQ(listed.at("z.plugin"), "Z (last)");
    // The failing item falls back to its file name and puts the open error, with the full path,
    // where the description would go.
    EXPECT_TRUE(listed.at("held.plugin").starts_with("held.plugin (Cannot open the plugin file \"" + folder +
                                                     "\\held.plugin\""))
        << listed.at("held.plugin");
    // Even when a read fails, no Tmp.tmp is left behind.
    EXPECT_FALSE(Exists(temp));
}

TEST_F(Catalogue, InformationBoxShowsFourLines)
{
    Add("one.plugin", Info("Cache", "Browser cache", "Kelvaro", "1.2"));
    // two.plugin has only a Name, so its box shows Description, Provider and Version as empty.
    Add("two.plugin", "[Information]\r\nName=Bare\r\n");
    TMainForm form;
    ASSERT_EQ(form.Plugins->Count(), 2);
    const std::string none = "No plugin selected. Please select a plugin from the list at the top.";
    EXPECT_EQ(form.PluginInfo->Caption(), none);
    form.PluginsClick();
    EXPECT_EQ(form.PluginInfo->Caption(), none) << "a click with nothing selected";

    // The test does not fix the list order, so each item's text decides which caption is expected.
    for (int i = 0; i < 2; ++i) {
        form.Plugins->SetItemIndex(i);
        form.PluginsClick();
        const bool one = form.Plugins->Text(i) == "Cache (Browser cache)";
        EXPECT_EQ(form.PluginInfo->Caption(), one ? "Plugin name: Cache\r\nDescription: Browser cache\r\nProvider: Kelvaro\r\nVersion: 1.2"
                                                  : "Plugin name: Bare\r\nDescription: \r\nProvider: \r\nVersion: ");
        EXPECT_FALSE(Exists(temp)) << "no Tmp.tmp after a click";
    }

    // Read afresh on every click; a file that has gone raises and leaves the box as it was.
    const std::string shown = form.PluginInfo->Caption();
    // Item 1 was the last one shown in the loop; deleting its file makes the next click re-read a
    // file that is gone.
    const auto* path = static_cast<const std::string*>(form.Plugins->Data(1));
    ASSERT_TRUE(DeleteFileA(path->c_str()));
    // PluginsClick lets the EPluginFileError out rather than catching it, and the caption set
    // before stays.
    EXPECT_THROW(form.PluginsClick(), plugins::EPluginFileError);
    EXPECT_EQ(form.PluginInfo->Caption(), shown);
}

TEST_F(Catalogue, SelectAllDeselectAllAndMarksByPosition)
{
    // Each plugin's Name is its one-letter file stem, which the delete further down relies on.
    for (const char* name : {"a", "b", "c"})
        Add(std::string(name) + ".plugin", Info(name, ""));
    // order keeps the listed texts so the later steps can find each file by its position.
    std::vector<std::string> order;
    {
        TMainForm form;
        ASSERT_EQ(form.Plugins->Count(), 3);
        form.btnSelectAllPluginsClick();
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(form.Plugins->Checked(i));
        form.btnDeselectAllPluginsClick();
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(form.Plugins->Checked(i));
        // Item 0 stays unchecked while items 1 and 2 are checked; this uneven pattern lets the
        // later starts show whether a mark follows the position or the plugin.
        form.Plugins->SetChecked(1, true);
        form.Plugins->SetChecked(2, true);
        for (int i = 0; i < 3; ++i)
            order.push_back(form.Plugins->Text(i));
    } // the marks reach the settings file
    {
        TMainForm form;
        ASSERT_EQ(form.Plugins->Count(), 3);
        // i > 0 gives false, true, true: the same pattern read back from the settings.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(form.Plugins->Checked(i), i > 0);
    }
    // The first listed plugin goes: the one after it takes over the first place's mark.
    ASSERT_TRUE(DeleteFileA((folder + "\\" + order[0].substr(0, 1) + ".plugin").c_str()));
    TMainForm form;
    ASSERT_EQ(form.Plugins->Count(), 2);
    EXPECT_EQ(form.Plugins->Text(0), order[1]);
    EXPECT_FALSE(form.Plugins->Checked(0)) << "position 0 was unchecked";
    // Place 1 keeps its saved checked mark, though a different plugin now fills it.
    EXPECT_TRUE(form.Plugins->Checked(1));
}

TEST_F(Catalogue, APluginAddedLaterShowsAfterTheNextStart)
{
    TMainForm form;
    EXPECT_EQ(form.Plugins->Count(), 0);
    Add("late.plugin", Info("Late", ""));
    // The open form does not rescan the folder; only a form built afterwards sees the new file.
    EXPECT_EQ(form.Plugins->Count(), 0);
    TMainForm next;
    EXPECT_EQ(next.Plugins->Count(), 1);
}

TEST(CatalogueTexts, DownloadPageOpensOnlyWebAddressesAndHelpPagesElseThePluginsFolder)
{
    const struct {
        const char *page, *file, *parameters;
        bool folder;
    } cases[] = {
        {"Kelvaro.chm::/plugins.html", "hh.exe", "\"ms-its:C:\\K\\Kelvaro.chm::/plugins.html\"", false},
        {"https://example.org/plugins?x=1", "https://example.org/plugins?x=1", "", false},
        {"HTTP://example.org/", "HTTP://example.org/", "", false},
        {"Other.chm::/writing/plugins.htm", "hh.exe", "\"ms-its:C:\\K\\Other.chm::/writing/plugins.htm\"", false},
        // No page set (there is no download site), or anything that could start a program or leave
        // the program's folder: the Plugins folder, where plugin files are added by hand.
        {"", "C:\\K\\Plugins", "", true},
        {"C:\\Windows\\System32\\calc.exe", "C:\\K\\Plugins", "", true},
        {"..\\Evil.chm::/x.html", "C:\\K\\Plugins", "", true},
        {"https://example.org/\" & calc", "C:\\K\\Plugins", "", true},
        {"file:///C:/x.exe", "C:\\K\\Plugins", "", true},
    };
    for (const auto& c : cases) {
        // A help page written as name.chm::/path opens through hh.exe with an ms-its: address
        // under the program folder; a web address opens as itself with no parameters, and
        // upper-case HTTP counts too.
        const plugins::TShellOpen open = plugins::DownloadCommand(c.page, "C:\\K\\");
        EXPECT_EQ(open.File, c.file) << c.page;
        EXPECT_EQ(open.Parameters, c.parameters) << c.page;
        EXPECT_EQ(open.PluginFolder, c.folder) << c.page;
    }
}

TEST(CatalogueTexts, DownloadPageIsASettingWithNoneAsDefault)
{
    // Settings are cleared by hand because a plain TEST has no fixture SetUp.
    testing_support::ForgetSettings();
    TMainForm form;
    EXPECT_EQ(form.PluginDownloadPage(), "");
    // The value is written straight into [Settings] of the settings file, and the same form
    // returns it on the next call without restarting.
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "PluginDownloadPage", "https://example.org/more",
                                           TRun::SettingsFileName().c_str()));
    EXPECT_EQ(form.PluginDownloadPage(), "https://example.org/more");
    testing_support::ForgetSettings();
}

// Without a page set, the button says that there is no download site and where plugin files go,
// and opens that folder only when the user says so.
TEST_F(Catalogue, DownloadMorePluginsWithoutASiteTellsWherePluginFilesGo)
{
    TMainForm form;
    std::vector<std::pair<std::string, UINT>> asked;
    // The hook replaces the real message box, records each text and its flags, and answers No, so
    // the folder is not opened.
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT flags) {
        asked.emplace_back(text, flags);
        return IDNO;
    };
    form.btnDownloadMorePlugins->OnClick();
    // The hook is cleared before the checks, so a failing ASSERT cannot leave it set for later
    // tests.
    ui::Application->MessageBoxHook = nullptr;
    ASSERT_EQ(asked.size(), 1u);
    const std::string& text = asked[0].first;
    EXPECT_NE(text.find("no download site"), std::string::npos) << text;
    // The plugins folder path must stand on a line of its own, between two newlines.
    EXPECT_NE(text.find("\n" + plugins::PluginFolder() + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find(".plugin"), std::string::npos) << text;
    // MB_TYPEMASK keeps only the button set, so icon or default-button flags do not affect the
    // check.
    EXPECT_EQ(asked[0].second & MB_TYPEMASK, UINT(MB_YESNO));
}

// A plugin with a warning starts unchecked whatever its place's mark says; checking it shows the
// warning, Cancel unchecks it again, OK keeps it and records that the warning was seen, so that it
// is not shown again and the mark holds at the next start.
TEST_F(Catalogue, AWarningPluginStartsUncheckedAndShowsItsWarningOnce)
{
    Add("plain.plugin", Info("Plain", "x"));
    Add("bags.plugin", Info("Bags", "shell bags") + "Warning=Explorer forgets every folder's view settings.\r\n");
    // Both places are marked in [Plugins] before the form starts; setting Plugin0 and Plugin1
    // covers either order of the two files.
    for (const char* key : {"Plugin0", "Plugin1"})
        ASSERT_TRUE(WritePrivateProfileStringA("Plugins", key, "1", TRun::SettingsFileName().c_str()));
    std::vector<std::string> asked;
    // answer is captured by reference, so changing it later changes what the next message box
    // returns.
    int answer = IDCANCEL;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        asked.push_back(text);
        return answer;
    };
    // Finds an item by the start of its text, since the order of the two plugins is not fixed; -1
    // when nothing matches.
    auto indexOf = [](const TMainForm& form, const std::string& name) {
        for (int i = 0; i < form.Plugins->Count(); ++i)
            if (form.Plugins->Text(i).starts_with(name))
                return i;
        return -1;
    };
    {
        TMainForm form;
        const int bags = indexOf(form, "Bags"), plain = indexOf(form, "Plain");
        ASSERT_TRUE(bags >= 0 && plain >= 0);
        EXPECT_TRUE(form.Plugins->Checked(plain));
        EXPECT_FALSE(form.Plugins->Checked(bags)) << "its warning has not been seen";
        EXPECT_TRUE(asked.empty()) << "nothing is asked at start";

        form.Plugins->SetChecked(bags, true);
        // The check handler is called by hand after SetChecked, as a user's click would call it.
        form.Plugins->OnClickCheck();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].find("Explorer forgets every folder's view settings."), std::string::npos) << asked[0];
        EXPECT_FALSE(form.Plugins->Checked(bags)) << "Cancel unchecks it";

        answer = IDOK;
        form.Plugins->SetChecked(bags, true);
        form.Plugins->OnClickCheck();
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_TRUE(form.Plugins->Checked(bags));
        form.Plugins->SetChecked(bags, false);
        form.Plugins->OnClickCheck();
        form.btnSelectAllPluginsClick();
        // Unchecking and then Select All both pass without another message, because the warning is
        // now recorded as seen.
        EXPECT_EQ(asked.size(), 2u) << "shown once";
        EXPECT_TRUE(form.Plugins->Checked(bags));
        // The marks and the seen warning are saved here, before the next form is built and reads
        // them.
        form.SaveSettings();
        form.ReleasePlugins();
    }
    TMainForm next;
    EXPECT_TRUE(next.Plugins->Checked(indexOf(next, "Bags"))) << "the warning was seen: the mark holds";
    EXPECT_EQ(asked.size(), 2u);
    ui::Application->MessageBoxHook = nullptr;
    next.ReleasePlugins();
}

TEST(CatalogueTexts, ListsShowWarningsAndMissingProgramsAndCleanupsSkipUnseenWarnings)
{
    // The fourth field, false on C, gives the "(not installed)" suffix; a and Bags leave it true.
    const std::vector<plugins::TCatalogueEntry> entries = {
        {"C:\\K\\Plugins\\a.plugin", "A (x)"},
        {"C:\\K\\Plugins\\Bags.plugin", "Bags (y)", "Views are reset.", true, true},
        {"C:\\K\\Plugins\\c.plugin", "C (z)", "", false},
    };
    EXPECT_EQ(plugins::ListLine(entries[0], true), "[x] A (x)");
    // A warning goes on a second line, indented by six spaces under the item.
    EXPECT_EQ(plugins::ListLine(entries[1], false), "[ ] Bags (y)\n      Warning: Views are reset.");
    EXPECT_EQ(plugins::ListLine(entries[2], true), "[x] C (z) (not installed)");
    // The seen-warning key is the file name in lower case, with the folder dropped.
    EXPECT_EQ(plugins::WarningSeenKey(entries[1].Path), "bags.plugin");
    // seen builds a lookup that gives the same answer for every key.
    auto seen = [](bool answer) { return [answer](const std::string&) { return answer; }; };
    // With no warning seen, Bags's saved true becomes false while the other two keep theirs.
    EXPECT_EQ(plugins::EffectiveMarks(entries, {true, true, true}, seen(false)), (std::vector<bool>{true, false, true}));
    // Once the warning is seen, the saved marks pass through unchanged, including the false one.
    EXPECT_EQ(plugins::EffectiveMarks(entries, {true, true, false}, seen(true)), (std::vector<bool>{true, true, false}));
    // A saved list shorter than the entries fills the missing places with false.
    EXPECT_EQ(plugins::EffectiveMarks(entries, {true}, seen(true)), (std::vector<bool>{true, false, false}));
}
