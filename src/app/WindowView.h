#pragma once
// The window's view of a run: the Home page's labels, bar and Report list, and the status window.
// The models follow every event; the windows are brought up to date at a bounded rate.

#include <windows.h>

#include "run/RunView.h"

class TMainForm;

class TWindowRunView : public IRunView {
public:
    explicit TWindowRunView(TMainForm& form) : form_(form) {}

    void RunStarted(bool simulate) override;
    void LineAdded(const std::string& message, const std::string& dateTime) override;
    void CurrentItem(const std::string& item) override;
    void FreedSpaceChanged(bool simulate, Megabytes session, Megabytes total, Megabytes found) override;
    void RunEnded(const TRunSummary& run) override;
    void Notice(const std::string& text) override;

    // Brings the labels, bars and list on screen up to date now.
    void Flush();

private:
    void SetDeferred(bool deferred);
    TMainForm& form_;
    DWORD lastProgressPaint_ = 0, lastReportPaint_ = 0;
};
