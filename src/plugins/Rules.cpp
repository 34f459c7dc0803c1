/*
 * Reads plugin rule texts made of "Name: value;" fields into TRule records and expands folder
 * variables such as %ProgramFiles% into this computer's folders. It also checks rules before they
 * run. RefusalOf tests a file or folder rule's path and masks against drive roots and the variable
 * folders, LinkRefusalOf walks the Source on disk looking for links, and RegistryRefusalOf guards
 * the system's keys. ProgramPresent answers a plugin's Detect field from registry keys or file
 * paths. The refusal functions return an empty string when a rule may run, and otherwise the
 * reason as text.
 */
#include "plugins/Rules.h"

#include <shlobj.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/ComputerInfo.h"
#include "platform/LongPath.h"
#include "platform/Mask.h"
#include "platform/Registry.h"
#include "platform/Text.h"

namespace plugins {

using platform::Lower;

// Finds the field name anywhere, ignoring case, and takes the text from there up to the next ';'.
// The value starts two characters after the first colon, skipping ": ". For "SubKey: \Software\X;"
// it returns "\Software\X". With no ';' after the name, the value is empty.
std::string ReadRuleValue(std::string_view FieldName, std::string_view RuleText)
{
    const size_t at = Lower(RuleText).find(Lower(FieldName));
    std::string_view rest = at == std::string::npos ? RuleText : RuleText.substr(at);
    const size_t semicolon = rest.find(';');
    if (semicolon == std::string_view::npos)
        return {};
    std::string_view kept = rest.substr(0, semicolon);
    const size_t colon = kept.find(':');
    const size_t skip = colon == std::string_view::npos ? 1 : colon + 2;
    return std::string(kept.substr(std::min(skip, kept.size())));
}

bool ReadWrittenField(std::string_view FieldName, std::string_view RuleText, std::string& value)
{
    // Unlike ReadRuleValue, this counts a name only at the start of the text or after a ';' (with
    // spaces allowed between). value is left untouched when the field is absent.
    const std::string text = Lower(RuleText), name = Lower(FieldName) + ": ";
    for (size_t at = 0; (at = text.find(name, at)) != std::string::npos; at += name.size()) {
        size_t before = at;
        while (before > 0 && text[before - 1] == ' ')
            --before;
        // In "Pattern: *.x; Keep: a;" the Keep is preceded by "; " and counts; in "NoKeep: a;" the
        // 'o' before it makes the match skip.
        if (before > 0 && text[before - 1] != ';')
            continue;
        const size_t start = at + name.size(), semicolon = text.find(';', start);
        if (semicolon == std::string::npos)
            return false; // a last field without its semicolon reads empty, as every field does
        // Offsets found in the lower-cased copy index the original text, so the value keeps its
        // case.
        value = std::string(RuleText.substr(start, semicolon - start));
        return true;
    }
    return false;
}

namespace {

// The root key a name names, nullptr for none.
HKEY NamedRootKey(std::string_view name)
{
    // Only full names, compared in lower case; RegistryPlace adds the short forms such as "hklm".
    static const struct {
        std::string_view name;
        HKEY root;
    } kRoots[] = {{"hkey_current_user", HKEY_CURRENT_USER},
                  {"hkey_local_machine", HKEY_LOCAL_MACHINE},
                  {"hkey_users", HKEY_USERS},
                  {"hkey_classes_root", HKEY_CLASSES_ROOT},
                  {"hkey_current_config", HKEY_CURRENT_CONFIG}};
    const std::string lower = Lower(name);
    for (const auto& r : kRoots)
        if (lower == r.name)
            return r.root;
    return nullptr;
}

// The act of a Type and Action pair of one section.
struct TActRow {
    std::string_view type, action;
    TRuleAct act;
};
// Type and Action must match exactly, case included; any other pair gives TRuleAct::None.
constexpr TActRow kRegistryActs[] = {{"Key", "Delete", TRuleAct::DeleteKey},
                                     {"KeyList", "DeleteMatch", TRuleAct::DeleteMatchingKeys},
                                     {"Key", "DeleteTree", TRuleAct::DeleteKeyTree},
                                     {"Value", "Delete", TRuleAct::DeleteValue},
                                     {"ValueList", "DeleteMatch", TRuleAct::DeleteMatchingValues}};
constexpr TActRow kFileActs[] = {{"File", "Delete", TRuleAct::DeleteOneFile},
                                 {"File", "EraseMatch", TRuleAct::EraseIniKey},
                                 {"Folder", "DeleteAll", TRuleAct::DeleteFolder},
                                 {"Folder", "DeleteAllBelow", TRuleAct::DeleteFolderContents},
                                 {"Folder", "DeleteMatch", TRuleAct::DeleteMatch},
                                 {"Folder", "DeleteMatchWithinSub", TRuleAct::DeleteMatchWithinSub}};

template <size_t N>
TRuleAct ActOf(const TActRow (&rows)[N], std::string_view type, std::string_view action)
{
    for (const TActRow& row : rows)
        if (row.type == type && row.action == action)
            return row.act;
    return TRuleAct::None;
}

} // namespace

HKEY RootKeyFromName(std::string_view Name)
{
    const HKEY root = NamedRootKey(Name);
    // An unknown or empty name falls back to HKEY_CURRENT_USER.
    return root ? root : HKEY_CURRENT_USER;
}

TRule ReadRegistryRule(std::string_view RuleText)
{
    TRule rule;
    rule.RootKey = ReadRuleValue("RootKey", RuleText);
    rule.SubKey = ReadRuleValue("SubKey", RuleText);
    rule.Type = ReadRuleValue("Type", RuleText);
    rule.Action = ReadRuleValue("Action", RuleText);
    rule.Pattern = ReadRuleValue("Pattern", RuleText);
    const HKEY root = NamedRootKey(rule.RootKey);
    // RootNamed records whether the name was real, since Root silently becomes HKEY_CURRENT_USER
    // otherwise.
    rule.RootNamed = root != nullptr;
    rule.Root = root ? root : HKEY_CURRENT_USER;
    // Drops one leading backslash: "\Software\X" becomes "Software\X".
    rule.Key = rule.SubKey.starts_with('\\') ? rule.SubKey.substr(1) : rule.SubKey;
    rule.Act = ActOf(kRegistryActs, rule.Type, rule.Action);
    return rule;
}

TRule ReadFileRule(std::string_view RuleText, const TPathVariables& folders)
{
    TRule rule;
    rule.Source = ReadRuleValue("Source", RuleText);
    rule.Type = ReadRuleValue("Type", RuleText);
    rule.Action = ReadRuleValue("Action", RuleText);
    rule.Pattern = ReadRuleValue("Pattern", RuleText);
    // Keep is read with ReadWrittenField, so a rule with no Keep field leaves it empty instead of
    // reading some other field's value.
    ReadWrittenField("Keep", RuleText, rule.Keep);
    // Path holds only the first expansion. The other program folder is reached through
    // ExpandSources.
    rule.Path = ExpandPathVariables(rule.Source, folders);
    rule.Act = ActOf(kFileActs, rule.Type, rule.Action);
    return rule;
}

std::vector<std::string> TRule::Masks() const
{
    // A single pattern is kept as written, even if empty or padded with spaces; only a '|' list is
    // split and trimmed.
    if (Pattern.find('|') == std::string::npos)
        return {Pattern};
    return SplitMasks(Pattern);
}

TPathVariables PathVariablesOf(const platform::TComputerInfo& info)
{
    using platform::TComputerInfo;
    // The common application data folder fills two members, because kVariables reads it both as
    // CommonAppData and as ProgramData.
    TPathVariables folders{info.Folder(CSIDL_WINDOWS),       info.Folder(CSIDL_PROGRAM_FILES),
                           info.Folder(CSIDL_APPDATA),       info.Folder(CSIDL_PROFILE),
                           info.Folder(CSIDL_COMMON_APPDATA), info.Folder(CSIDL_LOCAL_APPDATA),
                           info.TempFolder(),                info.Folder(TComputerInfo::SystemDriveId),
                           info.Folder(TComputerInfo::PublicFolderId), info.Folder(CSIDL_COMMON_APPDATA)};
    // A 64-bit program is told both program folders; a 32-bit one on 64-bit Windows is told
    // "Program Files (x86)" for both and finds the other through the environment.
    for (const std::string& other : {info.Folder(CSIDL_PROGRAM_FILESX86), info.Folder(TComputerInfo::NativeProgramFilesId)})
        if (folders.ProgramFilesOther.empty() && !other.empty() && !platform::SameFolder(other, folders.ProgramFiles))
            folders.ProgramFilesOther = other;
    return folders;
}

namespace {

// Ties a variable's name to the TPathVariables member holding its folder, so one table drives both
// expansion and the refusal checks.
struct TVariable {
    std::string_view name;
    std::string TPathVariables::*folder;
};
// The first kReplaced rows must stay in kVariableNames order. ExpandPathVariables walks only those
// rows; the refusal checks walk all of them.
const TVariable kVariables[] = {{kVariableNames[0], &TPathVariables::Windows},
                                {kVariableNames[1], &TPathVariables::ProgramFiles},
                                {kVariableNames[2], &TPathVariables::AppData},
                                {kVariableNames[3], &TPathVariables::Personal},
                                {kVariableNames[4], &TPathVariables::CommonAppData},
                                {kVariableNames[5], &TPathVariables::LocalAppData},
                                {kVariableNames[6], &TPathVariables::Temp},
                                {kVariableNames[7], &TPathVariables::SystemDrive},
                                {kVariableNames[8], &TPathVariables::Public},
                                {kVariableNames[9], &TPathVariables::ProgramData},
                                // not replaced (ExpandSources runs the rule in it): only held to
                                // what the other program folder is
                                {"%ProgramFiles%", &TPathVariables::ProgramFilesOther}};
constexpr size_t kReplaced = std::size(kVariableNames);

std::string WithoutTrailingBackslash(std::string path)
{
    // Removes every trailing backslash, so "C:\" becomes "C:".
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

// Length of "C:\" or "\\server\share\" at the start of a full path; 0 for anything else.
size_t RootLength(std::string_view path)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && path[2] == '\\')
        return 3;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
        const size_t server = path.find('\\', 2);
        // Refuses "\\" with no server and "\\\x", which has an empty server name.
        if (server == std::string_view::npos || server == 2)
            return 0;
        const size_t share = path.find('\\', server + 1);
        if (share == server + 1)
            return 0;
        // "\\srv\share\a" gives 12, the length of "\\srv\share\". A bare "\\srv\share" counts
        // whole as its root.
        return share == std::string_view::npos ? path.size() : share + 1;
    }
    return 0;
}

