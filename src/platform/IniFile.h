#pragma once
// TIniFile: an INI file read and written through the Windows private-profile functions.
//
// Section and key names are compared without regard to letter case; every write reaches the file
// at once. A bare file name (no folder) lands in the Windows folder. A value read back is stripped
// of surrounding blanks and of one pair of enclosing quotes, and is at most 2047 characters long.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}

    const std::string& FileName() const { return fileName_; }
    // The file's full path: a bare name resolved to the Windows folder, as the profile functions do.
    std::string Path() const;

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // A value that is not a decimal integer gives def.
    int ReadInteger(const std::string& section, const std::string& key, int def) const;
    // The names of the section's keys, in file order.
    std::vector<std::string> ReadKeys(const std::string& section) const;
    // Every key of the section with its value, in file order, by one read of the file (each
    // ReadString is one more): a value's enclosing quotes are taken off as ReadString takes them.
    std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& section) const;

    // Each returns false when the file could not be written; WriteFailed() then stays true.
    bool WriteString(const std::string& section, const std::string& key, const std::string& value);
    bool WriteInteger(const std::string& section, const std::string& key, int value);
    bool EraseSection(const std::string& section);
    bool WriteFailed() const { return writeFailed_; }

private:
    bool Written(bool ok);
    std::string fileName_;
    bool writeFailed_ = false;
};

// A whole decimal integer (optional sign, no blanks, no other characters) within int's range.
std::optional<int> ParseInteger(std::string_view text);

} // namespace platform
