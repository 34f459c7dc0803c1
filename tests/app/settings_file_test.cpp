// The settings file beside the executable: freed-space total, plugin check marks, accounts.
#include <gtest/gtest.h>

#include "SettingsFiles.h"
#include "platform/Protect.h"
#include "app/AddAccount.h"
#include "run/SettingsFile.h"

using namespace settings_test;
using testing_support::ReadText;
using Lines = std::vector<std::pair<std::string, std::string>>;

namespace {

const LCID enUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
const LCID deDE = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);

void AddAccount(TMainForm& form, const std::string& login, const std::string& provider, const std::string& password)
{
    form.EmailAccounts->Add(login).SubItems = {provider, password};
}

void WriteSetting(const char* section, const std::string& key, const char* value)
{
    WritePrivateProfileStringA(section, key.c_str(), value, SettingsPath().c_str());
}

using Accounts = std::vector<TRun::TAccount>;

Accounts ListedAccounts(const TMainForm& form)
{
    Accounts accounts;
    for (int i = 0; i < form.EmailAccounts->Count(); ++i) {
        const ui::TListItem account = form.EmailAccounts->Item(i);
        accounts.push_back({account.Caption, account.SubItems.at(0), account.SubItems.at(1)});
    }
    return accounts;
}

std::vector<bool> Marks(const TMainForm& form)
{
    std::vector<bool> marks;
    for (int i = 0; i < form.Plugins->Count(); ++i)
        marks.push_back(form.Plugins->Checked(i));
    return marks;
}

// The settings file's lines, each password unprotected (a protected text differs from write to
// write); one that does not unprotect is marked as written in clear.
std::vector<std::string> FileLines()
{
    std::vector<std::string> lines;
    for (const char* section : {"Settings", "Plugins", "Accounts"})
        for (const auto& [key, value] : SectionLines(SettingsPath(), section))
            lines.push_back(std::string(section) + ": " + key + "=" +
                            (key.starts_with("Password") && value != "?"
                                 ? platform::UnprotectText(value).value_or("<in clear> " + value)
                                 : value));
    return lines;
}

} // namespace

TEST(Megabytes, ReadWithTheLocalesSeparators)
{
    struct Case {
        LCID locale;
        const char* text;
        std::optional<Megabytes> value;
    };
    const Case cases[] = {
        {enUS, "1,234.500", 1234.5L},
        {enUS, "0", 0.0L},
        {enUS, "  12.250 ", 12.25L},
        {enUS, "1,234,567.125", 1234567.125L},
        {enUS, "-3.5", -3.5L},
        {deDE, "1.234,500", 1234.5L},
        {deDE, "1.234.567,125", 1234567.125L},
        {enUS, "", std::nullopt},
        {enUS, "?", std::nullopt},
        {enUS, "12 MB", std::nullopt},
        {enUS, "1.2.3", std::nullopt},
        {enUS, "inf", std::nullopt},
        {enUS, "0x10", std::nullopt},
        {enUS, ".", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSettingsFile::ParseMegabytes(c.text, c.locale), c.value) << c.text << " in locale " << c.locale;
    // What FormatMegabytes writes reads back, in either locale.
    for (LCID locale : {enUS, deDE})
        for (Megabytes v : {0.0L, 0.001L, 1234.5L, 987654321.125L})
            EXPECT_EQ(TSettingsFile::ParseMegabytes(TRun::FormatMegabytes(v, locale), locale), v) << locale;
}

using SettingsFile = SettingsFilesTest;

TEST_F(SettingsFile, TotalSurvivesARestartAndAMissingOrBadOneIsZero)
{
    {
        TMainForm form;
        EXPECT_EQ(form.Run().TotalFreedMB, 0) << "no file: no total";
        EXPECT_EQ(form.lblTotalFree->Caption(), TRun::FormatMegabytes(0) + " MB");
        form.Run().TotalFreedMB = 1234.5L;
        form.Run().SessionFreedMB = 7;
    }
    const Lines written = SectionLines(SettingsPath(), "Settings");
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], (std::pair<std::string, std::string>{"TotalFree", TRun::FormatMegabytes(1234.5L)}));
    if (GetUserDefaultLCID() == enUS) {
        EXPECT_EQ(written[0].second, "1,234.500");
    }

    TMainForm form;
    EXPECT_EQ(form.Run().TotalFreedMB, 1234.5L);
    EXPECT_EQ(form.Run().SessionFreedMB, 0);
    EXPECT_EQ(form.lblTotalFree->Caption(), TRun::FormatMegabytes(1234.5L) + " MB");
    EXPECT_EQ(form.lblTotalNow->Caption(), TRun::FormatMegabytes(0) + " MB");

    WriteSetting("Settings", "TotalFree", "a lot");
    form.LoadSettings();
    EXPECT_EQ(form.Run().TotalFreedMB, 0);
    EXPECT_EQ(form.lblTotalFree->Caption(), TRun::FormatMegabytes(0) + " MB");
}

