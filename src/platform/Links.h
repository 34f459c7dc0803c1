#pragma once
// Which reparse points lead out of the tree. Symbolic links, junctions and mounted folders point
// at another name (name surrogates): they are removed as themselves, never entered or followed.
// Other reparse points (cloud placeholders, deduplicated or compressed files) hold the item's own
// data and are ordinary files and folders. Wine shows a Unix link as a reparse point with no tag:
// a tag of 0 counts as a link. A Unix link to a file shows as nothing at all under Wine; it is
// found by where a handle opened on it leads (IsHiddenLinkW). Header-only: kv uses it too.

#include "platform/LongPath.h"

#include <vector>

namespace platform {

inline bool UnderWine()
{
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

// What the tag says on Windows: `tag` is the reparse tag of a find entry (its dwReserved0) or of
// FileAttributeTagInfo.
inline bool IsLinkTag(DWORD attributes, DWORD tag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (tag == 0 || IsReparseTagNameSurrogate(tag));
}

// Under Wine every reparse point is a Unix link, and a find entry's tag is not filled in (it
// holds whatever was there before: the same link seemed a link once and a plain folder the next
// time): there the attribute alone decides.
inline bool IsLinkEntry(DWORD attributes, DWORD tag)
{
    return IsLinkTag(attributes, tag) || ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && UnderWine());
}

namespace links_detail {

inline std::wstring Widen(const std::string& text)
{
    const int n = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// The path of an open handle on its volume ("\\dir\\name"; "" when the system cannot tell) and
// the volume's serial number. (Wine's GetFinalPathNameByHandle fails beyond MAX_PATH; this does not.)
inline std::wstring PathOnVolume(HANDLE handle, DWORD& volume)
{
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return {};
    volume = info.dwVolumeSerialNumber;
    std::vector<char> buffer(sizeof(FILE_NAME_INFO) + 32768 * sizeof(WCHAR));
    auto* name = reinterpret_cast<FILE_NAME_INFO*>(buffer.data());
    if (!GetFileInformationByHandleEx(handle, FileNameInfo, name, DWORD(buffer.size())))
        return {};
    std::wstring path(name->FileName, name->FileNameLength / sizeof(WCHAR));
    while (path.size() > 1 && path.back() == L'\\')
        path.pop_back();
    return path;
}

inline HANDLE OpenAttributes(const std::wstring& path)
{
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace links_detail

// Under Wine a Unix link to a file looks like a plain file to every attribute and search call,
// and every handle opened on it, FILE_FLAG_OPEN_REPARSE_POINT or not, is its target's: a delete
// deletes the target, an overwrite overwrites it. The handle's own path names that target. So
// `handle`, opened by `path`, came through a link at the end of the path when its path is not
// its folder's path and its own name, on the same volume. On Windows the attributes tell and
// the handle is the link itself: always false there. Unknown counts as a link.
inline bool HandleLeadsElsewhere(HANDLE handle, const std::wstring& path)
{
    if (!UnderWine())
        return false;
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = full.empty() ? 0 : GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return true;
    full.resize(length);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    const size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == full.size())
        return false; // a root
    std::wstring expected;
    DWORD parentVolume = 0, volume = 1;
    // The folder; a drive's root ("C:\\", "\\\\?\\C:\\") keeps its backslash.
    const bool root = slash == 2 || (slash == 6 && full.starts_with(L"\\\\?\\"));
    HANDLE parent = links_detail::OpenAttributes(full.substr(0, root ? slash + 1 : slash));
    if (parent != INVALID_HANDLE_VALUE) {
        expected = links_detail::PathOnVolume(parent, parentVolume);
        CloseHandle(parent);
    }
    const std::wstring actual = links_detail::PathOnVolume(handle, volume);
    if (expected.empty() || actual.empty() || volume != parentVolume)
        return true;
    if (expected.back() != L'\\')
        expected += L'\\';
    expected.append(full, slash + 1);
    return CompareStringOrdinal(expected.c_str(), int(expected.size()), actual.c_str(), int(actual.size()), TRUE) !=
           CSTR_EQUAL;
}

inline bool HandleLeadsElsewhere(HANDLE handle, const std::string& path)
{
    return HandleLeadsElsewhere(handle, links_detail::Widen(path));
}

// Under Wine: whether the item at `path` (no reparse attribute) is a Unix link all the same. A
// missing item is none; one held open without sharing is left to the caller's own open, which
// fails the same way.
inline bool IsHiddenLinkW(const std::wstring& path)
{
    if (!UnderWine())
        return false;
    HANDLE handle = links_detail::OpenAttributes(path);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_SHARING_VIOLATION;
    }
    const bool link = HandleLeadsElsewhere(handle, path);
    CloseHandle(handle);
    return link;
}

// The same test for a path: the tag comes from a search for the item itself.
inline bool IsLinkAt(const std::string& path, DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        if (!UnderWine() || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return false;
        const std::wstring wide = LongWidePath(path);
        return IsHiddenLinkW(wide.empty() ? links_detail::Widen(path) : wide);
    }
    WIN32_FIND_DATAA found;
    bool wide = false;
    HANDLE search = FindFirst(path, found, 0, wide);
    if (search == INVALID_HANDLE_VALUE)
        return true; // unknown: the safe answer
    FindClose(search);
    return IsLinkEntry(attributes, found.dwReserved0);
}

inline bool IsLinkAt(const std::string& path)
{
    return IsLinkAt(path, FileAttributes(path));
}

// The wide \\?\ form, for the in-process tree removal.
inline bool IsLinkAtW(const std::wstring& path, DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return !(attributes & FILE_ATTRIBUTE_DIRECTORY) && IsHiddenLinkW(path);
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    FindClose(search);
    return IsLinkEntry(attributes, found.dwReserved0);
}

} // namespace platform
