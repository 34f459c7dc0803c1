// The plugin catalogue: each plugin's information as its file gives it, the texts the page
// shows, and what "Download More Plugins..." opens.
#include <windows.h>

#include <shellapi.h>

#include "platform/ComputerInfo.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "plugins/Catalogue.h"
#include "plugins/Crypt.h"
#include "removal/RecurseDir.h"

namespace plugins {

using platform::Lower;

// Reads the plugin file through DecipherPluginText once, at construction, and keeps the result as
// ini_. Anything that call throws reaches the caller; ListPlugins turns it into the entry's text.
TPluginText::TPluginText(const std::string& pluginPath) : ini_(DecipherPluginText(pluginPath)) {}

std::string TPluginText::Read(const std::string& key) const
{
    // Every value comes from the Information section. A missing key reads as an empty string, and
    // the callers here treat empty as absent.
    return ini_.ReadString("Information", key, "");
}

std::string ItemText(const std::string& name, const std::string& description)
{
    return name + " (" + description + ")";
}

std::string PluginFolder()
{
    return platform::ExeFolder() + "Plugins";
}

std::vector<TCatalogueEntry> ListPlugins(const std::string& folder, const platform::TComputerInfo* info)
{
    // When the caller passes no info, the running computer's folders serve the Detect checks.
    const platform::TComputerInfo system;
    const TPathVariables folders = PathVariablesOf(info ? *info : system);
    std::vector<std::string> files;
    TRecurseDir walker;
    walker.Directory = folder;
    walker.Mask = "*.plugin";
    // All paths are collected first, and each file is read only after the walk has finished.
    walker.OnFileFound = [&](TRecurseDir*, const std::string& file) { files.push_back(file); };
    walker.Execute();
    std::vector<TCatalogueEntry> entries;
    for (const std::string& path : files) {
        // The entry starts with only its path. If reading throws, its other fields keep their
        // defaults.
        TCatalogueEntry entry{path};
        try {
            const TPluginText plain(path);
            entry.Text = ItemText(plain.Read("Name"), plain.Read("Description"));
            entry.Warning = plain.Read("Warning");
            entry.StartsUnchecked = StartsUnchecked(plain);
            const std::string detect = plain.Read("Detect");
            // A plugin with no Detect always counts as installed.
            entry.Installed = detect.empty() || ProgramPresent(detect, folders);
        } catch (const std::exception& error) {
            // Shows the file name and the error, e.g. "a.plugin (bad key)". With no backslash,
            // npos + 1 wraps to 0 and the whole path is shown.
            entry.Text = path.substr(path.find_last_of('\\') + 1) + " (" + error.what() + ")";
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string ListLine(const TCatalogueEntry& entry, bool checked)
{
    // For example, "[ ] Foo (cleans Foo) (not installed)", followed by an indented Warning line
    // when the plugin has a warning.
    std::string line = (checked ? "[x] " : "[ ] ") + entry.Text + (entry.Installed ? "" : " (not installed)");
    if (!entry.Warning.empty())
        line += "\n      Warning: " + entry.Warning;
    return line;
}

bool StartsUnchecked(const TPluginText& plain)
{
    const std::string flag = Lower(plain.Read("StartUnchecked"));
    // Any Warning makes the plugin start unchecked, whatever StartUnchecked says. The flag is
    // compared in lower case, so "Yes", "1" and "TRUE" all count.
    return !plain.Read("Warning").empty() || flag == "yes" || flag == "1" || flag == "true";
}

std::string WarningSeenKey(const std::string& pluginPath)
{
    // Only the lower-cased file name after the last slash or backslash is kept. The same plugin in
    // another folder therefore shares the key.
    return Lower(pluginPath.substr(pluginPath.find_last_of("\\/") + 1));
}

std::vector<bool> EffectiveMarks(const std::vector<TCatalogueEntry>& entries, const std::vector<bool>& marks,
                                 const std::function<bool(const std::string& key)>& seen)
{
    // Entries with no mark stay false, and marks beyond the entries are ignored.
    std::vector<bool> effective(entries.size(), false);
    for (size_t i = 0; i < entries.size() && i < marks.size(); ++i)
        effective[i] = marks[i] && (!entries[i].StartsUnchecked || seen(WarningSeenKey(entries[i].Path)));
    return effective;
}

std::string InfoText(const std::string& name, const std::string& description, const std::string& provider,
                     const std::string& version)
{
    return "Plugin name: " + name + "\r\nDescription: " + description + "\r\nProvider: " + provider +
           "\r\nVersion: " + version;
}

namespace {

// "File.chm::/topic.html": a help file beside the executable and a page in it, nothing more.
bool IsHelpPage(const std::string& page)
{
    // Needs ".chm::/" after at least one character and no ".." anywhere.
    const size_t at = page.find(".chm::/");
    if (at == std::string::npos || at == 0 || page.find("..") != std::string::npos)
        return false;
    // The file part may hold no separator, colon or quote. The topic part, which starts 7
    // characters after at (the length of ".chm::/"), may hold no backslash, colon, quote or space.
    // "Help.chm::/plugins.html" passes; "a\b.chm::/x" does not.
    return page.substr(0, at).find_first_of("\\/:\"") == std::string::npos &&
           page.substr(at + 7).find_first_of("\\:\" ") == std::string::npos;
}

} // namespace

TShellOpen DownloadCommand(const std::string& page, const std::string& exeFolder)
{
    // Only the scheme test uses the lower-cased copy; the page is returned with its own case.
    const std::string lower = Lower(page);
    if ((lower.starts_with("https://") || lower.starts_with("http://")) &&
        page.find_first_of(" \"\r\n") == std::string::npos)
        return {page, ""};
    if (IsHelpPage(page))
        return {"hh.exe", "\"ms-its:" + exeFolder + page + "\""};
    // Anything else opens the Plugins folder beside the executable.
    return {exeFolder + "Plugins", "", true};
}

std::string AddPluginsText(const std::string& pluginFolder)
{
    return "Kelvaro has no download site for plugins. A plugin is a file whose name ends in \".plugin\": copy it "
           "into the Plugins folder,\n" +
           pluginFolder +
           "\nand start Kelvaro again to see it in the list. The help's page \"Plugins for authors\" tells how to "
           "write one.\n\nOpen the Plugins folder now?";
}

} // namespace plugins
