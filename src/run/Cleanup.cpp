// The cleanup driver: one run over the fixed table of cleaner steps, the shredder lists, the
// webmail accounts and the checked plugins.
#include <algorithm>
#include <iterator>
#include <optional>

#include "app/Main.h"
#include "platform/Handle.h"
#include "platform/LongPath.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"
#include "run/Report.h"
#include "run/RunView.h"
#include "run/Status.h"

namespace {

using Option = ui::TCheckBox* TMainForm::*;
using Routine = void (TMainForm::*)();

enum class Browser { None, IEorAOL, Netscape, Opera, Firefox };

// One step: taken when any of its option boxes is checked and its browser box (if any) too.
struct CleanerStep {
    Option options[5];
    Browser browser;
    Routine routine;
    const char* name;
};

#define STEP(option, browser, routine) {{&TMainForm::option}, Browser::browser, &TMainForm::routine, #routine}

const CleanerStep kCleanerSteps[] = {
    STEP(chkClearCookies, IEorAOL, CleanIECookies),
    STEP(chkClearCookies, Netscape, CleanNetscapeCookies),
    STEP(chkClearCookies, Opera, CleanOperaCookies),
    STEP(chkClearCookies, Firefox, CleanFirefoxCookies),
    STEP(chkClearBrowserHistory, IEorAOL, CleanIEHistory),
    STEP(chkClearBrowserHistory, Netscape, CleanNetscapeHistory),
    STEP(chkClearBrowserHistory, Opera, CleanOperaHistory),
    STEP(chkClearBrowserHistory, Firefox, CleanFirefoxHistory),
    STEP(chkClearTemporaryInternetFiles, IEorAOL, CleanIETemporaryFiles),
    STEP(chkClearTemporaryInternetFiles, Netscape, CleanNetscapeTemporaryFiles),
    STEP(chkClearTemporaryInternetFiles, Opera, CleanOperaTemporaryFiles),
    STEP(chkClearTemporaryInternetFiles, Firefox, CleanFirefoxTemporaryFiles),
    STEP(chkClearHiddenIndexDat, IEorAOL, CleanIEIndexDat),
    STEP(chkClearTypedURLs, IEorAOL, CleanIETypedURLs),
    STEP(chkClearTypedURLs, Netscape, CleanNetscapeTypedURLs),
    STEP(chkClearTypedURLs, Opera, CleanOperaTypedURLs),
    STEP(chkClearTypedURLs, Firefox, CleanFirefoxTypedURLs),
    STEP(chkClearVisitedURLs, IEorAOL, CleanIEVisitedURLs),
    STEP(chkClearVisitedURLs, Netscape, CleanNetscapeTypedURLs), // its history file holds both
    STEP(chkClearVisitedURLs, Opera, CleanOperaVisitedURLs),
    STEP(chkClearVisitedURLs, Firefox, CleanFirefoxVisitedURLs),
    STEP(chkClearAutoCompleteForms, IEorAOL, CleanIEAutoCompleteForms),
    STEP(chkClearAutoCompleteForms, Netscape, CleanNetscapeForms),
    STEP(chkClearAutoCompleteForms, Opera, CleanOperaForms),
    STEP(chkClearAutoCompleteForms, Firefox, CleanFirefoxForms),
    STEP(chkClearAutoCompletePasswords, IEorAOL, CleanIEAutoCompletePasswords),
    STEP(chkClearAutoCompletePasswords, Netscape, CleanNetscapePasswords),
    STEP(chkClearAutoCompletePasswords, Opera, CleanOperaPasswords),
    STEP(chkClearAutoCompletePasswords, Firefox, CleanFirefoxPasswords),
    STEP(chkClearTempFiles, None, CleanTempFiles),
    STEP(chkClearRecycleBin, None, CleanRecycleBin),
    STEP(chkClearRecentDocuments, None, CleanRecentDocuments),
    STEP(chkClearRunHistory, None, CleanRunHistory),
    STEP(chkClearClipboard, None, ClearClipboard),
    STEP(chkClearFindHistory, None, CleanFindHistory),
    STEP(chkClearOutlookHistory, None, CleanOutlookHistory),
    {{&TMainForm::chkClearDateTimeStamp, &TMainForm::chkClearScanDiskFragments, &TMainForm::chkClearTemporaryBackups,
      &TMainForm::chkClearScanDiskTemp, &TMainForm::chkClearThumbnails},
     Browser::None, &TMainForm::SweepAllDrives, "SweepAllDrives"}, // once, however many are checked
    STEP(chkClearSystemSwap, None, ClearSwapAtShutdown),
    STEP(chkClearRegistryBackups, None, CleanRegistryBackups),
    STEP(chkClearYM, None, CleanYahooMessenger),
    STEP(chkClearWindowsLive, None, CleanWindowsLiveMessenger),
    STEP(chkClearICQ, None, CleanICQ),
    STEP(chkClearTrillian, None, CleanTrillian),
    STEP(chkClearAIM, None, CleanAIM),
};

#undef STEP

static_assert(std::size(kCleanerSteps) == 44);

using Webmail = void (TMainForm::*)(const std::string& login, const std::string& password);

const struct {
    const char* provider;
    Webmail routine;
    const char* name;
} kWebmail[] = {
    {"Yahoo! Mail", &TMainForm::CleanYahooMailInbox, "CleanYahooMailInbox"},
    {"GMail", &TMainForm::CleanGMailInbox, "CleanGMailInbox"},
    {"AOL", &TMainForm::CleanAOLMailInbox, "CleanAOLMailInbox"},
    {"Windows Live!", &TMainForm::CleanWindowsLiveMailInbox, "CleanWindowsLiveMailInbox"},
    {"HotMail", &TMainForm::CleanHotMailInbox, "CleanHotMailInbox"},
};

// Two entries of a shredder list that name the same path, letter case and a trailing backslash
// aside.
bool SamePath(const std::string& a, const std::string& b)
{
    const std::string x = TMainForm::StripTrailingBackslash(a), y = TMainForm::StripTrailingBackslash(b);
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, x.data(), int(x.size()), y.data(), int(y.size())) ==
           CSTR_EQUAL;
}