TEST_F(SettingsFile, PluginMarksBelongToPositions)
{
    {
        TMainForm form;
        for (const char* name : {"Alpha", "Beta", "Gamma"})
            form.Plugins->Add(name);
        form.Plugins->SetChecked(1, true);
    }
    EXPECT_EQ(SectionLines(SettingsPath(), "Plugins"), (Lines{{"Plugin0", "0"}, {"Plugin1", "1"}, {"Plugin2", "0"}}));

    // A list that grew at the front: the mark stays with the second position; a missing key and
    // a value that is no number uncheck.
    WriteSetting("Plugins", "Plugin2", "yes");
    TMainForm form;
    for (const char* name : {"New", "Alpha", "Beta", "Gamma"})
        form.Plugins->Add(name);
    for (int i = 0; i < 4; ++i)
        form.Plugins->SetChecked(i, true);
    form.LoadSettings();
    EXPECT_FALSE(form.Plugins->Checked(0));
    EXPECT_TRUE(form.Plugins->Checked(1));
    EXPECT_FALSE(form.Plugins->Checked(2));
    EXPECT_FALSE(form.Plugins->Checked(3));
}

TEST_F(SettingsFile, AccountsInOrderAndStaleKeysAreNeverRead)
{
    {
        TMainForm form;
        AddAccount(form, "first@example.com", "Yahoo! Mail", "one");
        AddAccount(form, "second@example.com", "GMail", "two");
    }
    Lines accounts = SectionLines(SettingsPath(), "Accounts");
    std::vector<std::string> keys;
    for (const auto& [key, value] : accounts)
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"Total", "Login0", "Password0", "Provider0", "Login1", "Password1",
                                              "Provider1"}));
    {
        TMainForm form;
        ASSERT_EQ(form.EmailAccounts->Count(), 2);
        EXPECT_EQ(form.EmailAccounts->Item(1).Caption, "second@example.com");
        EXPECT_EQ(form.EmailAccounts->Item(1).SubItems, (std::vector<std::string>{"GMail", "two"}));
        form.EmailAccounts->Delete(0);
    }
    accounts = SectionLines(SettingsPath(), "Accounts");
    EXPECT_EQ(accounts[0], (std::pair<std::string, std::string>{"Total", "1"}));
    EXPECT_EQ(accounts.size(), 7u) << "Login1, Password1 and Provider1 stay in the file";
    EXPECT_EQ(accounts[1], (std::pair<std::string, std::string>{"Login0", "second@example.com"}));
    {
        TMainForm form;
        ASSERT_EQ(form.EmailAccounts->Count(), 1);
        EXPECT_EQ(form.EmailAccounts->Item(0).SubItems, (std::vector<std::string>{"GMail", "two"}));
    }

    // A "Total" beyond the stored accounts gives accounts made of "?".
    WriteSetting("Accounts", "Total", "3");
    TMainForm form;
    ASSERT_EQ(form.EmailAccounts->Count(), 3);
    EXPECT_EQ(form.EmailAccounts->Item(1).Caption, "second@example.com") << "the stale keys, now inside the count";
    EXPECT_EQ(form.EmailAccounts->Item(2).Caption, "?");
    EXPECT_EQ(form.EmailAccounts->Item(2).SubItems, (std::vector<std::string>{"?", "?"}));
}

// A count outside its bound is damage: no account is read (none made of "?"), and the damaged
// section is written back as it was, so nothing the file held is lost or made up.
TEST_F(SettingsFile, ADamagedAccountTotalReadsNoAccountAndIsNotWrittenBack)
{
    for (const char* damaged : {"100001", "-1", "99999999999", "many"}) {
        SCOPED_TRACE(damaged);
        RemoveSettingsFiles();
        WriteSetting("Accounts", "Total", damaged);
        WriteSetting("Accounts", "Login0", "kept@example.com");
        {
            TMainForm form;
            EXPECT_EQ(form.EmailAccounts->Count(), 0);
        }
        EXPECT_EQ(SectionLines(SettingsPath(), "Accounts"),
                  (Lines{{"Total", damaged}, {"Login0", "kept@example.com"}}));
    }
}

