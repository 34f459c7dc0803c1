#pragma once
// The one way a cleanup run tells anybody what it does. The engine (the run, TRun) reports to
// every attached view; the window's view (labels, bars, status window, Report list) is one,
// kelvaro-cli's console view another, a test's collector a third. A view only shows: it never
// changes the run.

#include <string>

// A counter of megabytes (1 MB = 1048576 bytes), kept in extended precision.
using Megabytes = long double;

// What one run did, as its last line and the window's status tell it.
struct TRunSummary {
    bool Simulate = false;  // an Analyze run: its figures are what a cleanup would do
    bool Cancelled = false;
    Megabytes Space = 0;    // freed by this run (an Analyze run: found)
    int Removed = 0;        // items whose line says they were removed
    int Left = 0;           // items whose line says they stayed (kept items are neither)
};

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
    // The freed-space counters changed (and once as a run starts): in a real run session (since
    // the program started) and total, in an Analyze run found.
    virtual void FreedSpaceChanged(bool simulate, Megabytes session, Megabytes total, Megabytes found) {}
    // The run is over, its last line (the summary line, when the run wrote any) added.
    virtual void RunEnded(const TRunSummary& run) {}
    // Something the user must be told outside the log (the log file could not be written,
    // another copy is running). Only ever raised where the user is present, never inside a run.
    virtual void Notice(const std::string& text) {}
};