// True when a shredder list entry names nothing there is: no file (or, for a folder entry, no
// folder) of that path. A name the code page could not hold is never "missing": the real one
// may be there, and the removal says it was left.
bool Missing(const std::string& entry, bool folder)
{
    if (platform::HoldsWildcard(entry))
        return false;
    const DWORD attributes = platform::FileAttributes(entry);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    return bool(attributes & FILE_ATTRIBUTE_DIRECTORY) != folder;
}

} // namespace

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

namespace {

// Held by whichever Kelvaro process (window or console) is running a cleanup.
constexpr const char* kRunMutexName = "Local\\Kelvaro.CleanupRun";

} // namespace

bool TMainForm::OtherCopyRunning()
{
    const platform::THandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, kRunMutexName));
    if (!mutex)
        return false;
    const DWORD wait = WaitForSingleObject(mutex.Get(), 0);
    if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
        ReleaseMutex(mutex.Get());
    return wait == WAIT_TIMEOUT;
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
    const platform::THandle mutex(CreateMutexA(nullptr, FALSE, kRunMutexName));
    const DWORD wait = mutex ? WaitForSingleObject(mutex.Get(), 0) : WAIT_FAILED;
    if (wait != WAIT_OBJECT_0 && wait != WAIT_ABANDONED) {
        lastRunRefused_ = true;
        if (interactive)
            Notice("Another copy of Kelvaro is running a cleanup. Try again when it has finished.");
        return false;
    }

    running_ = true;
    walkRoots_.clear();
    leftFiles_.clear();
    runInteractive_ = interactive;
    // The session's figure goes on from run to run; the run's own start afresh.
    AnalyzeFreedMB = 0;
    RunFreedMB = 0;
    runSummary_ = {.Simulate = simulate};
    SimulateOnly = simulate;
    lastRunSimulated_ = simulate;
    // The Never remove list as it stands now holds for the whole run, whoever started it.
    Protection.SetNeverRemove(NeverRemove->Items());
    CancelRequested = false;
    Report->BeginUpdate();
    Report->Clear();
    Report->EndUpdate();
    reportLog_->Reset();
    for (IRunView* view : runViews_) {
        view->RunStarted(simulate);
        view->FreedSpaceChanged(simulate, SessionFreedMB, TotalFreedMB, AnalyzeFreedMB);
    }

    RunCleanupSteps();
    EndCleanup();
    ReleaseMutex(mutex.Get());
    return true;
}

void TMainForm::Notice(const std::string& text)
{
    for (IRunView* view : runViews_)
        view->Notice(text);
}