TEST_F(SettingsFile, APlainTextPasswordLoadsAndIsProtectedAtTheNextSave)
{
    WriteSetting("Accounts", "Total", "1");
    WriteSetting("Accounts", "Login0", "me@example.com");
    WriteSetting("Accounts", "Password0", "hunter2 and more");
    WriteSetting("Accounts", "Provider0", "AOL");
    {
        TMainForm form;
        ASSERT_EQ(form.EmailAccounts->Count(), 1);
        EXPECT_EQ(form.EmailAccounts->Item(0).SubItems, (std::vector<std::string>{"AOL", "hunter2 and more"}));
    }
    const std::string file = ReadText(SettingsPath());
    EXPECT_EQ(file.find("hunter2"), std::string::npos) << file;
    TMainForm form;
    ASSERT_EQ(form.EmailAccounts->Count(), 1);
    EXPECT_EQ(form.EmailAccounts->Item(0).SubItems.at(1), "hunter2 and more");
}

TEST_F(SettingsFile, NoPasswordInClearInEitherFile)
{
    const std::vector<std::string> passwords = {"Tr0ub4dor&3", "correct horse battery staple", "p"};
    {
        TMainForm form;
        form.Show();
        for (size_t i = 0; i < passwords.size(); ++i)
            AddAccount(form, "user" + std::to_string(i) + "@example.com", "HotMail", passwords[i]);
        form.Hide(); // the options file is written too
        form.SaveSettings();
    }
    for (const std::string& path : {SettingsPath(), OptionsPath()}) {
        const std::string text = ReadText(path);
        ASSERT_FALSE(text.empty()) << path;
        EXPECT_EQ(text.find(passwords[0]), std::string::npos) << path;
        EXPECT_EQ(text.find(passwords[1]), std::string::npos) << path;
    }
    EXPECT_NE(IniValue(SettingsPath(), "Accounts", "Password2"), "p");
    EXPECT_NE(IniValue(SettingsPath(), "Accounts", "Password2"), "<missing>");
    TMainForm form;
    ASSERT_EQ(form.EmailAccounts->Count(), 3);
    for (size_t i = 0; i < passwords.size(); ++i)
        EXPECT_EQ(form.EmailAccounts->Item(int(i)).SubItems.at(1), passwords[i]);
}

// kelvaro-cli runs beside the open window: each copy adds what it freed to the stored total, and
// neither writes back the plugin marks or the accounts that only the other one changed.
TEST_F(SettingsFile, TwoCopiesAddUpTheirTotalsAndKeepEachOthersChanges)
{
    WriteSetting("Settings", "TotalFree", TRun::FormatMegabytes(20.5L).c_str());
    WriteSetting("Plugins", "Plugin0", "0");
    WriteSetting("Plugins", "Plugin1", "0");
    WriteSetting("Accounts", "Total", "1");
    WriteSetting("Accounts", "Login0", "kept@example.com");
    WriteSetting("Accounts", "Password0", platform::ProtectText("one").value().c_str());
    WriteSetting("Accounts", "Provider0", "GMail");
    {
        TMainForm window;
        for (const char* name : {"Alpha", "Beta"})
            window.Plugins->Add(name);
        window.LoadSettings(); // the marks are read by position, once the list is built
        TSettingsFile console; // kelvaro-cli's, as it reads and writes the file
        console.Load(2);
        window.Plugins->SetChecked(1, true);
        AddAccount(window, "new@example.com", "AOL", "two");
        window.SaveSettings();
        Megabytes consoleTotal = console.Total() + 3; // its cleanup
        ASSERT_TRUE(console.Save(consoleTotal, console.Marks(), console.Accounts()));
        EXPECT_EQ(consoleTotal, 23.5L) << "the total as stored now";
        window.Run().TotalFreedMB += 2;
    } // the console copy ends first, then the window closes
    EXPECT_EQ(IniValue(SettingsPath(), "Settings", "TotalFree"), TRun::FormatMegabytes(25.5L));
    EXPECT_EQ(SectionLines(SettingsPath(), "Plugins"), (Lines{{"Plugin0", "0"}, {"Plugin1", "1"}}));
    TMainForm form;
    ASSERT_EQ(form.EmailAccounts->Count(), 2);
    EXPECT_EQ(form.EmailAccounts->Item(0).Caption, "kept@example.com");
    EXPECT_EQ(form.EmailAccounts->Item(1).Caption, "new@example.com");
    EXPECT_EQ(form.EmailAccounts->Item(1).SubItems, (std::vector<std::string>{"AOL", "two"}));
}

