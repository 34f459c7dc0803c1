#pragma once
// TRun: what a cleanup run needs, and nothing of the window. The options as values, Analyze or
// not, cancel, the system folders, the walkers, the removal primitives and their contract, the
// report lines and the freed space, the views that show them, and what the run's host (the
// window, kelvaro-cli, a test) does for it: letting messages through, telling the user something.
// Cleaners, the sweep, the plugin interpreter and webmail take one; whether a run is an Analyze
// run is decided here, in the removal and registry primitives, and nowhere else.

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ComputerInfo.h"
#include "platform/LineStore.h"
#include "platform/Links.h"
#include "removal/Protection.h"
#include "run/Options.h"
#include "run/RunView.h"

class TPStorage;
class TRecurseDir;
class TReportLog;
class TUrlCache;
namespace webmail {
class TWebBrowser;
}

class TRun {
public:
    // The log file is `logPath` (Log.txt beside the program when empty).
    explicit TRun(std::string logPath = {});
    virtual ~TRun();
    TRun(const TRun&) = delete;
    TRun& operator=(const TRun&) = delete;

    // --- What the host provides --------------------------------------------------------------------
    // Lets the host's messages through (the window's queue); nothing for a host without one.
    virtual void ProcessMessages() {}
    // Nobody may be asked anything now: what would be a message box becomes a report line.
    virtual bool RunUnattended() const { return true; }
    // Tells the user something that needs an answer before the run goes on (a message box).
    virtual void TellUser(const std::string& text) {}
    // Asks the user whether the running browser `name` may be closed now (true) or is to be
    // skipped (false). Asked only in a run that is not unattended; a host without a user skips.
    virtual bool AskCloseBrowser(const std::string& name) { return false; }
    // An unattended run closes a running browser politely too, without asking (kelvaro-cli
    // --close-browsers); otherwise it skips it.
    bool CloseBrowsersUnattended = false;
    // How long a browser asked to close is waited for (milliseconds) before it counts as running.
    unsigned BrowserCloseWaitMs = 15000;
    // ProcessMessages, at most once every intervalMs (lastTick is the caller's).
    void ProcessMessagesEvery(unsigned intervalMs, unsigned long long& lastTick);

    // The settings file beside the program ("Kelvaro.ini": the freed-space total, plugin marks,
    // accounts, the webmail browser).
    static std::string SettingsFileName();

    // --- What the run is asked to do --------------------------------------------------------------
    TOptions Options; // the option table's defaults until the host sets its own
    bool SimulateOnly = false;
    // Set by Cancel (and by a console's Ctrl+C handler, on its own thread); read between items.
    std::atomic<bool> CancelRequested = false;
    // The system folders and drives every cleaner works in; tests point them at fixtures.
    platform::TComputerInfo ComputerInfoEx;
    // The walker of the cleaners (RecurseDir) and the sweep's (RecurseDir2).
    std::unique_ptr<TRecurseDir> RecurseDir, RecurseDir2;
    // What the last CollectFoundItems found.
    std::vector<std::string> FoundFiles, FoundDirs;
    // Sees the name of every cleaner, webmail and plugin routine just before the driver calls it
    // (diagnostics, tests). An error it raises counts as the routine's.
    std::function<void(std::string_view routine)> OnStep;

