// Damaged settings files: the program-folder file (total, plugin marks, accounts, [Webmail]) and
// the options file (stored properties, placement, the shredder lists), read by the window's own
// LoadSettings and RestoreOptions. No input may crash or hang; bad values give the defaults.
#include <gtest/gtest.h>

#include <cmath>

#include "FuzzSupport.h"
#include "Generator.h"
#include "SettingsFiles.h"
#include "platform/Protect.h"

using settings_test::OptionsPath;
using settings_test::SettingsPath;
using testing_support::WriteText;

namespace {

// Passed to fuzz::TWatchdog below, which brackets the reading of each input between Begin and End.
constexpr DWORD kBoundMs = 10000;
constexpr size_t kMaxStoredLines = 100000; // the store's own bound on a list read from a file

// SetUp routes every message box into boxes and answers IDOK, so a box shown while reading is
// recorded instead of waiting for a click; the tests expect boxes to stay empty.
struct SettingsInputs : settings_test::SettingsFilesTest {
    std::vector<std::string> boxes;
    void SetUp() override
    {
        SettingsFilesTest::SetUp();
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
    }
    // A fresh window that has read the two files as given ("" leaves a file out).
    static std::unique_ptr<TMainForm> Loaded(const std::string& program, const std::string& options)
    {
        // Both files go first, so a file left out as "" is truly absent and nothing from the
        // previous case is read again.
        settings_test::RemoveSettingsFiles();
        if (!program.empty())
            WriteText(SettingsPath(), program);
        if (!options.empty())
            WriteText(OptionsPath(), options);
        // A new window for each call, so no value read by an earlier case can stand in for a
        // default.
        auto form = std::make_unique<TMainForm>();
        // The program-folder file is read before the options file, the same order the fuzz test
        // uses.
        form->LoadSettings();
        form->RestoreOptions();
        return form;
    }
};

// The Caption of each account item, in list order, which is what the cases' logins compare
// against.
std::vector<std::string> Logins(const TMainForm& form)
{
    std::vector<std::string> logins;
    for (int i = 0; i < form.EmailAccounts->Count(); ++i)
        logins.push_back(form.EmailAccounts->Item(i).Caption);
    return logins;
}

} // namespace

