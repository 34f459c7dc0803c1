#include "removal/SafeDelete.h"

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include <vector>

#include "platform/Handle.h"
#include "platform/Links.h"
#include "platform/TreeWalk.h"

namespace removal {

namespace {

// "\\?\X:\" or "\\?\UNC\server\share": the root of a drive or share.
bool IsRoot(std::wstring_view longForm)
{
    std::wstring_view rest = longForm.substr(4);
    if (!rest.empty() && rest.back() == L'\\')
        rest.remove_suffix(1);
    if (rest.size() == 2 && rest[1] == L':')
        return true;
    if (rest.starts_with(L"UNC\\")) {
        size_t server = rest.find(L'\\', 4);
        return server == std::wstring_view::npos || rest.find(L'\\', server + 1) == std::wstring_view::npos;
    }
    return rest.empty();
}

// The \\?\ form of a path: no length limit, no name rewriting. No trailing backslash but for
// a root.
std::wstring LongForm(const std::string& path)
{
    const std::wstring wide = platform::Widen(path);
    if (wide.empty())
        return {};
    // A path the \\?\ form takes as written is prefixed as it is; any other is cleaned up first
    // (a device's path has no \\?\ form: it is no file).
    std::wstring full = platform::PrefixedPath(wide);
    if (full.empty()) {
        DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (n == 0)
            return {};
        std::wstring buffer(n, L'\0');
        n = GetFullPathNameW(wide.c_str(), n, buffer.data(), nullptr);
        if (n == 0 || n >= buffer.size())
            return {};
        buffer.resize(n);
        full = platform::PrefixedPath(buffer);
        if (full.empty())
            return {};
    }
    while (full.size() > 4 && full.back() == L'\\')
        full.pop_back();
    if (IsRoot(full))
        full += L'\\';
    return full;
}

// Removes a link as itself: open it without following it, make sure the handle is the link
// (where links are emulated, the handle may reach the target instead; then nothing is done),
// and delete through that handle.
bool RemoveLink(const std::wstring& path)
{
    const platform::THandle handle(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
                                               nullptr));
    if (!handle)
        return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        !platform::IsLinkEntry(tag.FileAttributes, tag.ReparseTag))
        return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(handle.Get(), FileDispositionInfo, &disposition, sizeof disposition);
}

void ClearReadOnly(const std::wstring& path, DWORD attributes)
{
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
}

// Whether an entry of the walk is a link: the walk tells by its attributes; under Wine a link to
// a file shows as a plain file, and its handle gives it away.
bool IsLink(const std::wstring& path, DWORD attributes, bool linkEntry)
{
    return linkEntry || (!(attributes & FILE_ATTRIBUTE_DIRECTORY) && platform::IsHiddenLinkW(path));
}

} // namespace

bool IsBlank(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ')
            return false;
    return true;
}

std::string QuoteArgument(std::string_view text)
{
    for (char c : text) {
        auto u = static_cast<unsigned char>(c);
        if (c == '"' || u < ' ' || u == 0x7F)
            return {};
    }
    // Backslashes are literal except before a quote: double those before the closing one.
    size_t trailing = 0;
    while (EndsWithBackslash(text.substr(0, text.size() - trailing)))
        ++trailing;
    std::string quoted;
    quoted.reserve(text.size() + trailing + 2);
    quoted += '"';
    quoted += text;
    quoted.append(trailing, '\\');
    quoted += '"';
    return quoted;
}

std::string AccountName()
{
    char profile[MAX_PATH] = "";
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROFILE, nullptr, SHGFP_TYPE_CURRENT, profile)))
        return {};
    std::string_view path = profile;
    while (EndsWithBackslash(path))
        path.remove_suffix(1);
    size_t slash = LastBackslash(path);
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool DeleteStubbornFile(const std::string& path)
{
    std::wstring full = LongForm(path);
    if (full.empty())
        return false;
    DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
    // A read-only file stays, as "del" without /F leaves it; a link is never touched here.
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) || platform::IsLinkAtW(full, attributes))
        return false;
    return DeleteFileW(full.c_str());
}

bool TreeHasLinks(const std::string& path)
{
    std::wstring root = LongForm(path);
    if (root.empty())
        return false;
    DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (platform::IsLinkAtW(root, attributes))
        return true;
    struct TFindLink {
        platform::TWalkStep Directory(const std::wstring&, const WIN32_FIND_DATAW&) { return platform::TWalkStep::Enter; }
        bool Entry(const std::wstring& path, const WIN32_FIND_DATAW& entry, bool link)
        {
            return !IsLink(path, entry.dwFileAttributes, link);
        }
        void Leave(const std::wstring&, DWORD, DWORD) {}
    };
    return !platform::WalkTree<wchar_t>(root, L"*", attributes, TFindLink{});
}

