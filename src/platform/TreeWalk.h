#pragma once
// The walk of a directory tree that every walker of the program takes (the cleaners' TRecurseDir,
// the in-process tree removal, kv -s): depth first, with one search per directory of the current
// path, kept on a stack rather than the call stack, and one path buffer that each entry's name is
// appended to in place, so that the cost per entry grows with neither the depth nor the width of
// the tree. A sub-directory that is a link (symbolic link, junction, mounted folder: IsLinkEntry)
// is never entered: it is an entry like a file, and what it points to stays outside the walk.
// Header-only: kv uses it too.
//
// The visitor, given each path as parent + "\" + name:
//   TWalkStep Directory(const String& path, const Data& entry)   a real sub-directory: Enter lists
//       it (its entries come next, then its Leave), Skip passes over it, Stop ends the walk;
//   bool Entry(const String& path, const Data& entry, bool link)   any other entry; false ends the
//       walk;
//   void Leave(const String& path, DWORD attributes, DWORD error)   a directory it entered, after
//       its entries (the start directory last); `error` is 0 when it was listed to its end, else
//       the error that ended its listing (a search that could not start included).
// A walk that is ended calls nothing more, and its open searches end with it (an error thrown by
// the visitor ends them too).

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Handle.h"
#include "platform/Links.h"
#include "platform/LongPath.h"
#include "platform/Text.h"

namespace platform {

enum class TWalkStep { Enter, Skip, Stop };

namespace walk_detail {

template <class Char> struct TFind;

// Names in the A code page; a directory beyond MAX_PATH is listed through the W functions.
template <> struct TFind<char> {
    using Data = WIN32_FIND_DATAA;
    static TSearchHandle First(const std::string& pattern, Data& data, bool& wide)
    {
        return FindFirst(pattern, data, FIND_FIRST_EX_LARGE_FETCH, wide);
    }
    static bool Next(const TSearchHandle& search, Data& data, bool wide) { return FindNext(search, data, wide); }
    static bool EndsWithSeparator(const std::string& path) { return EndsWithBackslash(path); }
};

// UTF-16 paths, in the \\?\ form as the caller gives them.
template <> struct TFind<wchar_t> {
    using Data = WIN32_FIND_DATAW;
    static TSearchHandle First(const std::wstring& pattern, Data& data, bool&)
    {
        return TSearchHandle(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                              FIND_FIRST_EX_LARGE_FETCH));
    }
    static bool Next(const TSearchHandle& search, Data& data, bool) { return FindNextFileW(search.Get(), &data); }
    static bool EndsWithSeparator(const std::wstring& path) { return !path.empty() && path.back() == L'\\'; }
};

template <class Char> bool IsDots(const Char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

} // namespace walk_detail

// Walks the tree below `directory` (with or without a trailing backslash; the caller has made
// sure it is a real directory, no link), listing each directory with `mask`: a mask other than
// "*" selects sub-directories too. `attributes` are the directory's own, handed to its Leave.
// Returns false when the visitor ended the walk.
template <class Char, class Visitor>
bool WalkTree(std::basic_string<Char> directory, std::basic_string_view<Char> mask, DWORD attributes, Visitor&& visitor)
{
    using Find = walk_detail::TFind<Char>;
    struct Level {
        TSearchHandle search;
        size_t length; // of the directory's path
        size_t prefix; // of that path with its backslash: where the entries' names begin
        DWORD attributes;
        bool wide;
        DWORD error; // why the search could not start
    };
    std::basic_string<Char>& path = directory;
    std::vector<Level> levels;
    typename Find::Data entry;
    // Opens the search of the directory that `path` holds; true when its first entry is in `entry`.
    auto enter = [&](DWORD attrs) {
        const size_t length = path.size();
        if (!Find::EndsWithSeparator(path))
            path += Char('\\');
        const size_t prefix = path.size();
        path += mask;
        bool wide = false;
        TSearchHandle search = Find::First(path, entry, wide);
        const DWORD error = search ? 0 : GetLastError();
        path.resize(prefix);
        levels.push_back({std::move(search), length, prefix, attrs, wide, error});
        return error == 0;
    };
    bool more = enter(attributes);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (!more) {
            // Right after the search's last answer: nothing has run since.
            DWORD error = level.error;
            if (level.search && (error = GetLastError()) == ERROR_NO_MORE_FILES)
                error = 0;
            path.resize(level.length);
            const DWORD attrs = level.attributes;
            levels.pop_back();
            visitor.Leave(std::as_const(path), attrs, error);
            more = !levels.empty() && Find::Next(levels.back().search, entry, levels.back().wide);
            continue;
        }
        if (!walk_detail::IsDots(entry.cFileName)) {
            path.resize(level.prefix);
            path += entry.cFileName;
            const bool link = IsLinkEntry(entry.dwFileAttributes, entry.dwReserved0);
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link) {
                const TWalkStep step = visitor.Directory(std::as_const(path), std::as_const(entry));
                if (step == TWalkStep::Stop)
                    return false;
                if (step == TWalkStep::Enter) {
                    const DWORD attrs = entry.dwFileAttributes;
                    more = enter(attrs);
                    continue; // its entries come before our next one
                }
            } else if (!visitor.Entry(std::as_const(path), std::as_const(entry), link)) {
                return false;
            }
        }
        more = Find::Next(level.search, entry, level.wide);
    }
    return true;
}

} // namespace platform
