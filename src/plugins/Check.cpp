/*
 * Checks a plugin's plain INI text and collects findings wherever the program would read something
 * other than what the author wrote, or would refuse a rule. CheckPluginText walks the lines and
 * tracks the current section. It hands each [Registry] or [File/Folder] value to a fresh
 * TRuleCheck, which splits the written fields and compares them with the rule the program's own
 * readers produce. File rules and Detect places expand path variables to the fixed folders of
 * kTypicalFolders. FormatFindings and ExitCodeOf report the findings.
 */
#include "plugins/Check.h"

#include <algorithm>
#include <map>
#include <span>

#include "platform/Mask.h"
#include "platform/Text.h"
#include "plugins/Rules.h"
#include "removal/Protection.h"

// GCC 12 warns wrongly about "literal" + std::string (its bug 105329).
#pragma GCC diagnostic ignored "-Wrestrict"

namespace plugins {

using platform::Lower;

namespace {

// What the check expands the path variables to: a typical Windows 10/11 machine.
const TPathVariables kTypicalFolders{"C:\\Windows",
                                     "C:\\Program Files",
                                     "C:\\Users\\Author\\AppData\\Roaming",
                                     "C:\\Users\\Author",
                                     "C:\\ProgramData",
                                     "C:\\Users\\Author\\AppData\\Local",
                                     "C:\\Users\\Author\\AppData\\Local\\Temp",
                                     "C:",
                                     "C:\\Users\\Public",
                                     "C:\\ProgramData",
                                     "C:\\Program Files (x86)"};

// Joins kVariableNames with ", " for the unknown-variable messages.
std::string VariableList()
{
    std::string text;
    for (std::string_view name : kVariableNames)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// The names the program itself never removes (removal/Protection.h), files and folders apart.
std::vector<std::string_view> KeptNamesOf(bool folders)
{
    // Keeps only entries of the chosen kind, and each name once even if KeptNames() lists it
    // twice.
    std::vector<std::string_view> names;
    for (const removal::TKeptName& kept : removal::KeptNames())
        if (kept.Folder == folders && std::ranges::find(names, kept.Name) == names.end())
            names.push_back(kept.Name);
    return names;
}
// Built at startup from removal::KeptNames(), so the check flags the same names the removal side
// lists.
const std::vector<std::string_view> kKeptFiles = KeptNamesOf(false);
const std::vector<std::string_view> kKeptFolders = KeptNamesOf(true);
// Folders that hold whole browser profiles.
const std::string_view kProfileHomes[] = {"user data", "profiles", "firefox", "mozilla", "chrome", "edge",
                                          "brave-browser", "bravesoftware", "google"};

// Strips blanks, tabs, CR and LF from both ends; empty or all-blank text gives "".
std::string Trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const size_t last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// Splits at backslashes into lowered parts and drops empty ones: "C:\Users\\X\" gives "c:",
// "users", "x".
std::vector<std::string> Parts(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t end; (end = path.find('\\', start)) != std::string::npos; start = end + 1)
        if (end > start)
            parts.push_back(Lower(path.substr(start, end - start)));
    if (start < path.size())
        parts.push_back(Lower(path.substr(start)));
    return parts;
}

template <size_t N>
bool OneOf(std::string_view text, const std::string_view (&list)[N])
{
    return std::ranges::find(list, text) != std::end(list);
}
bool OneOf(std::string_view text, const std::vector<std::string_view>& list)
{
    return std::ranges::find(list, text) != list.end();
}

std::string Joined(std::span<const std::string_view> list)
{
    std::string text;
    for (std::string_view item : list)
        text += (text.empty() ? "" : ", ") + std::string(item);
    return text;
}

// The value of a field as the author wrote it, where it was written.
struct TWrittenField {
    std::string value;
    // Offset of the field's first non-blank character in the rule text. An unterminated last field
    // gets text_.size() instead, which makes Field's position test skip it.
    size_t at;
};

// Checks one rule value and gives each finding the line of its key. fields_ is never cleared, so
// each object serves a single Run.
class TRuleCheck {
public:
    TRuleCheck(std::vector<TFinding>& findings, int line, bool shipped) : findings_(findings), line_(line), shipped_(shipped) {}

