// The cleanup driver: one run over the fixed table of cleaner steps, the shredder lists, the
// webmail accounts and the checked plugins.
#include <algorithm>
#include <iterator>

#include "browsers/Browsers.h"
#include "cleaners/Cleaners.h"
#include "platform/LongPath.h"
#include "platform/Errors.h"
#include "plugins/Interpreter.h"
#include "removal/SafeDelete.h"
#include "run/Run.h"
#include "webmail/Webmail.h"

namespace {

using Routine = void (*)(TRun&);

enum class Browser { None, IEorAOL, Netscape, Opera, Firefox, Todays };

// One step: taken when any of its options is checked and its browser's (if any) too.
struct CleanerStep {
    const char* options[7];
    Browser browser;
    Routine routine;
    const char* name;
};

#define STEP(option, browser, routine) {{#option}, Browser::browser, &cleaners::routine, #routine}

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
    // Today's browsers, each with every profile and every checked kind at once (a running one is
    // looked for once, before any of its files is touched).
    {{"chkClearCookies", "chkClearBrowserHistory", "chkClearTemporaryInternetFiles", "chkClearTypedURLs",
      "chkClearVisitedURLs", "chkClearAutoCompleteForms", "chkClearBrowserPasswords"},
     Browser::Todays, &browsers::CleanBrowsers, "CleanBrowsers"},
    STEP(chkClearTempFiles, None, CleanTempFiles),
    STEP(chkClearRecycleBin, None, CleanRecycleBin),
    STEP(chkClearRecentDocuments, None, CleanRecentDocuments),
    STEP(chkClearRunHistory, None, CleanRunHistory),
    STEP(chkClearClipboard, None, ClearClipboard),
    STEP(chkClearFindHistory, None, CleanFindHistory),
    STEP(chkClearOutlookHistory, None, CleanOutlookHistory),
    {{"chkClearDateTimeStamp", "chkClearScanDiskFragments", "chkClearTemporaryBackups", "chkClearScanDiskTemp",
      "chkClearThumbnails"},
     Browser::None, &cleaners::SweepAllDrives, "SweepAllDrives"}, // once, however many are checked
    STEP(chkClearSystemSwap, None, ClearSwapAtShutdown),
    STEP(chkClearRegistryBackups, None, CleanRegistryBackups),
    STEP(chkClearYM, None, CleanYahooMessenger),
    STEP(chkClearWindowsLive, None, CleanWindowsLiveMessenger),
    STEP(chkClearICQ, None, CleanICQ),
    STEP(chkClearTrillian, None, CleanTrillian),
    STEP(chkClearAIM, None, CleanAIM),
};

#undef STEP

static_assert(std::size(kCleanerSteps) == 45);

using Webmail = void (*)(TRun& run, const std::string& login, const std::string& password);

const struct {
    const char* provider;
    Webmail routine;
    const char* name;
} kWebmail[] = {
    {"Yahoo! Mail", &webmail::CleanYahooMailInbox, "CleanYahooMailInbox"},
    {"GMail", &webmail::CleanGMailInbox, "CleanGMailInbox"},
    {"AOL", &webmail::CleanAOLMailInbox, "CleanAOLMailInbox"},
    {"Windows Live!", &webmail::CleanWindowsLiveMailInbox, "CleanWindowsLiveMailInbox"},
    {"HotMail", &webmail::CleanHotMailInbox, "CleanHotMailInbox"},
};

// Two entries of a shredder list that name the same path, letter case and a trailing backslash
// aside.
bool SamePath(const std::string& a, const std::string& b)
{
    const std::string x = TRun::StripTrailingBackslash(a), y = TRun::StripTrailingBackslash(b);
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

// An error that escapes a step is logged and the run goes on with the next step; false then.
template <class Step>
bool Guarded(TRun& run, const char* name, Step&& step)
{
    try {
        step();
        return true;
    } catch (...) {
        run.AddReport(std::string("[Kelvaro] ") + name + " stopped with an error: " +
                      platform::ExceptionText(std::current_exception()));
        run.CountItem(false); // what the step had still to do stays
        return false;
    }
}

} // namespace

void TRun::RunCleanupSteps()
{
    for (const CleanerStep& step : kCleanerSteps) {
        if (CancelRequested)
            break;
        bool selected = false;
        for (const char* option : step.options)
            if (option && Options.Checked(option))
                selected = true;
        switch (step.browser) {
        case Browser::None: break;
        case Browser::IEorAOL: selected = selected && (Options.Checked("chkIE") || Options.Checked("chkAOL")); break;
        case Browser::Netscape: selected = selected && Options.Checked("chkNetscape"); break;
        case Browser::Opera: selected = selected && Options.Checked("chkOpera"); break;
        case Browser::Firefox: selected = selected && Options.Checked("chkFirefox"); break;
        case Browser::Todays:
            selected = selected && std::ranges::any_of(browsers::Browsers(), [this](const browsers::TBrowser& b) {
                           return Options.Checked(b.Option);
                       });
            break;
        }
        if (!selected)
            continue;
        Guarded(*this, step.name, [&] {
            if (OnStep)
                OnStep(step.name);
            step.routine(*this);
        });
    }

    RunShredderLists();

    // Webmail inboxes.
    for (const TAccount& account : Accounts) {
        if (CancelRequested)
            continue;
        for (const auto& w : kWebmail)
            if (account.Provider == w.provider)
                Guarded(*this, w.name, [&] {
                    if (OnStep)
                        OnStep(w.name);
                    w.routine(*this, account.Login, account.Password);
                });
    }

    // Checked plugins.
    for (const TPluginRun& plugin : PluginsToRun) {
        if (CancelRequested)
            continue;
        // A plugin that stopped with an error has that line, and no line saying it cleaned.
        bool installed = true;
        const bool ran = Guarded(*this, "RunPlugin", [&] {
            if (OnStep)
                OnStep("RunPlugin");
            installed = plugins::RunPlugin(*this, plugin.Path);
        });
        // A plugin for a program this PC does not have cleaned nothing, and says nothing.
        if (ran && installed)
            AddReport("[" + plugin.Name + "] This plugin has been activated and the data was cleaned.");
    }
}

void TRun::RunShredderLists()
{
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
    const removal::TProtection::TUserListOnly listedByTheUser(Protection);
    for (const std::string& entry : Options.Items("FilesToErase")) {
        if (CancelRequested)
            continue;
        if (!firstTime(entry))
            continue;
        Guarded(*this, "Secure Erase", [&] {
            if (Missing(entry, false)) {
                ShowProgress(entry);
                AddReport("[Secure Erase] File \"" + entry + "\" was not found.");
            } else {
                ShredListedFile(entry, kListedFile);
            }
        });
    }

    seen.clear();
    for (const std::string& entry : Options.Items("DirectoriesToErase")) {
        if (CancelRequested)
            continue;
        if (!firstTime(entry))
            continue;
        Guarded(*this, "Secure Erase", [&] {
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
}

void TRun::ShredListedFile(const std::string& path, const TRemovalTexts& texts)
{
    // The user listed this file to be destroyed: a read-only one is shredded too (its attribute
    // cleared first, and set again if the file stays). Never one reached through a link.
    const bool cleared = !SimulateOnly && !LeftAsLink(path) && removal::SetReadOnly(path, false);
    RemoveFileReported(path, texts);
    if (cleared && platform::FileAttributes(path) != INVALID_FILE_ATTRIBUTES)
        removal::SetReadOnly(path, true);
}
