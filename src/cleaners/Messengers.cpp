// Messenger history cleaners: each empties fixed folders of a messenger's chat logs, keeping the
// folders themselves. Every file and sub-folder gets its own line; there is no closing line, and
// a missing or empty folder logs nothing.
#include <windows.h>

#include <shlobj.h>

#include "app/Main.h"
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

void TMainForm::EmptyFolder(const std::string& Folder, const std::string& Mask, std::string_view Tag)
{
    CollectFoundItems(Folder, Mask);
    RemoveFoundItems({.Tag = Tag,
                      .Summary = {},
                      .FileRemoved = TRemovalTexts::SecurelyDeleted,
                      .DirRemoved = "\" removed successfully."});
}

namespace {

void EmptyMessengerFolder(TMainForm& form, const TMessengerFolder& folder, const char* mask = "*.*")
{
    form.EmptyFolder(cleaners::SystemSubfolder(form.ComputerInfoEx, folder.csidl, folder.tail), mask, folder.tag);
}

} // namespace

void TMainForm::CleanYahooMessenger() { EmptyMessengerFolder(*this, kYahoo); }
void TMainForm::CleanICQ() { EmptyMessengerFolder(*this, kICQ); }
void TMainForm::CleanTrillian() { EmptyMessengerFolder(*this, kTrillian); }
void TMainForm::CleanAIM() { EmptyMessengerFolder(*this, kAIM); }

// One sub-key per account. An account's logs lie in its "MessageLogPath" folder (only the .xml
// logs and .xls sheets there go); without one, its files were received into the profile's
// "My Received Files", which is emptied once per such account.
void TMainForm::CleanWindowsLiveMessenger()
{
    platform::TRegIniFile accounts(HKEY_CURRENT_USER, kWindowsLiveAccounts, KEY_READ);
    if (!accounts.Opened())
        return;
    for (const std::string& account : accounts.ReadSections()) {
        if (CancelRequested)
            return;
        const std::string logs = accounts.ReadString(account, "MessageLogPath", "");
        if (!logs.empty()) {
            EmptyFolder(logs, "*.xml", kReceivedFiles.tag);
            EmptyFolder(logs, "*.xls", kReceivedFiles.tag);
        } else {
            EmptyMessengerFolder(*this, kReceivedFiles);
        }
    }
}
