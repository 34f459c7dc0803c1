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

void ReportRefusal(TRun& run, const std::string& ruleText, const std::string& refusal)
{
    run.AddReport((run.PluginRuleLabel.empty() ? "[Plugin] Rule \"" + ruleText + "\"" : run.PluginRuleLabel) +
                  " was refused: " + refusal + ".");
}

// Opens each key from the root down to root\key as itself; the first that is a registry link
// (its path), or "" when none is. A missing key ends the search: there is nothing to delete.
std::string LinkKeyOnTheWay(HKEY root, const std::string& key)
{
    HKEY current = platform::OpenKey(root, "", KEY_READ);
    std::string path;
    for (size_t start = 0; current && start < key.size();) {
        size_t end = key.find('\\', start);
        if (end == std::string::npos)
            end = key.size();
        const std::string part = key.substr(start, end - start);
        start = end + 1;
        if (part.empty())
            continue;
        path += (path.empty() ? "" : "\\") + part;
        HKEY next = nullptr;
        if (RegOpenKeyExA(current, part.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &next) != ERROR_SUCCESS)
            next = nullptr;
        RegCloseKey(current);
        current = next;
        if (current && platform::IsLinkKey(current)) {
            RegCloseKey(current);
            return path;
        }
    }
    if (current)
        RegCloseKey(current);
    return {};
}

// The first registry link below an open key (its path below it), "" when there is none.
std::string LinkKeyBelow(HKEY key, const std::string& prefix = "")
{
    for (const std::string& name : platform::SubKeyNames(key)) {
        HKEY child = nullptr;
        if (RegOpenKeyExA(key, name.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &child) != ERROR_SUCCESS)
            continue;
        const std::string path = prefix.empty() ? name : prefix + "\\" + name;
        const std::string found = platform::IsLinkKey(child) ? path : LinkKeyBelow(child, path);
        RegCloseKey(child);
        if (!found.empty())
            return found;
    }
    return {};
}

// "Key" "DeleteTree": the key SubKey with everything below it, through the run's primitive. A key
// reached through a registry link is refused; a tree that is or holds a link is left whole with
// its line (what a link leads to is another key's tree, and the link itself is the system's).
void DeleteKeyTreeOf(TRun& run, const plugins::TRule& rule, const std::string& ruleText)
{
    if (const std::string refusal = plugins::RegistryRefusalOf(rule); !refusal.empty()) {
        ReportRefusal(run, ruleText, refusal);
        return;
    }
    std::string key = rule.Key;
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    const size_t last = key.rfind('\\');
    const std::string parent = key.substr(0, last), name = key.substr(last + 1);
    const std::string tag = run.PluginTag.empty() ? std::string("[Plugin]") : run.PluginTag;
    const std::string path = RegistryPath(rule.Root, key, "");
    if (const std::string link = LinkKeyOnTheWay(rule.Root, key); !link.empty()) {
        const bool itself = platform::Lower(link) == platform::Lower(key);
        run.AddReport(tag + " Registry key \"" + path + "\" was kept: " +
                      (itself ? std::string("it is a registry link")
                              : "the key \"" + RegistryPath(rule.Root, link, "") + "\" on its way is a registry link") +
                      ".");
        return;
    }
    const HKEY parentKey = platform::OpenKey(rule.Root, parent, KEY_READ);
    if (!parentKey)
        return; // not on this PC: no line
    HKEY target = nullptr;
    const bool present = RegOpenKeyExA(parentKey, name.c_str(), REG_OPTION_OPEN_LINK, KEY_READ, &target) == ERROR_SUCCESS;
    RegCloseKey(parentKey);
    if (!present)
        return;
    const std::string link = LinkKeyBelow(target);
    RegCloseKey(target);
    if (!link.empty()) {
        run.AddReport(tag + " Registry key \"" + path + "\" was kept: the key \"" + RegistryPath(rule.Root, key, link) +
                      "\" in it is a registry link.");
        return;
    }
    RemoveRegistryEntry(run, rule.Root, parent, name, true);
}

// The files and folders that Keep masks keep below `folder`, found by a walk of the whole tree
// (a folder that goes takes everything in it along).
std::vector<std::string> KeptBelow(TRun& run, const std::string& folder, const std::vector<std::string>& keep)
{
    std::vector<std::string> kept;
    if (keep.empty())
        return kept;
    run.CollectFoundItems(folder, "*", true);
    const size_t skip = TRun::StripTrailingBackslash(folder).size() + 1;
    for (const std::vector<std::string>* items : {&run.FoundFiles, &run.FoundDirs})
        for (const std::string& item : *items)
            if (item.size() > skip && plugins::KeptByMasks(std::string_view(item).substr(skip), keep))
                kept.push_back(item);
    return kept;
}

} // namespace