std::vector<std::string_view> Parts(std::string_view path)
{
    std::vector<std::string_view> parts;
    // Splits on both slash kinds and drops empty parts: "a\\b/c" gives a, b, c. The loop ends once
    // start passes the end.
    for (size_t start = 0; start <= path.size();) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// True when `inner` is `outer` or lies below it.
bool Within(const std::string& inner, const std::string& outer)
{
    // Compares without case or trailing backslashes. The boundary test keeps "C:\App" from holding
    // "C:\Apple", and an empty outer holds nothing.
    const std::string a = Lower(WithoutTrailingBackslash(inner)), b = Lower(WithoutTrailingBackslash(outer));
    return !b.empty() && a.starts_with(b) && (a.size() == b.size() || a[b.size()] == '\\');
}

std::string Quoted(std::string_view text)
{
    std::string quoted(1, '"');
    quoted.append(text).push_back('"');
    return quoted;
}

} // namespace

std::string ExpandPathVariables(std::string_view Text, const TPathVariables& folders)
{
    std::string text(Text);
    // Variables are replaced in table order, each wherever it appears and whatever its case.
    for (const TVariable& v : std::span(kVariables).first(kReplaced)) {
        const std::string& folder = folders.*v.folder;
        const std::string name = Lower(v.name);
        // The text is lower-cased again on every pass because each replacement changes it. at
        // skips past the inserted folder, so a folder's own text is never expanded again.
        for (size_t at = 0; (at = Lower(text).find(name, at)) != std::string::npos; at += folder.size())
            text.replace(at, name.size(), folder);
    }
    return text;
}

