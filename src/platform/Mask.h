#pragma once
// File-name masks, read as the system's directory search (FindFirstFile) reads them, so that a
// name tested here is taken exactly when a search of its folder with the mask would list it:
// - "*" matches any run of characters, none included, wherever the rest of the mask then fits:
//   "*.tmp" matches "a.b.tmp"; "abc*" matches "abc"; "**" is "*";
// - "?" matches one character;
// - "*.*" matches every name, with a dot or without;
// - letters match in either case, as the file system compares names: not only A to Z ("Ä"
//   matches "ä" in a code page that has both).
// Windows' search also lets a "?", a "." or a ".*" at the end of a mask stand for nothing at the
// end of a name; Wine's does not in every case, and neither does this.

#include <string_view>

namespace platform {

// caseSensitive: letters must match as they stand (what no directory search does).
bool MatchesMask(std::string_view name, std::string_view mask, bool caseSensitive = false);

} // namespace platform
