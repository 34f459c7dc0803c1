#pragma once
// TIniText: an INI text held in memory and read as the platform's profile functions
// (GetPrivateProfileStringA) read a file, so that a plugin is read once, by this process alone,
// and nothing on disk can change it while it runs.
//
// - Lines end at "\n" or "\r"; blanks (and ^Z) at either end of a line are dropped. A UTF-8 byte order
//   mark is skipped, and a UTF-16 text (with its mark) is read in the program's code page.
// - A line whose first character is "[" and that holds a "]" opens a section: its name is what
//   stands between the "[" and the line's last "]", without blanks around it. A "[" line without
//   "]" is a key.
// - Any other line is a key: the name up to the first "=", the value after it, each without the
//   blanks around them. A line without "=" is a key without a value (read as missing).
// - Section and key names are matched without regard to ASCII letter case; a value is looked up
//   with the blanks around the asked-for names ignored, a section's keys are listed for the name
//   as asked. Only the first section of a name is read (later ones of the same name are not), and
//   in it the first key of a name ("" too: a line "=value").
// - A value wholly enclosed in a pair of the same quotation marks (" or ') loses them; a value is
//   read up to 2047 characters.

#include <string>
#include <string_view>
#include <vector>

namespace plugins {

class TIniText {
public:
    explicit TIniText(std::string_view text);

    // The value, or def when the section, the key or its value is missing.
    std::string ReadString(std::string_view section, std::string_view key, const std::string& def) const;
    // The names of the section's keys that have a value, in file order, each name once (the first
    // of a name is the one read); comment lines (";...") and empty names are not listed.
    std::vector<std::string> ReadKeys(std::string_view section) const;
    // The names of the sections, in file order, each name once (the first of a name is the one read).
    std::vector<std::string> ReadSections() const;

private:
    struct TKey {
        std::string Name;
        bool HasValue = false;
        std::string Value;
    };
    struct TSection {
        std::string Name;
        std::vector<TKey> Keys;
    };
    const TSection* Find(std::string_view section, bool trim) const;

    std::vector<TSection> sections_; // the first holds the keys before any section (name "")
};

} // namespace plugins