void TMainForm::RunCleanupSteps()
{
    // An error that escapes a step is logged and the run goes on with the next step; false then.
    auto guarded = [this](const char* name, auto&& step) {
        try {
            step();
            return true;
        } catch (...) {
            AddReport(std::string("[Kelvaro] ") + name + " stopped with an error: " +
                      ui::ExceptionText(std::current_exception()));
            CountItem(false); // what the step had still to do stays
            return false;
        }
    };

    for (const CleanerStep& step : kCleanerSteps) {
        if (CancelRequested)
            break;
        bool selected = false;
        for (Option option : step.options)
            if (option && (this->*option)->Checked())
                selected = true;
        switch (step.browser) {
        case Browser::None: break;
        case Browser::IEorAOL: selected = selected && (chkIE->Checked() || chkAOL->Checked()); break;
        case Browser::Netscape: selected = selected && chkNetscape->Checked(); break;
        case Browser::Opera: selected = selected && chkOpera->Checked(); break;
        case Browser::Firefox: selected = selected && chkFirefox->Checked(); break;
        }
        if (!selected)
            continue;
        guarded(step.name, [&] {
            if (OnStep)
                OnStep(step.name);
            (this->*step.routine)();
        });
    }

    // The user's own files, and folders with everything in them: the shredder's texts whichever
    // delete method the File Shredder page selects.
    static const TRemovalTexts kListedFile{.Tag = "[Secure Erase]",
                                           .FileRemoved = TRemovalTexts::SecurelyDeleted,
                                           .FileNotRemoved = "\". File will be deleted on system reboot."};
    static const TRemovalTexts kListedFolder{.Tag = "[Secure Erase]",
                                             .FileRemoved = TRemovalTexts::SecurelyDeleted,
                                             .DirRemoved = "\" removed successfully."};
    // An entry listed twice (letter case aside) is shredded and reported once; one that names
    // nothing (shredded or moved since) is reported as not found.
    std::vector<std::string> seen;
    auto firstTime = [&seen](const std::string& entry) {
        if (std::ranges::any_of(seen, [&](const std::string& s) { return SamePath(s, entry); }))
            return false;
        seen.push_back(entry);
        return true;
    };
    // What the user listed here is destroyed even where the built-in list would keep it; the
    // Never remove list still wins (a path on both lists stays, with its line).
    std::optional<removal::TProtection::TUserListOnly> listedByTheUser(std::in_place, Protection);
    const int files = FilesToErase->Count();
    for (int i = 0; i < files && i < FilesToErase->Count(); ++i) {
        if (CancelRequested)
            continue;
        const std::string entry = FilesToErase->Items()[size_t(i)];
        if (!firstTime(entry))
            continue;
        guarded("Secure Erase", [&] {
            if (Missing(entry, false)) {
                ShowProgress(entry);
                AddReport("[Secure Erase] File \"" + entry + "\" was not found.");
            } else {
                ShredListedFile(entry, kListedFile);
            }
        });
    }

    seen.clear();
    const int dirs = DirectoriesToErase->Count();
    for (int i = 0; i < dirs && i < DirectoriesToErase->Count(); ++i) {
        if (CancelRequested)
            continue;
        const std::string entry = DirectoriesToErase->Items()[size_t(i)];
        if (!firstTime(entry))
            continue;
        guarded("Secure Erase", [&] {
            if (Missing(entry, true)) {
                ShowProgress(entry);
                AddReport("[Secure Erase] Directory \"" + entry + "\" was not found.");
                return;
            }
            CollectFoundItems(entry, "*.*");
            // Cancel stops within one file. The folder itself then stays: removing it would take
            // the files not yet reported (and not shredded) with it. So does a folder that still
            // holds a file that was left (RemoveDirectoryTree).
            for (const std::string& path : std::vector<std::string>(FoundFiles)) {
                if (CancelRequested)
                    return;
                ShredListedFile(path, kListedFolder);
            }
            if (!CancelRequested)
                RemoveDirectoryReported(entry, kListedFolder);
        });
    }
    listedByTheUser.reset();

    // Webmail inboxes.
    const int accounts = EmailAccounts->Count();
    for (int i = 0; i < accounts && i < EmailAccounts->Count(); ++i) {
        if (CancelRequested)
            continue;
        const ui::TListItem account = EmailAccounts->Item(i);
        const std::string provider = account.SubItems.size() > 0 ? account.SubItems[0] : "";
        const std::string password = account.SubItems.size() > 1 ? account.SubItems[1] : "";
        for (const auto& w : kWebmail)
            if (provider == w.provider)
                guarded(w.name, [&] {
                    if (OnStep)
                        OnStep(w.name);
                    (this->*w.routine)(account.Caption, password);
                });
    }

    // Checked plugins.
    const int plugins = Plugins->Count();
    for (int i = 0; i < plugins && i < Plugins->Count(); ++i) {
        if (CancelRequested || !Plugins->Checked(i))
            continue;
        const std::string text = Plugins->Text(i);
        const auto* path = static_cast<const std::string*>(Plugins->Data(i));
        // A plugin that stopped with an error has that line, and no line saying it cleaned.
        const bool ran = guarded("RunPlugin", [&] {
            if (OnStep)
                OnStep("RunPlugin");
            RunPlugin(path ? *path : std::string());
        });
        if (ran)
            AddReport("[" + text + "] This plugin has been activated and the data was cleaned.");
    }
}

void TMainForm::ShredListedFile(const std::string& path, const TRemovalTexts& texts)
{
    // The user listed this file to be destroyed: a read-only one is shredded too (its attribute
    // cleared first, and set again if the file stays). Never one reached through a link.
    const bool cleared = !SimulateOnly && !LeftAsLink(path) && removal::SetReadOnly(path, false);
    RemoveFileReported(path, texts);
    if (cleared && platform::FileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        removal::SetReadOnly(path, true);
}

void TMainForm::EndCleanup()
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
    if (Report->Count() > 0)
        AddReport(SummaryLine(runSummary_));
    for (IRunView* view : runViews_)
        view->RunEnded(runSummary_);
    reportLog_->Close();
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