    // --- Activity log, progress and freed space (run/Report.cpp) --------------------------------
    // Freed since the program started, ever (the settings file's), by the current or last real
    // run, and found by the current or last Analyze run.
    Megabytes SessionFreedMB = 0, TotalFreedMB = 0, RunFreedMB = 0, AnalyzeFreedMB = 0;
    // Every view sees every run event.
    void AddRunView(IRunView* view);
    void RemoveRunView(IRunView* view);
    // Tells every view something the user must know outside the log (IRunView::Notice); only
    // where the user is present, never inside a run.
    void Notice(const std::string& text);
    // The lines of the current or last run: message (with "[SIMULATED] " in Analyze), date/time.
    const platform::TLineStore& Lines() const { return lines_; }
    void AddReport(const std::string& message);
    // Empties the lines (a run starts with none); the log's next line starts the file anew.
    void ClearLines();
    // One item of the run's summary: its line said it was removed, or that it stayed.
    void CountItem(bool removed) { ++(removed ? runSummary_.Removed : runSummary_.Left); }
    void ShowProgress(const std::string& item);
    static unsigned long long FileSizeOf(const std::string& path);
    void AddFreedSpace(const std::string& path);
    // AddFreedSpace for a size already known (the removal has the file open anyway).
    void AddFreedBytes(unsigned long long size);
    static std::string FormatMegabytes(Megabytes value, LCID locale = LOCALE_USER_DEFAULT);
    // The line that ends a run, e.g. "[Kelvaro] Cleanup complete: 1.500 MB freed, 3 items
    // removed, 1 item left." (AddReport puts "[SIMULATED] " before an Analyze run's).
    static std::string SummaryLine(const TRunSummary& run);
    // The status the window shows when a run is over: "Cleanup performed successfully." only for
    // a real run that ran to its end and left nothing.
    static std::string OutcomeText(const TRunSummary& run);
    TReportLog& ReportLog() { return *reportLog_; }

    // --- A run's frame ------------------------------------------------------------------------------
    // Starts a run: the lines, counts, walk roots and left files of the last one go, the views
    // hear of it. The options and lists are the caller's to set first.
    void BeginRun(bool simulate);
    // Ends it: access lists put back, the cancel line, the summary line (when the run wrote any
    // line), the views told, the log let go. Returns the run's summary.
    const TRunSummary& EndRun();

    // --- The cleanup driver (run/Cleanup.cpp) ---------------------------------------------------
    // The webmail accounts whose inboxes the run empties (the provider as the list names it:
    // "Yahoo! Mail", "GMail", ...), and the checked plugins (the list's text, the file).
    struct TAccount {
        std::string Login, Provider, Password;
        bool operator==(const TAccount&) const = default;
    };
    std::vector<TAccount> Accounts;
    struct TPluginRun {
        std::string Name, Path;
    };
    std::vector<TPluginRun> PluginsToRun;
    // The run's work between BeginRun and EndRun: every cleaner step whose options are checked,
    // the shredder lists ("FilesToErase", "DirectoriesToErase"), the accounts, the plugins. An
    // error that escapes a step is logged, and the run goes on with the next one.
    void RunCleanupSteps();
    // The shredder lists' part of it alone (the File Shredder's "Shred Now"): every file of
    // "FilesToErase", then every folder of "DirectoriesToErase" with everything in it, reported as
    // in a cleanup. No cleaner option applies; the removals go by the delete method, the passes and
    // the Never remove list, as every removal does.
    void RunShredderLists();

