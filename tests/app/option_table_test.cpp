// The option table (run/Options.def) against the window it builds: every row bound to its control
// with the window's caption, default and place; ReadOptions giving what the window's restore
// gives, damaged files included; every option stored by the window and read back by the engine;
// and kelvaro-cli's listing of the table.
#include <gtest/gtest.h>

#include <variant>

#include "SettingsFiles.h"
#include "console/Console.h"
#include "app/Settings.h"
#include "run/OptionsFile.h"

using namespace settings_test;
using Strings = std::vector<std::string>;

namespace {

// Renders one option's value as text, so that values of different kinds compare as strings: rows
// that IsChecked accepts give "True" or "False", number rows give their decimal, and every other
// row gives its items, each in brackets, inside braces. The list {"a", ""} gives "{[a][]}", so an
// empty item stays visible and an empty list reads "{}".
std::string Text(const TOptions& options, const TOptionRow& row)
{
    if (row.IsChecked())
        return options.Checked(row.Key) ? "True" : "False";
    if (row.IsNumber())
        return std::to_string(options.Number(row.Key));
    // Without the brackets the list ["ab"] and the list ["a", "b"] would both read "{ab}"; with
    // them they read "{[ab]}" and "{[a][b]}".
    std::string lines = "{";
    for (const std::string& line : options.Items(row.Key))
        lines += "[" + line + "]";
    return lines + "}";
}

// One line "key: a / b" for each option whose values differ.
std::string Differences(const TOptions& a, const TOptions& b)
{
    // Empty text means the two agree on every row of the table; values outside the table are never
    // compared.
    std::string text;
    for (const TOptionRow& row : OptionTable())
        if (Text(a, row) != Text(b, row))
            text += std::string(row.Key) + ": " + Text(a, row) + " / " + Text(b, row) + "\n";
    return text;
}

// Drops every '&' from a control's caption, so a caption that carries accelerator marks compares
// equal to the table's caption, which the test takes as written.
std::string Plain(std::string caption)
{
    std::erase(caption, '&');
    return caption;
}

} // namespace

using OptionTableTest = SettingsFilesTest;

// The window's check boxes and radio buttons, page by page in the order it makes them, are the
// table's rows in its order, with their captions and defaults; each row's control carries its key
// as its name and lies on the row's page; the frames carry the groups' captions.
TEST_F(OptionTableTest, TheWindowIsBuiltFromTheTable)
{
    // A window that has restored nothing yet must already hold the table's defaults on every row.
    TMainForm form;
    EXPECT_EQ(Differences(form.CurrentOptions(), TOptions::Defaults()), "");
    for (const TOptionPage& page : OptionPages()) {
        SCOPED_TRACE(std::string(page.Name));
        // The page's Index picks the notebook page, and that panel must carry the page's Name.
        const ui::TPanel* panel = form.Notebook->Page(page.Index);
        EXPECT_EQ(panel->Name, page.Name);
        // shown collects the check boxes and radio buttons in creation order, listed the matching
        // table rows in table order, frames the group boxes' captions and groups the table's group
        // captions. Comparing the vectors checks order as well as content.
        std::vector<std::string> shown, listed, frames, groups;
        for (const ui::TControl* c : panel->Controls()) {
            // Sliders, spin edits and list boxes stay out of shown; their rows are checked one by
            // one through OptionControl below.
            if (dynamic_cast<const ui::TCheckBox*>(c) || dynamic_cast<const ui::TRadioButton*>(c))
                shown.push_back(c->Name + " " + Plain(c->Caption()));
            if (dynamic_cast<const ui::TGroupBox*>(c))
                frames.push_back(c->Caption());
        }
        // A group with an empty caption has no frame, so it is left out of the expected captions.
        for (const TOptionGroup& group : OptionGroups())
            if (group.Page == page.Id && !group.Caption.empty())
                groups.emplace_back(group.Caption);
        // A row belongs to the page of its group; rows of other pages are skipped here and checked
        // when their own page comes round.
        for (const TOptionRow& row : OptionTable()) {
            if (OptionGroup(row.Group).Page != page.Id)
                continue;
            if (row.IsChecked())
                listed.push_back(std::string(row.Key) + " " + std::string(row.Caption));
            // The control found for the row must be named after the row's key, must be a placed
            // control on this page's panel, and must be of the class its Kind asks for.
            ui::TComponent& control = OptionControl(form, row);
            EXPECT_EQ(control.Name, row.Key);
            auto* placed = dynamic_cast<ui::TControl*>(&control);
            // A component that is not a control has no parent to test, so the test stops here
            // instead of dereferencing null.
            ASSERT_NE(placed, nullptr) << row.Key;
            EXPECT_EQ(placed->Parent(), panel) << row.Key;
            // Each Kind maps to one control class: Check to a check box, Radio to a radio button,
            // Slider to a track bar, Number to a spin edit, and any other kind, List included, to
            // a list box.
            const bool kindFits = row.Kind == TOptionKind::Check    ? dynamic_cast<ui::TCheckBox*>(placed) != nullptr
                                  : row.Kind == TOptionKind::Radio  ? dynamic_cast<ui::TRadioButton*>(placed) != nullptr
                                  : row.Kind == TOptionKind::Slider ? dynamic_cast<ui::TTrackBar*>(placed) != nullptr
                                  : row.Kind == TOptionKind::Number ? dynamic_cast<ui::TSpinEdit*>(placed) != nullptr
                                                                    : dynamic_cast<ui::TListBox*>(placed) != nullptr;
            EXPECT_TRUE(kindFits) << row.Key;
        }
        EXPECT_EQ(shown, listed);
        EXPECT_EQ(frames, groups);
    }
    // The ranges the number controls take are the table's.
    EXPECT_EQ(form.trackEraseLevel->Min(), OptionRow("trackEraseLevel").Min);
    EXPECT_EQ(form.trackEraseLevel->Max(), OptionRow("trackEraseLevel").Max);
    EXPECT_EQ(form.editCleanMinutes->MinValue, OptionRow("editCleanMinutes").Min);
    EXPECT_EQ(form.editCleanMinutes->MaxValue, OptionRow("editCleanMinutes").Max);
}

