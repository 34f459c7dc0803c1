#pragma once
// Text helpers shared by every part of the program: the A functions' code page in UTF-16, ASCII
// lower case, backslashes in paths of any code page, and a locale's short texts. Header-only: kv
// uses it too.

#include <windows.h>

#include <string>
#include <string_view>

namespace platform {

// A text in the code page of the A functions (or in codePage), in UTF-16.
inline std::wstring Widen(std::string_view text, UINT codePage = CP_ACP)
{
    if (text.empty())
        return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(size_t(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

// A UTF-16 text in the code page of the A functions (or in codePage; what the A code page cannot
// hold becomes its default character).
inline std::string Narrow(std::wstring_view text, UINT codePage = CP_ACP)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), int(text.size()), narrow.data(), n, nullptr, nullptr);
    return narrow;
}

// A text of the A functions' code page in UTF-8 (web pages, browsers' files and databases), and back.
inline std::string ToUtf8(std::string_view ansi)
{
    return Narrow(Widen(ansi), CP_UTF8);
}
inline std::string FromUtf8(std::string_view utf8)
{
    return Narrow(Widen(utf8, CP_UTF8));
}

// Lower case of the ASCII letters only: the same in every locale and code page (a byte of a
// double-byte character is never an ASCII capital's).
inline std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// True when the code page of the A functions has characters of more than one byte.
inline bool DoubleByteCodePage()
{
    static const bool dbcs = [] {
        CPINFO info{};
        return GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
    }();
    return dbcs;
}

// Position of the path's last backslash, or npos. In a double-byte code page the second byte of
// a character is never taken for a backslash.
inline size_t LastBackslash(std::string_view path)
{
    if (!DoubleByteCodePage())
        return path.rfind('\\');
    size_t last = std::string_view::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])))
            ++i;
        else if (path[i] == '\\')
            last = i;
    }
    return last;
}

inline bool EndsWithBackslash(std::string_view path)
{
    return !path.empty() && path.back() == '\\' && LastBackslash(path) == path.size() - 1;
}

// One of a locale's short texts (a separator, a grouping, a digit setting), or `fallback` when
// the locale has none.
inline std::string LocaleText(LCID locale, LCTYPE type, std::string_view fallback = {})
{
    char buffer[16];
    const int n = GetLocaleInfoA(locale, type, buffer, sizeof buffer);
    return n > 1 ? std::string(buffer, size_t(n - 1)) : std::string(fallback);
}

} // namespace platform
