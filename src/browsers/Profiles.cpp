/*
 * Finds the profile folders of Chromium-style browsers and Firefox-style browsers from the
 * browsers' own files and from the folder layout. Each profile pairs a data folder with a cache
 * folder at the same relative place under the local root. AddProfile drops repeats regardless of
 * letter case, so whichever source finds a profile first decides its place in the order. Names and
 * paths read from browser files are checked before use, so they cannot lead outside the browser's
 * folder. ReadSmallFile reads those files in full, up to a size limit.
 */
#include "browsers/Profiles.h"

#include <windows.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/LongPath.h"
#include "platform/Text.h"
#include "plugins/IniText.h"

namespace browsers {

namespace {

// Links are excluded, so a profile is never followed through a reparse point.
bool IsFolder(const std::string& path)
{
    const DWORD attributes = platform::FileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = platform::FileAttributes(path);
    // Unlike IsFolder, this accepts a reparse point that is not a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The names of the folders directly in `folder` (no links).
std::vector<std::string> SubFolders(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    bool wide = false;
    const platform::TSearchHandle search = platform::FindFirst(folder + "\\*", data, 0, wide);
    if (!search)
        return names;
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != ".." && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            names.push_back(name);
    } while (platform::FindNext(search, data, wide));
    return names;
}

// A profile name from a file of the browser: one folder name, nothing that leads out of the
// folder that holds it.
bool PlainName(const std::string& name)
{
    // Refuses separators, a drive colon, wildcard characters, "." and "..", so the name can only
    // be one folder directly inside.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// Adds a profile once (letter case aside).
void AddProfile(std::vector<TProfile>& profiles, TProfile profile)
{
    // A linear search; the first profile added wins.
    const std::string lower = platform::Lower(profile.Folder);
    for (const TProfile& p : profiles)
        if (platform::Lower(p.Folder) == lower)
            return;
    profiles.push_back(std::move(profile));
}

// A profile path of profiles.ini or installs.ini: relative ones with forward slashes.
std::string WindowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    // Trailing backslashes go, but at least three characters stay, so "C:\" keeps its root. For
    // example, "Profiles/abc.default/" becomes "Profiles\abc.default".
    while (platform::EndsWithBackslash(path) && path.size() > 3)
        path.pop_back();
    return path;
}

// True when the relative path stays inside the folder it is relative to.
bool StaysInside(const std::string& relative)
{
    // Refuses a rooted path, any colon, and any empty, "." or ".." part. For example, "a\..\b" is
    // refused even though it would end up inside the folder.
    if (relative.empty() || relative[0] == '\\' || relative.find(':') != std::string::npos)
        return false;
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find('\\', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::optional<std::string> ReadSmallFile(const std::string& path, size_t limit)
{
    // The wide sharing lets the run read a file that a browser holds open, even one being written.
    const platform::THandle file(platform::OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                    FILE_SHARE_DELETE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        return std::nullopt;
    std::string text;
    char buffer[65536];
    DWORD n = 0;
    // A file of at most `limit` bytes is returned whole. Once the text grows past the limit, the
    // result is nullopt, and so is any read error.
    while (text.size() <= limit) {
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr))
            return std::nullopt;
        if (n == 0)
            return text;
        text.append(buffer, n);
    }
    return std::nullopt;
}

std::vector<TProfile> ChromiumProfiles(const std::string& userData, const std::string& local)
{
    std::vector<TProfile> profiles;
    if (userData.empty() || !IsFolder(userData))
        return profiles;
    // With no local folder given, the cache lives beside the data.
    const std::string cacheRoot = local.empty() ? userData : local;
    auto add = [&](const std::string& name) {
        AddProfile(profiles, {userData + "\\" + name, cacheRoot + "\\" + name});
    };
    // Opera keeps one profile in the user-data folder itself.
    if (IsFile(userData + "\\Preferences"))
        AddProfile(profiles, {userData, cacheRoot});
    std::vector<std::string> names;
    // A missing file gives "", and parsing without exceptions turns "" or bad JSON into a
    // discarded value. That value is not an object, so it adds no names.
    const nlohmann::json state =
        nlohmann::json::parse(ReadSmallFile(userData + "\\Local State").value_or(""), nullptr, false);
    if (state.is_object()) {
        const auto profile = state.find("profile");
        if (profile != state.end() && profile->is_object()) {
            const auto cache = profile->find("info_cache");
            if (cache != profile->end() && cache->is_object())
                for (const auto& item : cache->items()) {
                    const std::string name = platform::FromUtf8(item.key());
                    if (PlainName(name) && IsFolder(userData + "\\" + name))
                        names.push_back(name);
                }
        }
    }
    // These names may repeat ones from Local State; AddProfile drops the repeats.
    for (const std::string& name : SubFolders(userData))
        if (IsFile(userData + "\\" + name + "\\Preferences"))
            names.push_back(name);
    // Profiles are added in case-insensitive name order. The user-data folder itself, if it is a
    // profile, stays first.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return platform::Lower(a) < platform::Lower(b); });
    for (const std::string& name : names)
        add(name);
    return profiles;
}

std::vector<TProfile> FirefoxProfiles(const std::string& roaming, const std::string& local)
{
    std::vector<TProfile> profiles;
    if (roaming.empty() || !IsFolder(roaming))
        return profiles;
    // A relative path must stay inside `roaming` and exist there, and its cache path mirrors it
    // under `local`. An absolute path is used for both data and cache.
    auto addPath = [&](const std::string& written, bool relative) {
        const std::string path = WindowsPath(platform::FromUtf8(written));
        if (path.empty())
            return;
        if (relative) {
            if (!StaysInside(path) || !IsFolder(roaming + "\\" + path))
                return;
            AddProfile(profiles, {roaming + "\\" + path, local.empty() ? roaming + "\\" + path : local + "\\" + path});
        } else if (IsFolder(path)) {
            AddProfile(profiles, {path, path});
        }
    };
    const plugins::TIniText profilesIni(ReadSmallFile(roaming + "\\profiles.ini").value_or(""));
    for (const std::string& section : profilesIni.ReadSections()) {
        const std::string path = profilesIni.ReadString(section, "Path", "");
        // Any section whose name starts with "profile", in any letter case, counts. Only
        // IsRelative=0 makes a path absolute, so a missing key means relative.
        if (platform::Lower(section).starts_with("profile") && !path.empty())
            addPath(path, profilesIni.ReadString(section, "IsRelative", "") != "0");
    }
    const plugins::TIniText installsIni(ReadSmallFile(roaming + "\\installs.ini").value_or(""));
    for (const std::string& section : installsIni.ReadSections())
        if (const std::string path = installsIni.ReadString(section, "Default", ""); !path.empty())
            addPath(path, true);
    for (const std::string& name : SubFolders(roaming + "\\Profiles"))
        if (IsFile(roaming + "\\Profiles\\" + name + "\\prefs.js"))
            addPath("Profiles/" + name, true);
    return profiles;
}

} // namespace browsers
