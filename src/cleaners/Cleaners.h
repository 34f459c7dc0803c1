#pragma once
// The cleaners, each the work of one option for one browser or part of the system, and what they
// share: a folder cleaner and a registry cleaner are rows of a table, and one routine each
// carries a row out through the run's walker and removal contract.

#include <array>
#include <string>
#include <string_view>

#include <windows.h>

#include "run/Run.h"

namespace cleaners {

// Clears FoundFiles and FoundDirs and walks one folder into them. An empty folder (one the
// system does not know) is walked as nothing at all.
void Collect(TRun& form, const std::string& folder, const std::string& mask, bool recurse = true);
// Walks one more folder into the lists as they are.
void CollectMore(TRun& form, const std::string& folder, const std::string& mask, bool recurse = true);

// Files that lie among the traces a folder cleaner or a plugin's folder rule takes, but hold what
// the user made by hand: Explorer's jump list, which holds the folders pinned to Quick Access.
bool KeptUserFile(std::string_view path);
// Takes the files KeptUserFile names out of FoundFiles, and every folder that holds one out of
// FoundDirs (it stays, with the file); true when it took any.
bool SpareUserFiles(TRun& form);

// A cleaner that empties one folder: every file the mask finds, then (when it recurses) every
// sub-folder it entered, each with the removal contract's lines under Texts.Tag, then the summary.
struct TFolderCleaner {
    int Folder;                 // a CSIDL_ value or platform::TComputerInfo::TempFolderId
    std::string_view SubFolder; // appended to the folder ("\\Microsoft\\Outlook"), or empty
    std::string_view Mask;
    // False: only the files directly in the folder, and never a directory.
    bool Recurse = true;
    TRun::TRemovalTexts Texts;
};
void CleanFolder(TRun& form, const TFolderCleaner& cleaner);

// A cleaner that deletes registry entries under one key of HKEY_CURRENT_USER: every value of each
// listed sub-key (Values), or every sub-key of the key with all it holds (SubKeys). Each entry
// gets Tag + Removed + name + "\"." when its delete succeeded, Tag + NotRemoved + name + "\"."
// when not; the summary follows. The key's default value is never an entry. The deletes are the
// run's (TRun::DeleteRegistryValue, DeleteRegistryKey): an Analyze run has the same lines and
// changes nothing.
struct TRegistryCleaner {
    enum TEntries { Values, SubKeys };
    std::string_view Key;
    TEntries Entries = Values;
    std::array<std::string_view, 5> Sections{}; // Values: the sub-keys, in order (empty ends the list)
    std::string_view Tag, Removed, NotRemoved, Summary;
};
void CleanRegistry(TRun& form, const TRegistryCleaner& cleaner);

// --- Internet Explorer (cleaners/IE.cpp) ---------------------------------------------------------
void CleanIECookies(TRun& run);
void CleanIEHistory(TRun& run);
void CleanIETemporaryFiles(TRun& run);
void CleanIEIndexDat(TRun& run);
void CleanIETypedURLs(TRun& run);
void CleanIEVisitedURLs(TRun& run);
void CleanIEAutoCompleteForms(TRun& run);
void CleanIEAutoCompletePasswords(TRun& run);
// Posts WM_CLOSE to every top-level window whose title holds "Microsoft Internet Explorer"
// (letter case as written) or whose class is "IEFrame".
void CloseInternetExplorerWindows(TRun& run);

// --- The operating system (cleaners/System.cpp) ---------------------------------------------------
void CleanTempFiles(TRun& run);
void CleanRecycleBin(TRun& run);
void CleanRecentDocuments(TRun& run);
void CleanRunHistory(TRun& run);
void ClearClipboard(TRun& run);
void CleanFindHistory(TRun& run);
void CleanOutlookHistory(TRun& run);
void ClearSwapAtShutdown(TRun& run);
void CleanRegistryBackups(TRun& run);
// One drive's recycle folder: every file but the Recycle Bin's own (INFO2, desktop.ini) is
// shredded, every folder below the per-user ones removed.
void CleanRecycleBinFolder(TRun& run, const std::string& path);
// Writes a REG_DWORD into an existing key under HKEY_LOCAL_MACHINE (TRun::WriteMachineDword);
// true when it was written (in Analyze: when it could be).
bool SetMachineDwordValue(TRun& run, const std::string& key, const std::string& valueName, DWORD value);

// --- The whole-drive sweep (cleaners/DriveSweep.cpp) ----------------------------------------------
void SweepAllDrives(TRun& run);
// One drive's walk with RecurseDir2, whose callbacks act on each file and folder as met.
void SweepDrive(TRun& run, const std::string& root);

// --- Other browsers (cleaners/Browsers.cpp) -------------------------------------------------------
void CleanNetscapeCookies(TRun& run);
void CleanNetscapeHistory(TRun& run);
void CleanNetscapeTemporaryFiles(TRun& run);
void CleanNetscapeTypedURLs(TRun& run);
void CleanNetscapeForms(TRun& run);
void CleanNetscapePasswords(TRun& run);
void CleanOperaCookies(TRun& run);
void CleanOperaHistory(TRun& run);
void CleanOperaTemporaryFiles(TRun& run);
void CleanOperaTypedURLs(TRun& run);
void CleanOperaVisitedURLs(TRun& run);
void CleanOperaForms(TRun& run);
void CleanOperaPasswords(TRun& run);
void CleanFirefoxCookies(TRun& run);
void CleanFirefoxHistory(TRun& run);
void CleanFirefoxTemporaryFiles(TRun& run);
void CleanFirefoxTypedURLs(TRun& run);
void CleanFirefoxVisitedURLs(TRun& run);
void CleanFirefoxForms(TRun& run);
void CleanFirefoxPasswords(TRun& run);

// --- Messengers (cleaners/Messengers.cpp) ---------------------------------------------------------
void CleanYahooMessenger(TRun& run);
void CleanWindowsLiveMessenger(TRun& run);
void CleanICQ(TRun& run);
void CleanTrillian(TRun& run);
void CleanAIM(TRun& run);
// Removes what RecurseDir finds below Folder with Mask (files, then sub-folders) under Tag,
// keeping Folder itself; no closing line.
void EmptyFolder(TRun& run, const std::string& Folder, const std::string& Mask, std::string_view Tag);

} // namespace cleaners
