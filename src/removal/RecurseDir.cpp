#include "removal/RecurseDir.h"

#include <windows.h>

#include <vector>

#include "platform/Handle.h"
#include "platform/Links.h"
#include "removal/SafeDelete.h"

bool TRecurseDir::Execute()
{
    // An empty start would list the current drive's root: walk nothing at all.
    if (!removal::IsBlank(Directory))
        WalkDirectory(Directory, RecurseSubDirs, Mask);
    if (OnEnd)
        OnEnd(this);
    return !Stopped;
}

// Depth first with one search per directory of the current path, kept on a stack rather than
// the call stack, and one path buffer that each entry's name is appended to in place: the cost
// per entry does not grow with the depth or the width of the tree.
void TRecurseDir::WalkDirectory(const std::string& directory, bool recurse, const std::string& mask)
{
    struct Level {
        platform::TSearchHandle search;
        size_t prefix; // length of the directory's path with its backslash
        bool wide;     // a search beyond MAX_PATH, through the W functions
    };
    std::vector<Level> levels;
    std::string path;
    WIN32_FIND_DATAA entry;

    // Reports the directory that `path` holds and opens its search; false when it yields nothing
    // or is not to be entered.
    auto enter = [&](bool start) {
        if (OnDirFound)
            OnDirFound(this, path);
        if (!start && CanEnter && !CanEnter(path))
            return false;
        if (!removal::EndsWithBackslash(path))
            path += '\\';
        size_t prefix = path.size();
        path += mask;
        bool wide = false;
        platform::TSearchHandle search = platform::FindFirst(path, entry, FIND_FIRST_EX_LARGE_FETCH, wide);
        if (!search)
            return false;
        levels.push_back({std::move(search), prefix, wide});
        return true;
    };

    if (Stopped)
        return;
    path = directory;
    // A start that is itself a link is reported but not listed: what it points to is not the
    // tree the caller named (a listed link is removed as a link, never emptied through).
    const DWORD start = platform::FileAttributes(directory);
    if (platform::IsLinkAt(directory, start)) {
        if (OnDirFound)
            OnDirFound(this, path);
        return;
    }
    bool more = enter(true);
    while (!levels.empty()) {
        if (!more) {
            levels.pop_back();
            more = !levels.empty() && platform::FindNext(levels.back().search, entry, levels.back().wide);
            continue;
        }
        if (Stopped)
            break;
        path.resize(levels.back().prefix);
        path += entry.cFileName;
        DWORD attributes = entry.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            const char* name = entry.cFileName;
            bool dots = name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
            // A link to a directory leads out of the tree: never entered.
            if (recurse && !dots && !platform::IsLinkEntry(attributes, entry.dwReserved0) && enter(false))
                continue; // its first entry is next; the whole sub-tree comes before our next entry
        } else if (OnFileFound) {
            OnFileFound(this, path);
        }
        more = platform::FindNext(levels.back().search, entry, levels.back().wide);
    }
    // Stopped: the searches of the directories on the current path end with `levels`.
}