    // --- File removal (removal/Removal.cpp) ----------------------------------------------------
    // Every file and directory the program removes goes through here; in an Analyze run they
    // count and report what a cleanup would remove, and nothing is touched.
    bool RemoveFile(const std::string& path, bool forceSecure, bool countSize);
    void ShredFile(const std::string& path, int passes, bool extraOption);
    bool DeleteFileNormally(const std::string& path);
    // `walkedDirs`: the caller walked the tree just now, everything below went through RemoveFile
    // and is gone, no folder below is kept, and these are the folders its walk found. The tree is
    // then not walked again for kept items, and the emptied folders go one by one, deepest first,
    // each as a file goes (never through a link); only when one of them stays (something came
    // since, or a link) is the tree walked for its removal, which takes each link as itself.
    bool RemoveDirectoryTree(const std::string& path, const std::vector<std::string>* walkedDirs = nullptr);
    bool OverwriteFile(const std::string& path);
    bool IsFileLocked(const std::string& path);
    // Gives the current user full control of the path through its access list, remembering the
    // list it had; RevokeAccess puts that list back (nothing for a path not granted here). No
    // process is started. A link is left alone: its access list is its target's. An Analyze run
    // changes no access list: it sees what the user may see already.
    void GrantFullAccess(const std::string& path);
    void RevokeAccess(const std::string& path);
    // Sees every change GrantFullAccess (true) and RevokeAccess (false) make (tests).
    std::function<void(const std::string& path, bool granted)> OnAccessChange;
    // Asks the system to delete the file at the next start; true when it took the request.
    bool ScheduleDeleteAtReboot(const std::string& path);
    // Replaces the system's scheduling (tests: a standard user's refusal).
    std::function<bool(const std::string& path)> ScheduleDeleteHook;
    // True when a file that a removal of this run left (in use, read-only, a link, a name the
    // code page cannot hold) is still below `folder`: removing the folder would take it along.
    bool HoldsLeftFile(const std::string& folder) const;
    int RunHiddenAndWait(const std::string& commandLine);
    static std::string StripTrailingBackslash(const std::string& path);
    // The passes of a secure erase: the File Shredder's slider ("trackEraseLevel"), 1 to 35.
    int PassCount() const;
    void RecurseDirFileFound(const std::string& fileName);
    void RecurseDirDirFound(const std::string& dirName);
    // Fills FoundFiles and FoundDirs afresh with what RecurseDir finds below folder with mask.
    // A cancel stops the walk when it may; the walker recurses again afterwards, as its other
    // users expect.
    void CollectFoundItems(const std::string& folder, const std::string& mask, bool recursive = true,
                           bool cancellable = true);
    // CollectFoundItems(folder, "*.*") for cleaners that walk the same folders one after another,
    // each for its own names: this run's first whole walk of a folder is taken again, removals
    // since and all. True when it was taken again: a path found then may be gone now, and is
    // looked for before it is taken.
    bool CollectFoundItemsOnce(const std::string& folder);
    // Every folder a walk of this run started from (the sweep's drives too).
    void AddWalkRoot(const std::string& root);
    // True when a folder between the walked folder that holds `path` and `path` is a link now:
    // the tree was changed under the walk (a folder swapped for a link), and what the path
    // reaches lies elsewhere.
    bool LinkOnTheWay(const std::string& path);
    // A path that a removal leaves because it is, or lies behind, a link.
    bool LeftAsLink(const std::string& path);
    // True when one of `paths` lies below `folder`.
    static bool HoldsAny(const std::string& folder, const std::vector<std::string>& paths);
    // The removal contract of the cleaners. Every line is Tag + a fixed first piece (" File \"",
    // " Unable to remove file \"", " Directory \"", " Unable to remove directory \"") + the path +
    // the matching second piece below; Summary is the text after the tag of the closing line.
    struct TRemovalTexts {
        static constexpr std::string_view Removed = "\" has been removed successfully.";
        static constexpr std::string_view SecurelyDeleted = "\" securely deleted successfully.";
        static constexpr std::string_view SecurelyRemoved = "\" has been securely removed successfully.";
        std::string_view Tag;     // "[IE & AOL Cookies]"
        std::string_view Summary; // " Cookies have been cleaned." (empty: no summary line)
        std::string_view FileRemoved = Removed;
        std::string_view FileNotRemoved = "\". File will be removed on system reboot.";
        std::string_view DirRemoved = Removed;
        std::string_view DirNotRemoved = "\"!";
        bool ForceSecure = false; // shred even with "Normal delete" selected (Recycle Bin)
        // A removed file has no line of its own and is no item of the summary: the line of the
        // folder it went with counts it. A file that stays has its line as always.
        bool Quiet = false;
    };
    // One file: RemoveFile (count-size true), then the success line, or delete-at-reboot and the
    // failure line (FileNotRemoved only when the system took the request; else a line that says
    // the file could not be removed). Returns RemoveFile's result.
    bool RemoveFileReported(const std::string& path, const TRemovalTexts& texts);
    // One directory: RemoveDirectoryTree, then the success or the failure line (no delete-at-reboot).
    // A folder that holds a file a removal of the run left is not removed (HoldsLeftFile).
    bool RemoveDirectoryReported(const std::string& path, const TRemovalTexts& texts,
                                 const std::vector<std::string>* walkedDirs = nullptr);
    // FoundFiles, then FoundDirs, each in list order, then the summary line, e.g.
    //   RemoveFoundItems({.Tag = "[Temp Files]", .Summary = " Temporary files have been cleaned."});
    // False when a file was left (not in Analyze) or a cancel stopped the removal.
    bool RemoveFoundItems(const TRemovalTexts& texts);
    // One file of the user's shredder lists: RemoveFileReported, a read-only file included.
    void ShredListedFile(const std::string& path, const TRemovalTexts& texts);
    // What no removal takes: the built-in list and the Never remove list (removal/Protection.h).
    // RemoveFile and RemoveDirectoryTree ask it first; a run gives it the list as the run starts.
    removal::TProtection Protection;
    // Why the last RemoveFile or RemoveDirectoryTree left its path to keep it; empty when it did not.
    const std::optional<removal::TKept>& LastKept() const { return lastKept_; }
    // Tag + " File \"" (or " Directory \"") + path + "\" was kept: " + why + ".".
    void ReportKept(std::string_view tag, const std::string& path, bool directory, const removal::TKept& kept);

