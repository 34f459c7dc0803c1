/*
 * Parses an INI text once into an ordered list of sections, each an ordered list of keys, so that
 * every later lookup reads memory and never the disk. The constructor decodes the raw bytes,
 * splits them into lines and adds each key to the section opened last. ReadString, ReadKeys and
 * ReadSections then scan that list. Names are compared without regard to ASCII letter case, and
 * the first match of a name wins.
 */
#include "plugins/IniText.h"

#include <windows.h>

#include <algorithm>

#include "platform/Text.h"
#include "plugins/Rules.h"

namespace plugins {

using platform::Lower;

namespace {

// ReadString cuts every value to this many characters.
constexpr size_t kValueChars = 2047; // what a 2048-character buffer holds

bool IsBlank(char c)
{
    // Besides the usual ASCII whitespace, ^Z (0x1A) also counts as blank.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == '\x1a';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b)
{
    // Lengths are compared first, so names of different length are never lower-cased.
    return a.size() == b.size() && Lower(a) == Lower(b);
}

// The text in the program's code page: a UTF-16 text by its byte order mark, a UTF-8 mark dropped.
std::string Decoded(std::string_view text)
{
    // After a UTF-8 mark the rest is returned byte for byte, without conversion.
    if (text.starts_with("\xEF\xBB\xBF"))
        return std::string(text.substr(3));
    // Only the little-endian UTF-16 mark (FF FE) is recognised, and only with at least one
    // character after it; any other text passes through unchanged.
    if (!text.starts_with("\xFF\xFE") || text.size() < 4)
        return std::string(text);
    // The halving leaves out an odd final byte; a wchar_t on Windows is two bytes, so each pair of
    // bytes becomes one character.
    const std::wstring wide(reinterpret_cast<const wchar_t*>(text.data() + 2), (text.size() - 2) / 2);
    const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    // If the conversion yields nothing, the result is "".
    std::string narrow(size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), narrow.data(), size, nullptr, nullptr);
    return narrow;
}

} // namespace

TIniText::TIniText(std::string_view raw)
{
    const std::string text = Decoded(raw);
    // Index 0 collects the keys that stand before the first header, so back() always has a section
    // to add keys to.
    sections_.push_back({});
    for (size_t start = 0; start < text.size();) {
        // A line breaks at '\r' or at '\n', so a CRLF ending leaves an empty line between them,
        // which is skipped below.
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        // Leading blanks are dropped before the '[' test, so "  [Name]" still opens a section.
        while (!line.empty() && IsBlank(line.front()))
            line.remove_prefix(1);
        if (line.empty())
            continue;
        if (line.front() == '[') {
            // The name ends at the last ']' and anything after it is ignored: "[A] x" opens
            // section "A".
            if (const size_t close = line.rfind(']'); close != std::string_view::npos) {
                sections_.push_back({std::string(Trimmed(line.substr(1, close - 1))), {}});
                continue;
            }
        }
        line = Trimmed(line);
        TKey key;
        // The split is at the first '=' only: "a = b = c" gives name "a" and value "b = c".
        if (const size_t equals = line.find('='); equals != std::string_view::npos) {
            key.Name = Trimmed(line.substr(0, equals));
            key.HasValue = true;
            key.Value = Trimmed(line.substr(equals + 1));
        } else {
            key.Name = line;
        }
        sections_.back().Keys.push_back(std::move(key));
    }
}

const TIniText::TSection* TIniText::Find(std::string_view section, bool trim) const
{
    if (trim)
        section = Trimmed(section);
    for (const TSection& s : sections_)
        if (SameName(s.Name, section))
            return &s;
    return nullptr;
}

std::string TIniText::ReadString(std::string_view section, std::string_view key, const std::string& def) const
{
    // ReadString trims both of the names asked for; ReadKeys calls Find with trim false and does
    // not.
    key = Trimmed(key);
    const TSection* found = Find(section, true);
    if (!found)
        return def;
    for (const TKey& k : found->Keys) {
        if (!SameName(k.Name, key))
            continue;
        if (!k.HasValue)
            return def;
        // One pair of the same quotation marks around the whole value goes, as the profile
        // functions take it off: the opening one first, the closing one only when it was read.
        std::string_view value = k.Value;
        // "\"abc\"" reads as abc, while "\"abc'" keeps both marks because the two marks differ.
        const bool quoted = value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0];
        if (quoted)
            value.remove_prefix(1);
        std::string read(value.substr(0, kValueChars));
        if (quoted && value.size() <= kValueChars + 1 && !read.empty())
            read.pop_back();
        return read;
    }
    return def;
}

std::vector<std::string> TIniText::ReadSections() const
{
    std::vector<std::string> names;
    for (size_t i = 1; i < sections_.size(); ++i) // the first holds the keys before any section
        if (std::ranges::none_of(names, [&](const std::string& name) { return SameName(name, sections_[i].Name); }))
            names.push_back(sections_[i].Name);
    return names;
}

std::vector<std::string> TIniText::ReadKeys(std::string_view section) const
{
    std::vector<std::string> names;
    const TSection* found = Find(section, false);
    if (!found)
        return names;
    for (const TKey& k : found->Keys) {
        if (!k.HasValue || k.Name.empty() || k.Name.front() == ';')
            continue;
        // Duplicates are found without regard to case, so "Foo" and "FOO" are listed once, under
        // the first spelling.
        bool seen = false;
        for (const std::string& name : names)
            seen = seen || SameName(name, k.Name);
        if (!seen)
            names.push_back(k.Name);
    }
    return names;
}

} // namespace plugins
