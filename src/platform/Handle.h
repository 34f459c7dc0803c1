#pragma once
// Owners of system handles: each closes its handle exactly once, when the owner ends or is given
// another one, whichever way the code around it is left. They move; they never copy.
// Header-only: kv uses it too.
//
// A function that fails gives nullptr (OpenProcess, CreateMutex, CreateJobObject, ...) or
// INVALID_HANDLE_VALUE (CreateFile, FindFirstFile, ...): both are "no handle" here and are never
// closed. Test an owner with `if (owner)`, never against one of the two values.

#include <windows.h>

#include <utility>

namespace platform {

// Kernel objects: files, processes, threads, mutexes, events, jobs, tokens.
struct TKernelHandleClose {
    static void Close(HANDLE handle) noexcept { CloseHandle(handle); }
};
// Directory searches of FindFirstFile(Ex), which FindClose ends (CloseHandle would not).
struct TSearchHandleClose {
    static void Close(HANDLE handle) noexcept { FindClose(handle); }
};

template <class Closer>
class TOwnedHandle {
public:
    TOwnedHandle() noexcept = default;
    explicit TOwnedHandle(HANDLE handle) noexcept : handle_(handle) {}
    TOwnedHandle(TOwnedHandle&& other) noexcept : handle_(other.Release()) {}
    TOwnedHandle& operator=(TOwnedHandle&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }
    TOwnedHandle(const TOwnedHandle&) = delete;
    TOwnedHandle& operator=(const TOwnedHandle&) = delete;
    ~TOwnedHandle() { Reset(); }

    // The handle as the system gave it (nullptr when none is held).
    HANDLE Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return IsHandle(handle_); }

    // Closes the handle held, if any, and holds `handle` instead.
    void Reset(HANDLE handle = nullptr) noexcept
    {
        const HANDLE old = std::exchange(handle_, handle);
        if (IsHandle(old) && old != handle)
            Closer::Close(old);
    }
    // Gives the handle up without closing it: the caller closes it.
    HANDLE Release() noexcept { return std::exchange(handle_, nullptr); }
    // Where a function that hands a handle back through its argument writes it
    // (OpenProcessToken(process, access, token.Put())); the handle held before is closed first.
    HANDLE* Put() noexcept
    {
        Reset();
        return &handle_;
    }

private:
    static bool IsHandle(HANDLE handle) noexcept { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }

    HANDLE handle_ = nullptr;
};

using THandle = TOwnedHandle<TKernelHandleClose>;
using TSearchHandle = TOwnedHandle<TSearchHandleClose>;

} // namespace platform
