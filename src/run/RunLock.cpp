// The cross-process run lock.
#include "run/RunLock.h"

namespace {

constexpr const char* kRunMutexName = "Local\\Kelvaro.CleanupRun";

} // namespace

TRunLock::TRunLock() : mutex_(CreateMutexA(nullptr, FALSE, kRunMutexName))
{
    // An abandoned mutex is free: the process that held it ended in the middle of its run.
    const DWORD wait = mutex_ ? WaitForSingleObject(mutex_, 0) : WAIT_FAILED;
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

TRunLock::~TRunLock()
{
    if (held_)
        ReleaseMutex(mutex_);
    if (mutex_)
        CloseHandle(mutex_);
}

bool TRunLock::HeldElsewhere()
{
    HANDLE mutex = OpenMutexA(SYNCHRONIZE, FALSE, kRunMutexName);
    if (!mutex)
        return false;
    const DWORD wait = WaitForSingleObject(mutex, 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
        ReleaseMutex(mutex);
    CloseHandle(mutex);
    return wait == WAIT_TIMEOUT;
}
