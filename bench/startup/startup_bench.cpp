// Start-up and idle memory of window programs, taken side by side: each run starts every program
// in turn (the order reversed every other run, so that none always starts first) and times it
// from CreateProcess to its signal that its window is shown and painted and its queue empty
// (KELVARO_IDLE_EVENT, an event this program makes). Once the program has idled IDLE_MS more, its
// working set is read (Wine reports no private bytes of another process); then its window is
// closed. Prints every run, the medians and each program's ratios to the first one.
//
//   bench_startup.exe RUNS IDLE_MS PROGRAM.exe...
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The first visible top-level window of a process.
struct WindowOfProcess {
    DWORD pid;
    HWND window = nullptr;
};

BOOL CALLBACK FindVisibleWindow(HWND hwnd, LPARAM lp)
{
    auto* f = reinterpret_cast<WindowOfProcess*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != f->pid || !IsWindowVisible(hwnd))
        return TRUE;
    f->window = hwnd;
    return FALSE;
}

struct Sample {
    double seconds = 0, workingSetMB = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool Start(const std::string& program, DWORD idleMs, Sample& sample)
{
    static int count = 0;
    const std::string eventName = "KelvaroBenchIdle-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++count);
    HANDLE idle = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    SetEnvironmentVariableA("KELVARO_IDLE_EVENT", eventName.c_str());
    std::string line = "\"" + program + "\"";
    STARTUPINFOA startup{sizeof startup};
    PROCESS_INFORMATION process{};
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        CloseHandle(idle);
        return false;
    }
    HANDLE waits[] = {idle, process.hProcess};
    const DWORD woke = WaitForMultipleObjects(2, waits, FALSE, 60000);
    QueryPerformanceCounter(&t1);
    bool ok = woke == WAIT_OBJECT_0;
    if (ok) {
        sample.seconds = double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart);
        Sleep(idleMs);
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        ok = GetProcessMemoryInfo(process.hProcess, &counters, sizeof counters);
        sample.workingSetMB = double(counters.WorkingSetSize) / 1048576.0;
    }
    // Closed as a user closes it (the program saves what it saves at the end, and the next start
    // reads it back), ended after 10 s if it has not.
    WindowOfProcess find{process.dwProcessId};
    EnumWindows(FindVisibleWindow, LPARAM(&find));
    if (find.window)
        PostMessageA(find.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 0);
        WaitForSingleObject(process.hProcess, 10000);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(idle);
    return ok;
}

const char* BaseName(const std::string& path)
{
    const size_t slash = path.find_last_of("\\/");
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const int runs = std::atoi(argv[1]);
    const DWORD idleMs = DWORD(std::atoi(argv[2]));
    std::vector<std::string> programs(argv + 3, argv + argc);
    std::vector<std::vector<Sample>> samples(programs.size());
    for (int r = 0; r < runs; ++r) {
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t i = r % 2 ? programs.size() - 1 - k : k;
            Sample s;
            if (!Start(programs[i], idleMs, s)) {
                std::fprintf(stderr, "%s: no shown, painted, idle window\n", programs[i].c_str());
                return 1;
            }
            samples[i].push_back(s);
            std::printf("run %d %-26s %6.3f s  working set %6.1f MB\n", r + 1, BaseName(programs[i]), s.seconds,
                        s.workingSetMB);
            std::fflush(stdout);
        }
    }
    auto median = [&](size_t i, double Sample::*field) {
        std::vector<double> v;
        for (const Sample& s : samples[i])
            v.push_back(s.*field);
        return Median(v);
    };
    std::printf("median of %d runs:\n", runs);
    for (size_t i = 0; i < programs.size(); ++i) {
        std::printf("  %-26s %6.3f s  working set %6.1f MB", BaseName(programs[i]), median(i, &Sample::seconds),
                    median(i, &Sample::workingSetMB));
        if (i > 0)
            std::printf("  start %.2fx, working set %+.1f MB", median(i, &Sample::seconds) / median(0, &Sample::seconds),
                        median(i, &Sample::workingSetMB) - median(0, &Sample::workingSetMB));
        std::printf("\n");
    }
    return 0;
}