// Saved when they change, not only at the close: a program that is killed, or a second copy that
// starts meanwhile, finds them.
TEST_F(SettingsFile, MarksAndAccountsAreSavedAsTheyChangeAndTheTotalAsARunEnds)
{
    TMainForm form;
    std::vector<std::string> boxes;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        boxes.push_back(text);
        return IDYES;
    };
    form.Plugins->Add("Alpha");
    form.Plugins->SetChecked(0, true);
    form.Plugins->OnClickCheck(); // what a click on the mark fires
    EXPECT_EQ(IniValue(SettingsPath(), "Plugins", "Plugin0"), "1");

    form.AddAccountDialogHook = [](TAddAccountForm& dialog) {
        dialog.Login->SetText("jane@example.org");
        dialog.Password->SetText("s3cret");
        return IDOK;
    };
    form.btnAddAccount->OnClick();
    EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Total"), "1");
    EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Login0"), "jane@example.org");
    form.btnRemoveAllAccounts->OnClick();
    EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Total"), "0");

    // A real run: its freed space is in the file when it ends. An Analyze stores nothing.
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.chkClearClipboard->SetChecked(true);
    form.Run().OnStep = [&](std::string_view step) {
        if (step == "ClearClipboard")
            form.Run().AddFreedBytes(3 * 1048576ull);
    };
    form.PerformCleanup(false);
    EXPECT_EQ(IniValue(SettingsPath(), "Settings", "TotalFree"), TRun::FormatMegabytes(3));
    form.PerformCleanup(true);
    EXPECT_EQ(IniValue(SettingsPath(), "Settings", "TotalFree"), TRun::FormatMegabytes(3));
    EXPECT_EQ(boxes.size(), 1u) << "the question before all accounts are removed";
}

// The window and kelvaro-cli read and write the settings file through one store: from the same
// file they read the same total, marks and accounts, damaged values alike, and a save that
// changes nothing leaves the same file (a password read in clear protected, a damaged count as
// it was).
TEST_F(SettingsFile, TheWindowAndTheEngineStoreReadAndSaveTheSameSettings)
{
    const std::string pw = platform::ProtectText("pw").value();
    const std::string account = "Login0=a\r\nPassword0=" + pw + "\r\nProvider0=GMail\r\n";
    const struct {
        const char* what;
        std::string file;
        Megabytes total;
        std::vector<bool> marks; // of three plugins
        Accounts accounts;
        const char* storedCount; // the account count in the file after the save
    } cases[] = {
        {"no file", "", 0, {false, false, false}, {}, "<missing>"},
        {"a total and marks by position",
         "[Settings]\r\nTotalFree=" + TRun::FormatMegabytes(12.25L) +
             "\r\n[Plugins]\r\nPlugin0=1\r\nPlugin1=yes\r\nPlugin2=1\r\nPlugin3=1\r\n",
         12.25L, {true, false, true}, {}, "<missing>"},
        {"a total below zero", "[Settings]\r\nTotalFree=-5\r\n", 0, {false, false, false}, {}, "<missing>"},
        {"a total that is no number", "[Settings]\r\nTotalFree=lots\r\n", 0, {false, false, false}, {}, "<missing>"},
        {"a protected and a plain-text password",
         "[Accounts]\r\nTotal=2\r\n" + account + "Login1=b\r\nPassword1=in clear\r\nProvider1=AOL\r\n", 0,
         {false, false, false}, {{"a", "GMail", "pw"}, {"b", "AOL", "in clear"}}, "2"},
        {"a count beyond the stored accounts", "[Accounts]\r\nTotal=2\r\n" + account, 0, {false, false, false},
         {{"a", "GMail", "pw"}, {"?", "?", "?"}}, "2"},
        {"a count that is no number", "[Accounts]\r\nTotal=many\r\n" + account, 0, {false, false, false}, {}, "many"},
        {"a count beyond the bound", "[Accounts]\r\nTotal=100001\r\n" + account, 0, {false, false, false}, {},
         "100001"},
        {"a count beyond the section's keys", "[Accounts]\r\nTotal=50\r\n" + account, 0, {false, false, false}, {},
         "50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto seed = [&] {
            RemoveSettingsFiles();
            if (!c.file.empty())
                ASSERT_TRUE(testing_support::WriteText(SettingsPath(), c.file));
        };
        seed();
        std::vector<std::string> savedByWindow;
        {
            TMainForm form;
            for (const char* name : {"A", "B", "C"})
                form.Plugins->Add(name);
            form.LoadSettings(); // the marks are read by position, once the list is built
            EXPECT_EQ(form.Run().TotalFreedMB, c.total);
            EXPECT_EQ(Marks(form), c.marks);
            EXPECT_EQ(ListedAccounts(form), c.accounts);
            form.SaveSettings();
            savedByWindow = FileLines();
        }
        EXPECT_EQ(FileLines(), savedByWindow) << "the close saves nothing more";

        seed();
        TSettingsFile store;
        store.Load(3);
        EXPECT_EQ(store.Total(), c.total);
        EXPECT_EQ(store.Marks(), c.marks);
        EXPECT_EQ(store.Accounts(), c.accounts);
        Megabytes total = store.Total();
        EXPECT_TRUE(store.Save(total, store.Marks(), store.Accounts()));
        EXPECT_EQ(FileLines(), savedByWindow);
        EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Total"), c.storedCount);
        EXPECT_EQ(ReadText(SettingsPath()).find("in clear"), std::string::npos);
    }
}