    // --- Other changes to the system (removal/Changes.cpp) --------------------------------------
    // Every change a cleaner or a plugin makes besides removing files goes through one of these,
    // as every removal goes through RemoveFile. In an Analyze run they change nothing and answer
    // what the change would answer, as far as that can be told without making it (the value is
    // there, its key opens for the change): a cleaner writes the same lines and counts the same
    // items in both runs, and never asks which run it is in.
    // Deletes the value `name` ("": the default value) of root\key; the key is never created.
    bool DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name);
    // Deletes the sub-key `subKey` of root\key with everything below it (a registry link as
    // itself: what it leads to stays).
    bool DeleteRegistryKey(HKEY root, const std::string& key, const std::string& subKey);
    // Writes a REG_DWORD into the existing key HKEY_LOCAL_MACHINE\key (never created).
    bool WriteMachineDword(const std::string& key, const std::string& name, DWORD value);
    // Deletes a whole section, or one key of a section, of an INI file; the rest of the file
    // stays. In Analyze: true when the file is there.
    bool EraseIniSection(const std::string& file, const std::string& section);
    bool DeleteIniKey(const std::string& file, const std::string& section, const std::string& key);
    // Empties the clipboard. In Analyze: true when the clipboard can be opened now.
    bool ClearClipboard();
    // Deletes one item of a connected Protected Storage. In Analyze: true when it is connected.
    bool RemoveStoredItem(TPStorage& storage, const GUID& type, const GUID& subtype, const std::string& name);
    // Deletes one entry of the URL cache being walked. In Analyze: true (the walk found it).
    bool ClearUrlCacheEntry(TUrlCache& cache, const std::string& url);
    // Asks a top-level window to close: posted, nobody waits. In Analyze: true, nothing posted.
    bool AskToClose(HWND window);
    // Gives a file or folder the current time as its last-write and last-access times (the
    // creation time is written back as read); true when they were written. In Analyze: true,
    // and nothing is read (no line tells of the times).
    bool RenewTimeStamps(const std::string& path);
    // Gives a file the text `text` in place of what it holds: the text goes to a new file beside
    // it, the old file is removed as RemoveFile removes it (shredded with secure delete, never one
    // the Never remove list keeps: LastKept tells), and the new one takes its name. The space
    // counted is the old size less the new. False, with the file as it was, when the old file
    // could not be removed (in use). In Analyze: what the removal of the old file would answer,
    // and nothing written.
    bool ReplaceFileText(const std::string& path, const std::string& text);

    // --- Rows of SQLite databases (browsers/Database.cpp) ------------------------------------------
    // One change to the rows of a table: the rows that match Where ("" every row) are deleted, or
    // updated with Set when it is given. A table the database does not have is passed over (older
    // and newer browsers' schemas differ). Where may call kept(x): the run's answer whether a
    // value (a host, an address) is to stay.
    struct TRowChange {
        std::string_view Table;
        std::string Where;
        std::string_view Set;
        bool Counted = true; // its rows are among those ChangeRows reports (not an update, not a tidy-up)
    };
    struct TRowsResult {
        enum TState { Done, Missing, InUse, Damaged, Failed } State = Missing;
        long long Rows = 0; // the counted rows deleted (in Analyze: that a cleanup would delete)
        std::string Why;    // InUse, Damaged, Failed: what SQLite said
    };
    // Makes the changes to the database file, in one transaction, with SQLite's secure delete:
    // the freed space is zeroed, a write-ahead log is checkpointed and emptied, and with secure
    // erase chosen (not "Normal delete") the file is rebuilt (VACUUM). The file is opened for
    // reading and writing, never created. A database that is in use (locked) or damaged (its
    // quick check fails, or SQLite finds it so on the way) is left as it was. An Analyze run
    // opens it read-only as an unchanging file and counts the rows; no byte changes.
    TRowsResult ChangeRows(const std::string& database, const std::vector<TRowChange>& changes,
                           const std::function<bool(std::string_view)>& kept = {});

    // --- Plugins (plugins/Interpreter.cpp) -----------------------------------------------------
    // The rule RunPlugin is running ("[Name] Rule \"Key\""), for the line of a refused rule, and
    // the tag of its plugin's removal lines ("[Name]"; "[Plugin]" outside RunPlugin).
    std::string PluginRuleLabel, PluginTag;

    // --- Webmail (webmail/Webmail.cpp) -----------------------------------------------------------
    // The browser of the account being cleaned (webmail/Browser.h); null between accounts.
    std::unique_ptr<webmail::TWebBrowser> WBBrowser;
    // Set when the browser's document has loaded.
    bool PageLoaded = false;
    // The bounds of the automation; reaching one ends the attempt as failed. Tests shorten them.
    struct TWebmailLimits {
        int BrowserStartMs = 30000;
        int PageWaitMs = 30000;    // each wait for PageLoaded
        int ClickRepeats = 10;     // a failing click on the select-all box
        int PageCheckRepeats = 10; // a failing page check
        int DeletePasses = 200;    // a page that keeps offering the select-all box
    } WebmailLimits;
    // Also takes http://127.0.0.1 pages as the provider's (the tests' local site); the program
    // itself never sets it.
    bool WebmailLoopbackAllowed = false;

