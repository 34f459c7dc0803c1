#pragma once
// The settings file beside the program (Kelvaro.ini): the freed-space total, the plugins' check
// marks, the webmail accounts. The window and kelvaro-cli each read and write it through one
// TSettingsFile. Other copies of the program may write the file while this one runs, so a save
// adds what this copy freed to the total that the file holds then, and writes the marks and the
// accounts only when they changed here: what another copy wrote stays.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "run/Run.h"

class TSettingsFile {
public:
    // The file beside the program (TRun::SettingsFileName), or the one at path.
    TSettingsFile() : TSettingsFile(TRun::SettingsFileName()) {}
    explicit TSettingsFile(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // Reads the file afresh. A value that is damaged reads as nothing: a total that is no number or
    // below zero is 0; a mark that is missing or no number is unchecked; an account count beyond
    // its bound, no number, or more than the section's own keys can carry gives no account (and
    // the section stays as it is at the next save unless accounts are saved). A password that does
    // not unprotect is taken as it stands (a plain-text file still loads); the next save protects it.
    // plugins: how many plugins the list has (a mark belongs to a position, not to a plugin).
    void Load(size_t plugins);
    // What the file held when this copy last read or wrote it.
    Megabytes Total() const { return total_; }
    const std::vector<bool>& Marks() const { return marks_; }
    const std::vector<TRun::TAccount>& Accounts() const { return accounts_; }

    // Writes this copy's state: total is what this copy counts (the loaded total plus what it
    // freed since); the difference is added to the file's total of now, and total becomes the
    // new total once it is written. The marks and the accounts are written when they differ
    // from what was read (or a password was read in clear); a password is never written in
    // clear (one that cannot be protected is written empty). False when a write did not reach
    // the file: what it failed to write is tried again at the next save.
    bool Save(Megabytes& total, const std::vector<bool>& marks, const std::vector<TRun::TAccount>& accounts);

    // TotalFree as the file holds it (the locale's separators); nullopt if it is no number.
    static std::optional<Megabytes> ParseMegabytes(const std::string& text, LCID locale = LOCALE_USER_DEFAULT);

private:
    std::string path_;
    Megabytes total_ = 0;
    std::vector<bool> marks_;
    std::vector<TRun::TAccount> accounts_;
    bool accountsInClear_ = false; // a password was read as plain text
    bool accountsDamaged_ = false; // the account count was damaged: nothing was read
};
