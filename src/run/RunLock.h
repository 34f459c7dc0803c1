#pragma once
// One cleanup at a time in all of a session's Kelvaro processes (the window, kelvaro-cli): the
// process whose run goes holds the named mutex "Local\Kelvaro.CleanupRun" until the run has
// ended, so that two runs never go over the same files.

#include <windows.h>

#include "platform/Handle.h"

class TRunLock {
public:
    // Takes the lock unless another process (or another thread) holds it; Held() tells.
    TRunLock();
    ~TRunLock();
    TRunLock(const TRunLock&) = delete;
    TRunLock& operator=(const TRunLock&) = delete;
    bool Held() const { return held_; }

    // True while another process (or another thread) holds the lock.
    static bool HeldElsewhere();

private:
    platform::THandle mutex_;
    bool held_ = false;
};
