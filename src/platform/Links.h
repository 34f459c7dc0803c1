#pragma once
// Which reparse points lead out of the tree. Symbolic links, junctions and mounted folders point
// at another name (name surrogates): they are removed as themselves, never entered or followed.
// Other reparse points (cloud placeholders, deduplicated or compressed files) hold the item's own
// data and are ordinary files and folders. Wine shows a Unix link as a reparse point with no tag:
// a tag of 0 counts as a link. Header-only: kv uses it too.

#include "platform/LongPath.h"

namespace platform {

// `tag` is the reparse tag of a find entry (its dwReserved0) or of FileAttributeTagInfo.
inline bool IsLinkEntry(DWORD attributes, DWORD tag)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) && (tag == 0 || IsReparseTagNameSurrogate(tag));
}

// The same test for a path: the tag comes from a search for the item itself.
inline bool IsLinkAt(const std::string& path, DWORD attributes)
{
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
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
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    FindClose(search);
    return IsLinkEntry(attributes, found.dwReserved0);
}

} // namespace platform
