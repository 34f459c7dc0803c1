#pragma once
// The one way a cleanup run tells anybody what it does. The engine (TMainForm's run) reports to
// every attached view; the window's view (labels, bars, status window, Report list) is one,
// kelvaro-cli's console view another, a test's collector a third. A view only shows: it never
// changes the run.

#include <string>

// A counter of megabytes (1 MB = 1048576 bytes), kept in extended precision.
using Megabytes = long double;

class IRunView {
public:
    virtual ~IRunView() = default;
    // A run begins; simulate is true for an Analyze run.
    virtual void RunStarted(bool simulate) {}
    // One report line, as the Report list shows it (the "[SIMULATED] " prefix included), with
    // its date/time text.
    virtual void LineAdded(const std::string& message, const std::string& dateTime) {}
    // The item now being processed.
    virtual void CurrentItem(const std::string& item) {}
    // The freed-space counters changed: in a real run session and total, in an Analyze run found.
    virtual void FreedSpaceChanged(bool simulate, Megabytes session, Megabytes total, Megabytes found) {}
    // The run is over, its last line added.
    virtual void RunEnded(bool cancelled) {}
    // Something the user must be told outside the log (the log file could not be written,
    // another copy is running). Only ever raised where the user is present, never inside a run.
    virtual void Notice(const std::string& text) {}
};