std::vector<std::string> ExpandSources(std::string_view Text, const TPathVariables& folders)
{
    // The plain expansion always comes first. A second one, with ProgramFiles swapped, is added
    // only when the other folder is known and the text names %ProgramFiles%. For example,
    // "%ProgramFiles%\App" gives both "...\Program Files\App" and "...\Program Files (x86)\App".
    std::vector<std::string> sources{ExpandPathVariables(Text, folders)};
    if (!folders.ProgramFilesOther.empty() && Lower(Text).find("%programfiles%") != std::string::npos) {
        TPathVariables other = folders;
        other.ProgramFiles = folders.ProgramFilesOther;
        sources.push_back(ExpandPathVariables(Text, other));
    }
    return sources;
}

std::vector<std::string> SplitMasks(std::string_view Text)
{
    std::vector<std::string> masks;
    // Trims spaces around each mask and drops empty ones: " a||b " gives {a, b}, and an all-blank
    // text gives none.
    for (size_t start = 0; start <= Text.size();) {
        size_t end = Text.find('|', start);
        if (end == std::string_view::npos)
            end = Text.size();
        std::string_view mask = Text.substr(start, end - start);
        while (!mask.empty() && mask.front() == ' ')
            mask.remove_prefix(1);
        while (!mask.empty() && mask.back() == ' ')
            mask.remove_suffix(1);
        if (!mask.empty())
            masks.emplace_back(mask);
        start = end + 1;
    }
    return masks;
}

