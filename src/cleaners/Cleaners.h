#pragma once
// What the cleaners share: a folder cleaner and a registry cleaner are rows of a table, and one
// routine each carries a row out through the main window's walker and removal contract.

#include <array>
#include <string>
#include <string_view>

#include "app/Main.h"

namespace cleaners {

// Clears FoundFiles and FoundDirs and walks one folder into them. An empty folder (one the
// system does not know) is walked as nothing at all.
void Collect(TMainForm& form, const std::string& folder, const std::string& mask, bool recurse = true);
// Walks one more folder into the lists as they are.
void CollectMore(TMainForm& form, const std::string& folder, const std::string& mask, bool recurse = true);

// Files that lie among the traces a folder cleaner or a plugin's folder rule takes, but hold what
// the user made by hand: Explorer's jump list, which holds the folders pinned to Quick Access.
bool KeptUserFile(std::string_view path);
// Takes the files KeptUserFile names out of FoundFiles, and every folder that holds one out of
// FoundDirs (it stays, with the file); true when it took any.
bool SpareUserFiles(TMainForm& form);

// A cleaner that empties one folder: every file the mask finds, then (when it recurses) every
// sub-folder it entered, each with the removal contract's lines under Texts.Tag, then the summary.
struct TFolderCleaner {
    int Folder;                 // a CSIDL_ value or platform::TComputerInfo::TempFolderId
    std::string_view SubFolder; // appended to the folder ("\\Microsoft\\Outlook"), or empty
    std::string_view Mask;
    // False: only the files directly in the folder, and never a directory.
    bool Recurse = true;
    TMainForm::TRemovalTexts Texts;
};
void CleanFolder(TMainForm& form, const TFolderCleaner& cleaner);

// A cleaner that deletes registry entries under one key of HKEY_CURRENT_USER: every value of each
// listed sub-key (Values), or every sub-key of the key with all it holds (SubKeys). Each entry
// gets Tag + Removed + name + "\"." when its delete succeeded, Tag + NotRemoved + name + "\"."
// when not; the summary follows. The key's default value is never an entry. In an Analyze run
// it does nothing and logs nothing.
struct TRegistryCleaner {
    enum TEntries { Values, SubKeys };
    std::string_view Key;
    TEntries Entries = Values;
    std::array<std::string_view, 5> Sections{}; // Values: the sub-keys, in order (empty ends the list)
    std::string_view Tag, Removed, NotRemoved, Summary;
};
void CleanRegistry(TMainForm& form, const TRegistryCleaner& cleaner);

} // namespace cleaners