// A file the window stores, or one damaged or written by hand: ReadOptions gives each option the
// value that the window's restore gives its control.
TEST_F(OptionTableTest, ReadOptionsGivesWhatTheWindowRestores)
{
    // Each case writes a file, or none, and pins one option's value. As the table shows, a level
    // outside the slider is clamped (40 gives 32, -4 gives 0). Minutes outside the field fall back
    // to the default (35792 gives 30, while 35791 is kept). With Count=3 and items 0 and 2, the
    // list gets an empty middle line and Item7 is ignored. Count=5 with one item, or Count=-1,
    // gives no list at all.
    const struct {
        const char* name;
        std::string file; // "" for no file at all
        const char* key;  // one value the case pins, as Text gives it
        const char* expected;
    } cases[] = {
        {"no file", "", "editCleanMinutes", "30"},
        {"letter case of keys and values",
         "[Settings]\r\nCHKCLEARCOOKIES_CHECKED=false\r\nchkClearOutlookHistory_Checked=TRUE\r\n"
         "chkcleanmysystem_checked=False\r\n",
         "chkClearOutlookHistory", "True"},
        {"no truth value: the default stays",
         "[Settings]\r\nchkClearCookies_Checked=yes\r\nchkClearTempFiles_Checked=0\r\nchkUseSecureDelete_Checked=\r\n"
         "chkAutorun_Checked=1\r\n",
         "chkClearCookies", "True"},
        {"two radio buttons checked: the later one",
         "[Settings]\r\nradioOnceDay_Checked=False\r\nradioOnceHour_Checked=True\r\nradioOnceMinutes_Checked=True\r\n",
         "radioOnceMinutes", "True"},
        {"no radio button checked",
         "[Settings]\r\nradioNormalDelete_Checked=False\r\nradioSecureErase_Checked=False\r\n"
         "radioOnceDay_Checked=False\r\n",
         "radioNormalDelete", "False"},
        {"both checked: the later of the file's rows",
         "[Settings]\r\nradioSecureErase_Checked=True\r\nradioNormalDelete_Checked=True\r\n", "radioSecureErase",
         "True"},
        {"a level beyond the slider", "[Settings]\r\ntrackEraseLevel_Position=40\r\n", "trackEraseLevel", "32"},
        {"a level below it", "[Settings]\r\ntrackEraseLevel_Position=-4\r\n", "trackEraseLevel", "0"},
        {"a level that is no number", "[Settings]\r\ntrackEraseLevel_Position=nine\r\n", "trackEraseLevel", "0"},
        {"a level", "[Settings]\r\ntrackEraseLevel_Position=7\r\n", "trackEraseLevel", "7"},
        {"minutes the field refuses", "[Settings]\r\neditCleanMinutes_Value=0\r\n", "editCleanMinutes", "30"},
        {"too many minutes", "[Settings]\r\neditCleanMinutes_Value=35792\r\n", "editCleanMinutes", "30"},
        {"minutes that are no number", "[Settings]\r\neditCleanMinutes_Value=45m\r\n", "editCleanMinutes", "30"},
        {"the most minutes", "[Settings]\r\neditCleanMinutes_Value=35791\r\n", "editCleanMinutes", "35791"},
        {"lists, one with a missing item, one with quotes",
         "[Settings.FilesToErase_Items]\r\nCount=3\r\nItem0=C:\\a b\\c.txt\r\nItem2=\"D:\\quoted\"\r\nItem7=x\r\n"
         "[Settings.NeverRemove_Items]\r\nCount=1\r\nItem0=C:\\keep\r\n",
         "FilesToErase", "{[C:\\a b\\c.txt][][D:\\quoted]}"},
        {"a count its section cannot carry",
         "[Settings.DirectoriesToErase_Items]\r\nCount=5\r\nItem0=C:\\only\r\n", "DirectoriesToErase", "{}"},
        {"a count of no lines", "[Settings.NeverRemove_Items]\r\nCount=-1\r\nItem0=C:\\keep\r\n", "NeverRemove", "{}"},
        {"a key twice: the first",
         "[Settings]\r\nchkClearClipboard_Checked=False\r\nchkClearClipboard_Checked=True\r\n", "chkClearClipboard",
         "False"},
    };
    // Every case starts from no settings files, so nothing left by the previous case leaks into
    // this one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveSettingsFiles();
        // An empty file string means no file at all, not an empty file. A failed write stops the
        // test, since the rest would then read no file.
        if (!c.file.empty())
            ASSERT_TRUE(testing_support::WriteText(OptionsPath(), c.file));
        // The engine's side: ReadOptions parses the file with no window involved.
        const TOptions read = ReadOptions(OptionsPath());
        EXPECT_EQ(Text(read, OptionRow(c.key)), c.expected);
        // The window's side: a fresh window restores from the same file, and the whole table, not
        // just the pinned key, must match what ReadOptions gave.
        TMainForm form;
        form.RestoreOptions();
        EXPECT_EQ(Differences(form.CurrentOptions(), read), "") << "window / ReadOptions";
    }
}

