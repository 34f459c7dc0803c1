#pragma once
// TRecurseDir: walks a directory tree depth first and raises one event for every directory it
// enters and one for every file it meets. A run owns two (RecurseDir, RecurseDir2).

#include <functional>
#include <string>

class TRecurseDir {
public:
    using TDirFoundEvent = std::function<void(TRecurseDir* Sender, const std::string& DirName)>;
    using TFileFoundEvent = std::function<void(TRecurseDir* Sender, const std::string& FileName)>;
    using TOnEndEvent = std::function<void(TRecurseDir* Sender)>;

    // Start directory, with or without a trailing backslash. An empty (or all-blank) one is
    // walked as nothing at all: no event but OnEnd, and never the root of the current drive.
    std::string Directory;
    // File-name pattern for the system's directory search; it applies to directories too, so
    // only sub-directories whose names match it are entered.
    std::string Mask = "*.*";
    bool RecurseSubDirs = true;
    // Raised for the start directory (exactly as written) and every sub-directory entered
    // (parent + "\" + name, no trailing backslash), parents before their children.
    TDirFoundEvent OnDirFound;
    // Raised for every entry that is not a directory, as parent + "\" + name.
    TFileFoundEvent OnFileFound;
    // Asked for every sub-directory right after its OnDirFound (never for the start directory):
    // false leaves it unlisted, so nothing below it is reported. Unset: every one is entered.
    std::function<bool(const std::string& DirName)> CanEnter;
    // Raised once when Execute has finished, stopped or not.
    TOnEndEvent OnEnd;
    // When true the walk ends at its next check. The walker never sets it; its owner does.
    bool Stopped = false;

    // Walks Directory with Mask (entering sub-directories when RecurseSubDirs is true), raises
    // OnEnd and returns true when the walk was not stopped.
    bool Execute();

    // The worker behind Execute. A sub-directory that is a link (symbolic link, junction: any
    // reparse point) is neither entered nor reported, and a start directory that is one is
    // reported but not listed: what a link points to lies outside the tree, and removing the
    // tree removes the link itself (TRun::RemoveDirectoryTree). Only the searches of the
    // directories on the current path are open at any time.
    void WalkDirectory(const std::string& directory, bool recurse, const std::string& mask);
};