// kelvaro-cli's store beside the open window: what the window wrote between the store's read and
// its save stays, and the total adds up.
TEST_F(SettingsFile, TheEngineStoreKeepsWhatTheWindowWroteBetweenItsReadAndItsSave)
{
    WriteSetting("Settings", "TotalFree", TRun::FormatMegabytes(20.5L).c_str());
    WriteSetting("Plugins", "Plugin0", "0");
    WriteSetting("Plugins", "Plugin1", "0");
    {
        TMainForm window;
        for (const char* name : {"Alpha", "Beta"})
            window.Plugins->Add(name);
        window.LoadSettings();
        TSettingsFile console;
        console.Load(2);
        window.Plugins->SetChecked(1, true);
        AddAccount(window, "new@example.com", "AOL", "two");
        window.Run().TotalFreedMB += 2; // its cleanup
        window.SaveSettings();
        Megabytes total = console.Total() + 3; // the console's cleanup
        EXPECT_TRUE(console.Save(total, console.Marks(), console.Accounts()));
        EXPECT_EQ(total, 25.5L) << "the total as stored now";
        EXPECT_EQ(console.Total(), 25.5L);
    }
    EXPECT_EQ(IniValue(SettingsPath(), "Settings", "TotalFree"), TRun::FormatMegabytes(25.5L));
    EXPECT_EQ(SectionLines(SettingsPath(), "Plugins"), (Lines{{"Plugin0", "0"}, {"Plugin1", "1"}}));
    TSettingsFile again;
    again.Load(2);
    EXPECT_EQ(again.Marks(), (std::vector<bool>{false, true}));
    EXPECT_EQ(again.Accounts(), (Accounts{{"new@example.com", "AOL", "two"}}));
}

// A damaged count is kept until accounts are saved over it; from then on the count is the
// store's own, and removing the accounts again is saved too: they do not come back.
TEST_F(SettingsFile, AccountsSavedOverADamagedCountCanBeRemovedAgain)
{
    WriteSetting("Accounts", "Total", "many");
    WriteSetting("Accounts", "Login0", "old@example.com");
    TSettingsFile store;
    store.Load(0);
    ASSERT_TRUE(store.Accounts().empty());
    Megabytes total = 0;
    ASSERT_TRUE(store.Save(total, {}, {}));
    EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Total"), "many") << "nothing changed: the damage stays";
    ASSERT_TRUE(store.Save(total, {}, {{"jane@example.org", "GMail", "pw"}}));
    EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Total"), "1");
    ASSERT_TRUE(store.Save(total, {}, {}));
    EXPECT_EQ(IniValue(SettingsPath(), "Accounts", "Total"), "0");
    TSettingsFile again;
    again.Load(0);
    EXPECT_TRUE(again.Accounts().empty());
}
