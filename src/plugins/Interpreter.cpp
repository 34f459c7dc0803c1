// The rule interpreter: runs one plugin's registry rules, then its file and folder rules. Files
// and folders go through the removal primitives, which log them; the interpreter's only line of
// its own says that a rule was refused and why.
#include <windows.h>

#include <algorithm>

#include "app/Main.h"
#include "platform/IniFile.h"
#include "platform/LongPath.h"
#include "platform/Registry.h"
#include "plugins/Catalogue.h"
#include "plugins/Rules.h"
#include "removal/RecurseDir.h"

namespace {

bool ContainsNoCase(const std::string& name, const std::string& pattern)
{
    return !pattern.empty() && plugins::Lower(name).find(plugins::Lower(pattern)) != std::string::npos;
}

// The plugin's own tag, "[Name]", out of the rule's label "[Name] Rule \"Key\"".
std::string PluginTag(const std::string& ruleLabel)
{
    const size_t end = ruleLabel.rfind("] Rule \"");
    return end == std::string::npos ? "[Plugin]" : ruleLabel.substr(0, end + 1);
}

} // namespace

void TMainForm::RunPlugin(const std::string& pluginPath)
{
    // A list item without a file (LoadPlugins gives every item one) has nothing to run.
    if (pluginPath.empty())
        return;
    const plugins::TDeciphered plain(*this, pluginPath);
    const platform::TIniFile ini(plain.Path());
    const std::string name = ini.ReadString("Information", "Name", "");
    struct TLabel {
        std::string& label;
        ~TLabel() { label.clear(); }
    } label{PluginRuleLabel};
    for (const char* section : {"Registry", "File/Folder"})
        for (const std::string& key : ini.ReadKeys(section)) {
            PluginRuleLabel = "[" + name + "] Rule \"" + key + "\"";
            const std::string rule = ini.ReadString(section, key, "");
            if (section == std::string_view("Registry"))
                RunRegistryRule(rule);
            else
                RunFileRule(rule);
        }
}

void TMainForm::RunRegistryRule(const std::string& ruleText)
{
    if (SimulateOnly)
        return;
    using plugins::ReadRuleValue;
    const HKEY root = plugins::RootKeyFromName(ReadRuleValue("RootKey", ruleText));
    std::string subKey = ReadRuleValue("SubKey", ruleText);
    if (subKey.starts_with('\\'))
        subKey.erase(0, 1);
    const std::string type = ReadRuleValue("Type", ruleText);
    const std::string action = ReadRuleValue("Action", ruleText);
    const std::string pattern = ReadRuleValue("Pattern", ruleText);

    // Keys are only opened (never created), each with full access; one that cannot be is left.
    if (type == "Key" && action == "Delete") {
        const size_t slash = subKey.rfind('\\');
        const std::string parent = slash == std::string::npos ? std::string() : subKey.substr(0, slash);
        const std::string last = slash == std::string::npos ? subKey : subKey.substr(slash + 1);
        platform::TRegIniFile key(root, parent);
        if (key.Opened())
            key.DeleteKey(last, pattern);
    } else if (type == "KeyList" && action == "DeleteMatch") {
        // Each sub-key whose name holds Pattern goes with everything below it.
        platform::TRegIniFile key(root, subKey);
        for (const std::string& name : key.ReadSections())
            if (ContainsNoCase(name, pattern))
                key.EraseSection(name);
    } else if (type == "Value" && action == "Delete") {
        platform::TRegIniFile key(root, subKey);
        if (key.Opened())
            key.DeleteKey("", pattern);
    } else if (type == "ValueList" && action == "DeleteMatch") {
        platform::TRegIniFile key(root, subKey);
        for (const std::string& name : key.ReadSection(""))
            if (ContainsNoCase(name, pattern))
                key.DeleteKey("", name);
    }
}

void TMainForm::RunFileRule(const std::string& ruleText)
{
    using plugins::ReadRuleValue;
    const plugins::TPathVariables folders = plugins::PathVariablesOf(ComputerInfoEx);
    const std::string source = plugins::ExpandPathVariables(ReadRuleValue("Source", ruleText), folders);
    const std::string type = ReadRuleValue("Type", ruleText);
    const std::string action = ReadRuleValue("Action", ruleText);
    const std::string pattern = ReadRuleValue("Pattern", ruleText);

    const bool known = (type == "File" && (action == "Delete" || action == "EraseMatch")) ||
                       (type == "Folder" && std::ranges::find(plugins::kFolderActions, action) !=
                                                std::end(plugins::kFolderActions));
    if (!known)
        return;
    std::string refusal = plugins::RefusalOf(type, action, source, pattern, folders);
    if (refusal.empty())
        refusal = plugins::LinkRefusalOf(source, folders);
    if (!refusal.empty()) {
        AddReport((PluginRuleLabel.empty() ? "[Plugin] Rule \"" + ruleText + "\"" : PluginRuleLabel) +
                  " was refused: " + refusal + ".");
        return;
    }

    // A folder that is kept, or lies in one, is left whole with one line: nothing in it may go.
    if (type == "Folder") {
        if (const std::optional<removal::TKept> kept = Protection.WhyKept(source)) {
            ReportKept(PluginTag(PluginRuleLabel), source, true, *kept);
            return;
        }
    }

    if (type == "File" && action == "Delete") {
        const std::string path = source + "\\" + pattern;
        if (!RemoveFile(path, false, true) && LastKept())
            ReportKept(PluginTag(PluginRuleLabel), path, false, *LastKept());
    } else if (type == "File") { // EraseMatch
        const std::string section = plugins::IniSectionOf(pattern), key = plugins::IniKeyOf(pattern);
        if (!SimulateOnly && !section.empty() && !key.empty())
            WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, source.c_str());
    } else if (action == "DeleteAll") {
        SweepFolderFiles(source, pattern, true, true);
        if (!CancelRequested && !RemoveDirectoryTree(source) && LastKept())
            ReportKept(PluginTag(PluginRuleLabel), source, true, *LastKept());
    } else if (action == "DeleteAllBelow") {
        SweepFolderFiles(source, pattern, true, true);
    } else if (action == "DeleteMatch") {
        SweepFolderFiles(source, pattern, false, false);
    } else { // DeleteMatchWithinSub
        SweepFolderFiles(source, pattern, false, true);
    }
}

void TMainForm::SweepFolderFiles(const std::string& folder, const std::string& mask, bool removeSubFolders,
                                 bool recursive)
{
    CollectFoundItems(folder, mask, recursive);

    // By index, each path copied: the message pump inside may run code that touches the lists.
    // Cancel stops between files; the folders then stay, as they would take unremoved files along.
    const size_t files = FoundFiles.size();
    for (size_t i = 0; i < files && i < FoundFiles.size(); ++i) {
        if (CancelRequested)
            return;
        const std::string path = FoundFiles[i];
        if (RemoveFile(path, false, true))
            continue;
        if (LastKept()) // kept: never scheduled for the next start either
            ReportKept(PluginTag(PluginRuleLabel), path, false, *LastKept());
        else if (!SimulateOnly && !LeftAsLink(path))
            platform::MovePath(path, "", MOVEFILE_DELAY_UNTIL_REBOOT);
    }
    if (!removeSubFolders)
        return;
    const size_t dirs = FoundDirs.size();
    for (size_t i = 0; i < dirs && i < FoundDirs.size(); ++i) {
        if (CancelRequested)
            return;
        const std::string dir = FoundDirs[i];
        if (!RemoveDirectoryTree(dir) && LastKept())
            ReportKept(PluginTag(PluginRuleLabel), dir, true, *LastKept());
    }
}
