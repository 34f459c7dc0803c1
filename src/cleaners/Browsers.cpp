// Other browser cleaners: Netscape Navigator, Opera and Mozilla Firefox. Nineteen of them take
// files by name from one profile folder: each is a row of kBrowserFiles, walked by one routine.
// The twentieth, CleanOperaForms, deletes one section of Opera's settings file.
#include <windows.h>

#include <shlobj.h>

#include <span>
#include <string_view>

#include "app/Main.h"
#include "cleaners/Folders.h"
#include "platform/IniFile.h"
#include "platform/LongPath.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"

namespace {

enum class Browser { Netscape, Opera, Firefox };

// The profile folder walked for each browser: a system folder and the fixed tail below it.
struct TProfileFolder {
    int csidl;
    const char* tail;
};
constexpr TProfileFolder kProfileFolders[] = {
    {CSIDL_APPDATA, "\\Netscape\\Navigator\\Profiles"},
    {CSIDL_PROGRAM_FILES, "\\Opera\\profile"},
    {CSIDL_APPDATA, "\\Mozilla\\Firefox\\Profiles"},
};

// What the temporary-files cleaners keep (every other file goes); Netscape and Firefox share a list.
constexpr std::string_view kMozillaKept[] = {"cookies.txt", "history.dat", "formhistory.dat", "signons2.txt"};
constexpr std::string_view kOperaKept[] = {"opera.dir", "cookies4.dat", "wand.dat",
                                           "global.dat", "opera6.ini",   "vlink4.dat"};

// One cleaner by file name. Names are lower case and compared with the lower-case name part of
// each file found anywhere below the profile folder.
struct TBrowserFiles {
    Browser browser;
    std::string_view take;                  // the one name taken; "" takes every name not kept
    std::span<const std::string_view> keep; // the names kept when take is ""
    std::string_view tag;                   // the tag of each file's line
    std::string_view dirTag;                // "" leaves sub-folders; else each goes whole, with this tag
    std::string_view finalLine;             // the whole closing line
};

enum Row {
    NetscapeCookies, NetscapeTypedURLs, NetscapeHistory, NetscapeForms, NetscapePasswords, NetscapeTemporaryFiles,
    OperaCookies, OperaTypedURLs, OperaVisitedURLs, OperaHistory, OperaPasswords, OperaTemporaryFiles,
    FirefoxCookies, FirefoxTypedURLs, FirefoxVisitedURLs, FirefoxHistory, FirefoxForms, FirefoxPasswords,
    FirefoxTemporaryFiles, RowCount
};

using enum Browser;
// In the order of Row.
const TBrowserFiles kBrowserFiles[] = {
    {Netscape, "cookies.txt", {}, "[Netscape Cookies]", "",
                         "[Netscape Cookies] Netscape Navigator cookies have been cleaned."},
    {Netscape, "history.dat", {}, "[Netscape Typed URLs]", "",
                           "[Netscape Typed URLs] Netscape Navigator typed URLs have been cleaned."},
    {Netscape, "history.dat", {}, "[Netscape Browser History]", "",
                         "[Netscape Browser History] Netscape Navigator browser history have been cleaned."},
    {Netscape, "formhistory.dat", {}, "[Netscape AutoComplete Forms]", "",
                       "[Netscape AutoComplete Forms] Netscape Navigator auto-complete forms have been cleaned."},
    {Netscape, "signons2.txt", {}, "[Netscape AutoComplete Passwords]", "",
                           "[Netscape AutoComplete Passwords] Netscape Navigator auto-complete passwords have been "
                           "cleaned."},
    {Netscape, "", kMozillaKept, "[Netscape Temporary Internet Files]", "",
                                "[Netscape Temporary Internet Files] Netscape Navigator temporary Internet files "
                                "have been cleaned."},
    {Opera, "cookies4.dat", {}, "[Opera Cookies]", "", "[Opera Cookies] Opera cookies have been cleaned."},
    {Opera, "opera.dir", {}, "[Opera Typed URLs]", "",
                        "[Opera Typed URLs] Opera typed URLs have been cleaned."},
    {Opera, "vlink4.dat", {}, "[Opera Visited URLs]", "",
                          "[Opera Visited URLs] Opera visited URLs have been cleaned."},
    {Opera, "global.dat", {}, "[Opera Browser History]", "",
                      "[Opera Browser History] Opera browser history has been cleaned."},
    {Opera, "wand.dat", {}, "[Opera AutoComplete Passwords]", "",
                        "[Opera AutoComplete Passwords] Opera auto-complete passwords have been cleaned."},
    {Opera, "", kOperaKept, "[Opera Temporary Internet Files]", "[Opera Temporary Files]",
                             "[Opera Temporary Internet Files] Opera temporary Internet files have been cleaned."},
    {Firefox, "cookies.txt", {}, "[Mozilla Firefox Cookies]", "",
                        "[Mozilla Firefox Cookies] Mozilla Firefox cookies have been cleaned."},
    {Firefox, "history.dat", {}, "[Mozilla Firefox Typed URLs]", "",
                          "[Mozilla Firefox Typed URLs] Mozilla Firefox typed URLs have been cleaned."},
    {Firefox, "history.dat", {}, "[Mozilla Firefox Visited URLs]", "",
                            "[Mozilla Firefox Visited URLs] Mozilla Firefox visited URLs have been cleaned."},
    {Firefox, "history.dat", {}, "[Mozilla Firefox Browser History]", "",
                        "[Mozilla Firefox History] Mozilla Firefox browser history has been cleaned."},
    {Firefox, "formhistory.dat", {}, "[Mozilla Firefox AutoComplete Forms]", "",
                      "[Mozilla Firefox AutoComplete Forms] Mozilla Firefox auto-complete forms have been cleaned."},
    {Firefox, "signons2.txt", {}, "[Mozilla Firefox AutoComplete Passwords]", "",
                          "[Mozilla Firefox AutoComplete Passwords] Mozilla Firefox auto-complete passwords have "
                          "been cleaned."},
    {Firefox, "", kMozillaKept, "[Mozilla Firefox Temporary Internet Files]", "",
                               "[Mozilla Firefox Temporary Internet Files] Mozilla Firefox temporary Internet files "
                               "have been cleaned."},
};
static_assert(std::size(kBrowserFiles) == RowCount);

bool Taken(const TBrowserFiles& row, const std::string& name)
{
    if (!row.take.empty())
        return name == row.take;
    for (std::string_view kept : row.keep)
        if (name == kept)
            return false;
    return true;
}

// Walks the row's profile folder, removes every file it takes (and, for Opera's temporary files,
// every sub-folder), then logs the closing line. A cancel stops between two items; the closing
// line is then left out, since the folder has not been cleaned.
void CleanBrowserFiles(TMainForm& form, Row which)
{
    const TBrowserFiles& row = kBrowserFiles[which];
    const TProfileFolder& profile = kProfileFolders[int(row.browser)];
    form.CollectFoundItems(cleaners::SystemSubfolder(form.ComputerInfoEx, profile.csidl, profile.tail), "*.*");

    const TMainForm::TRemovalTexts files{.Tag = row.tag};
    const size_t count = form.FoundFiles.size();
    for (size_t i = 0; i < count && i < form.FoundFiles.size(); ++i) {
        if (form.CancelRequested)
            return;
        const std::string path = form.FoundFiles[i]; // a copy: the pump inside may touch the list
        if (Taken(row, cleaners::LowerCaseName(path)))
            form.RemoveFileReported(path, files);
    }
    if (!row.dirTag.empty()) {
        const TMainForm::TRemovalTexts dirs{.Tag = row.dirTag};
        for (size_t i = 0; i < form.FoundDirs.size(); ++i) {
            if (form.CancelRequested)
                return;
            form.RemoveDirectoryReported(std::string(form.FoundDirs[i]), dirs);
        }
    }
    form.AddReport(std::string(row.finalLine));
}

} // namespace

