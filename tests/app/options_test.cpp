// The options file: the 61 stored properties and the window's placement, when they are restored
// and saved, and what a file that cannot be written does.
#include <gtest/gtest.h>

#include <variant>

#include "SettingsFiles.h"
#include "app/Settings.h"

using namespace settings_test;
using testing_support::ReadText;
using Strings = std::vector<std::string>;

namespace {

// Gathers several lambdas into one visitor. Each base's operator() is brought into scope, so
// std::visit picks the lambda whose parameter fits the active alternative; the template arguments
// are deduced from the initializer.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// Reads every stored property in StoredProps order, so index i of a snapshot, of kKeys and of
// StoredProps names the same property.
std::vector<TPropValue> Snapshot(TMainForm& form)
{
    std::vector<TPropValue> values;
    for (const TStoredProp& prop : StoredProps())
        values.push_back(prop.Get(form));
    return values;
}

// Renders a value for failure messages: a bool as "True" or "False", a string in brackets so its
// leading blanks show, and a list as "{[a][b]}".
std::string Describe(const TPropValue& value)
{
    return std::visit(Overloaded{[](bool b) -> std::string { return b ? "True" : "False"; },
                                 [](int i) { return std::to_string(i); },
                                 [](const std::string& s) { return '[' + s + ']'; },
                                 [](const Strings& lines) {
                                     std::string all = "{";
                                     for (const std::string& l : lines)
                                         all += '[' + l + ']';
                                     return all + "}";
                                 }},
                      value);
}

// Another value of the same kind; the second round moves every property on once more. Round 0
// gives the caption enclosing quotes of its own and the lists entries (one twice); round 1
// empties the lists again.
TPropValue Changed(const TPropValue& value, int round)
{
    // A bool is negated and an int raised by 7, so both move every round; strings and lists are
    // replaced by fixed values that differ between rounds.
    return std::visit(Overloaded{[](bool b) -> TPropValue { return !b; },
                                 [](int i) -> TPropValue { return i + 7; },
                                 [&](const std::string&) -> TPropValue {
                                     // Round 0 stores a caption wrapped in its own quotes, and
                                     // round 1 one with blanks around it, to see what the file
                                     // keeps of each.
                                     return round == 0 ? "\"a caption in quotes\"" : "  a caption with blanks around";
                                 },
                                 [&](const Strings&) -> TPropValue {
                                     // Round 0's list holds one path twice, so duplicates must
                                     // survive. Round 1 empties each list, so an emptied list must
                                     // come back empty instead of keeping round 0's items.
                                     return round == 0 ? Strings{"C:\\one.txt", "D:\\two words\\three", "C:\\one.txt"}
                                                       : Strings{};
                                 }},
                      value);
}

// What the file gives back: the caption without its blanks.
TPropValue Stored(TPropValue value)
{
    // Drops the leading blanks only: "  a caption with blanks around" becomes "a caption with
    // blanks around". Round 0's quoted caption passes through unchanged, so its quotes are
    // expected back.
    if (auto* s = std::get_if<std::string>(&value))
        *s = s->substr(s->find_first_not_of(' '));
    return value;
}

// The window's outer rectangle in screen coordinates; a failed call leaves it all zero.
RECT WindowRect(const TMainForm& form)
{
    RECT rc{};
    GetWindowRect(form.Handle(), &rc);
    return rc;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Writes a rectangle as "left,top,right,bottom" for failure messages.
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Writes one key straight into the options file through the Windows profile API, with no window
// involved, so a test can prepare a file before any window reads it. The section defaults to
// Settings.
void WriteOption(const std::string& key, const char* value, const char* section = "Settings")
{
    WritePrivateProfileStringA(section, key.c_str(), value, OptionsPath().c_str());
}

// The key names of the stored properties, in the order the file holds them.
const char* const kKeys[] = {
    "chkClearAutoCompleteForms_Checked", "chkClearAutoCompletePasswords_Checked", "chkClearBrowserHistory_Checked",
    "chkClearClipboard_Checked", "chkClearCookies_Checked", "chkClearFindHistory_Checked",
    "chkClearHiddenIndexDat_Checked", "chkClearOutlookHistory_Checked", "chkClearRecentDocuments_Checked",
    "chkClearRecycleBin_Checked", "chkClearRunHistory_Checked", "chkClearTempFiles_Checked",
    "chkClearTemporaryInternetFiles_Checked", "chkClearTypedURLs_Checked", "chkClearVisitedURLs_Checked",
    "DirectoriesToErase_Items", "FilesToErase_Items", "radioOnceDay_Checked", "radioOnceHour_Checked",
    "radioOnceMinutes_Checked", "radioNormalDelete_Checked", "radioSecureErase_Checked", "trackEraseLevel_Position",
    "editCleanMinutes_Value", "chkCleanMySystem_Checked", "chkLoadToTray_Checked", "chkScheduledCleaning_Checked",
    "chkMinimizeAllWindows_Checked", "chkLogoffUser_Checked", "chkShutdownWindows_Checked", "chkHideProgram_Checked",
    "chkRunStealth_Checked", "chkCleanOnStartup_Checked", "chkCleanOnShutdown_Checked", "chkAutorun_Checked",
    "ScheduleTimer_Enabled", "ScheduleTimer_Interval", "chkEmergencyBossKey_Checked", "chkUseSecureDelete_Checked",
    "lblTotalFree_Tag", "chkClearICQ_Checked", "chkClearTrillian_Checked", "chkClearYM_Checked",
    "chkClearWindowsLive_Checked", "chkClearAIM_Checked", "chkIE_Checked", "chkNetscape_Checked", "chkOpera_Checked",
    "chkAOL_Checked", "chkFirefox_Checked", "chkClearDateTimeStamp_Checked", "chkClearScanDiskTemp_Checked",
    "chkClearScanDiskFragments_Checked", "chkClearSystemSwap_Checked", "chkClearRegistryBackups_Checked",
    "chkClearThumbnails_Checked", "chkClearTemporaryBackups_Checked", "lblCurrent_Caption", "NeverRemove_Items",
    "chkNoLogFile_Checked", "KeepCookies_Items", "chkChrome_Checked", "chkEdge_Checked", "chkBrave_Checked",
    "chkVivaldi_Checked", "chkChromium_Checked", "chkClearBrowserPasswords_Checked",
};

} // namespace

using Options = SettingsFilesTest;

// Everything the user can set, left in one session, is found in the next: every stored property
// (two rounds, so that each takes a value other than its default at least once), the window's
// place and size, the total, the plugin marks and the accounts.
TEST_F(Options, EverythingSurvivesARestart)
{
    // kKeys and StoredProps must have the same length, since the loops below index both with the
    // same i.
    ASSERT_EQ(std::size(kKeys), StoredProps().size()) << "every stored row, in the file's order";
    std::vector<TPropValue> defaults, expected;
    // changedOnce[i] records whether property i has held a value other than its default after any
    // round.
    std::vector<bool> changedOnce(StoredProps().size(), false);
    const RECT placed{37, 29, 37 + 900, 29 + 720};
    RECT before{};
    // Round 0 records the defaults and changes everything. Round 1 checks what round 0 left and
    // changes everything again. Round 2 only checks what round 1 left. Each round's window is
    // destroyed at the end of the loop body, so the next round starts from the files alone.
    for (int round = 0; round < 3; ++round) {
        TMainForm form;
        form.Show();
        ASSERT_NE(form.Handle(), nullptr);
        if (round == 0) {
            // The first window has no file to restore from, so its values are the defaults.
            defaults = Snapshot(form);
        } else {
            SCOPED_TRACE("round " + std::to_string(round));
            const std::vector<TPropValue> found = Snapshot(form);
            // Each property must come back as the previous round stored it, after Stored trimmed
            // the caption.
            for (size_t i = 0; i < found.size(); ++i)
                EXPECT_EQ(found[i], expected[i]) << StoredProps()[i].Key(form) << ": " << Describe(found[i])
                                                 << " instead of " << Describe(expected[i]);
            // The window must return to the rectangle it had when the previous round closed it.
            EXPECT_TRUE(SameRect(WindowRect(form), before)) << Text(WindowRect(form)) << " instead of " << Text(before);
            // Round r finds the 1234.5 × r that the previous round set before closing, e.g. 2469
            // in round 2, and the label shows the formatted total.
            EXPECT_EQ(form.Run().TotalFreedMB, 1234.5L * round);
            EXPECT_EQ(form.lblTotalFree->Caption(), TRun::FormatMegabytes(1234.5L * round) + " MB");
            // One account is added per round, so round r finds r accounts, the newest named after
            // r.
            ASSERT_EQ(form.EmailAccounts->Count(), round);
            EXPECT_EQ(form.EmailAccounts->Item(round - 1).Caption, "user" + std::to_string(round) + "@example.com");
            EXPECT_EQ(form.EmailAccounts->Item(round - 1).SubItems,
                      (Strings{"Yahoo! Mail", "secret " + std::to_string(round)}));
            // The plugin list is not stored. It is rebuilt here in the same order as before, and
            // only then can the stored marks be applied.
            for (const char* name : {"Alpha", "Beta", "Gamma"})
                form.Plugins->Add(name);
            form.LoadSettings(); // the marks are read by position, once the list is built
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(form.Plugins->Checked(i), i == round) << "plugin " << i;
        }
        // The last round only checks; changing and closing it would test nothing more.
        if (round == 2)
            break;

        // Every property moves to a new value of its own kind, read back through Get, so each
        // change builds on whatever the window holds now.
        for (const TStoredProp& prop : StoredProps())
            prop.Set(form, Changed(prop.Get(form), round));
        // The expectation is what the window holds after the change, less the leading blanks the
        // file does not keep.
        expected = Snapshot(form);
        for (TPropValue& v : expected)
            v = Stored(v);
        // A property counts as changed once it differs from its default after any round's change.
        for (size_t i = 0; i < expected.size(); ++i)
            changedOnce[i] = changedOnce[i] || expected[i] != defaults[i];
        // Round 0 places the window at 37,29 with a size of 900 by 720; round 1 places it at 77,59
        // with a size of 850 by 720.
        SetWindowPos(form.Handle(), nullptr, placed.left + 40 * round, placed.top + 30 * round,
                     placed.right - placed.left - 50 * round, placed.bottom - placed.top, SWP_NOZORDER);
        // The expectation is the rectangle the window reports, not the one asked for.
        before = WindowRect(form);
        form.Run().TotalFreedMB = 1234.5L * (round + 1);
        form.EmailAccounts->Add("user" + std::to_string(round + 1) + "@example.com").SubItems = {
            "Yahoo! Mail", "secret " + std::to_string(round + 1)};
        // Round 0 builds the plugin list here; in round 1 it was already built before
        // LoadSettings.
        if (form.Plugins->Count() == 0)
            for (const char* name : {"Alpha", "Beta", "Gamma"})
                form.Plugins->Add(name);
        // Exactly one plugin is checked, the one the next round expects: index round + 1.
        for (int i = 0; i < 3; ++i)
            form.Plugins->SetChecked(i, i == round + 1);
        form.Close(); // saves the options; the destructor writes the settings file
    }
    // changedOnce is indexed like kKeys, and the size check at the start makes both the same
    // length.
    for (size_t i = 0; i < changedOnce.size(); ++i) {
        // In a group of three radio buttons one cannot leave its default in two rounds of flips.
        if (std::string(kKeys[i]) != "radioOnceHour_Checked") {
            EXPECT_TRUE(changedOnce[i]) << kKeys[i] << " never left its default";
        }
    }
}

TEST_F(Options, TheFirstSaveWithDefaultsWritesEveryKeyInOrder)
{
    {
        // Showing restores from no file and hiding saves, so the file holds exactly the first save
        // with every default.
        TMainForm form;
        form.Show();
        form.Hide();
    }
    // SectionLines gives the section's key and value pairs in file order, so the comparison below
    // checks order as well.
    const auto lines = SectionLines(OptionsPath(), "Settings");
    std::vector<std::string> keys;
    for (const auto& [key, value] : lines)
        keys.push_back(key);
    // The screen size, e.g. "(1920x1080)", is appended to two placement keys, which are written
    // both with and without it.
    char res[32];
    snprintf(res, sizeof res, "(%dx%d)", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The placement keys come first, then every stored property in kKeys order.
    std::vector<std::string> expected = {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos",
                                         std::string("MinMaxPos") + res, "NormPos", std::string("NormPos") + res,
                                         "Visible"};
    for (const char* key : kKeys)
        if (std::string(key).find("_Items") == std::string::npos) // empty lists: their sections only
            expected.push_back(key);
    EXPECT_EQ(keys, expected);
    auto value = [](const std::string& key) { return IniValue(OptionsPath(), "Settings", key); };
    // A few defaults pinned by value: truth values as "True" and "False", numbers in decimal, and
    // the timer interval in milliseconds.
    EXPECT_EQ(value("chkClearCookies_Checked"), "True");
    EXPECT_EQ(value("chkClearOutlookHistory_Checked"), "False");
    EXPECT_EQ(value("chkClearDateTimeStamp_Checked"), "False");
    EXPECT_EQ(value("lblCurrent_Caption"), "(currently selected 3 passes for each file)");
    EXPECT_EQ(value("editCleanMinutes_Value"), "30");
    EXPECT_EQ(value("ScheduleTimer_Interval"), "1000");
    EXPECT_EQ(value("ScheduleTimer_Enabled"), "False");
    // An empty list writes no section at all.
    EXPECT_EQ(ReadText(OptionsPath()).find("FilesToErase_Items]"), std::string::npos);

    // The table and the file agree on the names, the two lists included.
    TMainForm form;
    // Each StoredProps entry must produce the key at the same place in kKeys, so the file's names
    // and the table's names form one list.
    ASSERT_EQ(StoredProps().size(), std::size(kKeys));
    for (size_t i = 0; i < std::size(kKeys); ++i)
        EXPECT_EQ(StoredProps()[i].Key(form), kKeys[i]);
}

TEST_F(Options, ListsGetSectionsOfTheirOwnAndAnEmptiedListStaysEmpty)
{
    {
        // Hide saves the options, so the lists reach the file before the window is destroyed.
        TMainForm form;
        form.Show();
        form.FilesToErase->SetItems({"C:\\a.txt", "C:\\b.txt", "C:\\c.txt"});
        form.DirectoriesToErase->Add("C:\\folder");
        form.Hide();
    }
    // A list gets its own section, named Settings. plus its key, with Count first and then Item0
    // onward in list order.
    EXPECT_EQ(SectionLines(OptionsPath(), "Settings.FilesToErase_Items"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Count", "3"}, {"Item0", "C:\\a.txt"}, {"Item1", "C:\\b.txt"}, {"Item2", "C:\\c.txt"}}));
    {
        TMainForm form;
        form.Show();
        EXPECT_EQ(form.FilesToErase->Items(), (Strings{"C:\\a.txt", "C:\\b.txt", "C:\\c.txt"}));
        // One item is removed, then the rest, so the list ends empty through the window's own
        // buttons.
        form.FilesToErase->SetItemIndex(0);
        form.btnRemoveClick();
        form.btnRemoveAllClick();
        form.Hide();
    }
    // An emptied list must not keep the three items of the earlier save.
    EXPECT_TRUE(SectionLines(OptionsPath(), "Settings.FilesToErase_Items").empty());
    EXPECT_EQ(ReadText(OptionsPath()).find("FilesToErase_Items]"), std::string::npos) << "the section is gone";
    TMainForm form;
    form.Show();
    EXPECT_TRUE(form.FilesToErase->Items().empty());
    // Emptying one list leaves the other list's section alone.
    EXPECT_EQ(form.DirectoriesToErase->Items(), (Strings{"C:\\folder"}));
    form.Hide();
}

// Restoring a property does what the user's change does, and no save during the restore
// overwrites what is not restored yet.
TEST_F(Options, ARestoreActsLikeTheUsersChangeAndSavesNothing)
{
    // chkCleanMySystem's click saves the options, so restoring it would write a half-restored file
    // unless the restore holds saves back.
    WriteOption("chkCleanMySystem_Checked", "False"); // its click saves the options
    WriteOption("trackEraseLevel_Position", "10");    // no caption stored: the track bar sets it
    WriteOption("radioSecureErase_Checked", "True");
    WriteOption("radioOnceMinutes_Checked", "True");
    WriteOption("editCleanMinutes_Value", "45");
    WriteOption("chkRunStealth_Checked", "False");
    WriteOption("chkAutorun_Checked", "True");
    WriteOption("chkOpera_Checked", "False");
    WriteOption("chkClearAIM_Checked", "False");
    WriteOption("ScheduleTimer_Interval", "3600000");
    // The file as written, kept to prove below that the restore leaves it byte for byte.
    const std::string file = ReadText(OptionsPath());

    TMainForm form;
    int autorunClicks = 0;
    // Counts the autorun box's click handling while the window restores.
    form.chkAutorun->OnClick = [&] { ++autorunClicks; };
    form.Show();
    EXPECT_EQ(ReadText(OptionsPath()), file) << "a click handler's save during the restore is skipped";
    EXPECT_FALSE(form.chkCleanMySystem->Checked());
    // The caption comes from the track bar's handling of the restored level, since the file stores
    // no caption; the run's pass count follows it.
    EXPECT_EQ(form.lblCurrent->Caption(), "(currently selected 13 passes for each file)");
    EXPECT_EQ(form.Run().PassCount(), 13);
    EXPECT_TRUE(form.radioSecureErase->Checked());
    EXPECT_FALSE(form.radioNormalDelete->Checked()) << "the sibling radio button is unchecked";
    EXPECT_TRUE(form.radioOnceMinutes->Checked());
    EXPECT_FALSE(form.radioOnceDay->Checked());
    EXPECT_EQ(form.editCleanMinutes->Value(), 45);
    EXPECT_TRUE(form.chkAutorun->Checked());
    EXPECT_EQ(autorunClicks, 1) << "the click handling ran";
    EXPECT_FALSE(form.chkOpera->Checked());
    EXPECT_FALSE(form.chkClearAIM->Checked());
    // The timer interval is restored as stored, in milliseconds.
    EXPECT_EQ(form.ScheduleTimer->Interval(), 3600000u);
    EXPECT_TRUE(form.chkClearCookies->Checked()) << "a missing key leaves the default";

    // After the restore the same click saves.
    form.chkCleanMySystem->SetChecked(true);
    // Once the restore is over, the same click writes the file.
    EXPECT_NE(ReadText(OptionsPath()), file);
    // The saved caption is the one the track bar set during the restore.
    EXPECT_EQ(IniValue(OptionsPath(), "Settings", "lblCurrent_Caption"), "(currently selected 13 passes for each file)");

    // Every later showing restores again, and again saves nothing while it does.
    form.Hide();
    // The file is changed while the window is hidden; the next Show must pick up the changes.
    WriteOption("chkCleanMySystem_Checked", "False");
    WriteOption("chkOpera_Checked", "True");
    const std::string changed = ReadText(OptionsPath());
    form.Show();
    // Showing again restores from the changed file and still writes nothing.
    EXPECT_EQ(ReadText(OptionsPath()), changed);
    EXPECT_FALSE(form.chkCleanMySystem->Checked());
    EXPECT_TRUE(form.chkOpera->Checked()) << "restored after the click that asked for a save";
    form.Hide();
}

TEST_F(Options, ValuesThatDoNotReadAndErrorsLeaveOnePropertyAndTheRestoreGoesOn)
{
    // Several kinds of damage in one file: a truth value that is neither True nor False, truth
    // values in other letter case, a number that is no number, a number with blanks around it, a
    // negative tag, a caption quoted twice, and lists with a missing item or a zero count.
    WriteOption("chkClearTempFiles_Checked", "maybe");
    WriteOption("chkClearRecycleBin_Checked", "FALSE");
    WriteOption("chkUseSecureDelete_Checked", "tRuE");
    WriteOption("editCleanMinutes_Value", "half an hour");
    WriteOption("trackEraseLevel_Position", "  5  ");
    WriteOption("lblTotalFree_Tag", "-4");
    WriteOption("chkClearCookies_Checked", "False"); // its click handling fails
    WriteOption("chkClearFindHistory_Checked", "False");
    WriteOption("lblCurrent_Caption", "\"\"quoted\"\"");
    // Count 3 with no Item1: the list keeps its length, with an empty line in the gap.
    WriteOption("Count", "3", "Settings.FilesToErase_Items");
    WriteOption("Item0", "C:\\a", "Settings.FilesToErase_Items");
    WriteOption("Item2", "C:\\c", "Settings.FilesToErase_Items");
    // Count 0 with an item present: the item is not read.
    WriteOption("Count", "0", "Settings.DirectoriesToErase_Items");
    WriteOption("Item0", "C:\\not read", "Settings.DirectoriesToErase_Items");

    TMainForm form;
    // Restoring chkClearCookies to False runs its click handling, which throws here.
    form.chkClearCookies->OnClick = [] { throw std::runtime_error("the handler failed"); };
    // An item added before Show shows whether the restore replaces the list or leaves it as it is.
    form.DirectoriesToErase->Add("C:\\kept");
    form.Show();
    EXPECT_TRUE(form.chkClearTempFiles->Checked()) << "neither True nor False: left as it is";
    EXPECT_FALSE(form.chkClearRecycleBin->Checked());
    EXPECT_TRUE(form.chkUseSecureDelete->Checked());
    EXPECT_EQ(form.editCleanMinutes->Value(), 30) << "no number: the default stays";
    // The blanks around the number do not stop it reading.
    EXPECT_EQ(form.trackEraseLevel->Position(), 5);
    EXPECT_EQ(form.lblTotalFree->Tag, -4);
    EXPECT_TRUE(form.chkClearCookies->Checked()) << "a failed restore leaves the property as it was";
    EXPECT_FALSE(form.chkClearFindHistory->Checked()) << "and the restore goes on";
    // One pair of enclosing quotes is taken off on reading, so the file's doubled quotes leave one
    // pair.
    EXPECT_EQ(form.lblCurrent->Caption(), "\"quoted\"");
    EXPECT_EQ(form.FilesToErase->Items(), (Strings{"C:\\a", "", "C:\\c"})) << "a missing item is an empty line";
    EXPECT_EQ(form.DirectoriesToErase->Items(), (Strings{"C:\\kept"})) << "Count 0 leaves the list as it is";

    // Written back, the caption keeps its quotes through one more pair.
    form.chkClearCookies->OnClick = nullptr;
    // With the throwing handler gone, hiding saves, and a new window reads the caption back.
    form.Hide();
    TMainForm again;
    again.Show();
    EXPECT_EQ(again.lblCurrent->Caption(), "\"quoted\"");
    again.Hide();
}

// A stored number of minutes the schedule cannot take is damage: the default stays, and the
// schedule stored as on starts on it without a word.
TEST_F(Options, ADamagedNumberOfMinutesReadsAsTheDefaultWithoutAMessage)
{
    std::vector<std::string> boxes;
    // Every message box is recorded and answered with OK, so the test sees any message without a
    // user.
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDOK;
    };
    // Values below the field's range, at zero, one above the most the field takes, the largest
    // int, and no number at all.
    for (const char* stored : {"-5", "0", "35792", "2147483647", "half an hour"}) {
        // Each value starts from forgotten settings, so nothing from the previous value is
        // restored.
        testing_support::ForgetSettings();
        WriteOption("radioOnceMinutes_Checked", "True");
        WriteOption("editCleanMinutes_Value", stored);
        WriteOption("chkScheduledCleaning_Checked", "True");
        TMainForm form;
        form.Show();
        EXPECT_EQ(form.editCleanMinutes->Value(), 30) << stored;
        // The schedule stored as on still starts, on the default number of minutes.
        EXPECT_TRUE(form.ScheduleTimer->Enabled()) << stored;
        // 1800000 ms is the default 30 minutes at 60000 ms each.
        EXPECT_EQ(form.ScheduleTimer->Interval(), 1800000u) << stored;
        form.chkScheduledCleaning->SetChecked(false);
        form.Hide();
    }
    ui::Application->MessageBoxHook = nullptr;
    // Not one message box for any of the five values.
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(Options, NoSaveBeforeTheFirstRestore)
{
    {
        TMainForm form;
        // The first session leaves a file with two values off their defaults.
        form.Show();
        form.chkClearAIM->SetChecked(false);
        form.chkRunStealth->SetChecked(true);
        form.Hide();
    }
    const std::string file = ReadText(OptionsPath());
    ASSERT_NE(file.find("chkClearAIM_Checked=False"), std::string::npos);
    {
        TMainForm form; // never shown: nothing restored, so nothing may be saved
        // Four ways to save: an explicit save, a click on an Advanced box, Close, and the save
        // made at destruction.
        form.SaveOptions();
        form.chkAutorun->SetChecked(true);
        form.Close();
        form.SaveOptionsOnDestroy();
    }
    // Before any restore none of them may write, so the file is unchanged byte for byte.
    EXPECT_EQ(ReadText(OptionsPath()), file);
    TMainForm form;
    form.Show();
    // The first session's values are still the ones restored.
    EXPECT_FALSE(form.chkClearAIM->Checked());
    EXPECT_TRUE(form.chkRunStealth->Checked());
    form.Hide();
}

TEST_F(Options, SavedOnHideCloseAndAdvancedClicksOnly)
{
    TMainForm form;
    form.Show();
    // Deletes the file, runs the action and reports whether the action wrote a new one.
    auto saved = [&](const std::function<void()>& action) {
        DeleteFileA(OptionsPath().c_str());
        action();
        return testing_support::Exists(OptionsPath());
    };
    // Changes on the Settings page, on the File Shredder page and to the schedule's radio buttons
    // write nothing by themselves.
    EXPECT_FALSE(saved([&] { form.chkClearAIM->SetChecked(false); })) << "Settings page";
    EXPECT_FALSE(saved([&] { form.trackEraseLevel->SetPosition(4); })) << "File Shredder page";
    EXPECT_FALSE(saved([&] { form.radioOnceHour->SetChecked(true); })) << "schedule radio buttons";
    // Each of these Advanced-page boxes saves on its click, and the file holds the box's new
    // value.
    for (ui::TCheckBox* box : {form.chkCleanMySystem, form.chkMinimizeAllWindows, form.chkLogoffUser,
                               form.chkShutdownWindows, form.chkHideProgram, form.chkEmergencyBossKey,
                               form.chkRunStealth, form.chkCleanOnStartup, form.chkCleanOnShutdown, form.chkAutorun,
                               form.chkLoadToTray, form.chkScheduledCleaning}) {
        const bool now = !box->Checked();
        EXPECT_TRUE(saved([&] { box->SetChecked(now); })) << box->Name;
        EXPECT_EQ(IniValue(OptionsPath(), "Settings", box->Name + "_Checked"), now ? "True" : "False") << box->Name;
    }
    // The unsaved change on the Settings page is still held in memory.
    EXPECT_FALSE(form.chkClearAIM->Checked());
    EXPECT_TRUE(saved([&] { form.Hide(); })) << "hide";
    EXPECT_FALSE(saved([&] { form.Show(); })) << "show restores; the file's absence changes nothing";
    EXPECT_FALSE(form.chkClearAIM->Checked());
    // Close saves once more, after the Show that wrote nothing.
    EXPECT_TRUE(saved([&] { form.Close(); })) << "close";
}

// The destructor's save: only when nothing was saved since the last restore.
TEST_F(Options, SavedAtDestructionUnlessSavedSinceTheRestore)
{
    {
        // Shown but never hidden or closed, so no save happens before the destructor's.
        TMainForm form;
        form.Show();
        form.chkClearAIM->SetChecked(false);
    }
    ASSERT_TRUE(testing_support::Exists(OptionsPath()))
        << "shown and destroyed without a save in between (FormDestroy starts with SaveOptionsOnDestroy())";
    // The destructor's save carries the change made after the restore.
    EXPECT_NE(ReadText(OptionsPath()).find("chkClearAIM_Checked=False"), std::string::npos);
    {
        // Hide saves, and the file is then deleted, so any further save would recreate it.
        TMainForm form;
        form.Show();
        form.Hide();
        DeleteFileA(OptionsPath().c_str());
    }
    EXPECT_FALSE(testing_support::Exists(OptionsPath())) << "saved since the restore: no second save";
}

TEST_F(Options, PlacementMaximizedAndWithoutAWindow)
{
    RECT normal{};
    {
        TMainForm form;
        form.Show();
        // Places the normal window at 50,40 with a size of 820 by 700.
        SetWindowPos(form.Handle(), nullptr, 50, 40, 820, 700, SWP_NOZORDER);
        normal = WindowRect(form);
        // Maximized, then closed: the file keeps the maximized state and the normal rectangle
        // beneath it.
        ShowWindow(form.Handle(), SW_MAXIMIZE);
        ASSERT_TRUE(IsZoomed(form.Handle()));
        form.Close();
    }
    {
        TMainForm form;
        form.Show();
        EXPECT_TRUE(IsZoomed(form.Handle())) << "the state survives";
        // Restoring from maximized returns to the stored normal rectangle.
        ShowWindow(form.Handle(), SW_RESTORE);
        EXPECT_TRUE(SameRect(WindowRect(form), normal)) << Text(WindowRect(form)) << " instead of " << Text(normal);
        form.Close();
    }
    // Without a window the stored place becomes the bounds it will be created with.
    TMainForm form;
    // With no window yet, RestoreOptions sets the bounds the window will be created with, in
    // 96-DPI units: at 144 DPI a left of 50 pixels becomes MulDiv(50, 96, 144) = 33.
    form.RestoreOptions();
    const int dpi = ui::Application->Dpi();
    EXPECT_EQ(form.Left(), MulDiv(normal.left, 96, dpi));
    EXPECT_EQ(form.Top(), MulDiv(normal.top, 96, dpi));
    EXPECT_EQ(form.Width(), MulDiv(normal.right - normal.left, 96, dpi));
    EXPECT_EQ(form.Height(), MulDiv(normal.bottom - normal.top, 96, dpi));
    form.Show();
    EXPECT_FALSE(IsZoomed(form.Handle())) << "restored to normal before it was closed";
    EXPECT_TRUE(SameRect(WindowRect(form), normal)) << Text(WindowRect(form)) << " instead of " << Text(normal);
    form.Hide();
}

TEST_F(Options, AFileThatCannotBeWrittenIsReportedOnceAndNeverDuringARun)
{
    std::vector<std::string> messages;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        messages.push_back(text);
        return IDOK;
    };
    {
        // A normal session writes both files, whose contents are kept to compare with later.
        TMainForm form;
        form.Show();
        form.Hide();
    }
    const std::string options = ReadText(OptionsPath()), settings = ReadText(SettingsPath());
    ASSERT_FALSE(options.empty());
    ASSERT_FALSE(settings.empty());
    {
        // Both files are locked against writing for the whole session.
        WriteLock optionsLock(OptionsPath()), settingsLock(SettingsPath());
        ASSERT_TRUE(optionsLock.Held() && settingsLock.Held());
        TMainForm form;
        form.Show();
        form.chkClearAIM->SetChecked(false);
        form.Run().TotalFreedMB = 99;
        form.Hide();
        // Hide's failed save brings exactly one message, and it names the options file.
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(OptionsPath()), std::string::npos) << messages[0];
        form.Show();
        form.chkAutorun->SetChecked(true);
        // Further failed saves of either file bring no second message in this session.
        form.SaveSettings();
        EXPECT_EQ(messages.size(), 1u) << "once per session";
        EXPECT_FALSE(form.chkClearAIM->Checked()) << "the values in memory stay";
        EXPECT_EQ(form.Run().TotalFreedMB, 99);
        form.Close();
    } // destruction completes all the same
    // The destructor's saves fail too, and add no message.
    EXPECT_EQ(messages.size(), 1u);
    // Neither locked file was changed.
    EXPECT_EQ(ReadText(OptionsPath()), options);
    EXPECT_EQ(ReadText(SettingsPath()), settings);

    // A failure during a cleanup run waits for a save outside the run.
    messages.clear();
    TMainForm form;
    form.Show();
    // Clears every box SelectAllBoxes returns and checks one added plugin before the file is
    // locked; no message has come so far.
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.Plugins->Add("Test plugin");
    form.Plugins->SetChecked(0, true);
    ASSERT_TRUE(messages.empty());
    WriteLock lock(OptionsPath());
    ASSERT_TRUE(lock.Held());
    bool ranDuringRun = false;
    // Each step of the run records that the window reports a run in progress, then toggles an
    // Advanced box, whose save meets the lock.
    form.Run().OnStep = [&](std::string_view) {
        ranDuringRun = form.Running();
        form.chkCleanOnStartup->SetChecked(!form.chkCleanOnStartup->Checked()); // saves, and fails
    };
    form.PerformCleanup(false);
    ASSERT_TRUE(ranDuringRun);
    EXPECT_TRUE(messages.empty()) << "no message box during a run";
    // The first save outside the run, at Hide, reports the failure once.
    form.Hide();
    EXPECT_EQ(messages.size(), 1u);
    form.Run().OnStep = nullptr;
    // Released so that the window's destruction at the end of the test meets no lock.
    lock.Release();
}

// A standard user cannot write the Windows folder on Windows Vista and later: the options live in
// the user's application-data folder. An older set-up's file in the Windows folder is carried over
// while the new one does not exist, and is then left alone.
TEST_F(Options, LiveInTheUsersAppDataAndAnOlderSetUpsFileCarriesOver)
{
    char appData[MAX_PATH];
    // The current user's roaming application-data folder, as the shell reports it now.
    ASSERT_TRUE(SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)));
    const std::string expected = std::string(appData) + "\\Kelvaro\\Kelvaro.ini";
    // Compared without regard to letter case, as Windows paths are.
    EXPECT_EQ(_stricmp(OptionsPath().c_str(), expected.c_str()), 0) << OptionsPath();
    {
        TMainForm form;
        form.Show();
        form.chkClearAIM->SetChecked(false);
        form.Hide();
    }
    EXPECT_EQ(IniValue(expected, "Settings", "chkClearAIM_Checked"), "False");
    EXPECT_FALSE(testing_support::Exists(LegacyOptionsPath())) << "nothing is written to the Windows folder";