TEST_F(SettingsInputs, BadValuesGiveTheDefaults)
{
    using Lines = std::vector<std::string>;
    // One account at index 0 only, so any count above 1 points at items the section does not hold.
    const std::string account = "\r\nLogin0=a\r\nPassword0=b\r\nProvider0=GMail\r\n";
    // One list item at index 0 only, the list counterpart of account.
    const std::string list = "\r\nItem0=C:\\kvfuzz-nowhere\\x\r\n";
    // Each row gives both file texts and what must come of them: the logins, the FilesToErase
    // items and TotalFreedMB. From the rows, a count past the real items yields "?" for each
    // missing login and "" for each missing list item, while any count the parse rejects yields
    // none at all.
    const struct {
        const char* what;
        std::string program, options;
        Lines logins, files;
        long double total;
    } cases[] = {
        {"an overflowing account count", "[Accounts]\r\nTotal=99999999999" + account, "", {}, {}, 0},
        {"a negative account count", "[Accounts]\r\nTotal=-1" + account, "", {}, {}, 0},
        {"a count beyond the bound", "[Accounts]\r\nTotal=100001" + account, "", {}, {}, 0},
        {"a count with blanks and a sign", "[Accounts]\r\nTotal= +1 " + account, "", {"a"}, {}, 0},
        {"a count that is no number", "[Accounts]\r\nTotal=1x" + account, "", {}, {}, 0},
        {"a count beyond the items", "[Accounts]\r\nTotal=2" + account, "", {"a", "?"}, {}, 0},
        {"a count beyond the section's keys", "[Accounts]\r\nTotal=50000" + account, "", {}, {}, 0},
        {"a duplicated count: the first counts", "[Accounts]\r\nTotal=1\r\nTotal=5" + account, "", {"a"}, {}, 0},
        {"a missing section", "[Settings]\r\nTotalFree=2", "", {}, {}, 2},
        {"an overflowing total", "[Settings]\r\nTotalFree=1e99999", "", {}, {}, 0},
        {"a total that is no number", "[Settings]\r\nTotalFree=lots", "", {}, {}, 0},
        {"a negative total", "[Settings]\r\nTotalFree=-5", "", {}, {}, 0},
        {"binary bytes", std::string("\0\xff\x01", 3) + "[Accounts" + std::string(1, '\0') + "]\r\nTotal=1" + account,
         std::string("\xfe\xff\0\0", 4), {}, {}, 0},
        {"an overflowing list count", "", "[Settings.FilesToErase_Items]\r\nCount=4294967296" + list, {}, {}, 0},
        {"a negative list count", "", "[Settings.FilesToErase_Items]\r\nCount=-1" + list, {}, {}, 0},
        {"a list count beyond the bound", "", "[Settings.FilesToErase_Items]\r\nCount=100001" + list, {}, {}, 0},
        {"a list count beyond the section's keys", "", "[Settings.FilesToErase_Items]\r\nCount=99999" + list, {}, {}, 0},
        {"a list count beyond the items", "", "[Settings.FilesToErase_Items]\r\nCount=2" + list, {}, {"C:\\kvfuzz-nowhere\\x", ""}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto form = Loaded(c.program, c.options);
        // Only rows that have a program file and no NUL byte are repeated with long lines.
        if (!c.program.empty() && c.program.find('\0') == std::string::npos) {
            // The same with a line too long for the profile functions in front of each section.
            std::string longLines = c.program;
            // Each pass puts 40000 'L' characters and CRLF (40002 characters) before a '['. That
            // moves the bracket 40002 places on, so adding 40003 resumes the search just past it.
            // For example, a bracket at 0 ends up at 40002 and the next search starts at 40003.
            for (size_t at = 0; (at = longLines.find('[', at)) != std::string::npos; at += 40003)
                longLines.insert(at, std::string(40000, 'L') + "\r\n");
            // The long-line copy must give the same logins and total as the plain one.
            const auto again = Loaded(longLines, c.options);
            EXPECT_EQ(Logins(*again), c.logins);
            EXPECT_EQ(again->Run().TotalFreedMB, c.total);
        }
        EXPECT_EQ(Logins(*form), c.logins);
        EXPECT_EQ(form->FilesToErase->Items(), c.files);
        // An exact compare of a long double, so the stored total must come out as exactly 0 or 2.
        EXPECT_EQ(form->Run().TotalFreedMB, c.total);
    }

    // Values of the options file that are not what their property takes.
    const auto form = Loaded("", "[Settings]\r\nchkClearCookies_Checked=Maybe\r\nchkAutorun_Checked=1\r\n"
                                 "trackEraseLevel_Position=99999999999\r\n"
                                 "radioSecureErase_Checked=\r\nNormPos=a,b,c,d\r\n");
    // The row "Maybe" must leave the box in its checked default, while an empty value and "1" both
    // read as unchecked.
    EXPECT_TRUE(form->chkClearCookies->Checked()) << "not True or False: left at its default";
    EXPECT_FALSE(form->chkAutorun->Checked());
    EXPECT_FALSE(form->radioSecureErase->Checked());
    EXPECT_EQ(form->trackEraseLevel->Position(), form->trackEraseLevel->Min()) << "an overflowing number reads as 0";
    // This covers every row above as well, since boxes is filled for the whole test.
    EXPECT_TRUE(boxes.empty());
}

// The [Webmail] keys are the user's own (written by hand): the store's writes keep them.
TEST_F(SettingsInputs, TheStoreKeepsTheWebmailKeys)
{
    // Only [Webmail] exists before the load, so every other key in the file after the save was
    // written by SaveSettings.
    WriteText(SettingsPath(), "[Webmail]\r\nBrowser=C:\\b\\browser.exe\r\nYahooMailStartPage=https://mail.yahoo.com/x\r\n");
    {
        TMainForm form;
        form.LoadSettings();
        form.EmailAccounts->Add("jane").SubItems = {"GMail", "pw"};
        form.SaveSettings();
    }
    // Both hand-written values must come back unchanged beside the new account's Login0.
    EXPECT_EQ(settings_test::IniValue(SettingsPath(), "Webmail", "Browser"), "C:\\b\\browser.exe");
    EXPECT_EQ(settings_test::IniValue(SettingsPath(), "Webmail", "YahooMailStartPage"), "https://mail.yahoo.com/x");
    EXPECT_EQ(settings_test::IniValue(SettingsPath(), "Accounts", "Login0"), "jane");
}

TEST_F(SettingsInputs, NoCrashNoHangAndBoundedResults)
{
    // The message for each input names its index and the seed, so a failing input can be reported
    // by those two numbers.
    const unsigned long long count = fuzz::Setting("KELVARO_FUZZ_SETTINGS", 400), seed = fuzz::Seed();
    fuzz::TWatchdog dog(kBoundMs);
    std::map<std::string, unsigned long long> kinds;
    unsigned long long withAccounts = 0, withLists = 0, saved = 0;
    const DWORD started = GetTickCount();
    // One window serves every input, so each load runs over whatever the previous input left in
    // it. The bounds below are checked after every load.
    TMainForm form;
    // The loop stops once an ASSERT has failed, for example when a file cannot be written.
    for (unsigned long long i = 0; i < count && !HasFatalFailure(); ++i) {
        const fuzz::TSettingsInput in = fuzz::SettingsInput(seed, i);
        ++kinds[in.Kind];
        ASSERT_TRUE(WriteText(SettingsPath(), in.Program));
        ASSERT_TRUE(WriteText(OptionsPath(), in.Options));
        const std::string what = "settings input " + std::to_string(i) + " (" + in.Kind + ", seed " + std::to_string(seed) + ")";
        dog.Begin(what);
        try {
            form.LoadSettings();
            form.RestoreOptions();
            // Every tenth input is also written back and read again: what was read survives.
            if (i % 10 == 0) {
                // Only the sizes of these snapshots are compared after the round trip, not the
                // texts.
                const std::vector<std::string> logins = Logins(form), files = form.FilesToErase->Items(),
                                               dirs = form.DirectoriesToErase->Items();
                form.SaveSettings();
                form.SaveOptions();
                form.LoadSettings();
                form.RestoreOptions();
                EXPECT_EQ(Logins(form).size(), logins.size()) << what;
                EXPECT_EQ(form.FilesToErase->Items().size(), files.size()) << what;
                EXPECT_EQ(form.DirectoriesToErase->Items().size(), dirs.size()) << what;
                ++saved;
            }
        } catch (const std::exception& error) {
            ADD_FAILURE() << what << " threw: " << error.what();
        }
        dog.End();
        // The count is cast so it compares against the store's size_t bound.
        EXPECT_LE(size_t(form.EmailAccounts->Count()), kMaxStoredLines) << what;
        EXPECT_LE(form.FilesToErase->Items().size(), kMaxStoredLines) << what;
        EXPECT_LE(form.DirectoriesToErase->Items().size(), kMaxStoredLines) << what;
        EXPECT_TRUE(std::isfinite(form.Run().TotalFreedMB) && form.Run().TotalFreedMB >= 0) << what;
        EXPECT_GE(form.trackEraseLevel->Position(), form.trackEraseLevel->Min()) << what;
        EXPECT_LE(form.trackEraseLevel->Position(), form.trackEraseLevel->Max()) << what;
        // Shows the text of the first box recorded, if any.
        EXPECT_TRUE(boxes.empty()) << what << ": " << (boxes.empty() ? "" : boxes.front());
        // Inputs that gave accounts or lists are counted for the printed figures.
        withAccounts += form.EmailAccounts->Count() > 0;
        withLists += !form.FilesToErase->Items().empty() || !form.DirectoriesToErase->Items().empty();
    }
    std::string extra = ", read with accounts " + std::to_string(withAccounts) + ", with shredder lists " +
                        std::to_string(withLists) + ", written back and read again " + std::to_string(saved) + ", kinds:";
    for (const auto& [kind, n] : kinds)
        extra += " " + kind + " " + std::to_string(n);
    // The elapsed milliseconds are turned into seconds for the report.
    fuzz::PrintFigures("settings", count, seed, (GetTickCount() - started) / 1000.0, dog, extra);
}