void TMainForm::CleanNetscapeCookies() { CleanBrowserFiles(*this, NetscapeCookies); }
void TMainForm::CleanNetscapeHistory() { CleanBrowserFiles(*this, NetscapeHistory); }
void TMainForm::CleanNetscapeTemporaryFiles() { CleanBrowserFiles(*this, NetscapeTemporaryFiles); }
void TMainForm::CleanNetscapeTypedURLs() { CleanBrowserFiles(*this, NetscapeTypedURLs); }
void TMainForm::CleanNetscapeForms() { CleanBrowserFiles(*this, NetscapeForms); }
void TMainForm::CleanNetscapePasswords() { CleanBrowserFiles(*this, NetscapePasswords); }
void TMainForm::CleanOperaCookies() { CleanBrowserFiles(*this, OperaCookies); }
void TMainForm::CleanOperaHistory() { CleanBrowserFiles(*this, OperaHistory); }
void TMainForm::CleanOperaTemporaryFiles() { CleanBrowserFiles(*this, OperaTemporaryFiles); }
void TMainForm::CleanOperaTypedURLs() { CleanBrowserFiles(*this, OperaTypedURLs); }
void TMainForm::CleanOperaVisitedURLs() { CleanBrowserFiles(*this, OperaVisitedURLs); }
void TMainForm::CleanOperaPasswords() { CleanBrowserFiles(*this, OperaPasswords); }
void TMainForm::CleanFirefoxCookies() { CleanBrowserFiles(*this, FirefoxCookies); }
void TMainForm::CleanFirefoxHistory() { CleanBrowserFiles(*this, FirefoxHistory); }
void TMainForm::CleanFirefoxTemporaryFiles() { CleanBrowserFiles(*this, FirefoxTemporaryFiles); }
void TMainForm::CleanFirefoxTypedURLs() { CleanBrowserFiles(*this, FirefoxTypedURLs); }
void TMainForm::CleanFirefoxVisitedURLs() { CleanBrowserFiles(*this, FirefoxVisitedURLs); }
void TMainForm::CleanFirefoxForms() { CleanBrowserFiles(*this, FirefoxForms); }
void TMainForm::CleanFirefoxPasswords() { CleanBrowserFiles(*this, FirefoxPasswords); }

// Opera keeps its saved form data in the "Personal Info" section of its settings file (in the
// "profiles" folder, unlike the profile the other Opera cleaners walk). An Analyze run leaves
// the file as it is; nothing is counted.
void TMainForm::CleanOperaForms()
{
    const std::string ini =
        cleaners::SystemSubfolder(ComputerInfoEx, CSIDL_PROGRAM_FILES, "\\Opera\\profiles\\opera6.ini");
    const DWORD attributes = ini.empty() ? INVALID_FILE_ATTRIBUTES : platform::FileAttributes(ini);
    const bool file = attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (file && !SimulateOnly)
        platform::TIniFile(ini).EraseSection("Personal Info");
    AddReport("[Opera AutoComplete Forms] Opera auto-complete forms have been cleaned.");
}