// A one-part mask matches any part at any depth, so "*.ini" keeps both "cfg\a.ini" and everything
// under a folder named "x.ini". A longer mask must match the leading parts in order, so "Data\*"
// keeps "Data\x\y" but not "y\Data\x".
bool KeptByMasks(std::string_view relative, const std::vector<std::string>& keepMasks)
{
    const std::vector<std::string_view> parts = Parts(relative);
    for (const std::string& mask : keepMasks) {
        const std::vector<std::string_view> maskParts = Parts(mask);
        if (maskParts.empty())
            continue;
        if (maskParts.size() == 1) {
            for (std::string_view part : parts)
                if (platform::MatchesMask(part, maskParts[0]))
                    return true;
        } else if (parts.size() >= maskParts.size()) {
            bool all = true;
            for (size_t i = 0; all && i < maskParts.size(); ++i)
                all = platform::MatchesMask(parts[i], maskParts[i]);
            if (all)
                return true;
        }
    }
    return false;
}

bool HasWildcardPart(std::string_view Source)
{
    // Wildcards in the first two characters are not counted.
    return Source.find_first_of("*?", 2) != std::string_view::npos;
}

std::vector<std::string> FoldersMatching(const std::string& Source)
{
    // Starts from the root ("" when the path is not a full path) and extends part by part. A plain
    // part is appended without looking at the disk; a wildcard part is replaced by every existing
    // subfolder it matches. "C:\Users\*\AppData" gives one "...\AppData" per folder under
    // C:\Users.
    const size_t root = RootLength(Source);
    std::vector<std::string> found{Source.substr(0, root)};
    for (std::string_view part : Parts(std::string_view(Source).substr(root))) {
        std::vector<std::string> next;
        const bool wild = part.find_first_of("*?") != std::string_view::npos;
        for (const std::string& folder : found) {
            // "C:\" already ends in a backslash; a bare UNC root gets one added.
            const std::string base = folder.empty() || folder.back() == '\\' ? folder : folder + "\\";
            if (!wild) {
                next.push_back(base + std::string(part));
                continue;
            }
            WIN32_FIND_DATAA data;
            bool wide = false;
            platform::TSearchHandle search = platform::FindFirst(base + "*", data, 0, wide);
            // A folder that cannot be listed drops out, and its branch finds nothing.
            if (!search)
                continue;
            do {
                const std::string name = data.cFileName;
                // Only real subfolders matching the part are kept; "." and ".." are always
                // skipped.
                if (name == "." || name == ".." || !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
                    !platform::MatchesMask(name, part))
                    continue;
                next.push_back(base + name);
            } while (platform::FindNext(search, data, wide));
        }
        found = std::move(next);
    }
    return found;
}

std::string IniSectionOf(std::string_view Pattern)
{
    // The section is the text between the first '[' and the first ']'; it is empty when either is
    // missing or they come in reverse order.
    const size_t open = Pattern.find('['), close = Pattern.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    return std::string(Pattern.substr(open + 1, close - open - 1));
}

std::string IniKeyOf(std::string_view Pattern)
{
    const size_t close = Pattern.find(']');
    // The key starts three characters after ']'. When the pattern ends before that point, or
    // exactly there, the key is empty.
    if (close == std::string_view::npos || close + 3 > Pattern.size())
        return {};
    return std::string(Pattern.substr(close + 3));
}

