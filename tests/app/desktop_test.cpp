// Hotkeys, the Modes menu, the desktop actions, the Run value, the schedule, the end of the
// session and the tray icon. No test logs off or shuts down: ExitWindowsHook takes the request.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SettingsFiles.h"
#include "TestSupport.h"
#include "app/Instance.h"
#include "app/Main.h"
#include "platform/Registry.h"
#include "app/Status.h"
#include "ui/Application.h"
#include "ui/Menu.h"
#include "ui/TrayIcon.h"

namespace {

enum { kClean, kBoss, kMinimize, kLogoff, kShutdown, kShowHide };

struct Desktop : ::testing::Test {
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    std::vector<UINT> exits;   // what ExitWindowsEx was asked
    std::vector<std::string> steps;
    std::vector<std::string> boxes; // message boxes shown

    void SetUp() override
    {
        form.ExitWindowsHook = [this](UINT flags) { exits.push_back(flags); };
        form.Run().OnStep = [this](std::string_view step) { steps.emplace_back(step); };
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
        for (ui::TCheckBox* gate : {form.chkCleanMySystem, form.chkEmergencyBossKey, form.chkMinimizeAllWindows,
                                    form.chkLogoffUser, form.chkShutdownWindows, form.chkHideProgram})
            gate->SetChecked(false);
        form.chkClearClipboard->SetChecked(true); // a run then has one step to show for itself
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
    }
    void TearDown() override { ui::Application->MessageBoxHook = nullptr; }
};

// A top-level window of a given class, as a browser would have.
struct TestWindow {
    HWND hwnd = nullptr;
    explicit TestWindow(const char* className, bool visible)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = className;
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, className, "test", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 0, 0, 100, 100,
                               nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    ~TestWindow() { DestroyWindow(hwnd); }
};

} // namespace

TEST(HotKeys, ShortCutWordsGiveKeyAndModifiers)
{
    const struct {
        WORD shortCut, key;
        UINT modifiers;
    } cases[] = {
        {0xC043, 'C', MOD_CONTROL | MOD_ALT}, {0xC04F, 'O', MOD_CONTROL | MOD_ALT}, {0xC04D, 'M', MOD_CONTROL | MOD_ALT},
        {0xC04C, 'L', MOD_CONTROL | MOD_ALT}, {0xC058, 'X', MOD_CONTROL | MOD_ALT}, {0xC050, 'P', MOD_CONTROL | MOD_ALT},
        {0x2041, 'A', MOD_SHIFT},             {0x4070, VK_F1, MOD_CONTROL},       {0x0041, 'A', 0},
    };
    for (const auto& c : cases) {
        WORD key = 0;
        UINT modifiers = 0;
        TMainForm::HotKeyFromShortCut(c.shortCut, key, modifiers);
        EXPECT_EQ(key, c.key) << std::hex << c.shortCut;
        EXPECT_EQ(modifiers, c.modifiers) << std::hex << c.shortCut;
    }
}

TEST_F(Desktop, EachHotKeyIsRegisteredAndItsBoxNamesIt)
{
    const struct {
        int row;
        const char* atom;
        ui::TCheckBox* TMainForm::*gate;
        ui::THotKey* TMainForm::*holder;
        const char* text;
    } rows[] = {
        {kClean, "CleanHotKey", &TMainForm::chkCleanMySystem, &TMainForm::HotKeyClean, "Ctrl+Alt+C"},
        {kBoss, "BossHotKey", &TMainForm::chkEmergencyBossKey, &TMainForm::HotKeyBoss, "Ctrl+Alt+O"},
        {kMinimize, "MinimizeHotKey", &TMainForm::chkMinimizeAllWindows, &TMainForm::HotKeyMinimize, "Ctrl+Alt+M"},
        {kLogoff, "LogoffHotKey", &TMainForm::chkLogoffUser, &TMainForm::HotKeyLogoff, "Ctrl+Alt+L"},
        {kShutdown, "ShutdownHotKey", &TMainForm::chkShutdownWindows, &TMainForm::HotKeyShutdown, "Ctrl+Alt+X"},
        {kShowHide, "ShowHideHotKey", &TMainForm::chkHideProgram, &TMainForm::HotKeyShowHide, "Ctrl+Alt+P"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.atom);
        // The key the box names is the key registered.
        EXPECT_EQ((form.*r.holder)->Key, UINT(std::string_view(r.text).back()));
        EXPECT_EQ((form.*r.holder)->Modifiers, UINT(MOD_CONTROL | MOD_ALT));
        const std::string caption = (form.*r.gate)->Caption();
        EXPECT_TRUE(caption.ends_with(std::string("(") + r.text + ")")) << caption;
        EXPECT_NE(form.HotKeyId(r.row), 0u);
        EXPECT_EQ(form.HotKeyId(r.row), GlobalFindAtomA(r.atom));
    }
    form.UnregisterHotKeys();
    for (const auto& r : rows)
        EXPECT_EQ(GlobalFindAtomA(r.atom), 0) << "the atom is given back: " << r.atom;
}

