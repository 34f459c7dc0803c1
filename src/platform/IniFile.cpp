/*
 * Reads and writes one INI file through the Windows private-profile functions. Every read first
 * checks each name against the profile functions' length limit and answers the default, or
 * nothing, instead of calling them. ReadKeys and ReadSection double their buffer until the whole
 * list fits. Every write passes through Written, which sets writeFailed_ once any write fails, so
 * a caller can check once after a series of writes. ParseInteger is the strict number test that
 * ReadInteger relies on.
 */
#include "platform/IniFile.h"

#include <windows.h>

#include <charconv>

namespace platform {

std::optional<int> ParseInteger(std::string_view text)
{
    // from_chars takes no '+', so it is dropped here: "+12" gives 12, while "12a", " 12", "" and
    // "99999999999" (out of range) give nullopt.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // end must reach the end of the text, so any trailing character rejects the whole text.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string TIniFile::Path() const
{
    // A backslash, slash or colon anywhere means the name already has a folder part, and it is
    // used as given.
    if (fileName_.find_first_of("\\/:") != std::string::npos)
        return fileName_;
    char windows[MAX_PATH];
    UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    // A failed or too-long lookup leaves folder empty, and the bare name is returned alone.
    std::string folder(windows, n < MAX_PATH ? n : 0);
    if (!folder.empty() && folder.back() != '\\')
        folder += '\\';
    return folder + fileName_;
}

namespace {

// The profile functions take a name through a counted Unicode string of at most 32,767
// characters; a longer one (a damaged file's line can be listed as a key) makes the ANSI
// functions read through a pointer they never set, under Wine a crash. Such a key is never read.
bool TooLongForProfile(const std::string& name)
{
    return name.size() >= 32767;
}

} // namespace

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const
{
    if (TooLongForProfile(section) || TooLongForProfile(key) || TooLongForProfile(def))
        return def;
    // A longer value comes back cut to this buffer; n does not count the terminating zero.
    char value[2048];
    DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), def.c_str(), value, sizeof value,
                                       fileName_.c_str());
    return std::string(value, n);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const
{
    // The empty default makes a missing key give def, as a value that does not parse does.
    return ParseInteger(ReadString(section, key, "")).value_or(def);
}

std::vector<std::string> TIniFile::ReadKeys(const std::string& section) const
{
    if (TooLongForProfile(section))
        return {};
    // The names come as name\0name\0...\0\0; a full buffer (size - 2) may have been cut short.
    std::vector<char> buffer(4096);
    DWORD n;
    // The function answers size - 2 when the list did not fit, so a count that high doubles the
    // buffer and reads again: 4096, then 8192 and so on.
    while ((n = GetPrivateProfileStringA(section.c_str(), nullptr, "", buffer.data(), DWORD(buffer.size()),
                                         fileName_.c_str())) >= buffer.size() - 2)
        buffer.resize(buffer.size() * 2);
    std::vector<std::string> keys;
    // Walks the zero-separated names up to n and skips empty ones.
    for (const char *p = buffer.data(), *end = buffer.data() + n; p < end;) {
        std::string key(p);
        p += key.size() + 1;
        if (!key.empty())
            keys.push_back(std::move(key));
    }
    return keys;
}

std::vector<std::pair<std::string, std::string>> TIniFile::ReadSection(const std::string& section) const
{
    if (TooLongForProfile(section))
        return {};
    // The lines come as key=value\0...\0\0; a full buffer (size - 2) may have been cut short.
    std::vector<char> buffer(8192);
    DWORD n;
    while ((n = GetPrivateProfileSectionA(section.c_str(), buffer.data(), DWORD(buffer.size()), fileName_.c_str())) >=
           buffer.size() - 2)
        buffer.resize(buffer.size() * 2);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const char *p = buffer.data(), *end = buffer.data() + n; p < end;) {
        const std::string_view line(p);
        p += line.size() + 1;
        const size_t equals = line.find('=');
        // A line without '=' or with an empty key is skipped.
        if (equals == std::string_view::npos || equals == 0)
            continue;
        std::string_view value = line.substr(equals + 1);
        // One pair of matching quotes, single or double, comes off: 'a b' gives a b, while a value
        // that opens with " and closes with ' is kept whole.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        entries.emplace_back(std::string(line.substr(0, equals)), std::string(value));
    }
    return entries;
}

bool TIniFile::Written(bool ok)
{
    // A later successful write never clears writeFailed_.
    if (!ok)
        writeFailed_ = true;
    return ok;
}

bool TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    // A name or value that is too long is refused without touching the file and counts as a failed
    // write.
    if (TooLongForProfile(section) || TooLongForProfile(key) || TooLongForProfile(value))
        return Written(false);
    return Written(WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), fileName_.c_str()));
}

bool TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    return WriteString(section, key, std::to_string(value));
}

bool TIniFile::EraseSection(const std::string& section)
{
    // A null key erases the whole section with all its keys.
    return Written(WritePrivateProfileStringA(section.c_str(), nullptr, nullptr, fileName_.c_str()));
}

} // namespace platform
