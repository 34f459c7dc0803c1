#pragma once
// Building blocks of the removal primitives that need no run: path text helpers, the
// quoting of one command-line argument, and the in-process fallbacks that delete a stubborn file
// or a whole tree without ever following a link (symbolic link, junction, mounted folder).

#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"

namespace removal {

// True when the text holds nothing but blanks and control characters.
bool IsBlank(std::string_view text);

// Position of the path's last backslash (platform/Text.h).
using platform::EndsWithBackslash;
using platform::LastBackslash;

// One argument for a command line: the text in double quotes, a trailing run of backslashes
// doubled so that it cannot escape the closing quote. The program started never goes through
// the command interpreter, so %NAME%, ^, &, | and the like stay plain text. Empty when the text
// holds a double quote or a control character: it has no safe form, and the caller skips it.
std::string QuoteArgument(std::string_view text);

// The user's account name: the last component of the profile folder ("" when unknown).
std::string AccountName();

// The last try for one file that DeleteFileA could not delete: delete it by its \\?\ form (no
// length limit, no name rewriting). What "del" without /F keeps stays: a read-only file. A link
// is never touched here. True when the file is gone.
bool DeleteStubbornFile(const std::string& path);

// True when the directory is itself a link or holds one anywhere below it.
bool TreeHasLinks(const std::string& path);

// Removes a directory tree in-process, depth first: files (read-only ones too), then each
// emptied directory. A link met on the way is removed as itself, and only through a handle that
// the system confirms is the link; its target is never opened, entered or changed. True when
// the directory is gone. (What "rd /s /q" does, without the command interpreter.) accessDenied,
// when given, is set when a delete, a removal or a listing was refused for want of rights.
bool RemoveTree(const std::string& path, bool* accessDenied = nullptr);

// Sets or clears a file's read-only attribute through a handle to the file itself: never through
// a link (nothing is done to a link, or to a file reached through one). True when the attribute
// was changed.
bool SetReadOnly(const std::string& path, bool readOnly);

// The path's security descriptor with its access list (self-relative), empty when it cannot be
// read.
std::vector<unsigned char> AccessListOf(const std::string& path);
// Adds an entry that gives the current user full control to the path's access list; on a folder
// with `inherited` the entry reaches what the folder holds. True when the list was written.
bool GrantUserFullControl(const std::string& path, bool inherited);
// Writes back an access list read by AccessListOf (its protection from inheritance too).
bool RestoreAccessList(const std::string& path, const std::vector<unsigned char>& descriptor);

} // namespace removal