// Every option the window stores, each at a value other than its default, is read back by the
// engine as the window held it.
TEST_F(OptionTableTest, EveryOptionGoesFromTheWindowToTheEngine)
{
    // Declared outside the block so the window's values outlive it. The block ends with the window
    // destroyed, so every save it makes is done before ReadOptions reads the file.
    TOptions changed;
    {
        TMainForm form;
        form.RestoreOptions(); // no file: the defaults; saves go through from now on
        // Moves every row off its default according to its kind: a check box is toggled, a slider
        // goes to its Max, a number goes to Min + 1, and a list gets two items.
        for (const TOptionRow& row : OptionTable()) {
            ui::TComponent& control = OptionControl(form, row);
            switch (row.Kind) {
            case TOptionKind::Check: {
                auto& box = dynamic_cast<ui::TCheckBox&>(control);
                box.SetChecked(!box.Checked());
                break;
            }
            case TOptionKind::Radio: break; // below: one radio button of each group moves
            case TOptionKind::Slider: dynamic_cast<ui::TTrackBar&>(control).SetPosition(row.Max); break;
            case TOptionKind::Number: dynamic_cast<ui::TSpinEdit&>(control).SetValue(row.Min + 1); break;
            case TOptionKind::List:
                // The first item carries the row's key, so no two lists hold the same items; the
                // second holds a blank, which must survive the file.
                dynamic_cast<ui::TListBox&>(control).SetItems({"C:\\" + std::string(row.Key), "D:\\two words"});
                break;
            }
        }
        // One radio button per group is checked here rather than in the loop, since checking one
        // unchecks the other buttons of its group.
        form.radioSecureErase->SetChecked(true);
        form.radioOnceMinutes->SetChecked(true);
        // Taken before SaveOptions: this is what the file must give back.
        changed = form.CurrentOptions();
        form.SaveOptions();
        // Removed again so that no autorun entry outlives the test.
        form.DeleteAutorunValue(); // "Load program when Windows starts" wrote it
    }
    const TOptions read = ReadOptions(OptionsPath());
    // Engine and window agree on every row of the table.
    EXPECT_EQ(Differences(read, changed), "");
    // Equality alone would also pass for a row that was never moved, so each row must also differ
    // from its default.
    const TOptions defaults = TOptions::Defaults();
    for (const TOptionRow& row : OptionTable()) {
        // In a group of three radio buttons one keeps its default when another moves.
        if (row.Key != "radioOnceHour") {
            EXPECT_NE(Text(read, row), Text(defaults, row)) << row.Key << " never left its default";
        }
    }
}