    void Run(const std::string& text, bool registry)
    {
        text_ = text;
        ReadFields();
        if (registry)
            CheckRegistry();
        else
            CheckFile();
    }

private:
    void Error(std::string text) { findings_.push_back({line_, true, std::move(text)}); }
    void Warn(std::string text) { findings_.push_back({line_, false, std::move(text)}); }

    // Splits text_ at each ';' into "Name: value" fields, keyed in fields_ by lowered name; a
    // repeated name keeps its later value. One character after the colon is always skipped as the
    // blank: " Type: File" reads "File", but "Type:File" reads "ile", and the error quotes both.
    // Blank segments are ignored, and text after the last ';' is an error.
    void ReadFields()
    {
        size_t start = 0;
        for (size_t end; (end = text_.find(';', start)) != std::string::npos; start = end + 1) {
            const std::string segment = text_.substr(start, end - start);
            const size_t lead = segment.find_first_not_of(' ');
            if (lead == std::string::npos)
                continue;
            const size_t colon = segment.find(':');
            if (colon == std::string::npos) {
                Warn("\"" + Trim(segment) + "\" is no field: write Name + \": \" + value + \";\"");
                continue;
            }
            std::string name = Trim(segment.substr(0, colon));
            const bool blank = colon + 1 < segment.size() && segment[colon + 1] == ' ';
            const std::string value = colon + 2 <= segment.size() ? segment.substr(colon + 2) : std::string();
            if (!blank)
                Error("no blank after the colon of \"" + Trim(segment) + "\": its value reads \"" + value +
                      "\"; write \"" + name + ": " + segment.substr(colon + 1) + ";\"");
            fields_[Lower(name)] = {value, start + lead};
        }
        // An unterminated field still records its name with an empty value, so Field does not also
        // report it missing.
        if (const std::string rest = Trim(text_.substr(start)); !rest.empty()) {
            Error("the last field \"" + rest + "\" has no closing semicolon, so it reads empty; end it with \";\"");
            if (const size_t colon = rest.find(':'); colon != std::string::npos)
                fields_[Lower(Trim(rest.substr(0, colon)))] = {"", text_.size()};
        }
    }

    // The author's slips in writing one field: what the program reads is `value`.
    void Field(std::string_view name, const std::string& value, bool required)
    {
        // Names are looked up case-insensitively. A missing field is an error only when it is
        // required. A present field is an error when its name first occurs earlier in the text: in
        // "Source: C:\Type\x; Type: File;", "type" occurs at 11, inside the Source value, before
        // the Type field at 19.
        const auto written = fields_.find(Lower(name));
        if (written == fields_.end()) {
            std::string text = "no " + std::string(name) + " field: it reads \"" + value + "\" (the value of the first field)";
            if (required)
                Error(text);
            else
                Warn(text);
        } else if (written->second.at < text_.size() && Lower(text_).find(Lower(name)) < written->second.at) {
            Error("the name " + std::string(name) + " first occurs inside an earlier value, so " + std::string(name) +
                  " reads \"" + value + "\"; put the " + std::string(name) + " field before that value");
        }
    }

    // An exact member passes. A member differing only in case gets an error naming the right
    // spelling, and anything else gets one listing all members. Callers stop at false, so one
    // unknown name is not followed by further findings.
    template <size_t N>
    bool Known(std::string_view field, const std::string& value, const std::string_view (&list)[N])
    {
        if (OneOf(value, list))
            return true;
        for (std::string_view known : list)
            if (Lower(known) == Lower(value)) {
                Error(std::string(field) + " \"" + value + "\" must be written \"" + std::string(known) +
                      "\" (case counts); as it stands the rule does nothing");
                return false;
            }
        Error("unknown " + std::string(field) + " \"" + value + "\": one of " + Joined(list) + "; as it stands the rule does nothing");
        return false;
    }

