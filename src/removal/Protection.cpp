#include "removal/Protection.h"

#include <windows.h>

#include <algorithm>

#include "platform/LongPath.h"
#include "platform/Text.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"

namespace removal {

namespace {

using enum TBrowserKind;
using platform::Lower;

constexpr std::string_view kPasswords = "holds the browser's saved passwords";
constexpr std::string_view kSettings = "holds the browser's settings";
constexpr std::string_view kAddOns = "holds the browser's add-ons";
constexpr std::string_view kAddOnData = "holds the data of the browser's add-ons";

const TKeptName kKeptNames[] = {
    // Chromium family (Chrome, Edge, Brave, Vivaldi, Opera, and the programs built on it).
    {"local state", Chromium, false, "holds the key to the browser's saved passwords and cookies"},
    {"bookmarks", Chromium, false, "holds the browser's bookmarks"},
    {"login data", Chromium, false, kPasswords},
    {"login data for account", Chromium, false, kPasswords},
    {"web data", Chromium, false, "holds the browser's saved addresses, payment cards and search engines"},
    {"preferences", Chromium, false, kSettings},
    {"secure preferences", Chromium, false, kSettings},
    // Mozilla family (Firefox, and Thunderbird's profiles of the same make).
    {"places.sqlite", Mozilla, false, "holds the browser's bookmarks and history"},
    {"logins.json", Mozilla, false, kPasswords},
    {"key4.db", Mozilla, false, "holds the key to the browser's saved passwords"},
    {"key3.db", Mozilla, false, "holds the key to the browser's saved passwords"},
    {"cert9.db", Mozilla, false, "holds the browser's certificate settings"},
    {"cert8.db", Mozilla, false, "holds the browser's certificate settings"},
    {"prefs.js", Mozilla, false, kSettings},
    {"profiles.ini", Mozilla, false, "lists the browser's profiles"},
    // Folders: everything in them stays with them.
    {"extensions", Chromium, true, kAddOns},
    {"local extension settings", Chromium, true, kAddOnData},
    {"extension state", Chromium, true, kAddOnData},
    {"extension rules", Chromium, true, kAddOnData},
    {"extension scripts", Chromium, true, kAddOnData},
    {"managed extension settings", Chromium, true, kAddOnData},
    {"sync extension settings", Chromium, true, kAddOnData},
    {"extensions", Mozilla, true, kAddOns},
};

// What SQLite writes beside a database while it is open, and the copy a browser keeps of a file.
constexpr std::string_view kCompanions[] = {"-journal", "-wal", "-shm", ".bak"};

std::string Upper(std::string_view text)
{
    std::string upper(text);
    if (!upper.empty())
        CharUpperBuffA(upper.data(), DWORD(upper.size()));
    return upper;
}

// Where the path's backslashes stand; the second byte of a double-byte character is none.
std::vector<size_t> Backslashes(std::string_view path)
{
    std::vector<size_t> at;
    const bool dbcs = platform::DoubleByteCodePage();
    for (size_t i = 0; i < path.size(); ++i) {
        if (dbcs && IsDBCSLeadByte(static_cast<BYTE>(path[i])))
            ++i;
        else if (path[i] == '\\')
            at.push_back(i);
    }
    return at;
}

std::string WithoutTrailingBackslashes(std::string path)
{
    while (EndsWithBackslash(path) && path.size() > 1)
        path.pop_back();
    return path;
}

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool Exists(const std::string& path)
{
    return platform::FileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

// True when `folder` (without trailing backslash) lies below a folder with one of these names.
bool BelowFolderNamed(const std::string& lowerFolder, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names) {
        std::string part(1, '\\');
        part += name;
        for (size_t at = lowerFolder.find(part); at != std::string::npos; at = lowerFolder.find(part, at + 1)) {
            const size_t end = at + part.size();
            if (end == lowerFolder.size() || lowerFolder[end] == '\\')
                return true;
        }
    }
    return false;
}

// Whether the folder that holds an item of the built-in list is a browser's. A bare name like
// "Preferences" or "extensions" is the browser's only where the browser keeps its profiles, so
// that files and folders of those names elsewhere go as any other:
// - Chromium family: below a folder named "User Data" (where Chrome, Edge, Brave and Vivaldi keep
//   theirs on Windows); or a folder that holds "Preferences" or "Local State" (a profile, or a
//   user-data folder of another name, as Opera's "Opera Stable"), the item itself not counted;
//   or a folder whose parent holds "Local State" (a profile of such a user-data folder), or
//   that holds "Default\Preferences" (such a user-data folder itself, as Chromium's on Linux).
// - Mozilla family: below a folder named "Mozilla" (%AppData%\Mozilla, %LocalAppData%\Mozilla)
//   or ".mozilla"; or a folder that holds "prefs.js" or "times.json" (every profile has them,
//   wherever it lies), the item itself not counted; "profiles.ini" also beside "installs.ini" or
//   a "Profiles" folder (Thunderbird's and the like).
// The disk is read only here, that is only for an item of the list.
bool BrowserFolder(TBrowserKind kind, const std::string& folder, std::string_view itemName)
{
    const std::string lower = Lower(folder);
    auto holds = [&](std::string_view name) {
        return name != itemName && Exists(folder + "\\" + std::string(name));
    };
    if (kind == Chromium) {
        if (BelowFolderNamed(lower, {"user data"}) || holds("preferences") || holds("local state") ||
            Exists(folder + "\\Default\\Preferences"))
            return true;
        const size_t slash = LastBackslash(folder);
        return slash != std::string::npos && slash > 2 && Exists(folder.substr(0, slash) + "\\Local State");
    }
    if (BelowFolderNamed(lower, {"mozilla", ".mozilla"}) || holds("prefs.js") || holds("times.json"))
        return true;
    return itemName == "profiles.ini" && (holds("installs.ini") || holds("profiles"));
}

// The item of the built-in list that the component path[start, end) is, with `path` cut after
// it, when the folder that holds it is a browser's.
std::optional<TKept> BuiltInComponent(const std::string& path, size_t start, size_t end, bool last)
{
    if (start < 2)
        return std::nullopt; // no folder holds it
    const std::string name = Lower(std::string_view(path).substr(start, end - start));
    for (TBrowserKind kind : {Chromium, Mozilla}) {
        const TKeptName* kept = KeptNameOf(name, true, kind);
        if (!kept && last)
            kept = KeptNameOf(name, false, kind);
        if (kept && BrowserFolder(kind, path.substr(0, start - 1), name))
            return TKept{path.substr(0, end), std::string(kept->What)};
    }
    return std::nullopt;
}

bool SamePath(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Upper(a) == Upper(b);
}

} // namespace

std::span<const TKeptName> KeptNames()
{
    return kKeptNames;
}

const TKeptName* KeptNameOf(std::string_view name, bool folder, TBrowserKind kind)
{
    const std::string lower = Lower(name);
    for (const TKeptName& kept : kKeptNames) {
        if (kept.Folder != folder || kept.Kind != kind)
            continue;
        if (lower == kept.Name)
            return &kept;
        if (!folder && lower.starts_with(kept.Name))
            for (std::string_view companion : kCompanions)
                if (lower.size() == kept.Name.size() + companion.size() && lower.ends_with(companion))
                    return &kept;
    }
    return nullptr;
}

std::string KeptText(const std::string& path, const TKept& kept)
{
    const std::string self = WithoutTrailingBackslashes(path), item = WithoutTrailingBackslashes(kept.Item);
    if (SamePath(self, item))
        return "it " + kept.What;
    if (self.size() > item.size())
        return "it lies in \"" + kept.Item + "\", which " + kept.What;
    return "it holds \"" + kept.Item + "\", which " + kept.What;
}

void TProtection::SetNeverRemove(const std::vector<std::string>& items)
{
    items_.clear();
    upper_.clear();
    for (const std::string& item : items) {
        std::string path = WithoutTrailingBackslashes(Trimmed(item));
        if (IsBlank(path))
            continue;
        upper_.push_back(Upper(path));
        items_.push_back(std::move(path));
    }
}

std::optional<TKept> TProtection::UserListed(const std::string& path) const
{
    if (items_.empty())
        return std::nullopt;
    const std::string upper = Upper(WithoutTrailingBackslashes(path));
    for (size_t i = 0; i < upper_.size(); ++i) {
        const std::string& item = upper_[i];
        if (upper.starts_with(item) && (upper.size() == item.size() || upper[item.size()] == '\\'))
            return TKept{items_[i], std::string(kOnTheList)};
    }
    return std::nullopt;
}

std::optional<TKept> TProtection::BuiltIn(const std::string& given) const
{
    const std::string path = WithoutTrailingBackslashes(given);
    const std::vector<size_t> slashes = Backslashes(path);
    // The item itself first, then each folder above it.
    size_t end = path.size();
    for (size_t k = slashes.size(); k-- > 0;) {
        if (auto kept = BuiltInComponent(path, slashes[k] + 1, end, end == path.size()))
            return kept;
        end = slashes[k];
    }
    return std::nullopt;
}

std::optional<TKept> TProtection::WhyKept(const std::string& path) const
{
    if (auto kept = UserListed(path))
        return kept;
    if (builtIn_)
        return BuiltIn(path);
    return std::nullopt;
}

std::optional<TKept> TProtection::WhyKeptTree(const std::string& folder, bool lookBelow) const
{
    if (auto kept = WhyKept(folder))
        return kept;
    const std::string upper = Upper(WithoutTrailingBackslashes(folder)) + "\\";
    for (size_t i = 0; i < upper_.size(); ++i)
        if (upper_[i].starts_with(upper))
            return TKept{items_[i], std::string(kOnTheList)};
    if (!builtIn_ || !lookBelow)
        return std::nullopt;
    // Every entry below: only its own name is new (the folders above it were looked at on the way).
    std::optional<TKept> found;
    TRecurseDir walker;
    walker.Directory = folder;
    auto look = [&](const std::string& path, bool isFolder) {
        const size_t slash = LastBackslash(path);
        if (found || slash == std::string::npos || (isFolder && path.size() <= folder.size()))
            return;
        found = BuiltInComponent(path, slash + 1, path.size(), true);
        walker.Stopped = found.has_value();
    };
    walker.OnDirFound = [&](TRecurseDir*, const std::string& d) { look(d, true); };
    walker.OnFileFound = [&](TRecurseDir*, const std::string& f) { look(f, false); };
    walker.Execute();
    return found;
}

} // namespace removal