// kelvaro-cli --list walks the table: page by page, each option as the window shows it.
TEST_F(OptionTableTest, TheListingOfTheOptions)
{
    // The file mixes valid and damaged values. Lowercase "true" reads as checked. "yes" is no
    // truth value, so chkIE keeps its default. The level 40 lies beyond the slider. Keys the file
    // leaves out keep their defaults.
    ASSERT_TRUE(testing_support::WriteText(
        OptionsPath(), "[Settings]\r\nchkClearCookies_Checked=False\r\nchkClearOutlookHistory_Checked=true\r\n"
                       "radioNormalDelete_Checked=False\r\nradioSecureErase_Checked=True\r\n"
                       "trackEraseLevel_Position=40\r\nradioOnceMinutes_Checked=True\r\neditCleanMinutes_Value=45\r\n"
                       "chkEmergencyBossKey_Checked=False\r\nchkAutorun_Checked=True\r\nchkIE_Checked=yes\r\n"
                       "[Settings.FilesToErase_Items]\r\nCount=2\r\nItem0=C:\\a b\\c.txt\r\nItem1=D:\\x\r\n"
                       "[Settings.NeverRemove_Items]\r\nCount=1\r\nItem0=C:\\keep\r\n"
                       "[Settings.KeepCookies_Items]\r\nCount=1\r\nItem0=example.com\r\n"));
    // ListOptions writes each page's name with a colon, then its rows indented two spaces. Check
    // boxes show "[x]" or "[ ]", radio buttons "(*)" or "( )", and numbers "caption: value". A
    // list shows its caption followed by one line per item, or its caption and "(none)" when
    // empty. The minutes caption carries the current value, 45 here.
    EXPECT_EQ(console::ListOptions(ReadOptions(OptionsPath())),
              "Settings:\n"
              "  [ ] Clear cookies\n"
              "  Keep cookies of these sites:\n"
              "  example.com\n"
              "  [x] Clear browser history\n"
              "  [x] Clear temporary Internet files\n"
              "  [x] Clear hidden INDEX.DAT files (all)\n"
              "  [x] Clear browser typed URLs\n"
              "  [x] Clear visited URLs\n"
              "  [x] Clear AutoComplete forms data\n"
              "  [x] Clear AutoComplete passwords\n"
              "  [ ] Clear browsers' saved passwords\n"
              "  [x] Clear Yahoo! Messenger history\n"
              "  [x] Clear Windows Live history\n"
              "  [x] Clear ICQ history\n"
              "  [x] Clear Trillian history\n"
              "  [x] Clear AIM history\n"
              "  [ ] Use secure file shredder\n"
              "  [ ] Keep no log file (Log.txt)\n"
              "  [x] Clear operating system temporary files\n"
              "  [x] Clear Recycle Bin (securely)\n"
              "  [x] Clear Recent Documents list\n"
              "  [x] Clear operating system Run history\n"
              "  [x] Clear operating system clipboard\n"
              "  [x] Clear Find Files/Folders searches\n"
              "  [x] Clear Microsoft Outlook email history\n"
              "  [x] Clear cached thumbnails on all drives\n"
              "  [x] Clear ScanDisk temporary files\n"
              "  [x] Clear temporary backup (*.BAK) files\n"
              "  [x] Clear system registry backups\n"
              "  [x] Clear system swap files\n"
              "  [x] Clear ScanDisk file fragments (*.CHK)\n"
              "  [ ] Clear files/folders date and time stamp\n"
              "  [x] Internet Explorer\n"
              "  [x] Netscape Navigator\n"
              "  [x] Opera\n"
              "  [x] AOL Explorer\n"
              "  [x] Mozilla Firefox\n"
              "  [x] Google Chrome\n"
              "  [x] Microsoft Edge\n"
              "  [x] Brave\n"
              "  [x] Vivaldi\n"
              "  [x] Chromium\n"
              "File Shredder:\n"
              "  ( ) Normal delete\n"
              "  (*) Secure erase\n"
              "  Passes for each file: 35\n"
              "  Files to erase:\n"
              "  C:\\a b\\c.txt\n"
              "  D:\\x\n"
              "  Directories to erase: (none)\n"
              "Advanced:\n"
              "  [x] Clean my system (Ctrl+Alt+C)\n"
              "  [x] Minimize all windows (Ctrl+Alt+M)\n"
              "  [x] Log off current user (Ctrl+Alt+L)\n"
              "  [x] Shutdown Windows (Ctrl+Alt+X)\n"
              "  [x] Show/hide the program (Ctrl+Alt+P)\n"
              "  [ ] Emergency boss key (Ctrl+Alt+O)\n"
              "  [ ] Run in stealth mode\n"
              "  [ ] Clean when Windows starts up\n"
              "  [ ] Clean when Windows shuts down\n"
              "  [x] Load program when Windows starts\n"
              "  [ ] Load the program to the system tray\n"
              "  [ ] Enable scheduled cleaning\n"
              "  ( ) Clean system once each day\n"
              "  ( ) Clean system once each hour\n"
              "  (*) Clean system once every 45 minutes\n"
              "  Minutes between scheduled cleanups: 45\n"
              "  Never remove:\n"
              "  C:\\keep\n");
}
