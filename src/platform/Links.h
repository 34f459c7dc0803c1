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

// The name of an open handle's object: under Wine its resolved path, drive and all
// ("\\??\\D:\\dir\\name", or "\\??\\unix\\..." outside every drive), without trailing backslashes;
// "" when the system cannot tell. One cheap query (the volume's serial number would cost ten).
inline std::wstring HandleName(HANDLE handle)
{
    struct Name {
        USHORT length, maximumLength;
        PWSTR buffer;
    };
    using Query = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    static const auto query =
        reinterpret_cast<Query>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject")));
    constexpr int kObjectNameInformation = 1;
    thread_local std::vector<char> buffer(sizeof(Name) + 32768 * sizeof(WCHAR));
    ULONG used = 0;
    if (!query || query(handle, kObjectNameInformation, buffer.data(), ULONG(buffer.size()), &used) < 0)
        return {};
    const auto* name = reinterpret_cast<const Name*>(buffer.data());
    std::wstring path(name->buffer ? name->buffer : L"", name->length / sizeof(WCHAR));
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
// deletes the target, an overwrite overwrites it. The handle's name is the target's path. So a
// handle opened by a path came through a link at the end of the path when its name is not its
// folder's name and its own. On Windows the attributes tell and the handle is the link itself.
//
// The folder's name is taken once and kept while it holds: for the files of one folder in a row
// (a walk hands them over together), and for what lies below that folder, whose handle's name is
// then the kept name followed by the rest of the path (a link on the way would have been resolved
// to another name). One that no longer holds is taken again. Unknown counts as a link.
class TLinkCheck {
public:
    // True when `handle`, opened by `path`, leads elsewhere. `wayHasLink` is asked right after
    // the folder's name is taken (and on Windows every time): true there means the way to the
    // folder holds a link, and the name is not kept. A kept name then vouches for the way: a
    // file reached by it now has the same resolved folder as when the way was found clean.
    template <class WayHasLink> bool LeadsElsewhere(HANDLE handle, const std::wstring& path, WayHasLink&& wayHasLink);
    template <class WayHasLink> bool LeadsElsewhere(HANDLE handle, const std::string& path, WayHasLink&& wayHasLink)
    {
        return LeadsElsewhere(handle, Widen(path), wayHasLink);
    }
    bool LeadsElsewhere(HANDLE handle, const std::wstring& path)
    {
        return LeadsElsewhere(handle, path, [] { return false; });
    }

private:
    std::wstring folder_, name_;
};

template <class WayHasLink>
bool TLinkCheck::LeadsElsewhere(HANDLE handle, const std::wstring& path, WayHasLink&& wayHasLink)
{
    if (!UnderWine())
        return wayHasLink();
    std::wstring full(GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = full.empty() ? 0 : GetFullPathNameW(path.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size())
        return true;
    full.resize(length);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    const size_t slash = full.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash + 1 == full.size())
        return wayHasLink(); // a root
    // The folder; a drive's root ("C:\\", "\\\\?\\C:\\") keeps its backslash.
    const bool root = slash == 2 || (slash == 6 && full.starts_with(L"\\\\?\\"));
    const std::wstring_view folder = std::wstring_view(full).substr(0, root ? slash + 1 : slash);
    const std::wstring actual = links_detail::HandleName(handle);
    // The handle's name is the kept folder's name, a backslash and the rest of the path below it.
    auto here = [&] {
        const size_t f = folder_.size();
        if (name_.empty() || full.size() <= f || std::wstring_view(full).substr(0, f) != folder_)
            return false;
        if (folder_.back() != L'\\' && full[f] != L'\\')
            return false; // a neighbour whose name starts with the folder's
        const std::wstring_view rest = std::wstring_view(full).substr(folder_.back() == L'\\' ? f : f + 1);
        const size_t n = name_.size();
        return actual.size() == n + 1 + rest.size() && actual[n] == L'\\' &&
               CompareStringOrdinal(actual.c_str(), int(n), name_.c_str(), int(n), TRUE) == CSTR_EQUAL &&
               CompareStringOrdinal(actual.c_str() + n + 1, int(rest.size()), rest.data(), int(rest.size()), TRUE) ==
                   CSTR_EQUAL;
    };
    if (actual.empty())
        return true;
    if (here())
        return false;
    folder_ = folder;
    name_.clear();
    if (const THandle opened{links_detail::OpenAttributes(folder_)})
        name_ = links_detail::HandleName(opened.Get());
    if (wayHasLink()) {
        name_.clear();
        return true;
    }
    return !here();
}

// The check for one handle (the last folder's name kept per thread).
inline bool HandleLeadsElsewhere(HANDLE handle, const std::wstring& path)
{
    thread_local TLinkCheck check;
    return check.LeadsElsewhere(handle, path);
}

inline bool HandleLeadsElsewhere(HANDLE handle, const std::string& path)
{
    return HandleLeadsElsewhere(handle, Widen(path));
}

// Under Wine: whether the item at `path` (no reparse attribute) is a Unix link all the same. A
// missing item is none; one held open without sharing is left to the caller's own open, which
// fails the same way.
inline bool IsHiddenLinkW(const std::wstring& path)
{
    if (!UnderWine())
        return false;
    const THandle handle(links_detail::OpenAttributes(path));
    if (!handle) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_SHARING_VIOLATION;
    }
    return HandleLeadsElsewhere(handle.Get(), path);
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
        return IsHiddenLinkW(wide.empty() ? Widen(path) : wide);
    }
    WIN32_FIND_DATAA found;
    bool wide = false;
    if (!FindFirst(path, found, 0, wide))
        return true; // unknown: the safe answer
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
    if (!TSearchHandle(FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0)))
        return true;
    return IsLinkEntry(attributes, found.dwReserved0);
}

} // namespace platform