std::string RefusalOf(const TRule& rule, const TPathVariables& folders)
{
    // Registry rules are checked by RegistryRefusalOf instead.
    if (!rule.ActsOnFiles())
        return {};
    const bool folder = rule.IsFolderRule();
    const bool wholeTree = rule.TakesWholeTree();
    const std::string& Source = rule.Path;
    const std::string_view Pattern = rule.Pattern;

    if (Source.empty())
        return "its Source is empty";
    const size_t root = RootLength(Source);
    if (root == 0)
        return "its Source " + Quoted(Source) + " is not a full path";
    for (std::string_view part : Parts(std::string_view(Source).substr(root)))
        if (part == "." || part == "..")
            return "its Source " + Quoted(Source) + " leaves its folder through " + Quoted(part);
    // A wildcard part finds one level of folders; right under a drive root or a variable folder
    // (or a folder that holds one) it would find the system's own.
    if (Source.find_first_of("*?") < root)
        return "its Source " + Quoted(Source) + " holds wildcards in its root";
    // Visits the first wildcard of each part, then resumes at the next backslash, so
    // "C:\A\*x*\B\?" checks the parts "*x*" and "?".
    for (size_t wild = Source.find_first_of("*?", root); wild != std::string::npos;
         wild = Source.find_first_of("*?", Source.find('\\', wild) == std::string::npos ? Source.size() : Source.find('\\', wild))) {
        const size_t partStart = Source.rfind('\\', wild) + 1;
        const std::string above = WithoutTrailingBackslash(Source.substr(0, partStart));
        if (partStart <= root)
            return "its Source " + Quoted(Source) + " holds wildcards right under the drive root";
        // The first pass refuses a wildcard part right inside a variable folder. The second
        // refuses one inside a folder that holds a variable folder: with a profile at
        // "C:\Users\me", "C:\Users\*" is refused.
        for (const bool itself : {true, false})
            for (const TVariable& v : kVariables)
                if (!(folders.*v.folder).empty() &&
                    (itself ? platform::SameFolder(above, folders.*v.folder) : Within(folders.*v.folder, above)))
                    return "its Source " + Quoted(Source) + " holds wildcards right under the " + std::string(v.name) +
                           " folder" + (itself ? "" : " or a folder that holds it");
    }

    // One-file deletion needs a bare name: no path, colon, wildcard or '|'.
    if (rule.Act == TRuleAct::DeleteOneFile &&
        (Pattern.empty() || Pattern.find_first_of("\\/:*?|") != std::string_view::npos || Pattern == "." ||
         Pattern == ".."))
        return "its Pattern " + Quoted(Pattern) + " is not a file name";
    // Folder masks may hold wildcards but no separator or colon, so they cannot reach outside the
    // Source.
    if (folder)
        for (const std::string& mask : rule.Masks())
            if (mask.find_first_of("\\/:") != std::string::npos || mask == "." || mask == "..")
                return "its Pattern " + Quoted(Pattern) + " is not a file mask";
    // A Keep mask may go several levels down through inner backslashes, but it may not start with
    // one, use '/' or ':', or contain a "." or ".." part.
    for (const std::string& keep : rule.KeepMasks())
        if (keep.find_first_of("/:") != std::string::npos || keep.starts_with('\\') ||
            std::ranges::any_of(Parts(keep), [](std::string_view part) { return part == "." || part == ".."; }))
            return "its Keep mask " + Quoted(keep) + " is not a mask of files below its Source";

    // Whole-tree acts also refuse a drive root, any variable folder itself, and any folder that
    // holds one.
    if (wholeTree) {
        if (Parts(std::string_view(Source).substr(root)).empty())
            return "its Source " + Quoted(Source) + " is a drive root";
        for (const TVariable& v : kVariables)
            if (!(folders.*v.folder).empty() && platform::SameFolder(Source, folders.*v.folder))
                return "its Source " + Quoted(Source) + " is the " + std::string(v.name) + " folder itself";
        for (const TVariable& v : kVariables)
            if (Within(folders.*v.folder, Source))
                return "its Source " + Quoted(Source) + " holds the " + std::string(v.name) + " folder";
    }
    return {};
}

std::string LinkRefusalOf(const std::string& Source, const TPathVariables& folders)
{
    // Start below the longest variable folder the Source lies in, or below its root.
    size_t checked = RootLength(Source);
    for (const TVariable& v : kVariables) {
        const std::string system = WithoutTrailingBackslash(folders.*v.folder);
        // The longest variable folder that holds the Source wins. With AppData at
        // "C:\Users\me\AppData\Roaming", the Source "C:\Users\me\AppData\Roaming\App\x" is checked
        // from "...\Roaming\App" down.
        if (!system.empty() && Within(Source, system) && system.size() > checked)
            checked = system.size();
    }
    for (size_t end = checked; end < Source.size();) {
        // Searching from end + 1 skips the backslash at the current end, so each pass tests the
        // path up to the end of the next part.
        end = Source.find('\\', end + 1);
        if (end == std::string::npos)
            end = Source.size();
        const std::string part = WithoutTrailingBackslash(Source.substr(0, end));
        const DWORD attributes = platform::FileAttributes(part);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {}; // nothing on disk below here: the rule finds nothing to act on
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return "the path " + Quoted(part) + " is a link";
    }
    return {};
}

