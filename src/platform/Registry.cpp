/*
 * Wraps registry access for the program: a mutex-guarded map of redirected roots, consulted by
 * OpenKey and CreateKey, lets a test send a predefined root to a scratch key while a
 * TRegistryRedirect lives. DeleteTree opens every key as itself, removes its children depth first
 * and then the key by its handle through NtDeleteKey, so links are removed and never followed.
 * TRegIniFile holds one key opened through OpenKey and reads, writes and deletes the values of its
 * sub-keys, each opened by name on demand.
 */
#include "platform/Registry.h"

#include <map>
#include <mutex>

namespace platform {

namespace {

std::mutex redirectsLock;
std::map<HKEY, HKEY>& Redirects()
{
    static std::map<HKEY, HKEY> redirects;
    return redirects;
}

// A root without a mapping comes back unchanged, so ordinary open keys pass through.
HKEY Redirected(HKEY root)
{
    std::lock_guard lock(redirectsLock);
    auto it = Redirects().find(root);
    return it == Redirects().end() ? root : it->second;
}

} // namespace

HKEY OpenKey(HKEY root, const std::string& path, REGSAM access)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(Redirected(root), path.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

HKEY CreateKey(HKEY root, const std::string& path, REGSAM access)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(Redirected(root), path.c_str(), 0, nullptr, 0, access, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

TRegistryRedirect::TRegistryRedirect(HKEY root, HKEY replacement) : root_(root)
{
    std::lock_guard lock(redirectsLock);
    // A second redirect of the same root replaces the first, and destroying either removes the
    // mapping altogether rather than restoring the earlier one.
    Redirects()[root] = replacement;
}

TRegistryRedirect::~TRegistryRedirect()
{
    std::lock_guard lock(redirectsLock);
    Redirects().erase(root_);
}

std::vector<std::string> ValueNames(HKEY key)
{
    std::vector<std::string> names;
    if (!key)
        return names;
    DWORD count = 0, longest = 0;
    if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longest, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return names;
    // The length the key reports is in UTF-16 units; a unit takes up to three bytes in UTF-8.
    std::string name(size_t(longest) * 3 + 1, '\0');
    for (DWORD i = 0; i < count; ++i) {
        // Reset on each round: RegEnumValueA overwrites it with the length of the name it
        // returned.
        DWORD size = DWORD(name.size());
        // An index whose enumeration fails is skipped, and the walk goes on to the next one up to
        // the count taken at the start.
        if (RegEnumValueA(key, i, name.data(), &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS)
            names.emplace_back(name.data(), size);
    }
    return names;
}

std::vector<std::string> SubKeyNames(HKEY key)
{
    std::vector<std::string> names;
    if (!key)
        return names;
    char name[255 * 3 + 1]; // a key name has at most 255 UTF-16 units, each up to three UTF-8 bytes
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        LONG r = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        // A name too long for the buffer is skipped and the walk goes on at the next index; any
        // other error, ERROR_NO_MORE_ITEMS included, ends it.
        if (r == ERROR_MORE_DATA)
            continue;
        if (r != ERROR_SUCCESS)
            break;
        names.emplace_back(name, size);
    }
    return names;
}

bool IsLinkKey(HKEY key)
{
    DWORD type = REG_NONE;
    return key && RegQueryValueExW(key, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr) == ERROR_SUCCESS &&
           type == REG_LINK;
}

bool DeleteOpenKey(HKEY key)
{
    using TNtDeleteKey = LONG(NTAPI*)(HANDLE);
    // Looked up once per process; when ntdll has no such export the pointer is null and every
    // deletion reports false.
    static const auto ntDeleteKey =
        reinterpret_cast<TNtDeleteKey>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDeleteKey"));
    // A non-negative status counts as success.
    return key && ntDeleteKey && ntDeleteKey(key) >= 0;
}

HKEY OpenKeyToDelete(HKEY parent, const std::string& subKey)
{
    if (!parent || subKey.empty())
        return nullptr; // never the parent itself
    // Each key is opened as itself: a link is removed as a link and never entered, for what it
    // leads to is another key's tree. (RegDeleteKey and RegDeleteTree open by name, and so follow
    // a link.) Without the rights to list, the key can still go when it is a leaf.
    HKEY key = nullptr;
    // The second try asks only for what IsLinkKey and the deletion need, without the right to list
    // sub-keys.
    if (RegOpenKeyExA(parent, subKey.c_str(), REG_OPTION_OPEN_LINK, KEY_READ | KEY_WRITE | DELETE, &key) !=
            ERROR_SUCCESS &&
        RegOpenKeyExA(parent, subKey.c_str(), REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | DELETE, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool DeleteTree(HKEY parent, const std::string& subKey)
{
    HKEY key = OpenKeyToDelete(parent, subKey);
    if (!key)
        return false;
    // Children first, each by name afresh: deleting shifts the indexes.
    if (!IsLinkKey(key))
        for (const std::string& child : SubKeyNames(key))
            DeleteTree(key, child);
    // A child that could not be deleted is not reported by itself: this key then still has
    // sub-keys, its own deletion fails, and false comes back.
    const bool deleted = DeleteOpenKey(key);
    // Closed whether or not the deletion succeeded.
    RegCloseKey(key);
    return deleted;
}

TRegIniFile::TRegIniFile(HKEY root, const std::string& key, REGSAM access)
    : key_(OpenKey(root, key, access)), access_(access)
{
}

TRegIniFile::~TRegIniFile()
{
    if (key_)
        RegCloseKey(key_);
}

std::vector<std::string> TRegIniFile::ReadSection(const std::string& section) const
{
    if (!key_)
        return {};
    // An empty section reads the values of the key itself.
    if (section.empty())
        return ValueNames(key_);
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key_, section.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS)
        return {};
    std::vector<std::string> names = ValueNames(sub);
    RegCloseKey(sub);
    return names;
}

std::vector<std::string> TRegIniFile::ReadSections() const
{
    return SubKeyNames(key_);
}

std::string TRegIniFile::ReadString(const std::string& section, const std::string& ident,
                                    const std::string& def) const
{
    if (!key_)
        return def;
    char buf[4096];
    DWORD size = sizeof buf - 1, type = 0;
    // A missing value, a value of another type, or one longer than the buffer gives def;
    // RRF_NOEXPAND keeps environment references as they are written.
    if (RegGetValueA(key_, section.empty() ? nullptr : section.c_str(), ident.c_str(),
                     RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, &type, buf, &size) != ERROR_SUCCESS)
        return def;
    // Guarantees a terminator inside the buffer, whatever was read.
    buf[sizeof buf - 1] = 0;
    return buf;
}

bool TRegIniFile::DeleteKey(const std::string& section, const std::string& ident)
{
    if (!key_)
        return false;
    // An empty section deletes the value from the key itself.
    if (section.empty())
        return RegDeleteValueA(key_, ident.c_str()) == ERROR_SUCCESS;
    HKEY sub = nullptr;
    if (RegOpenKeyExA(key_, section.c_str(), 0, KEY_SET_VALUE, &sub) != ERROR_SUCCESS)
        return false;
    bool ok = RegDeleteValueA(sub, ident.c_str()) == ERROR_SUCCESS;
    RegCloseKey(sub);
    return ok;
}

bool TRegIniFile::EraseSection(const std::string& section)
{
    // An empty section never erases the key itself: OpenKeyToDelete refuses it and this returns
    // false.
    return key_ && DeleteTree(key_, section);
}

bool TRegIniFile::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    if (!key_)
        return false;
    // Starts as the key itself so that an empty section writes there; only a sub-key opened here
    // is closed afterwards.
    HKEY sub = key_;
    // A missing section is not created, and the write fails.
    if (!section.empty() && RegOpenKeyExA(key_, section.c_str(), 0, KEY_SET_VALUE, &sub) != ERROR_SUCCESS)
        return false;
    // The size counts the terminating null, as REG_SZ data carries it.
    bool ok = RegSetValueExA(sub, ident.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             DWORD(value.size() + 1)) == ERROR_SUCCESS;
    if (sub != key_)
        RegCloseKey(sub);
    return ok;
}

} // namespace platform
