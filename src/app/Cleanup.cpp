// The window's side of a cleanup: the Home page's buttons and the File Shredder's Shred Now, one
// run at a time in any Kelvaro process, the options and lists handed to the run, and what follows
// its end.
#include <algorithm>

#include "app/Main.h"
#include "app/Status.h"
#include "platform/Handle.h"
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
    if (run_.AnalyzeFreedMB == 0) {
        ui::Application->MessageDlg("No privacy violations have been found for your current settings.",
                                    "No Privacy Violations Found", MB_OK | MB_ICONINFORMATION);
        return;
    }
    std::string prompt = "Kelvaro has found privacy violations that occupy " +
                         TRun::FormatMegabytes(run_.AnalyzeFreedMB) + " MB of disk space. Would you like to correct these privacy violations now?";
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

namespace {

std::string Counted(int count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

} // namespace

void TMainForm::btnShredNowClick()
{
    if (running_)
        return;
    const int files = FilesToErase->Count(), folders = DirectoriesToErase->Count();
    if (files == 0 && folders == 0) {
        ui::Application->MessageDlg("There is nothing to shred: the lists of files and directories to erase are "
                                    "empty. Add what you want to destroy to them first.",
                                    "Shred Now", MB_OK | MB_ICONINFORMATION);
        return;
    }
    const std::string listed = files && folders ? Counted(files, "file") + " and " + Counted(folders, "folder")
                               : files          ? Counted(files, "file")
                                                : Counted(folders, "folder");
    const std::string how = radioNormalDelete->Checked()
                                ? "\"Normal delete\" is chosen: the files are deleted without being overwritten first."
                                : "Each file is overwritten " + std::to_string(run_.PassCount()) +
                                      " times, then deleted: what is shredded cannot be recovered.";
    // No is the default: Enter keeps everything, since Yes destroys the files.
    if (ui::Application->MessageDlg("Shred the " + listed + " listed on this page now?" +
                                        (folders ? " A folder goes with everything in it." : "") + "\n\n" + how +
                                        "\n\nNothing else is removed: the options of the Settings page do not apply.",
                                    "Shred Now", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return;
    // The run's lines are in the Home page's report.
    NavigationBar->SetActivePanelIndex(5);
    PerformShredding();
}

void TMainForm::PerformShredding()
{
    // The user asks for it with the window enabled, so never during a run; a request from
    // elsewhere during one is refused.
    if (running_)
        return;
    interactiveRequest_ = true;
    PerformRuns(false, true);
    interactiveRequest_ = false;
}

void TMainForm::PerformCleanup(bool simulate)
{
    // One run at a time. The run pumps messages, so a timer tick, a hotkey or the end-of-session
    // query can ask for a cleanup while one is going. A real run going covers such a request (and
    // a session end still gets its shut-down: the flag is read at the end). An Analyze run, a
    // cancelled run or a run of the shredder lists alone covers nothing: one real run is
    // remembered and starts when it ends.
    if (running_) {
        if (!simulate && (run_.SimulateOnly || run_.CancelRequested || shredderRun_))
            pendingRealRun_ = true;
        return;
    }
    PerformRuns(simulate, false);
}

void TMainForm::PerformRuns(bool simulate, bool shredderOnly)
{
    lastRunRefused_ = false;
    const bool interactive = interactiveRequest_;
    do {
        pendingRealRun_ = false;
        if (!RunOnce(simulate, interactive, shredderOnly))
            return;
        simulate = shredderOnly = false;
    } while (pendingRealRun_);
}

bool TMainForm::RunOnce(bool simulate, bool interactive, bool shredderOnly)
{
    // Another Kelvaro process's run: never two over the same files.
    const TRunLock lock;
    if (!lock.Held()) {
        lastRunRefused_ = true;
        if (interactive)
            run_.Notice("Another copy of Kelvaro is running a cleanup. Try again when it has finished.");
        return false;
    }

    running_ = true;
    shredderRun_ = shredderOnly;
    runInteractive_ = interactive;
    lastRunSimulated_ = simulate;
    TakeRunInput();
    run_.BeginRun(simulate);
    Report->BeginUpdate();
    Report->Clear();
    Report->EndUpdate();

    if (shredderOnly)
        run_.RunShredderLists();
    else
        run_.RunCleanupSteps();
    EndCleanup();
    return true;
}

void TMainForm::TakeRunInput()
{
    run_.Options = CurrentOptions();
    run_.Accounts = ListedAccounts();
    run_.PluginsToRun.clear();
    for (int i = 0; i < Plugins->Count(); ++i)
        if (Plugins->Checked(i)) {
            const auto* path = static_cast<const std::string*>(Plugins->Data(i));
            run_.PluginsToRun.push_back({Plugins->Text(i), path ? *path : std::string()});
        }
}

void TMainForm::EndCleanup()
{
    run_.EndRun();
    // The freed space is stored as each real run ends, added to what the settings file holds then
    // (another copy may have added to it), not only when the program closes in order. Still inside
    // the run: a file that cannot be written is told about at a later save.
    if (!run_.SimulateOnly)
        ui::Application->Guard([this] { SaveSettings(); });
    running_ = false;
    shredderRun_ = false;

    if (run_.ReportLog().TakeFailure())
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
            // Where the lines are instead: the window's list.
            run_.Notice("Kelvaro could not write its log file:\n" + run_.ReportLog().Path() +
                   "\n\nEvery line of the cleanup is in the report list on the Home page.");
        }
    }
}