    // An older set-up: only the Windows folder's file.
    RemoveSettingsFiles();
    // A file as an older set-up leaves it: two options and a one-item list, in the Windows folder
    // only.
    const std::string legacy = "[Settings]\r\nchkClearAIM_Checked=False\r\nchkRunStealth_Checked=False\r\n"
                               "[Settings.FilesToErase_Items]\r\nCount=1\r\nItem0=C:\\old\\list.txt\r\n";
    ASSERT_TRUE(testing_support::WriteText(LegacyOptionsPath(), legacy));
    {
        TMainForm form;
        // With no file in the application-data folder, the window reads the older one.
        form.Show();
        EXPECT_FALSE(form.chkClearAIM->Checked()) << "the old file's options";
        EXPECT_EQ(form.FilesToErase->Items(), Strings{"C:\\old\\list.txt"});
        // A change and Hide's save then go to the new file, carrying the old file's values with
        // them.
        form.chkClearICQ->SetChecked(false);
        form.Hide();
    }
    EXPECT_EQ(IniValue(expected, "Settings", "chkClearICQ_Checked"), "False") << "written to the new file";
    EXPECT_EQ(IniValue(expected, "Settings.FilesToErase_Items", "Item0"), "C:\\old\\list.txt");
    EXPECT_EQ(ReadText(LegacyOptionsPath()), legacy) << "the old file is left as it was";

    // From now on the new file is the one read.
    ASSERT_TRUE(testing_support::WriteText(LegacyOptionsPath(), "[Settings]\r\nchkClearICQ_Checked=True\r\n"));
    // The older file now says the opposite, but the new file exists and is the one read.
    TMainForm form;
    form.Show();
    EXPECT_FALSE(form.chkClearICQ->Checked());
    form.Hide();
}