TEST_F(Desktop, APressedHotKeyRunsItsActionOnlyWhileItsBoxIsChecked)
{
    // Off: nothing happens.
    for (int row : {kClean, kLogoff, kShutdown})
        form.HotKeyPressed(form.HotKeyId(row));
    form.HotKeyPressed(0xBEEF); // no such hotkey
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(exits.empty());

    form.chkCleanMySystem->SetChecked(true);
    form.chkLogoffUser->SetChecked(true);
    form.chkShutdownWindows->SetChecked(true);
    form.HotKeyPressed(form.HotKeyId(kClean));
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"});
    EXPECT_FALSE(form.Run().SimulateOnly) << "a real cleanup, not an Analyze";
    form.HotKeyPressed(form.HotKeyId(kLogoff));
    form.HotKeyPressed(form.HotKeyId(kShutdown));
    EXPECT_EQ(exits, (std::vector<UINT>{EWX_LOGOFF, EWX_SHUTDOWN}));
}

// On many layouts AltGr is Ctrl+Alt: AltGr+L types a Polish l with stroke, AltGr+X a z acute,
// AltGr+C a c acute. A hotkey that comes with the right Alt key down is a character typed.
TEST_F(Desktop, AHotKeyThatComesWithTheRightAltKeyDownDoesNothing)
{
    for (ui::TCheckBox* gate : {form.chkCleanMySystem, form.chkEmergencyBossKey, form.chkMinimizeAllWindows,
                                form.chkLogoffUser, form.chkShutdownWindows, form.chkHideProgram})
        gate->SetChecked(true);
    std::vector<int> asked;
    bool rightAlt = true;
    form.KeyDownHook = [&](int key) {
        asked.push_back(key);
        return key == VK_RMENU && rightAlt;
    };
    ASSERT_FALSE(form.Visible());
    for (int row : {kClean, kLogoff, kShutdown, kShowHide, kBoss, kMinimize})
        form.HotKeyPressed(form.HotKeyId(row));
    EXPECT_TRUE(steps.empty()) << "no cleanup";
    EXPECT_TRUE(exits.empty()) << "no log-off, no shut-down";
    EXPECT_FALSE(form.Visible()) << "the window stays as it was";
    EXPECT_NE(std::find(asked.begin(), asked.end(), VK_RMENU), asked.end());

    // The same keys with the left Alt key: the commands.
    rightAlt = false;
    form.HotKeyPressed(form.HotKeyId(kClean));
    form.HotKeyPressed(form.HotKeyId(kLogoff));
    form.HotKeyPressed(form.HotKeyId(kShutdown));
    form.HotKeyPressed(form.HotKeyId(kShowHide));
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"});
    EXPECT_EQ(exits, (std::vector<UINT>{EWX_LOGOFF, EWX_SHUTDOWN}));
    EXPECT_TRUE(form.Visible());
}

