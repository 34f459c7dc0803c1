// The cross-process run lock.
#include "run/RunLock.h"

namespace {

constexpr const char* kRunMutexName = "Local\\Kelvaro.CleanupRun";

} // namespace

TRunLock::TRunLock() : mutex_(CreateMutexA(nullptr, FALSE, kRunMutexName))
{
    // An abandoned mutex is free: the process that held it ended in the middle of its run.
    const DWORD wait = mutex_ ? WaitForSingleObject(mutex_.Get(), 0) : WAIT_FAILED;
    held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

TRunLock::~TRunLock()
{
    if (held_)
        ReleaseMutex(mutex_.Get());
}

bool TRunLock::HeldElsewhere()
{
    const platform::THandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kRunMutexName));
    if (!mutex)
        return false;
    const DWORD wait = WaitForSingleObject(mutex.Get(), 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
        ReleaseMutex(mutex.Get());
    return wait == WAIT_TIMEOUT;
}
