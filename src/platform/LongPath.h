#pragma once
// Paths beyond MAX_PATH. The A functions cut a path at MAX_PATH (Wine's always do; Windows'
// unless the system allows long paths), and only the W functions take the \\?\ form, which has
// no length limit. So every file call of the removal code and the shredder goes through these:
// a short path takes the A function as before, a long one the W function in the \\?\ form.
// What the user sees (lines, lists) keeps the plain form. Header-only: kv uses it too.

#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/Handle.h"
#include "platform/Text.h"

namespace platform {

// Below this a path, a "\*.*" and the longest name still fit MAX_PATH.
inline constexpr size_t kLongPath = 200;

// The \\?\ form of a path that takes it as written: "X:\..." becomes "\\?\X:\..." and
// "\\server\share\..." becomes "\\?\UNC\server\share\..."; one in the \\?\ form already stays as
// it is. "" for every other path: a relative one, a device's ("\\.\"), and one that the \\?\ form
// would change, since it takes "." and ".." as names and keeps forward slashes. No length limit,
// no name rewriting: a name that ends in a dot or a blank keeps it.
inline std::wstring PrefixedPath(std::wstring_view path)
{
    if (path.starts_with(L"\\\\?\\"))
        return std::wstring(path);
    size_t start;
    const wchar_t drive = path.empty() ? L'\0' : wchar_t(path[0] | 0x20);
    if (path.size() >= 3 && drive >= L'a' && drive <= L'z' && path[1] == L':' && path[2] == L'\\')
        start = 3;
    else if (path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.')
        start = 2;
    else
        return {};
    if (path.find(L'/') != std::wstring_view::npos)
        return {};
    for (size_t end; start <= path.size(); start = end + 1) {
        end = std::min(path.find(L'\\', start), path.size());
        const std::wstring_view part = path.substr(start, end - start);
        if (part == L"." || part == L"..")
            return {};
    }
    return path[1] == L':' ? L"\\\\?\\" + std::wstring(path) : L"\\\\?\\UNC" + std::wstring(path.substr(1));
}

// True when the path holds a "*" or a "?" (the "?" of a \\?\ prefix aside): a wildcard, or the
// mark of a character that the code page of the A functions could not hold. No file has such a
// name.
inline bool HoldsWildcard(std::string_view path)
{
    return path.find_first_of("?*", path.starts_with("\\\\?\\") ? 4 : 0) != std::string_view::npos;
}

// The \\?\ form of a long path in UTF-16: "" for a short one (the A functions take it), or one
// that PrefixedPath does not take.
inline std::wstring LongWidePath(const std::string& path)
{
    return path.size() < kLongPath ? std::wstring() : PrefixedPath(Widen(path));
}

// The full path of a path of any length ("" if it is not a valid one); the A function fails beyond
// MAX_PATH.
inline std::string FullPath(const std::string& path)
{
    const std::wstring wide = Widen(path);
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length = full.empty() ? 0 : GetFullPathNameW(wide.c_str(), DWORD(full.size()), full.data(), nullptr);
    if (wide.empty() || length == 0 || length >= full.size())
        return {};
    return Narrow(std::wstring_view(full).substr(0, length));
}

// A name found by a W search, in the code page of the A functions.
inline void NarrowFindData(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA& data)
{
    data.dwFileAttributes = wide.dwFileAttributes;
    data.ftCreationTime = wide.ftCreationTime;
    data.ftLastAccessTime = wide.ftLastAccessTime;
    data.ftLastWriteTime = wide.ftLastWriteTime;
    data.nFileSizeHigh = wide.nFileSizeHigh;
    data.nFileSizeLow = wide.nFileSizeLow;
    data.dwReserved0 = wide.dwReserved0;
    data.dwReserved1 = wide.dwReserved1;
    // A name that does not fit becomes "?": no file has that name, so it is never reported removed.
    if (WideCharToMultiByte(CP_ACP, 0, wide.cFileName, -1, data.cFileName, sizeof data.cFileName, nullptr, nullptr) == 0)
        lstrcpyA(data.cFileName, "?");
    data.cAlternateFileName[0] = '\0';
}

inline DWORD FileAttributes(const std::string& path)
{
    const std::wstring wide = LongWidePath(path);
    return wide.empty() ? GetFileAttributesA(path.c_str()) : GetFileAttributesW(wide.c_str());
}

// A file's size by its path, without opening it: 0 when it cannot be read. Windows gives a link's
// own; Wine, which does not show a link to a file as one, gives its target's.
inline LONGLONG FileSizeAt(const std::string& path)
{
    const std::wstring wide = LongWidePath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const BOOL ok = wide.empty() ? GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)
                                 : GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data);
    return ok ? LONGLONG(ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow) : 0;
}

inline bool SetAttributes(const std::string& path, DWORD attributes)
{
    const std::wstring wide = LongWidePath(path);
    return wide.empty() ? SetFileAttributesA(path.c_str(), attributes) : SetFileAttributesW(wide.c_str(), attributes);
}

inline HANDLE OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    const std::wstring wide = LongWidePath(path);
    return wide.empty() ? CreateFileA(path.c_str(), access, share, nullptr, disposition, flags, nullptr)
                        : CreateFileW(wide.c_str(), access, share, nullptr, disposition, flags, nullptr);
}

inline bool DeleteFilePath(const std::string& path)
{
    const std::wstring wide = LongWidePath(path);
    return wide.empty() ? DeleteFileA(path.c_str()) : DeleteFileW(wide.c_str());
}

inline bool RemoveDirectoryPath(const std::string& path)
{
    const std::wstring wide = LongWidePath(path);
    return wide.empty() ? RemoveDirectoryA(path.c_str()) : RemoveDirectoryW(wide.c_str());
}

// MoveFileEx; an empty `to` with MOVEFILE_DELAY_UNTIL_REBOOT deletes at the next start.
inline bool MovePath(const std::string& from, const std::string& to, DWORD flags)
{
    const std::wstring wideFrom = LongWidePath(from), wideTo = to.empty() ? std::wstring() : LongWidePath(to);
    if (wideFrom.empty() && wideTo.empty())
        return MoveFileExA(from.c_str(), to.empty() ? nullptr : to.c_str(), flags);
    auto wide = [](const std::string& p, const std::wstring& longForm) { return longForm.empty() ? Widen(p) : longForm; };
    const std::wstring target = to.empty() ? std::wstring() : wide(to, wideTo);
    return MoveFileExW(wide(from, wideFrom).c_str(), to.empty() ? nullptr : target.c_str(), flags);
}

// FindFirstFileEx with the entry's name in the A code page; FindNext goes with it.
inline TSearchHandle FindFirst(const std::string& pattern, WIN32_FIND_DATAA& data, DWORD flags, bool& wideSearch)
{
    const std::wstring wide = LongWidePath(pattern);
    wideSearch = !wide.empty();
    if (!wideSearch)
        return TSearchHandle(
            FindFirstFileExA(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, flags));
    WIN32_FIND_DATAW found;
    TSearchHandle search(FindFirstFileExW(wide.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, flags));
    if (search)
        NarrowFindData(found, data);
    return search;
}

inline bool FindNext(const TSearchHandle& search, WIN32_FIND_DATAA& data, bool wideSearch)
{
    if (!wideSearch)
        return FindNextFileA(search.Get(), &data);
    WIN32_FIND_DATAW found;
    if (!FindNextFileW(search.Get(), &found))
        return false;
    NarrowFindData(found, data);
    return true;
}

} // namespace platform