TEST_F(Desktop, ShowHideKeyWithItsBoxOffOnlyBringsTheProgramBack)
{
    ASSERT_FALSE(form.Visible());
    form.HotKeyPressed(form.HotKeyId(kShowHide));
    EXPECT_TRUE(form.Visible()) << "a hidden program comes back";
    form.HotKeyPressed(form.HotKeyId(kShowHide));
    EXPECT_TRUE(form.Visible()) << "but is never hidden by it";
    form.chkHideProgram->SetChecked(true);
    form.HotKeyPressed(form.HotKeyId(kShowHide));
    EXPECT_FALSE(form.Visible());
    form.HotKeyPressed(form.HotKeyId(kShowHide));
    EXPECT_TRUE(form.Visible());
}

TEST_F(Desktop, TheBossKeyTogglesBrowserWindowsOnly)
{
    TestWindow browser("Kelvaro_IEFrame_test", true), hiddenBrowser("OpWindowTest", false),
        other("iEFrame lower case", true);
    form.chkEmergencyBossKey->SetChecked(true);
    form.HotKeyPressed(form.HotKeyId(kBoss));
    EXPECT_FALSE(IsWindowVisible(browser.hwnd));
    EXPECT_TRUE(IsWindowVisible(hiddenBrowser.hwnd)) << "a hidden browser window is shown";
    EXPECT_TRUE(IsWindowVisible(other.hwnd)) << "the class test is case-sensitive";
    form.HotKeyPressed(form.HotKeyId(kBoss));
    EXPECT_TRUE(IsWindowVisible(browser.hwnd));
    EXPECT_FALSE(IsWindowVisible(hiddenBrowser.hwnd));
}

TEST_F(Desktop, TheModesMenuItsItemsAndWhereItOpens)
{
    std::vector<std::string> captions;
    for (ui::TMenuItem* item : form.PopupMenu->Items())
        captions.push_back(item->Caption);
    EXPECT_EQ(captions, (std::vector<std::string>{"Enter &stealth mode", "&Hide the program and minimize all windows", "-",
                                                  "Log off user", "Minimize all windows", "Shutdown Windows"}));

    // The items work with their hotkeys' boxes off.
    std::string choose = "Log off user";
    POINT at{};
    form.PopupMenu->PopupHook = [&](ui::TPopupMenu& menu, int x, int y) -> ui::TMenuItem* {
        at = {x, y};
        for (ui::TMenuItem* item : menu.Items())
            if (item->Caption == choose)
                return item;
        return nullptr;
    };
    form.Show();
    form.btnModesClick();
    RECT window{};
    GetWindowRect(form.Handle(), &window);
    EXPECT_EQ(at.x, window.left + form.btnModes->Left() + form.btnModes->Width() + 7);
    EXPECT_EQ(at.y, window.top + form.btnModes->Top() + 141);
    choose = "Shutdown Windows";
    form.btnModesClick();
    EXPECT_EQ(exits, (std::vector<UINT>{EWX_LOGOFF, EWX_SHUTDOWN}));

    // Stealth: the window goes, the tray icon stays off; the show/hide key brings it back.
    choose = "Enter &stealth mode";
    form.btnModesClick();
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.TrayIcon->Active());
    form.HotKeyPressed(form.HotKeyId(kShowHide));
    EXPECT_TRUE(form.Visible());
}

// The menu's place is given in 96-DPI pixels from the window's corner; above 96 DPI the window
// and its controls are larger, and so is the way from the corner to the button.
TEST(ModesMenu, ItsPlaceScalesWithTheDpi)
{
    const struct {
        int dpi;
        POINT expected;
    } cases[] = {
        {96, {100 + 12 + 90 + 7, 50 + 486 + 141}},
        {120, {100 + 136, 50 + 784}},
        {144, {100 + 164, 50 + 941}},
        {192, {100 + 218, 50 + 1254}},
    };
    for (const auto& c : cases) {
        const POINT at = TMainForm::ModesMenuPoint({100, 50}, 12, 486, 90, c.dpi);
        EXPECT_EQ(at.x, c.expected.x) << c.dpi;
        EXPECT_EQ(at.y, c.expected.y) << c.dpi;
    }
}

