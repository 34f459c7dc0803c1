/*
 * Decides which cookies stay under the cookie keep list and reads the hosts of older browsers'
 * cookie files. Every keep-list item is normalised by KeptHostEntry each time it is matched, so an
 * item that fails to parse is simply skipped and never stops a run. A host is kept when it equals
 * a normalised entry or lies below it. RemoveCookieFile chooses between deleting a whole file,
 * keeping it whole, or rewriting it with only the kept lines from SplitCookieLines.
 * CookieHostsOnThisPC gathers the hosts found in Internet Explorer files, Netscape-format
 * cookies.txt files and modern profile databases into one sorted list with no duplicates.
 */
#include "browsers/KeepList.h"

#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <set>

#include "browsers/Browsers.h"
#include "browsers/Profiles.h"
#include "cleaners/Folders.h"
#include "platform/Handle.h"
#include "platform/Text.h"
#include "removal/SafeDelete.h"

namespace browsers {

namespace {

// The DNS limits on a whole name's length and on one label's length.
constexpr size_t kMaxHostName = 253, kMaxLabel = 63;

// Upper-case letters fail here, so a host must be lower-cased before it is checked.
bool HostCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

// A host as a cookie store writes it: lower case, no leading dots (a domain cookie's), no
// trailing dot.
std::string PlainHost(std::string_view host)
{
    std::string plain = platform::Lower(host);
    // A host made only of dots has no such position, and all of it is erased, leaving "".
    const size_t first = plain.find_first_not_of('.');
    plain.erase(0, first == std::string::npos ? plain.size() : first);
    while (!plain.empty() && plain.back() == '.')
        plain.pop_back();
    return plain;
}

bool Keeps(std::string_view entry, std::string_view host)
{
    if (host == entry)
        return true;
    return host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.';
}

// Splits on '\n' and drops one '\r' from each line. A final newline adds no empty last line, and
// empty text gives no lines.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

} // namespace

std::optional<std::string> KeptHostEntry(std::string_view entry)
{
    std::string host = platform::Lower(entry);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!host.empty() && blank(host.back()))
        host.pop_back();
    host.erase(0, size_t(std::find_if_not(host.begin(), host.end(), blank) - host.begin()));
    if (const size_t scheme = host.find("://"); scheme != std::string::npos)
        host.erase(0, scheme + 3);
    // When none of these characters appear, min turns npos into the size, and the erase does
    // nothing.
    host.erase(std::min(host.find_first_of("/?#"), host.size()));
    if (const size_t user = host.rfind('@'); user != std::string::npos)
        host.erase(0, user + 1);
    // A port must be one or more digits. "example.com:" and "example.com:80x" are rejected
    // outright rather than trimmed.
    if (const size_t port = host.find(':'); port != std::string::npos) {
        const std::string_view digits = std::string_view(host).substr(port + 1);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        host.erase(port);
    }
    // "*.example.com" keeps its dot here, and PlainHost then removes it, so a wildcard means the
    // same as the bare domain.
    if (host.starts_with("*."))
        host.erase(0, 1);
    host = PlainHost(host);
    if (host.empty() || host.size() > kMaxHostName || !std::all_of(host.begin(), host.end(), HostCharacter))
        return std::nullopt;
    // Walks the labels between dots. PlainHost has already removed leading and trailing dots, so
    // an empty label can only come from ".." inside the name.
    for (size_t at = 0;;) {
        const size_t dot = host.find('.', at);
        const size_t label = (dot == std::string::npos ? host.size() : dot) - at;
        if (label == 0 || label > kMaxLabel)
            return std::nullopt;
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    return host;
}

// Returns the first list item, normalised, that keeps the host. "" means none, which cannot be
// confused with a match because KeptHostEntry never returns an empty host.
std::string KeepingEntry(const std::vector<std::string>& keep, std::string_view host)
{
    const std::string plain = PlainHost(host);
    if (plain.empty())
        return {};
    for (const std::string& item : keep)
        if (const std::optional<std::string> entry = KeptHostEntry(item); entry && Keeps(*entry, plain))
            return *entry;
    return {};
}

bool KeepsHost(const std::vector<std::string>& keep, std::string_view host)
{
    return !KeepingEntry(keep, host).empty();
}

// Takes one host from each record of an Internet Explorer cookie file, in the order first seen and
// without repeats. For a record "id", "value", "example.com/path", …, "*", the host is
// "example.com".
std::vector<std::string> IECookieFileHosts(std::string_view text)
{
    std::vector<std::string> hosts;
    const std::vector<std::string_view> lines = Lines(text);
    // Each record ends with a line "*"; its third line is "host/path".
    size_t start = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != "*")
            continue;
        // A record shorter than this contributes nothing; start then moves past the "*" line to
        // the next record.
        if (i >= start + 2) {
            const std::string_view place = lines[start + 2];
            const std::string host = PlainHost(place.substr(0, place.find('/')));
            if (!host.empty() && std::find(hosts.begin(), hosts.end(), host) == hosts.end())
                hosts.push_back(host);
        }
        start = i + 1;
    }
    return hosts;
}