// Takes full or short root names in any case; the key is everything after the first backslash, and
// a bare root gives an empty key. "HKLM\Software\App" gives HKEY_LOCAL_MACHINE and "Software\App".
// On false, root and key are left untouched.
bool RegistryPlace(std::string_view Place, HKEY& root, std::string& key)
{
    static const struct {
        std::string_view name;
        HKEY root;
    } kShort[] = {{"hkcu", HKEY_CURRENT_USER}, {"hklm", HKEY_LOCAL_MACHINE}, {"hku", HKEY_USERS},
                  {"hkcr", HKEY_CLASSES_ROOT}, {"hkcc", HKEY_CURRENT_CONFIG}};
    const size_t slash = Place.find('\\');
    const std::string first = Lower(Place.substr(0, slash));
    HKEY named = NamedRootKey(first);
    for (const auto& s : kShort)
        if (first == s.name)
            named = s.root;
    if (!named)
        return false;
    root = named;
    key = slash == std::string_view::npos ? std::string() : std::string(Place.substr(slash + 1));
    return true;
}

// Detect is a '|' list in which any one existing place is enough. A registry place counts when its
// key opens for reading. Any other place is a file path, expanded for both program folders. Its
// last part is searched, wildcards allowed, in every folder its earlier parts match.
bool ProgramPresent(std::string_view Detect, const TPathVariables& folders)
{
    for (const std::string& place : SplitMasks(Detect)) {
        HKEY root = nullptr;
        std::string key;
        if (RegistryPlace(place, root, key)) {
            if (const HKEY opened = platform::OpenKey(root, key, KEY_READ)) {
                RegCloseKey(opened);
                return true;
            }
            continue;
        }
        for (std::string path : ExpandSources(place, folders)) {
            path = WithoutTrailingBackslash(path);
            const size_t cut = path.rfind('\\');
            // Skips text that is not a full path or has no name after its root; "C:\" alone is
            // skipped.
            if (RootLength(path) == 0 || cut == std::string::npos || cut + 1 < RootLength(path))
                continue;
            const std::string name = path.substr(cut + 1);
            for (const std::string& folder : FoldersMatching(path.substr(0, cut))) {
                WIN32_FIND_DATAA data;
                bool wide = false;
                // FoldersMatching can return a root such as "C:\" that already ends in a
                // backslash.
                const std::string base = folder.back() == '\\' ? folder : folder + "\\";
                platform::TSearchHandle search = platform::FindFirst(base + name, data, 0, wide);
                if (search)
                    return true;
            }
        }
    }
    return false;
}

std::string RegistryRefusalOf(const TRule& rule)
{
    // Only whole-tree deletion is checked here.
    if (rule.Act != TRuleAct::DeleteKeyTree)
        return {};
    // The keys the system and every program stand on: a whole tree of one of them is never a trace.
    static const std::string_view kSystemKeys[] = {
        "software", "software\\microsoft", "software\\microsoft\\windows", "software\\microsoft\\windows\\currentversion",
        "software\\microsoft\\windows\\currentversion\\explorer", "software\\microsoft\\windows nt",
        "software\\microsoft\\windows nt\\currentversion", "software\\microsoft\\office", "software\\classes",
        "software\\policies", "software\\wow6432node", "software\\wow6432node\\microsoft", "system",
        "system\\currentcontrolset", "control panel", "environment"};
    // Lower-cases the key, drops trailing backslashes and rejoins its parts, so
    // "Software\\Microsoft\" compares as "software\microsoft".
    std::string key = Lower(rule.Key);
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    const std::vector<std::string_view> parts = Parts(key);
    std::string joined;
    for (std::string_view part : parts)
        joined.append(joined.empty() ? "" : "\\").append(part);
    // Key is relative to the root, so a single part is a key directly under a root, such as
    // "Software".
    if (parts.size() < 2)
        return "its SubKey " + Quoted(rule.SubKey) + " is a root key or a key right under one";
    if (std::ranges::any_of(parts, [](std::string_view part) { return part == "." || part == ".."; }))
        return "its SubKey " + Quoted(rule.SubKey) + " is no key's path";
    // Only an exact match is refused; deeper keys such as "software\vendor\app" pass.
    if (std::ranges::find(kSystemKeys, joined) != std::end(kSystemKeys))
        return "its SubKey " + Quoted(rule.SubKey) + " is a key of the system's own";
    return {};
}

} // namespace plugins
