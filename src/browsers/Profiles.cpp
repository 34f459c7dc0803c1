#include "browsers/Profiles.h"

#include <windows.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/LongPath.h"
#include "platform/Text.h"

namespace browsers {

namespace {

bool IsFolder(const std::string& path)
{
    const DWORD attributes = platform::FileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsFile(const std::string& path)
{
    const DWORD attributes = platform::FileAttributes(path);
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
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:*?\"<>|") == std::string::npos;
}

// Adds a profile once (letter case aside).
void AddProfile(std::vector<TProfile>& profiles, TProfile profile)
{
    const std::string lower = platform::Lower(profile.Folder);
    for (const TProfile& p : profiles)
        if (platform::Lower(p.Folder) == lower)
            return;
    profiles.push_back(std::move(profile));
}

// The sections of an INI text: [name] -> key=value pairs, in order.
struct TIniSection {
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Keys;
    std::string Value(std::string_view key) const
    {
        for (const auto& [k, v] : Keys)
            if (platform::Lower(k) == platform::Lower(key))
                return v;
        return {};
    }
};

std::vector<TIniSection> ParseIni(const std::string& text)
{
    std::vector<TIniSection> sections;
    size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        line.erase(0, first);
        if (line.front() == '[' && line.back() == ']') {
            sections.push_back({line.substr(1, line.size() - 2), {}});
        } else if (const size_t eq = line.find('='); eq != std::string::npos && !sections.empty()) {
            sections.back().Keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    return sections;
}

// A profile path of profiles.ini or installs.ini: relative ones with forward slashes.
std::string WindowsPath(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    while (platform::EndsWithBackslash(path) && path.size() > 3)
        path.pop_back();
    return path;
}

// True when the relative path stays inside the folder it is relative to.
bool StaysInside(const std::string& relative)
{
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

std::string ReadSmallFile(const std::string& path, size_t limit)
{
    const platform::THandle file(platform::OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE |
                                                    FILE_SHARE_DELETE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        return {};
    std::string text;
    char buffer[65536];
    DWORD n = 0;
    while (text.size() < limit && ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    return text.size() <= limit ? text : std::string();
}

std::string FromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), n);
    return platform::Narrow(wide);
}

std::vector<TProfile> ChromiumProfiles(const std::string& userData, const std::string& local)
{
    std::vector<TProfile> profiles;
    if (userData.empty() || !IsFolder(userData))
        return profiles;
    const std::string cacheRoot = local.empty() ? userData : local;
    auto add = [&](const std::string& name) {
        AddProfile(profiles, {userData + "\\" + name, cacheRoot + "\\" + name});
    };
    // Opera keeps one profile in the user-data folder itself.
    if (IsFile(userData + "\\Preferences"))
        AddProfile(profiles, {userData, cacheRoot});
    std::vector<std::string> names;
    const nlohmann::json state =
        nlohmann::json::parse(ReadSmallFile(userData + "\\Local State"), nullptr, false);
    if (state.is_object()) {
        const auto profile = state.find("profile");
        if (profile != state.end() && profile->is_object()) {
            const auto cache = profile->find("info_cache");
            if (cache != profile->end() && cache->is_object())
                for (const auto& item : cache->items()) {
                    const std::string name = FromUtf8(item.key());
                    if (PlainName(name) && IsFolder(userData + "\\" + name))
                        names.push_back(name);
                }
        }
    }
    for (const std::string& name : SubFolders(userData))
        if (IsFile(userData + "\\" + name + "\\Preferences"))
            names.push_back(name);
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
    auto addPath = [&](const std::string& written, bool relative) {
        const std::string path = WindowsPath(FromUtf8(written));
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
    for (const TIniSection& section : ParseIni(ReadSmallFile(roaming + "\\profiles.ini")))
        if (platform::Lower(section.Name).starts_with("profile") && !section.Value("Path").empty())
            addPath(section.Value("Path"), section.Value("IsRelative") != "0");
    for (const TIniSection& section : ParseIni(ReadSmallFile(roaming + "\\installs.ini")))
        if (!section.Value("Default").empty())
            addPath(section.Value("Default"), true);
    for (const std::string& name : SubFolders(roaming + "\\Profiles"))
        if (IsFile(roaming + "\\Profiles\\" + name + "\\prefs.js"))
            addPath("Profiles/" + name, true);
    return profiles;
}

} // namespace browsers