// Takes the host from a cookie file's name: the text after the first '@', cut at '[' and with a
// ".txt" ending removed. For example, "user@example[2].txt" gives "example". A name without '@'
// gives "".
std::string IECookieNameHost(std::string_view fileName)
{
    const size_t at = fileName.find('@');
    if (at == std::string_view::npos)
        return {};
    std::string_view host = fileName.substr(at + 1);
    host = host.substr(0, std::min(host.find('['), host.size()));
    if (host.size() >= 4 && platform::Lower(host.substr(host.size() - 4)) == ".txt")
        host.remove_suffix(4);
    return PlainHost(host);
}

// An empty list keeps nothing, and then the file is not even read.
std::string KeptIECookieFile(const std::vector<std::string>& keep, const std::string& path)
{
    if (keep.empty())
        return {};
    std::vector<std::string> hosts;
    if (const std::optional<std::string> text = ReadSmallFile(path))
        hosts = IECookieFileHosts(*text);
    // A file that holds no readable cookie is known by its name alone.
    if (hosts.empty())
        hosts.push_back(IECookieNameHost(cleaners::LowerCaseName(path)));
    for (const std::string& host : hosts)
        if (std::string entry = KeepingEntry(keep, host); !entry.empty())
            return entry;
    return {};
}

// Each piece keeps its own line ending, so the Kept text reproduces the kept lines byte for byte.
// Comments and empty lines stay as the file's header. "#HttpOnly_" marks a cookie line, not a
// comment.
TCookieLines SplitCookieLines(const std::vector<std::string>& keep, std::string_view text)
{
    constexpr std::string_view kHttpOnly = "#HttpOnly_";
    TCookieLines split;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // Moves end past the '\n' so that `whole` includes it; the last line may have none.
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view whole = text.substr(at, end - at);
        at = end;
        std::string_view line = whole;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.remove_suffix(1);
        const bool httpOnly = line.starts_with(kHttpOnly);
        if (line.empty() || (line.front() == '#' && !httpOnly)) {
            split.Kept.append(whole); // a comment or an empty line: the file's header
            continue;
        }
        if (httpOnly)
            line.remove_prefix(kHttpOnly.size());
        // host, include-sub-domains, path, secure, expiry, name, value: a line of fewer fields is
        // no cookie of anybody's, and goes.
        const std::string_view host = line.substr(0, line.find('\t'));
        // Six tabs means seven fields. For "#HttpOnly_.example.com\tTRUE\t/\tFALSE\t0\tsid\tx"
        // with "example.com" on the list, the host ".example.com" matches after PlainHost strips
        // its dot.
        if (std::count(line.begin(), line.end(), '\t') >= 6 && KeepsHost(keep, host)) {
            split.Kept.append(whole);
            ++split.KeptCookies;
        } else {
            ++split.RemovedCookies;
        }
    }
    return split;
}

// Works through the cases in order. With no valid keep entry, the file is deleted as usual. A file
// that is not line-based is kept whole. An unreadable file is left and counted as not done. A file
// with no kept cookie is deleted, and one with nothing to remove is kept. Otherwise the file is
// rewritten.
void RemoveCookieFile(TRun& run, const std::string& path, bool lines, const TRun::TRemovalTexts& texts)
{
    const std::vector<std::string>& keep = run.Options.Items(kKeepCookies);
    // Only entries that parse count, so a list made only of invalid items leaves the file to be
    // deleted like any other.
    const bool anyKept = std::any_of(keep.begin(), keep.end(), [](const std::string& e) { return KeptHostEntry(e).has_value(); });
    if (!anyKept) {
        run.RemoveFileReported(path, texts);
        return;
    }
    run.ShowProgress(path);
    if (!lines) {
        run.ReportKept(texts.Tag, path, false,
                       {path, "holds the cookies of every site in one file, and the cookie keep list is not empty"});
        return;
    }
    const std::optional<std::string> text = ReadSmallFile(path);
    if (!text) {
        // Unreadable now (held open, too large): what it holds is not known, so it stays whole.
        run.CountItem(false);
        run.AddReport(std::string(texts.Tag) + " Unable to read file \"" + path +
                      "\": it may hold cookies of kept sites, so it was left as it is.");
        return;
    }
    const TCookieLines split = SplitCookieLines(keep, *text);
    if (split.KeptCookies == 0) {
        run.RemoveFileReported(path, texts);
        return;
    }
    if (split.RemovedCookies == 0) {
        run.ReportKept(texts.Tag, path, false, {path, "holds only cookies of sites on the cookie keep list"});
        return;
    }
    // The counts read, for example, "3 cookies removed, 1 cookie of kept sites left in it."
    const std::string counts = std::to_string(split.RemovedCookies) +
                               (split.RemovedCookies == 1 ? " cookie" : " cookies") + " removed, " +
                               std::to_string(split.KeptCookies) +
                               (split.KeptCookies == 1 ? " cookie" : " cookies") + " of kept sites left in it.";
    if (run.ReplaceFileText(path, split.Kept)) {
        run.CountItem(true);
        run.AddReport(std::string(texts.Tag) + " File \"" + path + "\" has been cleaned: " + counts);
        return;
    }
    // When the run gives a keep reason after the failed replace, that reason is reported instead
    // of a plain failure.
    if (const auto& kept = run.LastKept()) {
        run.ReportKept(texts.Tag, path, false, *kept);
        return;
    }
    // Never scheduled for the next start: that would take the kept cookies along.
    run.CountItem(false);
    run.AddReport(std::string(texts.Tag) + " Unable to clean file \"" + path +
                  "\": it is in use, and it was left as it is.");
}

