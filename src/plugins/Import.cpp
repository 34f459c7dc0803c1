// The community rule database's entries, mapped key for key onto plugin rules, or refused.
#include "plugins/Import.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

#include "platform/Text.h"
#include "plugins/Check.h"
#include "plugins/Rules.h"

namespace plugins {

using platform::Lower;

namespace {

// Why an entry cannot be imported: a reason shared by every entry refused for it, and the detail.
struct TRefused {
    // Summary counts refusals by the exact Reason text, so each kind of refusal always uses the
    // same string. Detail names the offending value, key or path, and may be "".
    std::string Reason, Detail;
};

// Drops spaces, tabs, CR and LF at both ends; the CR of a CRLF line goes here. An empty or
// all-blank text gives "".
std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
}

// Always returns at least one part, each trimmed, and empty parts are kept: "a| |b" split at '|'
// gives "a", "", "b", and "" gives one empty part. Callers can therefore index parts[0] without a
// check.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(Trim(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The database's folder variables and ours; one without a counterpart refuses its entry.
const std::pair<std::string_view, std::string_view> kVariables[] = {
    {"%localappdata%", "%LocalAppData%"}, {"%appdata%", "%AppData%"},         {"%programfiles%", "%ProgramFiles%"},
    {"%commonappdata%", "%CommonAppData%"}, {"%programdata%", "%ProgramData%"}, {"%userprofile%", "%Personal%"},
    {"%windir%", "%Windows%"},           {"%systemroot%", "%Windows%"},       {"%systemdrive%", "%SystemDrive%"},
    {"%public%", "%Public%"},            {"%temp%", "%Temp%"},                {"%tmp%", "%Temp%"},
};

// At least one character is kept, so a lone "\" stays as it is; "C:\Foo\\" becomes "C:\Foo".
std::string WithoutTrailingBackslash(std::string path)
{
    while (path.size() > 1 && path.back() == '\\')
        path.pop_back();
    return path;
}

// A path of the database with our variables, without a trailing backslash.
std::string MapPath(const std::string& path)
{
    std::string mapped;
    // Text between variables is copied as it is, and each %...% pair is looked up in lower case
    // and replaced by our name: "%APPDATA%\Foo\" becomes "%AppData%\Foo". A '%' with no closing
    // '%', or a name missing from kVariables, refuses the entry.
    for (size_t at = 0; at < path.size();) {
        const size_t open = path.find('%', at);
        if (open == std::string::npos) {
            mapped += path.substr(at);
            break;
        }
        const size_t close = path.find('%', open + 1);
        if (close == std::string::npos)
            throw TRefused{"a path the rule language cannot read", path};
        mapped += path.substr(at, open - at);
        const std::string name = Lower(path.substr(open, close - open + 1));
        const auto* found = std::ranges::find_if(kVariables, [&](const auto& v) { return v.first == name; });
        if (found == std::end(kVariables))
            throw TRefused{"a folder variable with no counterpart", path.substr(open, close - open + 1)};
        mapped += found->second;
        at = close + 1;
    }
    // RuleText separates fields with "; ", so a path that holds ';' cannot stand as one field
    // value.
    if (mapped.find(';') != std::string::npos)
        throw TRefused{"a path the rule language cannot read", path};
    return WithoutTrailingBackslash(mapped);
}

bool IsBareRoot(const std::string& mapped)
{
    // A drive root: "C:" or "C:\", two or three characters with ':' second.
    if (mapped.size() <= 3 && mapped.size() >= 2 && mapped[1] == ':')
        return true;
    // A folder variable on its own, such as "%AppData%", whose only '%' signs are its first and
    // last characters. "%AppData%\Foo" does not match, since it does not end in '%'. FileRuleOf
    // refuses a Source of either kind.
    return mapped.size() > 2 && mapped.front() == '%' && mapped.back() == '%' && mapped.find('%', 1) == mapped.size() - 1;
}

bool HasWildcard(std::string_view text)
{
    return text.find_first_of("*?") != std::string_view::npos;
}

// A rule text whose fields read back as written: the fixed words first, then the others in the
// first order in which no field's name stands inside an earlier value (ReadRuleValue takes the
// first occurrence of a name).
std::string RuleText(std::vector<std::pair<std::string, std::string>> fixed,
                     std::vector<std::pair<std::string, std::string>> free, bool registry)
{
    // Sorting first puts free into its lowest order, so the next_permutation loop tries every
    // order of the free fields once before giving up. The fixed fields never move.
    std::ranges::sort(free);
    do {
        std::string text;
        for (const auto* list : {&fixed, &free})
            for (const auto& [name, value] : *list)
                text += name + ": " + value + "; ";
        // Drops the final space, so the text ends in ";" after the last value.
        text.pop_back();
        // The candidate is read back with the same readers the interpreter calls, using
        // TypicalFolders for file rules.
        const TRule rule = registry ? ReadRegistryRule(text) : ReadFileRule(text, TypicalFolders());
        // Keep is compared on the parsed rule, every other field through ReadRuleValue on the
        // text. ReadRuleValue takes a name's first occurrence, so a Source value holding "Pattern:
        // x" reads back right only when Pattern stands before Source.
        bool same = true;
        for (const auto* list : {&fixed, &free})
            for (const auto& [name, value] : *list)
                same = same && (name == "Keep" ? rule.Keep == value : ReadRuleValue(name, text) == value);
        if (same)
            return text;
    } while (std::ranges::next_permutation(free).found);
    // After the last permutation free is back in sorted order, so Detail is the value of the
    // alphabetically first free field, or "" when there is none.
    throw TRefused{"a value the rule language cannot hold", free.empty() ? "" : free[0].second};
}

struct TExclusion {
    bool file;            // FILE|folder|name, else PATH|folder[|mask]
    std::string folder;   // mapped, no trailing backslash
    std::string mask;     // "" for a whole PATH
    std::string written;
};

TExclusion ReadExclusion(const std::string& value)
{
    const std::vector<std::string> parts = Split(value, '|');
    const std::string kind = Lower(parts[0]);
    // Accepted forms, with the kind word matched without case: FILE with exactly a folder and a
    // name, or PATH with a folder and an optional mask. Any other form refuses.
    if ((kind != "file" && kind != "path") || parts.size() < 2 || parts.size() > 3 || (kind == "file" && parts.size() != 3))
        throw TRefused{"an exclusion of a form the importer does not know", value};
    // "PATH|%APPDATA%\Foo\|*.log" gives file false, folder "%AppData%\Foo" and mask "*.log";
    // "PATH|%APPDATA%\Foo" gives an empty mask. MapPath may itself refuse here.
    TExclusion e{kind == "file", MapPath(parts[1]), parts.size() == 3 ? parts[2] : "", value};
    if (e.mask.find(';') != std::string::npos)
        throw TRefused{"an exclusion the rule language cannot say", value};
    return e;
}

bool StartsWithFolder(const std::string& inner, const std::string& outer)
{
    const std::string a = Lower(inner), b = Lower(outer);
    // True only for a strict descendant, compared without case at a backslash: "C:\Foo\Bar" is
    // inside "C:\Foo", while "C:\Foobar" and "C:\Foo" itself are not.
    return a.size() > b.size() && a.starts_with(b) && a[b.size()] == '\\';
}

std::string BeforeWildcard(const std::string& path)
{
    const size_t wild = path.find_first_of("*?");
    // Returns the part before the folder that holds the first wildcard: "%AppData%\Foo*\Cache"
    // gives "%AppData%". A path without '*' or '?' comes back whole.
    return wild == std::string::npos ? path : path.substr(0, path.rfind('\\', wild));
}

// The Keep masks of one folder rule: each exclusion said as a mask below its Source, or a refusal
// where no mask says exactly that.
std::vector<std::string> KeepMasksFor(const std::string& source, bool recursive, const std::vector<TExclusion>& exclusions)
{
    std::vector<std::string> keep;
    auto cannot = [](const TExclusion& e) { return TRefused{"an exclusion the rule language cannot say", e.written}; };
    for (const TExclusion& e : exclusions) {
        // An exclusion in the rule's own folder: a FILE name or a PATH mask becomes a Keep mask as
        // written. A PATH without a mask would keep the whole Source, so it refuses.
        if (Lower(e.folder) == Lower(source)) {
            if (!e.file && e.mask.empty())
                throw TRefused{"an exclusion of a whole folder a FileKey cleans", e.written};
            if (e.file && recursive)
                throw cannot(e); // one level of a recursive rule: no Keep mask says "only here"
            keep.push_back(e.mask);
        } else if (StartsWithFolder(e.folder, source)) {
            if (!recursive)
                continue; // below what the rule looks at
            // The exclusion's folder relative to Source. With Source "%AppData%\Foo" and folder
            // "%AppData%\Foo\Logs" this is "Logs"; a FILE "x.txt" there becomes "Logs\x.txt", and
            // a whole PATH becomes "Logs\*".
            const std::string below = e.folder.substr(source.size() + 1);
            if (e.file)
                keep.push_back(below + "\\" + e.mask);
            else if (e.mask.empty())
                keep.push_back(below + "\\*");
            else
                throw cannot(e);
        } else if (StartsWithFolder(source, e.folder)) {
            // An exclusion of a folder above Source: its PATH mask, such as "*.ini" on
            // "%AppData%", also covers the files under Source, so it is kept there as written.
            if (e.file)
                continue; // files of a folder above the rule's
            if (e.mask.empty())
                throw TRefused{"an exclusion of a whole folder a FileKey cleans", e.written};
            keep.push_back(e.mask);
        } else if ((HasWildcard(e.folder) || HasWildcard(source)) &&
                   (Lower(e.folder).starts_with(Lower(BeforeWildcard(source))) ||
                    Lower(source).starts_with(Lower(BeforeWildcard(e.folder))))) {
            // Either side has a wildcard, and the fixed start of one is a prefix of the other.
            throw cannot(e); // wildcard parts that may or may not meet
        }
    }
    // Exclusions that lie nowhere near Source add nothing.
    return keep;
}

std::string FileRuleOf(const std::string& value, const std::vector<TExclusion>& exclusions)
{
    // The value has the form "folder|mask;mask|FLAG|FLAG...".
    const std::vector<std::string> parts = Split(value, '|');
    const std::string source = MapPath(parts[0]);
    if (IsBareRoot(source))
        throw TRefused{"a bare variable folder or drive root", parts[0]};
    std::vector<std::string> masks = parts.size() > 1 ? Split(parts[1], ';') : std::vector<std::string>{};
    // Empty masks, such as the one after a trailing ';' in "*.log;", are dropped before the check
    // for none.
    std::erase(masks, std::string());
    if (masks.empty())
        throw TRefused{"a FileKey without a file mask", value};
    bool recurse = false, removeSelf = false;
    // Flags are matched without case, and empty ones are skipped.
    for (size_t i = 2; i < parts.size(); ++i) {
        const std::string flag = Lower(parts[i]);
        if (flag == "recurse")
            recurse = true;
        else if (flag == "removeself")
            removeSelf = true;
        else if (!flag.empty())
            throw TRefused{"a FileKey flag the importer does not know", parts[i]};
    }
    // Only "*" and "*.*" count as taking every file.
    const bool everything = std::ranges::all_of(masks, [](const std::string& m) { return m == "*" || m == "*.*"; });
    std::string action = "DeleteMatch", pattern;
    if (removeSelf || recurse) {
        // Our recursive rules enter only sub-folders whose names match the mask, and DeleteAll
        // takes the whole folder whatever the mask says.
        if (!everything)
            throw TRefused{"RECURSE or REMOVESELF with a file mask narrower than *.*", value};
        action = removeSelf ? "DeleteAll" : "DeleteMatchWithinSub";
        pattern = "*.*";
    } else {
        // Without flags the masks are joined with '|': "*.log;*.tmp" gives Pattern "*.log|*.tmp"
        // with Action DeleteMatch.
        for (const std::string& mask : masks)
            pattern += (pattern.empty() ? "" : "|") + mask;
    }
    // Both RECURSE and REMOVESELF reach below Source, so Keep masks are worked out as for a
    // recursive rule in either case.
    const std::vector<std::string> keep = KeepMasksFor(source, recurse || removeSelf, exclusions);
    std::vector<std::pair<std::string, std::string>> free = {{"Source", source}, {"Pattern", pattern}};
    std::string keepText;
    for (const std::string& k : keep)
        keepText += (keepText.empty() ? "" : "|") + k;
    if (!keepText.empty())
        free.emplace_back("Keep", keepText);
    // Type and Action always come first; Source, Pattern and Keep take whichever order reads back.
    const std::string text = RuleText({{"Type", "Folder"}, {"Action", action}}, free, false);
    const TRule rule = ReadFileRule(text, TypicalFolders());
    // The finished text is read back and held to RefusalOf and then KeptItemOf; a non-empty answer
    // from either refuses the entry, with that answer as Detail.
    if (const std::string refusal = RefusalOf(rule, TypicalFolders()); !refusal.empty())
        throw TRefused{"a rule Kelvaro refuses", refusal};
    if (const std::string kept = KeptItemOf(rule); !kept.empty())
        throw TRefused{"a file or folder users keep", kept};
    return text;
}

std::string RegistryRuleOf(const std::string& value)
{
    // The value is "root\key" alone, or "root\key|value name".
    const std::vector<std::string> parts = Split(value, '|');
    HKEY root = nullptr;
    std::string key;
    // Refused cases: more than one '|', a place RegistryPlace does not read, or a wildcard or ';'
    // anywhere in the value.
    if (parts.size() > 2 || !RegistryPlace(parts[0], root, key) || HasWildcard(value) || value.find(';') != std::string::npos)
        throw TRefused{"a registry path the rule language cannot say", value};
    const std::string rootName = Lower(parts[0].substr(0, parts[0].find('\\')));
    // The rule always names its root in full; any root other than the four listed is written as
    // HKEY_CURRENT_USER.
    const std::string full = root == HKEY_LOCAL_MACHINE  ? "HKEY_LOCAL_MACHINE"
                             : root == HKEY_USERS         ? "HKEY_USERS"
                             : root == HKEY_CLASSES_ROOT  ? "HKEY_CLASSES_ROOT"
                             : root == HKEY_CURRENT_CONFIG ? "HKEY_CURRENT_CONFIG"
                                                           : "HKEY_CURRENT_USER";
    key = WithoutTrailingBackslash(key);
    std::string text;
    // With a value name, the rule deletes only that value, named by Pattern. Without one, it
    // deletes the key with everything below it.
    if (parts.size() == 2)
        text = RuleText({{"Type", "Value"}, {"Action", "Delete"}, {"RootKey", full}}, {{"SubKey", key}, {"Pattern", parts[1]}},
                        true);
    else
        text = RuleText({{"Type", "Key"}, {"Action", "DeleteTree"}, {"RootKey", full}}, {{"SubKey", key}}, true);
    // The finished rule is parsed again, and any refusal from RegistryRefusalOf refuses the entry.
    if (const std::string refusal = RegistryRefusalOf(ReadRegistryRule(text)); !refusal.empty())
        throw TRefused{"a registry key of the system's own", refusal};
    return text;
}

// "a.b|c.d" of DetectOS: true when Windows 10 and 11 (version 10.0) lie in the range.
bool ForWindows10(const std::string& value)
{
    const std::vector<std::string> range = Split(value, '|');
    auto number = [](const std::string& text) { return text.empty() ? std::optional<double>() : std::optional(std::atof(text.c_str())); };
    // A single number serves as both bounds, and an empty side leaves that end open.
    const auto low = number(range[0]), high = range.size() > 1 ? number(range[1]) : number(range[0]);
    // "6.1|6.3" gives false because 6.3 < 10; "10.0" gives true, "|6.3" false and "6.1|" true.
    return (!low || *low <= 10.0) && (!high || *high >= 10.0);
}

std::string FileNameOf(const std::string& entry, std::map<std::string, int>& used)
{
    std::string name;
    // Letters and digits are kept in lower case. Each run of other characters becomes one '-', and
    // none is written at the start.
    for (char c : Lower(entry))
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name += c;
        else if (!name.empty() && name.back() != '-')
            name += '-';
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    if (name.empty())
        name = "entry";
    // The count is kept per name across one import: "Foo Bar 2.0" gives "foo-bar-2-0.plugin", and
    // the next entry with that name gives "foo-bar-2-0-2.plugin".
    const int n = ++used[name];
    return name + (n > 1 ? "-" + std::to_string(n) : "") + ".plugin";
}

struct TEntry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys; // in file order
};

