#pragma once
// The cookie keep list: the sites whose cookies no cleanup removes (the option "KeepCookies", one
// host a line). A host keeps itself and its sub-domains. Every cookie removal of every browser
// asks here first; the Settings page's editor and its "Add from cookies on this PC..." list too.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/Run.h"

namespace browsers {

// The option that holds the list (TOptions::Items).
inline constexpr std::string_view kKeepCookies = "KeepCookies";

// An entry of the list as it is compared: trimmed, in lower case, without a scheme
// ("https://"), user ("name@"), path, port or leading dot ("*." too) and trailing dot. nullopt for
// an entry that names no host: empty, or with a character no host name has, an empty label, a
// label or name too long.
std::optional<std::string> KeptHostEntry(std::string_view entry);

// True when a cookie of host stays: host is an entry or a sub-domain of one ("example.com" keeps
// "example.com", ".example.com", "mail.example.com", not "badexample.com"). Case-insensitive.
// Entries that name no host are skipped.
bool KeepsHost(const std::vector<std::string>& keep, std::string_view host);

// The first entry that keeps host, as KeptHostEntry gives it; "" when none does.
std::string KeepingEntry(const std::vector<std::string>& keep, std::string_view host);

// --- Cookie files ------------------------------------------------------------------------------

// The hosts of an Internet Explorer cookie file: each cookie is nine lines (name, value,
// "host/path", flags, four time halves, "*"), and the host is the third line's part before its
// slash. Empty when the text holds no such record.
std::vector<std::string> IECookieFileHosts(std::string_view text);
// The host a cookie file's name gives: "user@host[1].txt" gives "host". Empty for another name.
std::string IECookieNameHost(std::string_view fileName);
// The host that keeps the IE cookie file at path: what the file holds, or its name when it holds
// no readable cookie; "" when the file goes.
std::string KeptIECookieFile(const std::vector<std::string>& keep, const std::string& path);

// A cookies.txt of Netscape's format split by the keep list: the comment lines and the cookies of
// kept hosts stay (a "#HttpOnly_" line is a cookie), every other line goes.
struct TCookieLines {
    std::string Kept; // the file's text that stays, in its order, with its line ends
    int KeptCookies = 0, RemovedCookies = 0;
};
TCookieLines SplitCookieLines(const std::vector<std::string>& keep, std::string_view text);

// Removes one cookie file of a browser, honouring the run's keep list: a cookies.txt of
// Netscape's format (`lines` true) keeps its kept hosts' lines and loses the others (rewritten
// through TRun::ReplaceFileText), or stays whole when it holds nothing else; a file that cannot
// be split by site (Opera's binary cookies4.dat) stays whole while the keep list names any site.
// Without a keep list, or with no kept cookie in it, it goes as RemoveFileReported removes it.
void RemoveCookieFile(TRun& run, const std::string& path, bool lines, const TRun::TRemovalTexts& texts);

// --- What the browsers hold now ------------------------------------------------------------------

// The hosts of the cookies the browsers of this PC hold now, each once, in lower case without a
// leading dot, sorted: what the keep list's editor offers. Reads only; never in a run.
std::vector<std::string> CookieHostsOnThisPC(const TRun& run);

} // namespace browsers