    // Compares against ReadRegistryRule's reading. Known stops at the first unknown name, so
    // Action is judged only when Type is known, and the pairing only when both are.
    void CheckRegistry()
    {
        const TRule rule = ReadRegistryRule(text_);
        Field("RootKey", rule.RootKey, false);
        Field("SubKey", rule.SubKey, true);
        Field("Type", rule.Type, true);
        Field("Action", rule.Action, true);
        if (rule.Act != TRuleAct::DeleteKeyTree) // the key itself: no Pattern is read
            Field("Pattern", rule.Pattern, false);
        if (!rule.RootNamed)
            Warn("RootKey \"" + rule.RootKey + "\" is no root key's name: the rule works in HKEY_CURRENT_USER");
        if (!Known("Type", rule.Type, kRegistryTypes) || !Known("Action", rule.Action, kRegistryActions))
            return;
        // Both names are known but Act is None, so the pair does not match. The message names the
        // Action that goes with the Type: KeyList or ValueList take DeleteMatch, Key takes Delete
        // or DeleteTree, and the others take Delete.
        if (rule.Act == TRuleAct::None) {
            const bool match = rule.Type == "KeyList" || rule.Type == "ValueList";
            Error("Type " + rule.Type + " goes with Action " +
                  (match ? "DeleteMatch" : rule.Type == "Key" ? "Delete (a value) or DeleteTree (the key)" : "Delete") +
                  "; as it stands the rule does nothing");
            return;
        }
        const bool match = rule.Act == TRuleAct::DeleteMatchingKeys || rule.Act == TRuleAct::DeleteMatchingValues;
        if (match && rule.Pattern.empty())
            Warn("an empty Pattern selects nothing");
        if (rule.Key.empty() && rule.Act != TRuleAct::DeleteKeyTree)
            Warn("the SubKey is empty: the rule works on the root key itself");
        // A non-empty RegistryRefusalOf text is the program's reason for refusing the rule.
        if (const std::string refusal = RegistryRefusalOf(rule); !refusal.empty())
            Error("the program refuses this rule: " + refusal);
    }

    // ReadFileRule expands Source with the typical folders into rule.Path. The Action list checked
    // depends on whether Type is File or Folder.
    void CheckFile()
    {
        const TRule rule = ReadFileRule(text_, kTypicalFolders);
        Field("Source", rule.Source, true);
        Field("Type", rule.Type, true);
        Field("Action", rule.Action, true);
        Field("Pattern", rule.Pattern, false);
        if (!Known("Type", rule.Type, {"File", "Folder"}))
            return;
        if (rule.Type == "File" ? !Known("Action", rule.Action, kFileActions) : !Known("Action", rule.Action, kFolderActions))
            return;
        const std::string& source = rule.Path;
        // Known variables are already expanded, so two '%' left in the path mean an unknown one,
        // e.g. "%Foo%\Cache"; a single '%' is not reported.
        if (const size_t at = source.find('%'); at != std::string::npos && source.find('%', at + 1) != std::string::npos)
            Error("Source \"" + rule.Source + "\" holds a path variable the program does not know: only " + VariableList() +
                  " (%ProgramFiles% runs the rule in both program folders of 64-bit Windows)");
        // A refused rule gets only that error. Otherwise a folder rule gets a warning when its
        // path has at most one part, such as "C:\", or equals one of five typical folders. That
        // match is exact, so another spelling of those folders passes.
        if (const std::string refusal = RefusalOf(rule, kTypicalFolders); !refusal.empty())
            Error("the program refuses this rule: " + refusal);
        else if (rule.IsFolderRule() && (Parts(source).size() <= 1 || source == kTypicalFolders.Windows ||
                                         source == kTypicalFolders.ProgramFiles || source == kTypicalFolders.AppData ||
                                         source == kTypicalFolders.Personal || source == kTypicalFolders.CommonAppData))
            Warn("the folder rule works on \"" + rule.Source + "\" as a whole: name the application's own folder");
        std::string keep;
        // Keep is looked up in the written text, so it is noticed even on a file rule, which does
        // not read it.
        if (ReadWrittenField("Keep", text_, keep) && !rule.IsFolderRule())
            Warn("only folder rules read Keep: this rule keeps nothing by it");
        if (rule.IsFolderRule()) {
            // "*.log||*.tmp" has two bars, so three masks are expected; any other count from
            // Masks() is taken as an empty mask between bars.
            if (rule.Pattern.find('|') != std::string::npos && rule.Masks().size() != size_t(std::count(rule.Pattern.begin(), rule.Pattern.end(), '|') + 1))
                Warn("Pattern \"" + rule.Pattern + "\" holds an empty mask between its \"|\": write the masks as "
                     "\"*.log|*.tmp\"");
            if (fields_.contains("keep") && rule.KeepMasks().empty())
                Warn("Keep is empty: it keeps nothing; write masks as \"*.ini|settings\\*\" (a name at any depth, "
                     "or a path below the Source)");
        }
        if (rule.Act == TRuleAct::EraseIniKey && (IniSectionOf(rule.Pattern).empty() || IniKeyOf(rule.Pattern).empty()))
            Error("Pattern \"" + rule.Pattern + "\" is no INI key: write \"[Section]\" + two characters + the key name, "
                  "e.g. \"[Settings]::LastUser\"");
        // Runs even after a refusal or a broad-folder warning, so one rule can collect several
        // findings.
        if (const std::string kept = KeptItemOf(rule); !kept.empty()) {
            const std::string text = "the rule would delete " + kept + ", which the user keeps";
            if (shipped_)
                Error(text + ": no plugin shipped with Kelvaro may");
            else
                Warn(text);
        }
    }

