// One copy of the window per user session: the claim at start, and the hand-over of a second
// start's command line to the running copy.
#include "app/Instance.h"

#include <cstring>
#include <memory>

#include "app/Main.h"
#include "platform/Handle.h"
#include "ui/Application.h"
#include "ui/MessageWindow.h"

namespace instance {

namespace {

// "Local\": one copy per session, so each signed-in user (fast user switching, a remote session)
// has a copy of their own.
constexpr const char* kMutexName = "Local\\Kelvaro.Window";
constexpr const char* kMessageWindowClass = "KelvaroMessageWindow"; // ui::TMessageWindow's
// A command line longer than Windows allows is no start's.
constexpr size_t kMaxCommandLine = 32768;
// How long a start waits for the running copy to take its command line.
constexpr UINT kAnswerWaitMs = 30000;

} // namespace

HANDLE ClaimFirstCopy()
{
    platform::THandle mutex(CreateMutexA(nullptr, FALSE, kMutexName));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS)
        return nullptr;
    // Without a mutex at all (no rights to make one) the start goes on as the first copy.
    return mutex ? mutex.Release() : INVALID_HANDLE_VALUE;
}

bool HandToRunningCopy(const std::string& commandLine, DWORD waitMs)
{
    const ULONGLONG until = GetTickCount64() + waitMs;
    for (;;) {
        if (HWND listener = FindWindowExA(HWND_MESSAGE, nullptr, kMessageWindowClass, kListenerTitle)) {
            // The running copy may bring its window to the foreground: this start was the user's.
            DWORD pid = 0;
            GetWindowThreadProcessId(listener, &pid);
            if (pid)
                AllowSetForegroundWindow(pid);
            COPYDATASTRUCT data{kCommandLineData, DWORD(commandLine.size() + 1),
                                const_cast<char*>(commandLine.c_str())};
            // Sent once: a copy that is busy (a cleanup lets messages through only now and then,
            // a loaded machine) is waited for, and a start is never handed over twice.
            DWORD_PTR answer = 0;
            return SendMessageTimeoutA(listener, WM_COPYDATA, 0, LPARAM(&data), SMTO_NORMAL, kAnswerWaitMs, &answer) &&
                   answer == TRUE;
        }
        if (GetTickCount64() >= until)
            return false;
        Sleep(100);
    }
}

} // namespace instance

namespace {

// Posted to the listener once a start's command line has been taken: a cleanup cannot run inside
// the other process's SendMessage, which would wait for its end.
constexpr UINT WM_KELVARO_OTHER_START = WM_APP + 2;

} // namespace

void TMainForm::ListenForOtherCopies()
{
    instanceWindow_ = std::make_unique<ui::TMessageWindow>([this](UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
        if (msg == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
            result = FALSE;
            if (!data || data->dwData != instance::kCommandLineData || !data->lpData || data->cbData == 0 ||
                data->cbData > instance::kMaxCommandLine)
                return true;
            const char* text = static_cast<const char*>(data->lpData);
            otherStarts_.emplace_back(text, strnlen(text, data->cbData));
            PostMessageA(instanceWindow_->Handle(), WM_KELVARO_OTHER_START, 0, 0);
            result = TRUE;
            return true;
        }
        if (msg == WM_KELVARO_OTHER_START) {
            std::vector<std::string> starts;
            starts.swap(otherStarts_);
            for (const std::string& commandLine : starts)
                OtherCopyStarted(commandLine);
            result = 0;
            return true;
        }
        return false;
    });
    if (instanceWindow_->Handle())
        SetWindowTextA(instanceWindow_->Handle(), instance::kListenerTitle);
}

void TMainForm::OtherCopyStarted(const std::string& commandLine)
{
    // "/clean" (the start-up entry, a scheduled task): the cleanup runs as at this copy's own start,
    // and a hidden window stays hidden.
    if (HasCleanSwitch(commandLine)) {
        PerformCleanup(false);
        return;
    }
    // Any other start was the user's: they are shown the copy that runs, hidden or not.
    if (!Visible()) {
        ToggleMainWindow();
        return;
    }
    if (Handle()) {
        if (IsIconic(Handle()))
            ShowWindow(Handle(), SW_RESTORE);
        SetForegroundWindow(Handle());
    }
}