// ---------------------------------------------------------------------------------------------
// The hosts the browsers hold now

namespace {

// Calls found(path) for every file below folder whose lower-case name `wanted` takes, never
// through a link, at most `depth` folders down.
template <class W, class F>
void FindFiles(const std::string& folder, const W& wanted, int depth, F&& found)
{
    // Lists the folder with the ANSI find functions and skips reparse points, both files and
    // folders. The callback gets the lower-cased name, and depth 0 searches only the folder's own
    // files.
    if (folder.empty())
        return;
    WIN32_FIND_DATAA fd;
    const platform::TSearchHandle search(FindFirstFileA((folder + "\\*").c_str(), &fd));
    if (!search)
        return;
    do {
        const std::string entry = fd.cFileName;
        if (entry == "." || entry == "..")
            continue;
        const std::string path = folder + "\\" + entry;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (depth > 0)
                FindFiles(path, wanted, depth - 1, found);
        } else if (wanted(platform::Lower(entry))) {
            found(path);
        }
    } while (FindNextFileA(search.Get(), &fd));
}

} // namespace

// The std::set sorts the hosts and drops duplicates. Each host passes through KeptHostEntry, so
// only hosts that could be typed as keep entries are returned.
std::vector<std::string> CookieHostsOnThisPC(const TRun& run)
{
    std::set<std::string> hosts;
    auto add = [&](std::string_view host) {
        if (std::optional<std::string> entry = KeptHostEntry(host))
            hosts.insert(*entry);
    };
    // Internet Explorer: one file per site in the cookies folder (and in its "Low" folder, where
    // Protected Mode writes them).
    const std::string ieCookies = run.ComputerInfoEx.Folder(CSIDL_COOKIES);
    // Depth 1 reaches the "Low" subfolder as well.
    FindFiles(ieCookies, [](const std::string& name) { return name.ends_with(".txt"); }, 1, [&](const std::string& path) {
        std::vector<std::string> found;
        if (const std::optional<std::string> text = ReadSmallFile(path))
            found = IECookieFileHosts(*text);
        if (found.empty())
            found.push_back(IECookieNameHost(cleaners::LowerCaseName(path)));
        for (const std::string& host : found)
            add(host);
    });
    // Netscape Navigator and the older Firefox: cookies.txt in each profile.
    for (const char* tail : {"\\Netscape\\Navigator\\Profiles", "\\Mozilla\\Firefox\\Profiles"})
        FindFiles(cleaners::SystemSubfolder(run.ComputerInfoEx, CSIDL_APPDATA, tail),
                  [](const std::string& name) { return name == "cookies.txt"; }, 3,
                  [&](const std::string& path) {
                      if (const std::optional<std::string> text = ReadSmallFile(path))
                          for (std::string_view line : Lines(*text)) {
                              // 10 is the length of "#HttpOnly_".
                              if (line.starts_with("#HttpOnly_"))
                                  line.remove_prefix(10);
                              else if (line.empty() || line.front() == '#')
                                  continue;
                              // The host field runs up to the first tab, or the whole line when
                              // there is none.
                              add(line.substr(0, line.find('\t')));
                          }
                  });
    // Today's browsers: the hosts of their cookie databases, in every profile.
    for (const std::string& host : CookieHostsOfProfiles(run))
        add(host);
    return {hosts.begin(), hosts.end()};
}

} // namespace browsers