bool RemoveTree(const std::string& path, bool* accessDenied)
{
    bool denied = false;
    std::wstring root = LongForm(path);
    if (root.empty() || IsRoot(root))
        return false; // never empty a whole drive or share
    DWORD attributes = GetFileAttributesW(root.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (platform::IsLinkAtW(root, attributes)) {
        RemoveLink(root);
    } else {
        struct TRemove {
            bool& denied;
            void Note(BOOL done)
            {
                if (!done && GetLastError() == ERROR_ACCESS_DENIED)
                    denied = true;
            }
            platform::TWalkStep Directory(const std::wstring&, const WIN32_FIND_DATAW&) { return platform::TWalkStep::Enter; }
            bool Entry(const std::wstring& path, const WIN32_FIND_DATAW& entry, bool link)
            {
                if (IsLink(path, entry.dwFileAttributes, link)) {
                    RemoveLink(path);
                } else {
                    ClearReadOnly(path, entry.dwFileAttributes);
                    Note(DeleteFileW(path.c_str()));
                }
                return true;
            }
            void Leave(const std::wstring& directory, DWORD attrs, DWORD error)
            {
                if (error == ERROR_ACCESS_DENIED)
                    denied = true; // not listed for want of rights
                ClearReadOnly(directory, attrs);
                Note(RemoveDirectoryW(directory.c_str()));
            }
        };
        platform::WalkTree<wchar_t>(root, L"*", attributes, TRemove{denied});
    }
    if (accessDenied)
        *accessDenied = denied;
    return GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES;
}

bool SetReadOnly(const std::string& path, bool readOnly)
{
    const std::wstring full = LongForm(path);
    if (full.empty())
        return false;
    const platform::THandle file(CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return false;
    FILE_BASIC_INFO basic{};
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(file.Get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) || platform::IsLinkEntry(tag.FileAttributes, tag.ReparseTag) ||
        platform::HandleLeadsElsewhere(file.Get(), path) ||
        !GetFileInformationByHandleEx(file.Get(), FileBasicInfo, &basic, sizeof basic) ||
        bool(basic.FileAttributes & FILE_ATTRIBUTE_READONLY) == readOnly)
        return false;
    const DWORD attributes = readOnly ? basic.FileAttributes | FILE_ATTRIBUTE_READONLY
                                      : basic.FileAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
    // Zero times leave the file's dates as they are.
    FILE_BASIC_INFO change{};
    change.FileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(file.Get(), FileBasicInfo, &change, sizeof change);
}

namespace {

// The current user's SID, from the process token.
std::vector<BYTE> CurrentUserSid()
{
    platform::THandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.Put()))
        return {};
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    std::vector<BYTE> sid;
    if (size && GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
        PSID user = reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid;
        sid.assign(static_cast<BYTE*>(user), static_cast<BYTE*>(user) + GetLengthSid(user));
    }
    return sid;
}

// What a write of a DACL taken from `descriptor` states: the list, and whether it inherits from
// the parent as it did (a write that said nothing would lift a protection). The inherited
// entries come back from the parent; the explicit ones are the list's own.
SECURITY_INFORMATION DaclInformation(PSECURITY_DESCRIPTOR descriptor)
{
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    const bool isProtected = GetSecurityDescriptorControl(descriptor, &control, &revision) && (control & SE_DACL_PROTECTED);
    return DACL_SECURITY_INFORMATION |
           (isProtected ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION);
}

} // namespace

std::vector<unsigned char> AccessListOf(const std::string& path)
{
    std::wstring full = LongForm(path);
    if (full.empty())
        return {};
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(full.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return {};
    std::vector<unsigned char> bytes;
    if (descriptor && IsValidSecurityDescriptor(descriptor)) {
        const auto* start = static_cast<const unsigned char*>(descriptor);
        bytes.assign(start, start + GetSecurityDescriptorLength(descriptor));
    }
    LocalFree(descriptor);
    return bytes;
}

bool GrantUserFullControl(const std::string& path, bool inherited)
{
    std::wstring full = LongForm(path);
    std::vector<BYTE> sid = CurrentUserSid();
    if (full.empty() || sid.empty())
        return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PACL dacl = nullptr;
    if (GetNamedSecurityInfoW(full.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = FILE_ALL_ACCESS;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = inherited ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_USER;
    entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid.data());
    PACL granted = nullptr;
    bool written = SetEntriesInAclW(1, &entry, dacl, &granted) == ERROR_SUCCESS &&
                   SetNamedSecurityInfoW(full.data(), SE_FILE_OBJECT, DaclInformation(descriptor), nullptr, nullptr,
                                         granted, nullptr) == ERROR_SUCCESS;
    LocalFree(granted);
    LocalFree(descriptor);
    return written;
}

bool RestoreAccessList(const std::string& path, const std::vector<unsigned char>& descriptor)
{
    std::wstring full = LongForm(path);
    if (full.empty() || descriptor.empty())
        return false;
    auto* saved = const_cast<unsigned char*>(descriptor.data());
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    if (!IsValidSecurityDescriptor(saved) || !GetSecurityDescriptorDacl(saved, &present, &dacl, &defaulted))
        return false;
    return SetNamedSecurityInfoW(full.data(), SE_FILE_OBJECT, DaclInformation(saved), nullptr, nullptr,
                                 present ? dacl : nullptr, nullptr) == ERROR_SUCCESS;
}

} // namespace removal
