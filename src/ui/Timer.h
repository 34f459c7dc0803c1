#pragma once
// A timer that fires OnTimer every Interval milliseconds while Enabled.

#include <windows.h>

#include <functional>

#include "ui/Component.h"

namespace ui {

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner) : TComponent(owner) {}
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);

    std::function<void()> OnTimer;

    static void Dispatch(UINT_PTR id);

private:
    void Update();
    bool enabled_ = true;
    unsigned interval_ = 1000;
    UINT_PTR id_ = 0;
};

} // namespace ui
