// The window's side of a cleanup: the Home page's buttons, one run at a time in any Kelvaro
// process, the options and lists handed to the run, and what follows its end.
#include <algorithm>

#include "app/Main.h"
#include "app/Status.h"
#include "run/Report.h"
#include "run/RunLock.h"


void TMainForm::btnQuickCleanClick()
{
    PerformInteractiveCleanup(false);
}

void TMainForm::btnAnalyzeClick()
{
    // Only an analysis that this click ran has a figure to offer. One refused, because a run is
    // going here or in another copy, has none: AnalyzeFreedMB would be an earlier one's, or a
    // figure still growing.
    if (running_)
        return;
    PerformInteractiveCleanup(true);
    // A real run that was asked for during the analysis has run after it: nothing to offer.
    if (lastRunRefused_ || !lastRunSimulated_)
        return;
    if (AnalyzeFreedMB == 0) {
        ui::Application->MessageDlg("No privacy violations have been found for your current settings.",
                                    "No Privacy Violations Found", MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::string prompt = "Kelvaro has found privacy violations that occupy " + FormatMegabytes(AnalyzeFreedMB) +
                         " MB of disk space. Would you like to correct these privacy violations now?";
    // No is the default: Enter keeps everything, since Yes deletes.
    if (ui::Application->MessageDlg(prompt, "Privacy Violations Found", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) ==
        IDYES)
        PerformInteractiveCleanup(false);
}

void TMainForm::PerformInteractiveCleanup(bool simulate)
{
    interactiveRequest_ = true;
    PerformCleanup(simulate);
    interactiveRequest_ = false;
}

bool TMainForm::OtherCopyRunning()
{
    return TRunLock::HeldElsewhere();
}

void TMainForm::PerformCleanup(bool simulate)
{
    // One run at a time. The run pumps messages, so a timer tick, a hotkey or the end-of-session
    // query can ask for a cleanup while one is going. A real run going covers such a request (and
    // a session end still gets its shut-down: the flag is read at the end). An Analyze run or a
    // cancelled run covers nothing: one real run is remembered and starts when it ends.
    if (running_) {
        if (!simulate && (SimulateOnly || CancelRequested))
            pendingRealRun_ = true;
        return;
    }
    lastRunRefused_ = false;
    const bool interactive = interactiveRequest_;
    do {
        pendingRealRun_ = false;
        if (!RunOnce(simulate, interactive))
            return;
        simulate = false;
    } while (pendingRealRun_);
}

bool TMainForm::RunOnce(bool simulate, bool interactive)
{
    // Another Kelvaro process's run: never two over the same files.
    const TRunLock lock;
    if (!lock.Held()) {
        lastRunRefused_ = true;
        if (interactive)
            Notice("Another copy of Kelvaro is running a cleanup. Try again when it has finished.");
        return false;
    }

    running_ = true;
    runInteractive_ = interactive;
    lastRunSimulated_ = simulate;
    TakeRunInput();
    BeginRun(simulate);
    Report->BeginUpdate();
    Report->Clear();
    Report->EndUpdate();

    RunCleanupSteps();
    EndCleanup();
    return true;
}

void TMainForm::Notice(const std::string& text)
{
    for (IRunView* view : runViews_)
        view->Notice(text);
}

void TMainForm::TakeRunInput()
{
    Options = CurrentOptions();
    Accounts = ListedAccounts();
    PluginsToRun.clear();
    for (int i = 0; i < Plugins->Count(); ++i)
        if (Plugins->Checked(i)) {
            const auto* path = static_cast<const std::string*>(Plugins->Data(i));
            PluginsToRun.push_back({Plugins->Text(i), path ? *path : std::string()});
        }
}

void TMainForm::EndCleanup()
{
    EndRun();
    // The freed space is stored as each real run ends, added to what the settings file holds then
    // (another copy may have added to it), not only when the program closes in order. Still inside
    // the run: a file that cannot be written is told about at a later save.
    if (!SimulateOnly)
        ui::Application->Guard([this] { SaveSettings(); });
    running_ = false;

    if (reportLog_->TakeFailure())
        logFailurePending_ = true;
    if (SessionEnding)
        ShutDownComputer();
    // Nothing may stand between a run and its end steps, and nobody may be asked anything in a
    // run that started unattended (stealth, /clean, schedule, session end): the notice waits for
    // the end of the next run that the user started.
    if (logFailurePending_ && runInteractive_ && !SessionEnding) {
        logFailurePending_ = false;
        if (!logFailureShown_) {
            logFailureShown_ = true;
            // Where the lines are instead: the window's list, or kelvaro-cli's standard output.
            Notice("Kelvaro could not write its log file:\n" + reportLog_->Path() +
                   (consoleMode_ ? "\n\nEvery line of the cleanup went to standard output."
                                 : "\n\nEvery line of the cleanup is in the report list on the Home page."));
        }
    }
}
