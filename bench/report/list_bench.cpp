// A run of a million Report lines with the window shown: the process's memory and how long the
// message pump ever lets a message wait meanwhile. The lines come from inside a real Analyze run
// (the one cleaner step checked is the clipboard's, which an Analyze leaves alone), each after a
// ShowProgress as a cleaner gives it, so that the window's run view, the status window and the
// list's deferred painting all do what they do in a run. A second thread posts a time-stamped
// message every 5 ms; the wait is the time from its posting to its handling.
//
//   bench_report_list.exe [LINES]     default 1000000
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Main.h"
#include "ui/Application.h"

namespace {

constexpr UINT WM_PROBE = WM_APP + 7;
std::atomic<bool> probing{true};
double frequency = 1;
double maxWaitMs = 0;
long long probes = 0, longWaits = 0;
int currentLine = 0;
std::vector<std::pair<double, int>> worst; // the longest waits and the line the run was at

double NowMs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / frequency;
}

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_PROBE) {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        const double wait = double(t.QuadPart - lp) * 1000.0 / frequency;
        maxWaitMs = std::max(maxWaitMs, wait);
        ++probes;
        if (wait > 50) {
            ++longWaits;
            worst.emplace_back(wait, currentLine);
        }
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

DWORD WINAPI Prober(void* window)
{
    while (probing) {
        LARGE_INTEGER t;
        QueryPerformanceCounter(&t);
        PostMessageA(HWND(window), WM_PROBE, 0, LPARAM(t.QuadPart));
        Sleep(5);
    }
    return 0;
}

double MB(SIZE_T bytes)
{
    return double(bytes) / 1048576.0;
}

} // namespace

int main(int argc, char** argv)
{
    const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    frequency = double(f.QuadPart);
    ui::Application->Initialize();
    TMainForm form;
    ui::Application->SetMainForm(&form);
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.chkClearClipboard->SetChecked(true);
    form.Show();
    ui::Application->ProcessMessages();

    WNDCLASSA wc{};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KelvaroProbe";
    RegisterClassA(&wc);
    HWND probe = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);

    double runMs = 0, runWaitMs = 0;
    form.Run().OnStep = [&](std::string_view) {
        HANDLE thread = CreateThread(nullptr, 0, Prober, probe, 0, nullptr);
        const double t0 = NowMs();
        for (int i = 0; i < lines; ++i) {
            currentLine = i;
            const std::string path = "C:\\Users\\someone\\AppData\\Local\\Temp\\file" + std::to_string(i) + ".tmp";
            form.Run().ShowProgress(path);
            form.Run().AddReport("[Benchmark] File \"" + path + "\" has been removed successfully.");
        }
        runMs = NowMs() - t0;
        probing = false;
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        ui::Application->ProcessMessages();
        runWaitMs = maxWaitMs;
    };
    form.PerformCleanup(true);
    PROCESS_MEMORY_COUNTERS_EX m{};
    m.cb = sizeof m;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&m), sizeof m);
    std::printf("%d lines in %.1f s (%.1f us/line), %lld probes; longest wait of a message in the run: %.1f ms\n",
                form.Report->Count(), runMs / 1000, runMs * 1000 / lines, probes, runWaitMs);
    std::sort(worst.rbegin(), worst.rend());
    std::printf("waits over 50 ms: %lld; the longest, with the line the run was at:", longWaits);
    for (size_t i = 0; i < worst.size() && i < 8; ++i)
        std::printf(" %.0f ms at %d;", worst[i].first, worst[i].second);
    std::printf("\n");
    std::printf("memory after the run: working set %.1f MB (peak %.1f MB), private %.1f MB (peak %.1f MB)\n",
                MB(m.WorkingSetSize), MB(m.PeakWorkingSetSize), MB(m.PrivateUsage), MB(m.PeakPagefileUsage));
    return 0;
}
