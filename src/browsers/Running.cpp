#include "browsers/Running.h"

#include <tlhelp32.h>

#include <algorithm>

#include "platform/Handle.h"
#include "platform/Text.h"

namespace browsers {

namespace {

DWORD SessionOf(DWORD process)
{
    DWORD session = 0;
    return ProcessIdToSessionId(process, &session) ? session : DWORD(-1);
}

struct TWindowsOf {
    const std::vector<DWORD>* processes;
    std::vector<HWND> shown, hidden;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM param)
{
    auto& found = *reinterpret_cast<TWindowsOf*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (std::find(found.processes->begin(), found.processes->end(), process) == found.processes->end())
        return TRUE;
    if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER))
        found.shown.push_back(window);
    else
        found.hidden.push_back(window);
    return TRUE;
}

// Asks the processes to end as a user's click on each window's close box would: the visible
// main windows, or, for a browser that shows none (in the tray, in the background), its other
// top-level windows. Then waits for them to end, letting the host's messages through; true when
// every one has ended within waitMs.
bool ClosePolitely(TRun& run, const std::vector<DWORD>& processes, unsigned waitMs)
{
    TWindowsOf windows{&processes, {}, {}};
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND window : windows.shown.empty() ? windows.hidden : windows.shown)
        run.AskToClose(window);
    std::vector<platform::THandle> handles;
    for (DWORD process : processes)
        if (HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, process))
            handles.emplace_back(h);
    const unsigned long long deadline = GetTickCount64() + waitMs;
    for (;;) {
        std::erase_if(handles, [](const platform::THandle& h) { return WaitForSingleObject(h.Get(), 0) == WAIT_OBJECT_0; });
        const unsigned long long now = GetTickCount64();
        if (handles.empty() || now >= deadline)
            break;
        run.ProcessMessages();
        Sleep(DWORD(std::min<unsigned long long>(50, deadline - now)));
    }
    return handles.empty();
}

} // namespace

std::vector<DWORD> BrowserProcesses(std::initializer_list<const char*> exeNames)
{
    std::vector<DWORD> found;
    const platform::THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return found;
    const DWORD ownSession = SessionOf(GetCurrentProcessId());
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
        const std::string exe = platform::Lower(entry.szExeFile);
        const bool named = std::any_of(exeNames.begin(), exeNames.end(),
                                       [&](const char* name) { return exe == platform::Lower(name); });
        if (named && entry.th32ProcessID != GetCurrentProcessId() && SessionOf(entry.th32ProcessID) == ownSession)
            found.push_back(entry.th32ProcessID);
    }
    return found;
}

TBrowserState EnsureClosed(TRun& run, std::string_view browserName, std::initializer_list<const char*> exeNames)
{
    const std::vector<DWORD> processes = BrowserProcesses(exeNames);
    if (processes.empty())
        return TBrowserState::NotRunning;
    const std::string name(browserName), tag = "[" + name + "] ";
    if (run.SimulateOnly) {
        run.AddReport(tag + name + " is running: a cleanup " +
                      (run.RunUnattended() && !run.CloseBrowsersUnattended
                           ? "would skip it"
                           : run.RunUnattended() ? "would close it first" : "would ask to close it, or skip it") +
                      "; nothing of it was counted.");
        return TBrowserState::Running;
    }
    const bool close = run.RunUnattended() ? run.CloseBrowsersUnattended : run.AskCloseBrowser(name);
    if (close && ClosePolitely(run, processes, run.BrowserCloseWaitMs) && BrowserProcesses(exeNames).empty()) {
        run.AddReport(tag + name + " has been closed.");
        return TBrowserState::Closed;
    }
    run.AddReport(tag + name + " is running: nothing of it was cleaned.");
    return TBrowserState::Running;
}

} // namespace browsers