    std::vector<TFinding>& findings_;
    int line_;
    bool shipped_;
    std::string text_;
    std::map<std::string, TWrittenField> fields_;
};

} // namespace

const TPathVariables& TypicalFolders()
{
    return kTypicalFolders;
}

// Only rules acting on files count, and any path part naming a kept folder wins. A non-folder rule
// tests one name: the INI file's name (the last path part) for EraseIniKey, else the lowered
// Pattern. A folder rule reports a whole tree taken from a profile home. Inside a profile folder,
// it reports the first kept file that the whole tree takes or that Pattern matches.
std::string KeptItemOf(const TRule& rule)
{
    if (!rule.ActsOnFiles())
        return {};
    const std::vector<std::string> parts = Parts(rule.Path);
    for (const std::string& part : parts)
        if (OneOf(part, kKeptFolders))
            return "the extension folder \"" + part + "\"";
    const std::string last = parts.empty() ? std::string() : parts.back();
    // Matches a kept name exactly, or followed by '-', '.' or ' ': for "abc", "abc.bak" and
    // "abc-1" match, while "abcd" does not.
    auto keptName = [](const std::string& name) -> std::string {
        for (std::string_view kept : kKeptFiles)
            if (name == kept || (name.starts_with(kept) && std::string_view("-. ").find(name[kept.size()]) != std::string_view::npos))
                return std::string(kept);
        return {};
    };
    if (!rule.IsFolderRule()) {
        const std::string name = rule.Act == TRuleAct::EraseIniKey ? last : Lower(rule.Pattern);
        if (const std::string kept = keptName(name); !kept.empty())
            return "\"" + kept + "\"";
        return {};
    }
    const bool wholeTree = rule.TakesWholeTree();
    // A profile folder is one whose last part is "user data", "default", "profile ...", "guest
    // profile" or "system profile". It is also a '*' or '?' mask right below "user data", or
    // anything right below "profiles". All parts are lowered.
    const bool profile = last == "user data" || last == "default" || last.starts_with("profile ") ||
                         last == "guest profile" || last == "system profile" ||
                         (last.find_first_of("*?") != std::string::npos && parts.size() >= 2 &&
                          parts[parts.size() - 2] == "user data") ||
                         (parts.size() >= 2 && parts[parts.size() - 2] == "profiles");
    // Tested first, so a whole-tree rule on "user data", a name in both lists, reports every
    // profile rather than one file.
    if (wholeTree && OneOf(last, kProfileHomes))
        return "every profile of the browser";
    if (profile)
        for (std::string_view kept : kKeptFiles)
            if (wholeTree || platform::MatchesMask(kept, rule.Pattern))
                return "\"" + std::string(kept) + "\"";
    return {};
}

namespace {

// Each place of a Detect value must be one the program can look at.
void CheckDetect(std::vector<TFinding>& findings, int line, const std::string& value)
{
    // An empty Detect only warns. Registry places pass as they are. Any other place, expanded with
    // the typical folders, must hold no unknown "%...%" variable and must start with "X:\" or
    // "\\".
    if (SplitMasks(value).empty())
        findings.push_back({line, false, "Detect is empty: the plugin runs whether its program is installed or not"});
    for (const std::string& place : SplitMasks(value)) {
        HKEY root = nullptr;
        std::string key;
        if (RegistryPlace(place, root, key))
            continue;
        const std::string path = ExpandPathVariables(place, kTypicalFolders);
        if (const size_t at = path.find('%'); at != std::string::npos && path.find('%', at + 1) != std::string::npos)
            findings.push_back({line, true, "Detect \"" + place + "\" holds a path variable the program does not know: only " +
                                                VariableList()});
        else if (!(path.size() >= 3 && path[1] == ':' && path[2] == '\\') && !path.starts_with("\\\\"))
            findings.push_back({line, true, "Detect \"" + place + "\" is neither a registry key (HKEY_CURRENT_USER\\..., "
                                            "HKCU\\...) nor a full path: the program would never find it, and never "
                                            "run the plugin"});
    }
}

} // namespace

std::vector<TFinding> CheckPluginText(std::string_view text, bool shipped)
{
    std::vector<TFinding> findings;
    std::string section;
    bool hasName = false;
    std::map<std::string, int> seen; // section\key -> first line
    int line = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string raw = Trim(text.substr(start, end - start));
        start = end + 1;
        ++line;
        if (raw.empty() || raw[0] == ';')
            continue;
        if (raw[0] == '[') {
            const size_t close = raw.find(']');
            // Takes the text between '[' and the first ']', or to the end when ']' is missing: "[
            // Registry ]x" gives "Registry".
            section = Trim(raw.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            continue;
        }
        const size_t equals = raw.find('=');
        if (equals == std::string::npos) {
            findings.push_back({line, false, "\"" + raw + "\" is neither a section nor a key: the line is not read"});
            continue;
        }
        const std::string key = Trim(raw.substr(0, equals));
        std::string value = Trim(raw.substr(equals + 1));
        // One pair of enclosing quotes is removed before the checks, including the length check.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        const std::string lowerSection = Lower(section);
        if (const auto [it, fresh] = seen.try_emplace(lowerSection + "\\" + Lower(key), line); !fresh) {
            findings.push_back({line, false, "key \"" + key + "\" stands twice in [" + section + "]: only the one on line " +
                                                 std::to_string(it->second) + " is read"});
            continue;
        }
        if (value.size() > 2047)
            findings.push_back({line, true, "the value is longer than 2047 characters: the program reads only the first 2047"});
        if (lowerSection == "information") {
            if (Lower(key) == "name" && !value.empty())
                hasName = true;
            if (Lower(key) == "detect")
                CheckDetect(findings, line, value);
        } else if (lowerSection == "registry" || lowerSection == "file/folder") {
            TRuleCheck(findings, line, shipped).Run(value, lowerSection == "registry");
        } else {
            findings.push_back({line, false, section.empty()
                                                 ? "key \"" + key + "\" stands before any section: it is not read"
                                                 : "key \"" + key + "\" is in [" + section +
                                                       "], which the program does not read: use [Information], "
                                                       "[Registry] or [File/Folder]"});
        }
    }
    if (!hasName)
        findings.insert(findings.begin(),
                        {0, true, "no Name in [Information]: the plugin list would show just \" ()\""});
    return findings;
}

std::string FormatFindings(const std::string& name, const std::vector<TFinding>& findings)
{
    std::string text;
    for (const TFinding& f : findings)
        text += name + (f.Line > 0 ? "(" + std::to_string(f.Line) + ")" : "") + ": " +
                (f.Error ? "error: " : "warning: ") + f.Text + "\n";
    return text;
}

// The highest severity wins: any error gives 2, warnings alone give 1, and no findings give 0.
int ExitCodeOf(const std::vector<TFinding>& findings)
{
    int code = 0;
    for (const TFinding& f : findings)
        code = std::max(code, f.Error ? 2 : 1);
    return code;
}

} // namespace plugins
