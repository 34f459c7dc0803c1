#include "plugins/Rules.h"

#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/ComputerInfo.h"
#include "platform/LongPath.h"
#include "platform/Text.h"

namespace plugins {

using platform::Lower;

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

namespace {

// The root key a name names, nullptr for none.
HKEY NamedRootKey(std::string_view name)
{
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
constexpr TActRow kRegistryActs[] = {{"Key", "Delete", TRuleAct::DeleteKey},
                                     {"KeyList", "DeleteMatch", TRuleAct::DeleteMatchingKeys},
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
    rule.RootNamed = root != nullptr;
    rule.Root = root ? root : HKEY_CURRENT_USER;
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
    rule.Path = ExpandPathVariables(rule.Source, folders);
    rule.Act = ActOf(kFileActs, rule.Type, rule.Action);
    return rule;
}

TPathVariables PathVariablesOf(const platform::TComputerInfo& info)
{
    return {info.Folder(CSIDL_WINDOWS), info.Folder(CSIDL_PROGRAM_FILES), info.Folder(CSIDL_APPDATA),
            info.Folder(CSIDL_PROFILE), info.Folder(CSIDL_COMMON_APPDATA)};
}

namespace {

struct TVariable {
    std::string_view name;
    std::string TPathVariables::*folder;
};
const TVariable kVariables[] = {{"%Windows%", &TPathVariables::Windows},
                                {"%ProgramFiles%", &TPathVariables::ProgramFiles},
                                {"%AppData%", &TPathVariables::AppData},
                                {"%Personal%", &TPathVariables::Personal},
                                {"%CommonAppData%", &TPathVariables::CommonAppData}};

std::string WithoutTrailingBackslash(std::string path)
{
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
        if (server == std::string_view::npos || server == 2)
            return 0;
        const size_t share = path.find('\\', server + 1);
        if (share == server + 1)
            return 0;
        return share == std::string_view::npos ? path.size() : share + 1;
    }
    return 0;
}

std::vector<std::string_view> Parts(std::string_view path)
{
    std::vector<std::string_view> parts;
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
    for (const TVariable& v : kVariables) {
        const std::string& folder = folders.*v.folder;
        const std::string name = Lower(v.name);
        for (size_t at = 0; (at = Lower(text).find(name, at)) != std::string::npos; at += folder.size())
            text.replace(at, name.size(), folder);
    }
    return text;
}

std::string IniSectionOf(std::string_view Pattern)
{
    const size_t open = Pattern.find('['), close = Pattern.find(']');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return {};
    return std::string(Pattern.substr(open + 1, close - open - 1));
}

std::string IniKeyOf(std::string_view Pattern)
{
    const size_t close = Pattern.find(']');
    if (close == std::string_view::npos || close + 3 > Pattern.size())
        return {};
    return std::string(Pattern.substr(close + 3));
}

std::string RefusalOf(const TRule& rule, const TPathVariables& folders)
{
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
    if (Source.find_first_of("*?", 2) != std::string::npos)
        return "its Source " + Quoted(Source) + " holds wildcards";
    for (std::string_view part : Parts(std::string_view(Source).substr(root)))
        if (part == "." || part == "..")
            return "its Source " + Quoted(Source) + " leaves its folder through " + Quoted(part);

    if (rule.Act == TRuleAct::DeleteOneFile &&
        (Pattern.empty() || Pattern.find_first_of("\\/:*?") != std::string_view::npos || Pattern == "." ||
         Pattern == ".."))
        return "its Pattern " + Quoted(Pattern) + " is not a file name";
    if (folder && (Pattern.find_first_of("\\/:") != std::string_view::npos || Pattern == "." || Pattern == ".."))
        return "its Pattern " + Quoted(Pattern) + " is not a file mask";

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
        if (!system.empty() && Within(Source, system) && system.size() > checked)
            checked = system.size();
    }
    for (size_t end = checked; end < Source.size();) {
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

} // namespace plugins