std::vector<TEntry> ReadEntries(std::string_view text)
{
    std::vector<TEntry> entries;
    for (size_t start = 0; start < text.size();) {
        // Lines break at '\n' only; Trim then removes the '\r' of a CRLF ending.
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == ';')
            continue;
        // "[name]" starts an entry, whose name is kept as written, including any trailing " *".
        if (line[0] == '[' && line.back() == ']') {
            entries.push_back({line.substr(1, line.size() - 2), {}});
            continue;
        }
        const size_t equals = line.find('=');
        // Key lines before the first section, and lines without '=', are dropped. Repeated keys
        // are all kept, in file order.
        if (!entries.empty() && equals != std::string::npos)
            entries.back().keys.emplace_back(Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)));
    }
    return entries;
}

// The key's kind: its name without the number at its end, in small letters.
std::string KindOf(const std::string& key)
{
    // "FileKey12" gives "filekey", and "Detect" gives "detect".
    std::string kind = Lower(key);
    while (!kind.empty() && kind.back() >= '0' && kind.back() <= '9')
        kind.pop_back();
    return kind;
}

TImportedPlugin Import(const TEntry& entry, const std::string& source, std::map<std::string, int>& used)
{
    std::string name = entry.name;
    // A trailing " *" is cut from the plugin's Name and its file name; TImportedPlugin::Entry
    // keeps the name as the database writes it.
    if (name.ends_with(" *"))
        name.resize(name.size() - 2);
    std::vector<std::string> fileKeys, regKeys, detect;
    std::vector<TExclusion> exclusions;
    std::string warning;
    // Keys are only collected here and rules are built after the loop, so each ExcludeKey applies
    // to each FileKey of the entry, wherever it stands.
    for (const auto& [key, value] : entry.keys) {
        const std::string kind = KindOf(key);
        if (kind == "filekey")
            fileKeys.push_back(value);
        else if (kind == "regkey")
            regKeys.push_back(value);
        else if (kind == "excludekey")
            exclusions.push_back(ReadExclusion(value));
        else if (kind == "detect") {
            HKEY root = nullptr;
            std::string path;
            // A Detect must be a place RegistryPlace reads, with no '|' in it, and is kept as
            // written.
            if (!RegistryPlace(value, root, path) || value.find('|') != std::string::npos)
                throw TRefused{"a Detect the importer cannot read", value};
            detect.push_back(value);
        } else if (kind == "detectfile")
            detect.push_back(MapPath(value));
        else if (kind == "detectos") {
            if (!ForWindows10(value))
                throw TRefused{"an entry for Windows versions other than 10 and 11", value};
        } else if (kind == "specialdetect")
            throw TRefused{"a SpecialDetect the rule language cannot say", value};
        else if (kind == "warning")
            warning = value;
        else if (kind != "langsecref" && kind != "section" && kind != "default")
            throw TRefused{"a key the importer does not know", key};
    }
    if (fileKeys.empty() && regKeys.empty())
        throw TRefused{"an entry without FileKey or RegKey", ""};
    // Lines end in CRLF, and each imported plugin starts unchecked.
    std::string text = "[Information]\r\nName=" + name + "\r\nDescription=imported from " + source +
                       "\r\nProvider=the community rule database (" + source +
                       "), licence CC BY-SA 4.0\r\nVersion=\r\nSource=" + source +
                       "\r\nLicense=CC BY-SA 4.0\r\nStartUnchecked=Yes\r\n";
    if (!warning.empty())
        text += "Warning=" + warning + "\r\n";
    // All Detect and DetectFile places are joined with '|' into one Detect line.
    if (!detect.empty()) {
        std::string places;
        for (const std::string& d : detect)
            places += (places.empty() ? "" : "|") + d;
        text += "Detect=" + places + "\r\n";
    }
    // Registry rules are numbered R1, R2 and so on in file order, and file rules likewise F1, F2.
    // A refusal from any single rule refuses the whole entry, so no partial plugin is written.
    if (!regKeys.empty()) {
        text += "[Registry]\r\n";
        for (size_t i = 0; i < regKeys.size(); ++i)
            text += "R" + std::to_string(i + 1) + "=" + RegistryRuleOf(regKeys[i]) + "\r\n";
    }
    if (!fileKeys.empty()) {
        text += "[File/Folder]\r\n";
        for (size_t i = 0; i < fileKeys.size(); ++i)
            text += "F" + std::to_string(i + 1) + "=" + FileRuleOf(fileKeys[i], exclusions) + "\r\n";
    }
    // FileNameOf runs only after every rule has been built.
    return {entry.name, FileNameOf(name, used), text};
}

} // namespace

TImportResult ImportCommunityRules(std::string_view text, const std::string& source)
{
    TImportResult result;
    std::map<std::string, int> used;
    for (const TEntry& entry : ReadEntries(text)) {
        try {
            // Import works on a copy of the name counts, which is kept only when the entry
            // succeeds, so a refused entry never uses up a file name.
            std::map<std::string, int> tried = used;
            result.Plugins.push_back(Import(entry, source, tried));
            used = std::move(tried);
        } catch (const TRefused& refused) {
            result.Refusals.push_back({entry.name, refused.Reason, refused.Detail});
        }
    }
    return result;
}

std::string TImportResult::Summary() const
{
    std::string text = std::to_string(Plugins.size()) + " entries written (unchecked), " + std::to_string(Refusals.size()) +
                       " refused\n";
    std::map<std::string, int> byReason;
    // The std::map lists the reasons in sorted order, one line each with its count.
    for (const TImportRefusal& r : Refusals)
        ++byReason[r.Reason];
    for (const auto& [reason, count] : byReason)
        text += "  " + std::to_string(count) + " refused: " + reason + "\n";
    return text;
}

} // namespace plugins
