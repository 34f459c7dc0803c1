// Start-up, shut-down and schedule: the Run value, the cleanup before Windows ends the session,
// the schedule timer and the tray icon's click.
#include <windows.h>

#include <climits>
#include <stdexcept>
#include <string>

#include "app/Main.h"
#include "platform/Registry.h"
#include "ui/Application.h"
#include "ui/Menu.h"
#include "ui/TrayIcon.h"

namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kRunValue = "Kelvaro";

} // namespace

std::string TMainForm::AutorunData(const std::string& exePath, bool cleanOnStartup)
{
    if (cleanOnStartup)
        return "\"" + exePath + "\" /clean";
    // Unquoted, a path with a blank would be read as a shorter program and arguments (and a
    // program at that shorter path would start instead).
    return exePath.find(' ') == std::string::npos ? exePath : "\"" + exePath + "\"";
}

void TMainForm::chkAutorunClick()
{
    SaveOptions();
    if (chkAutorun->Checked())
        WriteAutorunValue();
    else
        DeleteAutorunValue();
}

void TMainForm::WriteAutorunValue()
{
    HKEY key = platform::OpenKey(HKEY_CURRENT_USER, kRunKey, KEY_SET_VALUE);
    if (!key)
        throw std::runtime_error("The program could not be set to start with Windows: the Run key cannot be opened.");
    const std::string data = AutorunData(platform::ExePath(), chkCleanOnStartup->Checked());
    const LONG written = RegSetValueExA(key, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                       DWORD(data.size() + 1));
    RegCloseKey(key);
    if (written != ERROR_SUCCESS)
        throw std::runtime_error("The program could not be set to start with Windows: the Run value cannot be written.");
}

void TMainForm::DeleteAutorunValue()
{
    // A value (or key) that is not there leaves nothing to do.
    if (HKEY key = platform::OpenKey(HKEY_CURRENT_USER, kRunKey, KEY_SET_VALUE)) {
        RegDeleteValueA(key, kRunValue);
        RegCloseKey(key);
    }
}

void TMainForm::chkScheduledCleaningClick()
{
    // The save first: it writes the timer's previous state; the next save writes the new one.
    SaveOptions();
    unsigned interval = ScheduleTimer->Interval();
    if (radioOnceDay->Checked()) {
        interval = 86400000;
    } else if (radioOnceHour->Checked()) {
        interval = 3600000;
    } else if (radioOnceMinutes->Checked()) {
        const long long minutes = editCleanMinutes->Value();
        // 0 would never fire, and beyond 31 bits of milliseconds the timer would wrap into some
        // other interval. Switching the schedule off is always done; switching it on with such a
        // number is refused.
        if (minutes < 1 || minutes * 60000 > INT_MAX) {
            if (chkScheduledCleaning->Checked())
                ui::Application->MessageDlg("The number of minutes must lie between 1 and " +
                                                std::to_string(INT_MAX / 60000) + ". The schedule was not changed.",
                                            "Kelvaro", MB_OK | MB_ICONWARNING);
            else
                ScheduleTimer->SetEnabled(false);
            return;
        }
        interval = unsigned(minutes * 60000);
    }
    ScheduleTimer->SetInterval(interval);
    ScheduleTimer->SetEnabled(chkScheduledCleaning->Checked());
}

void TMainForm::ScheduleTimerTimer()
{
    PerformCleanup(false);
}

LRESULT TMainForm::QueryEndSession()
{
    // Our own shut-down request after the cleanup brings a second query: refusing it again would
    // keep Windows from ever shutting down.
    if (SessionEnding && !Running()) {
        // The cancel of the refused query, if one comes, came before this query: a cancel from
        // now on calls off this end of the session.
        queryRefused_ = false;
        return TRUE;
    }
    SaveOptions(); // the window's own close query: the options are saved
    if (!chkCleanOnShutdown->Checked())
        return TRUE;
    SessionEnding = true;
    queryRefused_ = true;
    PerformCleanup(false); // ends with ShutDownComputer
    return FALSE;
}

void TMainForm::TrayIconContextMenu(int x, int y)
{
    // While a cleanup runs the window is disabled: no second run, and no exit in the middle.
    for (ui::TMenuItem* item : {mnuTrayClean, mnuTrayAnalyze, mnuTrayExit})
        item->Enabled = !Running();
    TrayMenu->Popup(x, y, Handle());
}

void TMainForm::SessionEnded(bool ending)
{
    if (ending) {
        // The process may be ended at any moment from here on: what a close saves is saved now.
        ui::Application->Guard([this] { SaveOptions(); });
        ui::Application->Guard([this] { SaveSettings(); });
        return;
    }
    // The refusal that began the cleanup is answered by one cancel: the shut-down this program then
    // asks for is still to come. Any other cancel (the user or another program called off the end
    // of the session) ends the session-ending state, so that a later cleanup shuts nothing down.
    if (queryRefused_) {
        queryRefused_ = false;
        return;
    }
    SessionEnding = false;
}

void TMainForm::TrayIconClick()
{
    Show();
    if (Handle()) {
        ShowWindow(Handle(), SW_SHOWNORMAL);
        SetForegroundWindow(Handle());
    }
}