bool plugins::RunPlugin(TRun& run, const std::string& pluginPath)
{
    // A list item without a file (LoadPlugins gives every item one) has nothing to run.
    if (pluginPath.empty())
        return true;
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
    // A plugin for a program this PC does not have is left out of a cleanup without a word;
    // Analyze says why it finds nothing.
    if (const std::string detect = plain.Read("Detect");
        !detect.empty() && !plugins::ProgramPresent(detect, plugins::PathVariablesOf(run.ComputerInfoEx))) {
        if (run.SimulateOnly)
            run.AddReport(run.PluginTag + " The program is not installed: the plugin has nothing to clean.");
        return false;
    }
    for (const char* section : {"Registry", "File/Folder"})
        for (const std::string& key : ini.ReadKeys(section)) {
            run.PluginRuleLabel = "[" + name + "] Rule \"" + key + "\"";
            const std::string rule = ini.ReadString(section, key, "");
            if (section == std::string_view("Registry"))
                RunRegistryRule(run, rule);
            else
                RunFileRule(run, rule);
        }
    return true;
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
    } else if (rule.Act == DeleteKeyTree) {
        DeleteKeyTreeOf(run, rule, ruleText);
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
    const plugins::TRule read = plugins::ReadFileRule(ruleText, folders);
    if (read.Act == plugins::TRuleAct::None)
        return;
    // Once per program folder when the Source names them, and once per folder that its wildcard
    // parts find; each folder found is held to what a Source written out would be held to.
    for (const std::string& source : plugins::ExpandSources(read.Source, folders)) {
        plugins::TRule rule = read;
        rule.Path = source;
        if (const std::string refusal = plugins::RefusalOf(rule, folders); !refusal.empty()) {
            ReportRefusal(run, ruleText, refusal);
            continue;
        }
        for (const std::string& folder : plugins::HasWildcardPart(source) ? plugins::FoldersMatching(source)
                                                                           : std::vector<std::string>{source}) {
            if (run.CancelRequested)
                return;
            rule.Path = folder;
            RunFileRuleIn(run, ruleText, rule, folders);
        }
    }
}

void plugins::RunFileRuleIn(TRun& run, const std::string& ruleText, const TRule& rule, const TPathVariables& folders)
{
    using enum plugins::TRuleAct;
    const std::string& source = rule.Path;
    const std::string& pattern = rule.Pattern;

    std::string refusal = plugins::RefusalOf(rule, folders);
    if (refusal.empty())
        refusal = plugins::LinkRefusalOf(source, folders);
    if (!refusal.empty()) {
        ReportRefusal(run, ruleText, refusal);
        return;
    }

    const std::vector<std::string> masks = rule.Masks(), keep = rule.KeepMasks();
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
        const bool swept = SweepFolderFiles(run, source, masks, keep, true, true, texts);
        const DWORD attributes = platform::FileAttributes(source);
        if (run.CancelRequested || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return; // nothing there: no line
        if (swept)
            run.RemoveDirectoryReported(source, texts);
        else if (!keep.empty() && !KeptBelow(run, source, keep).empty())
            run.AddReport(tag + " Directory \"" + source + "\" was kept: it holds what the plugin keeps (its Keep masks).");
        else {
            run.AddReport(tag + " Unable to remove directory \"" + source + std::string(texts.DirNotRemoved));
            run.CountItem(false);
        }
    } else if (rule.Act == DeleteFolderContents) {
        SweepFolderFiles(run, source, masks, keep, true, true, texts);
    } else if (rule.Act == DeleteMatch) {
        SweepFolderFiles(run, source, masks, keep, false, false, texts);
    } else { // DeleteMatchWithinSub
        SweepFolderFiles(run, source, masks, keep, false, true, texts);
    }
}

bool plugins::SweepFolderFiles(TRun& run, const std::string& folder, const std::string& mask, bool removeSubFolders,
                                 bool recursive, const TRun::TRemovalTexts& texts)
{
    return SweepFolderFiles(run, folder, std::vector<std::string>{mask}, {}, removeSubFolders, recursive, texts);
}

bool plugins::SweepFolderFiles(TRun& run, const std::string& folder, const std::vector<std::string>& masks,
                                 const std::vector<std::string>& keep, bool removeSubFolders, bool recursive,
                                 const TRun::TRemovalTexts& texts)
{
    const std::vector<std::string> kept = KeptBelow(run, folder, keep);
    // Each mask walks as a rule of that one mask would; what they find together goes once.
    std::vector<std::string> files, dirs;
    for (const std::string& mask : masks) {
        run.CollectFoundItems(folder, mask, recursive);
        for (const std::string& file : run.FoundFiles)
            if (std::ranges::find(files, file) == files.end())
                files.push_back(file);
        for (const std::string& dir : run.FoundDirs)
            if (std::ranges::find(dirs, dir) == dirs.end())
                dirs.push_back(dir);
    }
    run.FoundFiles = std::move(files);
    run.FoundDirs = removeSubFolders ? std::move(dirs) : std::vector<std::string>{};
    // What the Keep masks keep stays, and so does every folder that is kept or holds a kept item.
    std::erase_if(run.FoundFiles, [&](const std::string& file) { return std::ranges::find(kept, file) != kept.end(); });
    std::erase_if(run.FoundDirs, [&](const std::string& dir) {
        return std::ranges::find(kept, dir) != kept.end() || TRun::HoldsAny(dir, kept);
    });
    const bool spared = cleaners::SpareUserFiles(run) || !kept.empty();
    // Each file with its line (removed, or scheduled for the next start and said so), then the
    // folders that hold no file that was left.
    return run.RemoveFoundItems(texts) && !spared;
}