protected:
    std::unique_ptr<TReportLog> reportLog_;
    std::vector<IRunView*> runViews_;
    TRunSummary runSummary_; // the current run's counts (CountItem)
    std::vector<std::string> walkRoots_; // AddWalkRoot
    std::vector<std::string> leftFiles_; // RemoveFile: what this run's removals left
    struct TKeptWalk {
        std::string folder;
        std::vector<std::string> files, dirs;
    };
    std::vector<TKeptWalk> keptWalks_; // CollectFoundItemsOnce

private:
    platform::TLineStore lines_;
    std::optional<removal::TKept> lastKept_; // LastKept
    platform::TLinkCheck linkCheck_;         // RemoveFile, OpenFolderToRemove
    bool RemoveFileOnce(const std::string& path, bool forceSecure, bool countSize);
    // RemoveDirectoryTree's way for a tree its caller emptied: true when every folder went.
    bool RemoveEmptiedFolders(const std::string& path, const std::vector<std::string>& walkedDirs);
    // A folder opened for its removal, none when it leads elsewhere.
    platform::THandle OpenFolderToRemove(const std::string& path);
    struct TGrantedAccess {
        std::string path;
        std::vector<unsigned char> original; // the security descriptor before the grant
    };
    std::vector<TGrantedAccess> grantedAccess_; // GrantFullAccess, until RevokeAccess
    // GrantFullAccess; without `inherited` the entry gives the folder itself only (its entries
    // keep their lists): the parent's part in the removal of one folder. True when this call
    // changed the list (not when it was granted already).
    bool GrantAccess(const std::string& path, bool inherited);
    // The overwrite passes of OverwriteFile; denied tells that the file could not be opened for
    // want of rights.
    bool OverwritePasses(const std::string& path, int passes, bool& denied);

public:
    // When a run's per-item pumping (the walker's, ShowProgress's) last let messages through: at
    // most once per kProgressPumpMs, so that the window answers within a frame.
    unsigned long long progressPumpTick_ = 0;
    static constexpr unsigned kProgressPumpMs = 15;
};
