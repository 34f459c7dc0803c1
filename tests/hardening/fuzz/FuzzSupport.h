#pragma once
// The run's settings (counts and seed from the environment, so that scripts/fuzz.sh can ask for a
// long run), a per-input watchdog, and the figures a run prints.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

inline unsigned long long Setting(const char* name, unsigned long long def)
{
    char value[64];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    if (n == 0 || n >= sizeof value)
        return def;
    return std::strtoull(value, nullptr, 10);
}

inline unsigned long long Seed() { return Setting("KELVARO_FUZZ_SEED", 20261215); }

// Watches the input being run from a thread of its own: one that takes longer than the bound
// ends the process with its seed and index on standard error (a hang cannot be caught any
// other way). The inputs themselves run on the test's thread, the one that owns the window.
class TWatchdog {
public:
    explicit TWatchdog(DWORD boundMs) : boundMs_(boundMs)
    {
        InitializeCriticalSection(&lock_);
        stop_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &TWatchdog::Watch, this, 0, nullptr);
    }
    ~TWatchdog()
    {
        SetEvent(stop_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(stop_);
        DeleteCriticalSection(&lock_);
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

    void Begin(const std::string& what)
    {
        EnterCriticalSection(&lock_);
        current_ = what;
        running_ = true;
        LeaveCriticalSection(&lock_);
        QueryPerformanceCounter(&start_);
    }
    // The input's time in milliseconds; the slowest is kept.
    double End()
    {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        const double ms = double(now.QuadPart - start_.QuadPart) * 1000.0 / double(frequency.QuadPart);
        EnterCriticalSection(&lock_);
        running_ = false;
        if (ms > slowestMs_) {
            slowestMs_ = ms;
            slowest_ = current_;
        }
        LeaveCriticalSection(&lock_);
        return ms;
    }
    double SlowestMs() const { return slowestMs_; }
    const std::string& Slowest() const { return slowest_; }
    DWORD BoundMs() const { return boundMs_; }

private:
    static DWORD WINAPI Watch(void* self)
    {
        auto& dog = *static_cast<TWatchdog*>(self);
        std::string seen;
        DWORD since = GetTickCount();
        while (WaitForSingleObject(dog.stop_, 100) == WAIT_TIMEOUT) {
            EnterCriticalSection(&dog.lock_);
            const bool running = dog.running_;
            const std::string current = dog.current_;
            LeaveCriticalSection(&dog.lock_);
            if (!running || current != seen) {
                seen = running ? current : std::string();
                since = GetTickCount();
                continue;
            }
            if (GetTickCount() - since > dog.boundMs_) {
                std::fprintf(stderr, "HANG: %s ran longer than %lu ms\n", current.c_str(), dog.boundMs_);
                std::fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
        return 0;
    }

    DWORD boundMs_;
    CRITICAL_SECTION lock_;
    HANDLE stop_ = nullptr, thread_ = nullptr;
    bool running_ = false;
    std::string current_, slowest_;
    LARGE_INTEGER start_{};
    double slowestMs_ = 0;
};

// One line of figures, read by scripts/fuzz.sh and quoted in docs/hardening-inputs.md.
inline void PrintFigures(const char* what, unsigned long long inputs, unsigned long long seed, double seconds,
                         const TWatchdog& dog, const std::string& extra)
{
    std::printf("FIGURES %s: inputs %llu, seed %llu, time %.1f s, slowest %.1f ms (%s), bound %lu ms%s\n", what,
                inputs, seed, seconds, dog.SlowestMs(), dog.Slowest().c_str(), dog.BoundMs(), extra.c_str());
    std::fflush(stdout);
}

} // namespace fuzz