TEST_F(Desktop, TheModesMenuOpensBesideItsButtonAt150Percent)
{
    POINT at{};
    form.PopupMenu->PopupHook = [&](ui::TPopupMenu&, int x, int y) -> ui::TMenuItem* {
        at = {x, y};
        return nullptr;
    };
    form.Show();
    const int dpi = ui::Application->Dpi();
    ui::Application->SetDpi(144); // as on a monitor at 150 %
    form.btnModesClick();
    RECT window{}, button{};
    GetWindowRect(form.Handle(), &window);
    GetWindowRect(form.btnModes->Handle(), &button);
    const int left = form.btnModes->Left(), top = form.btnModes->Top(), width = form.btnModes->Width();
    form.Hide();
    ui::Application->SetDpi(dpi);
    EXPECT_EQ(at.x, window.left + MulDiv(left + width + 7, 144, 96));
    EXPECT_EQ(at.y, window.top + MulDiv(top + 141, 144, 96));
    // Where that is: just below the button's bottom edge, not up in the page.
    EXPECT_GT(at.y, button.bottom - (button.bottom - button.top) / 2) << button.top << "-" << button.bottom;
    EXPECT_LT(at.y, button.bottom + 40) << button.top << "-" << button.bottom;
}

TEST(Autorun, TheRunValuesData)
{
    const struct {
        const char* exe;
        bool clean;
        const char* data;
    } cases[] = {
        {"C:\\Kelvaro\\kelvaro.exe", false, "C:\\Kelvaro\\kelvaro.exe"},
        {"C:\\Kelvaro\\kelvaro.exe", true, "\"C:\\Kelvaro\\kelvaro.exe\" /clean"},
        // A blank would split an unquoted path into a program and arguments.
        {"C:\\Program Files\\Kelvaro\\kelvaro.exe", false, "\"C:\\Program Files\\Kelvaro\\kelvaro.exe\""},
        {"C:\\Program Files\\Kelvaro\\kelvaro.exe", true, "\"C:\\Program Files\\Kelvaro\\kelvaro.exe\" /clean"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TMainForm::AutorunData(c.exe, c.clean), c.data);
}

// The Run key of a scratch HKEY_CURRENT_USER.
struct RunKey : Desktop {
    std::string scratchName = "Software\\KelvaroTest\\run-" + std::to_string(GetCurrentProcessId());
    HKEY scratch = platform::CreateKey(HKEY_CURRENT_USER, scratchName, KEY_ALL_ACCESS);
    std::unique_ptr<platform::TRegistryRedirect> redirect;
    const std::string runKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

    void SetUp() override
    {
        Desktop::SetUp();
        ASSERT_NE(scratch, nullptr);
        redirect = std::make_unique<platform::TRegistryRedirect>(HKEY_CURRENT_USER, scratch);
        HKEY run = platform::CreateKey(HKEY_CURRENT_USER, runKey, KEY_ALL_ACCESS);
        ASSERT_NE(run, nullptr);
        RegCloseKey(run);
    }
    void TearDown() override
    {
        redirect.reset();
        RegCloseKey(scratch);
        platform::DeleteTree(HKEY_CURRENT_USER, scratchName);
        Desktop::TearDown();
    }
    std::optional<std::string> Value()
    {
        HKEY run = platform::OpenKey(HKEY_CURRENT_USER, runKey, KEY_READ);
        if (!run)
            return std::nullopt;
        char data[1024];
        DWORD size = sizeof data, type = 0;
        const LONG read = RegQueryValueExA(run, "Kelvaro", nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(run);
        if (read != ERROR_SUCCESS || type != REG_SZ)
            return std::nullopt;
        return std::string(data);
    }
};

TEST_F(RunKey, TheBoxWritesAndDeletesTheValue)
{
    form.chkCleanOnStartup->SetChecked(true);
    form.chkAutorun->SetChecked(true);
    EXPECT_EQ(Value(), TMainForm::AutorunData(platform::ExePath(), true));
    form.chkAutorun->SetChecked(false);
    EXPECT_EQ(Value(), std::nullopt);
    form.chkAutorun->SetChecked(true);
    form.chkAutorun->SetChecked(false);
    form.chkAutorun->SetChecked(false); // deleting what is not there reports nothing
    EXPECT_TRUE(boxes.empty());
    form.chkCleanOnStartup->SetChecked(false);
    form.chkAutorun->SetChecked(true);
    EXPECT_EQ(Value(), TMainForm::AutorunData(platform::ExePath(), false));
}

TEST_F(RunKey, AStoredCheckedBoxWritesTheValueAgainAtTheNextStart)
{
    form.chkAutorun->SetChecked(true);
    form.Show(); // the options are restored, then saved as they stand at the close
    form.Close();
    HKEY run = platform::OpenKey(HKEY_CURRENT_USER, runKey, KEY_SET_VALUE);
    ASSERT_NE(run, nullptr);
    RegDeleteValueA(run, "Kelvaro"); // deleted by hand
    RegCloseKey(run);
    ASSERT_EQ(Value(), std::nullopt);

    TMainForm next;
    next.Show();
    EXPECT_TRUE(next.chkAutorun->Checked());
    EXPECT_EQ(Value(), TMainForm::AutorunData(platform::ExePath(), false));
}

TEST_F(Desktop, TheScheduleTakesItsIntervalAtTheClick)
{
    form.radioOnceMinutes->SetChecked(true);
    form.editCleanMinutes->SetValue(30);
    form.chkScheduledCleaning->SetChecked(true);
    EXPECT_EQ(form.ScheduleTimer->Interval(), 1800000u);
    EXPECT_TRUE(form.ScheduleTimer->Enabled());

    form.chkScheduledCleaning->SetChecked(false);
    EXPECT_FALSE(form.ScheduleTimer->Enabled());
    form.radioOnceHour->SetChecked(true);
    form.chkScheduledCleaning->SetChecked(true);
    EXPECT_EQ(form.ScheduleTimer->Interval(), 3600000u);
    form.radioOnceDay->SetChecked(true); // changing the choice leaves the running timer alone
    EXPECT_EQ(form.ScheduleTimer->Interval(), 3600000u);
    form.chkScheduledCleaning->SetChecked(false); // every click takes the interval chosen then
    EXPECT_EQ(form.ScheduleTimer->Interval(), 86400000u);

    // Numbers the field does not take come to its nearer end: the timer always gets an interval
    // that fires, and never one whose milliseconds do not fit 31 bits.
    form.radioOnceMinutes->SetChecked(true);
    for (auto [minutes, taken] : {std::pair{INT_MAX / 60000 + 1, INT_MAX / 60000}, {-5, 1}, {0, 1}}) {
        form.chkScheduledCleaning->SetChecked(false);
        form.editCleanMinutes->SetValue(minutes);
        EXPECT_EQ(form.editCleanMinutes->Value(), taken) << minutes;
        form.chkScheduledCleaning->SetChecked(true);
        EXPECT_EQ(form.ScheduleTimer->Interval(), unsigned(taken) * 60000u) << minutes;
        EXPECT_TRUE(form.ScheduleTimer->Enabled()) << minutes;
    }
    EXPECT_TRUE(boxes.empty());
}

// What is typed into the minutes field: a whole number from 1 to 35791 (the longest interval in
// minutes a timer takes) is the value; anything else is refused at once with its reason, and the
// field shows the last good value again.
TEST_F(Desktop, TheMinutesFieldRefusesWhatTheScheduleCannotTake)
{
    form.Show();
    const HWND field = form.editCleanMinutes->Handle();
    ASSERT_NE(field, nullptr);
    auto shown = [field] {
        char text[64] = "";
        GetWindowTextA(field, text, sizeof text);
        return std::string(text);
    };
    const struct {
        const char* typed;
        int value; // the field's value afterwards
        bool refused;
    } cases[] = {
        {"45", 45, false},   {"0", 45, true},     {"-5", 45, true}, {"abc", 45, true},
        {"12abc", 45, true}, {"35792", 45, true}, {"1", 1, false},  {"35791", 35791, false},
        {"", 35791, false}, // cleared to type anew: nothing refused yet
    };
    for (const auto& c : cases) {
        const size_t before = boxes.size();
        SetWindowTextA(field, c.typed);
        EXPECT_EQ(form.editCleanMinutes->Value(), c.value) << c.typed;
        EXPECT_EQ(shown(), c.refused ? std::to_string(c.value) : std::string(c.typed)) << c.typed;
        ASSERT_EQ(boxes.size(), before + (c.refused ? 1 : 0)) << c.typed;
        if (c.refused)
            EXPECT_NE(boxes.back().find("from 1 to 35791"), std::string::npos) << boxes.back();
    }
    // A field left empty shows the value it kept.
    SendMessageA(GetParent(field), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(field), EN_KILLFOCUS), LPARAM(field));
    EXPECT_EQ(shown(), "35791");

    // The schedule runs on the value typed.
    form.radioOnceMinutes->SetChecked(true);
    form.chkScheduledCleaning->SetChecked(true);
    EXPECT_EQ(form.ScheduleTimer->Interval(), 35791u * 60000u);
    EXPECT_TRUE(form.ScheduleTimer->Enabled());
    form.chkScheduledCleaning->SetChecked(false);
    form.Hide();
}

TEST_F(Desktop, AnExpiryRunsOneRealCleanup)
{
    form.ScheduleTimer->SetInterval(50);
    form.ScheduleTimer->SetEnabled(true);
    const DWORD until = GetTickCount() + 5000;
    while (steps.empty() && GetTickCount() < until) {
        ui::Application->ProcessMessages();
        Sleep(5);
    }
    form.ScheduleTimer->SetEnabled(false);
    ASSERT_FALSE(steps.empty());
    EXPECT_FALSE(form.Run().SimulateOnly);
}

TEST_F(Desktop, TheEndOfTheSession)
{
    // Box off: the session may end; nothing is cleaned.
    EXPECT_EQ(form.QueryEndSession(), TRUE);
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(form.SessionEnding);

    // Box on: refused, cleaned, and Windows is asked to shut down.
    form.chkCleanOnShutdown->SetChecked(true);
    EXPECT_EQ(form.QueryEndSession(), FALSE);
    EXPECT_TRUE(form.SessionEnding);
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"});
    EXPECT_EQ(exits, std::vector<UINT>{EWX_SHUTDOWN});

    // The cancel that answers the refusal: the shut-down asked for is still to come.
    form.SessionEnded(false);
    EXPECT_TRUE(form.SessionEnding);

    // The query that our own request brings: the session may end now, without a second run.
    EXPECT_EQ(form.QueryEndSession(), TRUE);
    EXPECT_EQ(steps.size(), 1u);
    EXPECT_EQ(exits.size(), 1u);

    // That shut-down called off (another program, or the user): a later run shuts nothing down.
    form.SessionEnded(false);
    EXPECT_FALSE(form.SessionEnding);
    form.ScheduleTimerTimer();
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_EQ(exits.size(), 1u) << "no shut-down after a cancelled one";
}

// The session ends: the settings file beside the program is written as at a close, since the
// process may be ended without one.
TEST_F(Desktop, TheSettingsAreSavedWhenTheSessionEnds)
{
    settings_test::RemoveSettingsFiles();
    form.Show();
    form.Run().TotalFreedMB = 12.5L;
    form.EmailAccounts->Add("me@example.com").SubItems = {"GMail", "secret"};
    form.chkClearAIM->SetChecked(true);
    SendMessageA(form.Handle(), WM_ENDSESSION, FALSE, 0);
    EXPECT_EQ(settings_test::IniValue(settings_test::SettingsPath(), "Accounts", "Login0"), "<missing>")
        << "a cancelled end saves nothing";
    SendMessageA(form.Handle(), WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    EXPECT_EQ(settings_test::IniValue(settings_test::SettingsPath(), "Settings", "TotalFree"),
              TRun::FormatMegabytes(12.5L));
    EXPECT_EQ(settings_test::IniValue(settings_test::SettingsPath(), "Accounts", "Login0"), "me@example.com");
    EXPECT_EQ(settings_test::IniValue(settings_test::OptionsPath(), "Settings", "chkClearAIM_Checked"), "True");
    form.Hide();
    form.EmailAccounts->Clear();
    settings_test::RemoveSettingsFiles();
}

TEST(Instance, OneCopyPerSession)
{
    HANDLE first = instance::ClaimFirstCopy();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(instance::ClaimFirstCopy(), nullptr) << "a second start finds the first";
    CloseHandle(first);
    HANDLE again = instance::ClaimFirstCopy();
    EXPECT_NE(again, nullptr) << "once the first copy has ended, a start is the first again";
    CloseHandle(again);
}

// A second start hands its command line to the running copy: the window comes forward, or with
// "/clean" one cleanup runs and a hidden window stays hidden.
TEST_F(Desktop, ASecondStartBringsTheRunningCopyForwardOrMakesItClean)
{
    auto handle = [&](const std::string& commandLine) {
        const bool taken = instance::HandToRunningCopy(commandLine, 2000);
        for (int i = 0; i < 20; ++i)
            ui::Application->ProcessMessages();
        return taken;
    };
    ASSERT_FALSE(form.Visible()); // hidden, as in stealth or tray mode
    EXPECT_TRUE(handle(R"("C:\Program Files\Kelvaro\kelvaro.exe" /CLEAN)"));
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"});
    EXPECT_FALSE(form.Run().SimulateOnly);
    EXPECT_FALSE(form.Visible());

    EXPECT_TRUE(handle(R"("C:\Program Files\Kelvaro\kelvaro.exe")"));
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(steps.size(), 1u) << "no cleanup without the switch";
    EXPECT_TRUE(handle("kelvaro.exe"));
    EXPECT_TRUE(form.Visible()) << "a shown window stays shown";
    form.Hide();
}

TEST_F(Desktop, ATrayClickShowsTheWindowButNotTheStatusWindow)
{
    form.Show();
    form.ToggleMainWindow(); // hidden, as at a tray start
    ASSERT_FALSE(form.Visible());
    form.SetEnabled(false); // as during a run
    form.TrayIcon->Click();
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(form.StatusForm->Visible());
    form.SetEnabled(true);
}

TEST_F(Desktop, TheTrayIconShowsTheProgramsIconAndARightClickMenuWhoseRunItemsWaitForARun)
{
    form.Show();
    EXPECT_NE(form.TrayIcon->Icon, nullptr) << "an icon without a picture is invisible in the tray";

    std::vector<std::string> captions;
    std::vector<std::vector<bool>> enabled; // each showing's items, Enabled
    std::vector<int> xs;                    // and where it was shown
    ui::TMenuItem* choose = form.mnuTrayClean;
    form.TrayMenu->PopupHook = [&](ui::TPopupMenu& menu, int x, int) {
        xs.push_back(x);
        captions.clear();
        enabled.emplace_back();
        for (ui::TMenuItem* item : menu.Items()) {
            captions.push_back(item->Caption);
            enabled.back().push_back(item->Enabled);
        }
        return std::exchange(choose, form.mnuTrayClean); // during the run: Clean now again
    };
    // A right-click during the run: the menu shows, but neither a second run nor an exit.
    form.Run().OnStep = [&](std::string_view step) {
        steps.emplace_back(step);
        form.TrayIcon->ContextMenu(5, 6);
    };

    form.TrayIcon->ContextMenu(100, 200);
    EXPECT_EQ(xs, (std::vector<int>{100, 5}));
    EXPECT_EQ(captions, (std::vector<std::string>{"&Show Kelvaro", "&Clean now", "&Analyze", "-", "E&xit"}));
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_EQ(enabled[0], (std::vector<bool>{true, true, true, true, true}));
    EXPECT_EQ(enabled[1], (std::vector<bool>{true, false, false, true, false})) << "while the run goes";
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"}) << "one run, and no second from the menu during it";

    // Show Kelvaro brings a hidden window back.
    form.Run().OnStep = nullptr;
    form.ToggleMainWindow();
    ASSERT_FALSE(form.Visible());
    choose = form.mnuTrayShow;
    form.TrayMenu->PopupHook = [&](ui::TPopupMenu&, int, int) { return choose; };
    form.TrayIcon->ContextMenu(1, 1);
    EXPECT_TRUE(form.Visible());
}
