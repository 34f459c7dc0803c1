// The run object: its frame (start and end of a run) and what it owns.
#include "run/Run.h"

#include "removal/RecurseDir.h"
#include "run/Report.h"
#include "webmail/Browser.h"

TRun::TRun(std::string logPath)
    : Options(TOptions::Defaults()), RecurseDir(std::make_unique<TRecurseDir>()), RecurseDir2(std::make_unique<TRecurseDir>()),
      reportLog_(std::make_unique<TReportLog>(logPath.empty() ? platform::ExeFolder() + "Log.txt" : logPath))
{
    RecurseDir->OnFileFound = [this](TRecurseDir*, const std::string& f) { RecurseDirFileFound(f); };
    RecurseDir->OnDirFound = [this](TRecurseDir*, const std::string& d) { RecurseDirDirFound(d); };
    // A kept folder is met (and reported kept when its turn comes) but never listed: nothing in
    // it may go, and each of its files would only add a line saying so.
    for (TRecurseDir* walker : {RecurseDir.get(), RecurseDir2.get()})
        walker->CanEnter = [this](const std::string& dir) { return !Protection.WhyKept(dir); };
}

TRun::~TRun() = default;

std::string TRun::SettingsFileName()
{
    return platform::ExeFolder() + "Kelvaro.ini";
}

void TRun::ProcessMessagesEvery(unsigned intervalMs, unsigned long long& lastTick)
{
    if (const unsigned long long now = GetTickCount64(); now - lastTick >= intervalMs) {
        lastTick = now;
        ProcessMessages();
    }
}

void TRun::ClearLines()
{
    lines_.Clear();
    reportLog_->Reset();
}

void TRun::BeginRun(bool simulate)
{
    walkRoots_.clear();
    leftFiles_.clear();
    keptWalks_.clear();
    ComputerInfoEx.ForgetFolders();
    // The session's figure goes on from run to run; the run's own start afresh.
    AnalyzeFreedMB = 0;
    RunFreedMB = 0;
    runSummary_ = {.Simulate = simulate};
    SimulateOnly = simulate;
    // The Never remove list as it stands now holds for the whole run, whoever started it.
    Protection.SetNeverRemove(Options.Items("NeverRemove"));
    CancelRequested = false;
    // The log names every file a run removes: a user who keeps none has the lines in the report
    // only (and a console's output), and the last run's log goes now.
    bool logLeft = false;
    if (Options.Checked("chkNoLogFile"))
        logLeft = !reportLog_->TurnOff();
    else
        reportLog_->TurnOn();
    ClearLines();
    for (IRunView* view : runViews_) {
        view->RunStarted(simulate);
        view->FreedSpaceChanged(simulate, SessionFreedMB, TotalFreedMB, AnalyzeFreedMB);
    }
    if (logLeft)
        AddReport("[Kelvaro] The log file of an earlier run could not be deleted: \"" + reportLog_->Path() + "\".");
}

const TRunSummary& TRun::EndRun()
{
    // A step that stopped with an error may have left an access list opened: put it back.
    while (!grantedAccess_.empty())
        RevokeAccess(std::string(grantedAccess_.back().path));
    const bool cancelled = CancelRequested;
    if (cancelled)
        AddReport("The scan was cancelled by the user!");
    runSummary_.Cancelled = cancelled;
    runSummary_.Space = SimulateOnly ? AnalyzeFreedMB : RunFreedMB;
    // A run that wrote nothing (nothing selected) leaves the last run's log as it was.
    if (lines_.Count() > 0)
        AddReport(SummaryLine(runSummary_));
    for (IRunView* view : runViews_)
        view->RunEnded(runSummary_);
    reportLog_->Close();
    return runSummary_;
}
