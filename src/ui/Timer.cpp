/*
 * Routes each WM_TIMER on the application's utility window back to its TTimer through a
 * process-wide map from ids to timers. Every change of Enabled or Interval kills the old system
 * timer and, while enabled with a nonzero interval, sets a new one under a fresh id.
 */
#include "ui/Timer.h"

#include <map>

#include "ui/Application.h"

namespace ui {

static std::map<UINT_PTR, TTimer*>& Timers()
{
    static std::map<UINT_PTR, TTimer*> timers;
    return timers;
}

// Ids start at 1 because an id_ of 0 means no timer is set; a fresh id per Update means a late
// message for a killed id finds no entry.
static UINT_PTR nextTimerId = 1;

TTimer::~TTimer()
{
    // With enabled_ false, Update only kills the timer and drops the map entry, so Dispatch cannot
    // reach a destroyed object.
    enabled_ = false;
    Update();
}

void TTimer::SetEnabled(bool on)
{
    if (on != enabled_) {
        enabled_ = on;
        Update();
    }
}

void TTimer::SetInterval(unsigned ms)
{
    if (ms != interval_) {
        interval_ = ms;
        Update();
    }
}

void TTimer::Update()
{
    HWND util = Application->UtilityWindow();
    if (id_) {
        KillTimer(util, id_);
        Timers().erase(id_);
        id_ = 0;
    }
    if (enabled_ && interval_ > 0) {
        id_ = nextTimerId++;
        Timers()[id_] = this;
        SetTimer(util, id_, interval_, nullptr);
    }
}

void TTimer::Dispatch(UINT_PTR id)
{
    auto it = Timers().find(id);
    if (it != Timers().end() && it->second->OnTimer)
        it->second->OnTimer();
}

} // namespace ui
