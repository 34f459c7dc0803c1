#include "platform/Mask.h"

#include <windows.h>

#include <string>

#include "platform/Text.h"

namespace platform {

namespace {

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Upper case as the file system compares names: the same in every locale.
std::wstring Folded(std::string_view text)
{
    std::wstring wide = Widen(text);
    if (!wide.empty())
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), int(wide.size()), wide.data(),
                      int(wide.size()), nullptr, nullptr, 0);
    return wide;
}

// Greedy, going back to the last "*" when the rest does not fit: it then takes one character more.
template <class Char, class Same>
bool Match(std::basic_string_view<Char> name, std::basic_string_view<Char> mask, Same same)
{
    // The search reads "*.*" as "*".
    if (mask.size() == 3 && mask[0] == '*' && mask[1] == '.' && mask[2] == '*')
        return true;
    constexpr size_t kNone = size_t(-1);
    size_t i = 0, j = 0, star = kNone, mark = 0; // position in the name, in the mask
    while (i < name.size()) {
        if (j < mask.size() && mask[j] == '*') {
            star = j++;
            mark = i;
        } else if (j < mask.size() && (mask[j] == '?' || same(mask[j], name[i]))) {
            ++i;
            ++j;
        } else if (star != kNone) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < mask.size() && mask[j] == '*')
        ++j;
    return j == mask.size();
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask, bool caseSensitive)
{
    if (IsAscii(name) && IsAscii(mask)) {
        if (caseSensitive)
            return Match(name, mask, [](char a, char b) { return a == b; });
        auto upper = [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; };
        return Match(name, mask, [&](char a, char b) { return upper(a) == upper(b); });
    }
    const std::wstring wideName = caseSensitive ? Widen(name) : Folded(name);
    const std::wstring wideMask = caseSensitive ? Widen(mask) : Folded(mask);
    return Match(std::wstring_view(wideName), std::wstring_view(wideMask), [](wchar_t a, wchar_t b) { return a == b; });
}

} // namespace platform
