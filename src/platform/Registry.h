#pragma once
// The registry as the cleaners and plugins see it.
//
// TRegIniFile: an INI-style view of one registry key: its sections are sub-keys, its identifiers
// value names in them. Opening never creates the key; a key that cannot be opened gives empty
// lists and failed writes. Every key goes through OpenKey, which tests redirect: a predefined
// root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, ...) can be mapped onto a scratch key so that a
// cleaner's test works on sandbox keys of its own.

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// Opens root\path (path may be empty: the root itself) without creating it. The caller closes a
// non-null result with RegCloseKey. Redirected roots are honoured.
HKEY OpenKey(HKEY root, const std::string& path, REGSAM access);
// Creates (or opens) root\path; for tests and for the rare writer that must create.
HKEY CreateKey(HKEY root, const std::string& path, REGSAM access);

// Maps a predefined root onto another open key for this process until the object is destroyed.
// The replacement stays owned by the caller. For tests.
class TRegistryRedirect {
public:
    TRegistryRedirect(HKEY root, HKEY replacement);
    ~TRegistryRedirect();
    TRegistryRedirect(const TRegistryRedirect&) = delete;
    TRegistryRedirect& operator=(const TRegistryRedirect&) = delete;

private:
    HKEY root_;
};

// Names of the values of an open key, in the registry's order ("" for the default value).
std::vector<std::string> ValueNames(HKEY key);
// Names of the sub-keys of an open key, in the registry's order.
std::vector<std::string> SubKeyNames(HKEY key);
// Deletes a sub-key with everything below it; true when it is gone. A registry link (there or
// anywhere below) is deleted as itself: what it leads to stays.
bool DeleteTree(HKEY parent, const std::string& subKey);
// Opens a sub-key as DeleteTree does (as itself, with the rights to delete it); null when it
// cannot be. The caller closes a non-null result with RegCloseKey.
HKEY OpenKeyToDelete(HKEY parent, const std::string& subKey);
// True for a key opened as itself (REG_OPTION_OPEN_LINK) that is a registry link.
bool IsLinkKey(HKEY key);
// Deletes the open key itself (the handle needs DELETE); it must have no sub-keys. A key opened
// as a link goes as the link.
bool DeleteOpenKey(HKEY key);

class TRegIniFile {
public:
    // Opens root\key with the access asked for (full access by default), never creating it.
    TRegIniFile(HKEY root, const std::string& key, REGSAM access = KEY_ALL_ACCESS);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    bool Opened() const { return key_ != nullptr; }
    HKEY Key() const { return key_; }

    // Value names of the sub-key `section` ("" section: the key itself), in the registry's order.
    std::vector<std::string> ReadSection(const std::string& section) const;
    // Names of the sub-keys.
    std::vector<std::string> ReadSections() const;
    std::string ReadString(const std::string& section, const std::string& ident, const std::string& def) const;
    // Deletes the value `ident` of the sub-key `section`; true when the call succeeded.
    bool DeleteKey(const std::string& section, const std::string& ident);
    // Deletes the sub-key `section` with its values and everything below it.
    bool EraseSection(const std::string& section);
    // Writes a string value into the sub-key `section`, which must exist.
    bool WriteString(const std::string& section, const std::string& ident, const std::string& value);

private:
    HKEY key_ = nullptr;
    REGSAM access_;
};

} // namespace platform
