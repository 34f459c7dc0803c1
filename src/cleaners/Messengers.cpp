// Messenger history cleaners: each empties fixed folders of a messenger's chat logs, keeping the
// folders themselves. Every file and sub-folder gets its own line; there is no closing line, and
// a missing or empty folder logs nothing.
#include <windows.h>

#include <shlobj.h>

#include "cleaners/Cleaners.h"
#include "run/Run.h"
#include "cleaners/Folders.h"
#include "platform/Registry.h"
#include "removal/RecurseDir.h"

namespace {

struct TMessengerFolder {
    int csidl;
    const char* tail;
    const char* tag;
};

constexpr TMessengerFolder kYahoo{CSIDL_PROGRAM_FILES, "\\Yahoo!\\Messenger\\Profiles",
                                  "[Yahoo! Messenger Chat History]"};
constexpr TMessengerFolder kICQ{CSIDL_APPDATA, "\\ICQLite\\HistoryDB", "[ICQ Chat History]"};
constexpr TMessengerFolder kTrillian{CSIDL_PROGRAM_FILES, "\\Trillian\\users\\default\\logs",
                                     "[Trillian Chat History]"};
constexpr TMessengerFolder kAIM{CSIDL_PROFILE, "\\My Documents\\AIMLogger", "[AIM Chat History]"};
constexpr TMessengerFolder kReceivedFiles{CSIDL_PROFILE, "\\My Documents\\My Received Files",
                                          "[Windows Live Chat History]"};
constexpr char kWindowsLiveAccounts[] = "Software\\Microsoft\\MSNMessenger\\PerPassportSettings";

} // namespace

void cleaners::EmptyFolder(TRun& run, const std::string& Folder, const std::string& Mask, std::string_view Tag)
{
    run.CollectFoundItems(Folder, Mask);
    run.RemoveFoundItems({.Tag = Tag,
                      .Summary = {},
                      .FileRemoved = TRun::TRemovalTexts::SecurelyDeleted,
                      .DirRemoved = "\" removed successfully."});
}

namespace {

void EmptyMessengerFolder(TRun& form, const TMessengerFolder& folder, const char* mask = "*.*")
{
    cleaners::EmptyFolder(form, cleaners::SystemSubfolder(form.ComputerInfoEx, folder.csidl, folder.tail), mask, folder.tag);
}

} // namespace

void cleaners::CleanYahooMessenger(TRun& run) { EmptyMessengerFolder(run, kYahoo); }
void cleaners::CleanICQ(TRun& run) { EmptyMessengerFolder(run, kICQ); }
void cleaners::CleanTrillian(TRun& run) { EmptyMessengerFolder(run, kTrillian); }
void cleaners::CleanAIM(TRun& run) { EmptyMessengerFolder(run, kAIM); }

// One sub-key per account. An account's logs lie in its "MessageLogPath" folder (only the .xml
// logs and .xls sheets there go); without one, its files were received into the profile's
// "My Received Files", which is emptied once per such account.
void cleaners::CleanWindowsLiveMessenger(TRun& run)
{
    platform::TRegIniFile accounts(HKEY_CURRENT_USER, kWindowsLiveAccounts, KEY_READ);
    if (!accounts.Opened())
        return;
    for (const std::string& account : accounts.ReadSections()) {
        if (run.CancelRequested)
            return;
        const std::string logs = accounts.ReadString(account, "MessageLogPath", "");
        if (!logs.empty()) {
            EmptyFolder(run, logs, "*.xml", kReceivedFiles.tag);
            EmptyFolder(run, logs, "*.xls", kReceivedFiles.tag);
        } else {
            EmptyMessengerFolder(run, kReceivedFiles);
        }
    }
}
