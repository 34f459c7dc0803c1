#include "removal/RecurseDir.h"

#include <windows.h>

#include "platform/Links.h"
#include "platform/LongPath.h"
#include "platform/TreeWalk.h"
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

// The events over the shared walk (platform/TreeWalk.h). Stopped is set only by the owner's
// handlers of these events, so it is looked at after each.
void TRecurseDir::WalkDirectory(const std::string& directory, bool recurse, const std::string& mask)
{
    struct TEvents {
        TRecurseDir& walk;
        bool recurse;

        platform::TWalkStep Directory(const std::string& path, const WIN32_FIND_DATAA&)
        {
            if (!recurse)
                return platform::TWalkStep::Skip;
            if (walk.OnDirFound)
                walk.OnDirFound(&walk, path);
            const bool enter = !walk.CanEnter || walk.CanEnter(path);
            if (walk.Stopped)
                return platform::TWalkStep::Stop;
            return enter ? platform::TWalkStep::Enter : platform::TWalkStep::Skip;
        }
        // A link to a directory is neither entered nor reported; a file is reported, link or not.
        bool Entry(const std::string& path, const WIN32_FIND_DATAA& entry, bool)
        {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && walk.OnFileFound)
                walk.OnFileFound(&walk, path);
            return !walk.Stopped;
        }
        void Leave(const std::string&, DWORD, DWORD) {}
    };

    if (Stopped)
        return;
    // A start that is itself a link is reported but not listed: what it points to is not the
    // tree the caller named (a listed link is removed as a link, never emptied through).
    const DWORD start = platform::FileAttributes(directory);
    const bool link = platform::IsLinkAt(directory, start);
    if (OnDirFound)
        OnDirFound(this, directory);
    if (link || Stopped)
        return;
    platform::WalkTree<char>(directory, mask, start, TEvents{*this, recurse});
}
