// The rule interpreter: runs one plugin's registry rules, then its file and folder rules. Files
// and folders go through the cleaners' removal contract, each with its line under the plugin's
// name; the interpreter's only line of its own says that a rule was refused and why.
#include <windows.h>

#include <algorithm>

#include "plugins/Interpreter.h"

#include "cleaners/Cleaners.h"
#include "platform/IniFile.h"
#include "platform/LongPath.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "plugins/Catalogue.h"
#include "plugins/Rules.h"
#include "removal/RecurseDir.h"

namespace {

bool ContainsNoCase(const std::string& name, const std::string& pattern)
{
    return !pattern.empty() && platform::Lower(name).find(platform::Lower(pattern)) != std::string::npos;
}

// A registry path as the lines name it: the root's full name, the key, the value or sub-key.
std::string RegistryPath(HKEY root, const std::string& key, const std::string& name)
{
    const char* rootName = root == HKEY_LOCAL_MACHINE  ? "HKEY_LOCAL_MACHINE"
                           : root == HKEY_USERS         ? "HKEY_USERS"
                           : root == HKEY_CLASSES_ROOT  ? "HKEY_CLASSES_ROOT"
                           : root == HKEY_CURRENT_CONFIG ? "HKEY_CURRENT_CONFIG"
                                                         : "HKEY_CURRENT_USER";
    std::string path = rootName;
    for (const std::string* part : {&key, &name})
        if (!part->empty())
            path.append("\\").append(*part);
    return path;
}

// One value or sub-key of a registry rule, removed through the run (nothing changes in Analyze)
// with its line under the plugin's tag, as the plugin's files have theirs.
void RemoveRegistryEntry(TRun& run, HKEY root, const std::string& key, const std::string& name, bool subKey)
{
    const bool removed = subKey ? run.DeleteRegistryKey(root, key, name) : run.DeleteRegistryValue(root, key, name);
    const std::string tag = run.PluginTag.empty() ? std::string("[Plugin]") : run.PluginTag;
    const std::string what = subKey ? "registry key" : "registry value";
    // The default value has no name of its own.
    const std::string path = RegistryPath(root, key, name) + (!subKey && name.empty() ? "\\(default value)" : "");
    if (removed)
        run.AddReport(tag + (subKey ? " Registry key \"" : " Registry value \"") + path + "\" has been removed successfully.");
    else
        run.AddReport(tag + " Unable to remove " + what + " \"" + path + "\".");
    run.CountItem(removed);
}

// True when root\key holds a value of that name: a rule may name one that this PC never had,
// and that gets no line.
bool HasValue(HKEY root, const std::string& key, const std::string& name)
{
    HKEY opened = platform::OpenKey(root, key, KEY_QUERY_VALUE);
    if (!opened)
        return false;
    const bool found = RegQueryValueExA(opened, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return found;
}

} // namespace

void plugins::RunPlugin(TRun& run, const std::string& pluginPath)
{
    // A list item without a file (LoadPlugins gives every item one) has nothing to run.
    if (pluginPath.empty())
        return;
    // Read once, into memory, before the first rule: what runs is the file as it was then,
    // whatever another copy of the program or anybody else does to files meanwhile.
    const plugins::TPluginText plain(pluginPath);
    const plugins::TIniText& ini = plain.Ini();
    const std::string name = plain.Read("Name");
    struct TLabels {
        std::string &label, &tag;
        ~TLabels()
        {
            label.clear();
            tag.clear();
        }
    } labels{run.PluginRuleLabel, run.PluginTag};
    run.PluginTag = "[" + name + "]";
    for (const char* section : {"Registry", "File/Folder"})
        for (const std::string& key : ini.ReadKeys(section)) {
            run.PluginRuleLabel = "[" + name + "] Rule \"" + key + "\"";
            const std::string rule = ini.ReadString(section, key, "");
            if (section == std::string_view("Registry"))
                RunRegistryRule(run, rule);
            else
                RunFileRule(run, rule);
        }
}

void plugins::RunRegistryRule(TRun& run, const std::string& ruleText)
{
    const plugins::TRule rule = plugins::ReadRegistryRule(ruleText);
    using enum plugins::TRuleAct;
    const HKEY root = rule.Root;
    const std::string& subKey = rule.Key;
    const std::string& pattern = rule.Pattern;

    // Keys are only opened (never created); one that cannot be opened for the change is left.
    // "Key" "Delete" names the value Pattern of SubKey, as "Value" "Delete" does.
    if (rule.Act == DeleteKey || rule.Act == DeleteValue) {
        if (HasValue(root, subKey, pattern))
            RemoveRegistryEntry(run, root, subKey, pattern, false);
    } else if (rule.Act == DeleteMatchingKeys) {
        // Each sub-key whose name holds Pattern goes with everything below it.
        const platform::TRegIniFile key(root, subKey);
        for (const std::string& name : key.ReadSections())
            if (ContainsNoCase(name, pattern))
                RemoveRegistryEntry(run, root, subKey, name, true);
    } else if (rule.Act == DeleteMatchingValues) {
        const platform::TRegIniFile key(root, subKey);
        for (const std::string& name : key.ReadSection(""))
            if (ContainsNoCase(name, pattern))
                RemoveRegistryEntry(run, root, subKey, name, false);
    }
}

void plugins::RunFileRule(TRun& run, const std::string& ruleText)
{
    const plugins::TPathVariables folders = plugins::PathVariablesOf(run.ComputerInfoEx);
    const plugins::TRule rule = plugins::ReadFileRule(ruleText, folders);
    using enum plugins::TRuleAct;
    const std::string& source = rule.Path;
    const std::string& pattern = rule.Pattern;

    if (rule.Act == None)
        return;
    std::string refusal = plugins::RefusalOf(rule, folders);
    if (refusal.empty())
        refusal = plugins::LinkRefusalOf(source, folders);
    if (!refusal.empty()) {
        run.AddReport((run.PluginRuleLabel.empty() ? "[Plugin] Rule \"" + ruleText + "\"" : run.PluginRuleLabel) +
                  " was refused: " + refusal + ".");
        return;
    }

    // The plugin's files have the cleaners' lines, under the plugin's name.
    const std::string tag = run.PluginTag.empty() ? std::string("[Plugin]") : run.PluginTag;
    const TRun::TRemovalTexts texts{.Tag = tag};
    // A folder that is kept, or lies in one, is left whole with one line: nothing in it may go.
    if (rule.IsFolderRule()) {
        if (const std::optional<removal::TKept> kept = run.Protection.WhyKept(source)) {
            run.ReportKept(tag, source, true, *kept);
            return;
        }
    }

    if (rule.Act == DeleteOneFile) {
        // A file that is not there has no line: a rule may name one that this PC never had.
        const std::string path = source + "\\" + pattern;
        const DWORD attributes = platform::FileAttributes(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            run.RemoveFileReported(path, texts);
        else
            run.ShowProgress(path);
    } else if (rule.Act == EraseIniKey) {
        const std::string section = plugins::IniSectionOf(pattern), key = plugins::IniKeyOf(pattern);
        if (!section.empty() && !key.empty())
            run.DeleteIniKey(source, section, key);
    } else if (rule.Act == DeleteFolder) {
        // Source goes with what the mask did not take, but never with a file the sweep left
        // (in use, read-only, a link): that file's line said it stays.
        const bool swept = SweepFolderFiles(run, source, pattern, true, true, texts);
        const DWORD attributes = platform::FileAttributes(source);
        if (run.CancelRequested || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return; // nothing there: no line
        if (swept)
            run.RemoveDirectoryReported(source, texts);
        else {
            run.AddReport(tag + " Unable to remove directory \"" + source + std::string(texts.DirNotRemoved));
            run.CountItem(false);
        }
    } else if (rule.Act == DeleteFolderContents) {
        SweepFolderFiles(run, source, pattern, true, true, texts);
    } else if (rule.Act == DeleteMatch) {
        SweepFolderFiles(run, source, pattern, false, false, texts);
    } else { // DeleteMatchWithinSub
        SweepFolderFiles(run, source, pattern, false, true, texts);
    }
}

bool plugins::SweepFolderFiles(TRun& run, const std::string& folder, const std::string& mask, bool removeSubFolders,
                                 bool recursive, const TRun::TRemovalTexts& texts)
{
    run.CollectFoundItems(folder, mask, recursive);
    if (!removeSubFolders)
        run.FoundDirs.clear();
    const bool spared = cleaners::SpareUserFiles(run);
    // Each file with its line (removed, or scheduled for the next start and said so), then the
    // folders that hold no file that was left.
    return run.RemoveFoundItems(texts) && !spared;
}
