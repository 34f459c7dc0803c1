#pragma once
// Pieces of the plugin catalogue that need no window: the plain text of one plugin, the
// list and information texts, and what the download button opens.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/IniText.h"
#include "plugins/Rules.h"

namespace platform {
class TComputerInfo;
}

namespace plugins {

// One plugin file, deciphered in memory and read as an INI text once: another copy of the program,
// or a later change to the file, cannot change what this object holds. Throws EPluginFileError
// when the plugin cannot be read.
class TPluginText {
public:
    explicit TPluginText(const std::string& pluginPath);
    const TIniText& Ini() const { return ini_; }
    // A key of the section "Information", "" when missing.
    std::string Read(const std::string& key) const;

private:
    TIniText ini_;
};

// Name + " (" + Description + ")".
std::string ItemText(const std::string& name, const std::string& description);

// The "Plugins" folder beside the executable.
std::string PluginFolder();
// One plugin of the catalogue: its file, and its line in the list (ItemText; for a file that
// cannot be read its file name and what is wrong with it: "broken.plugin (why)").
// Warning: what the user is to know before checking the plugin ([Information] Warning; such a
// plugin starts unchecked until the user has seen it). Installed: false when its [Information]
// Detect names no place that is there (its program is not on this PC).
struct TCatalogueEntry {
    std::string Path, Text;
    std::string Warning;
    bool Installed = true;
    // [Information] StartUnchecked=Yes (written by the importer), or a Warning: the plugin is
    // unchecked until its user has checked it once on the Plugins page.
    bool StartsUnchecked = false;
};
// True for a plugin text that starts unchecked (see TCatalogueEntry::StartsUnchecked).
bool StartsUnchecked(const TPluginText& plain);
// The plugins of the folder: its "*.plugin" files, and those of its sub-folders whose names match
// the mask, in the walker's order. A file that cannot be read keeps its place (the check marks
// belong to places) and stops no other plugin from being listed. Detect is looked for in the
// folders `info` names (the system's by default).
std::vector<TCatalogueEntry> ListPlugins(const std::string& folder = PluginFolder(),
                                         const platform::TComputerInfo* info = nullptr);
// One plugin as the lists show it: "[x] " or "[ ] ", the text, " (not installed)" when so, and
// the warning on a line of its own below it, indented.
std::string ListLine(const TCatalogueEntry& entry, bool checked);
// The settings-file key that records that the user has seen a plugin's warning (the file's name:
// the warning is the plugin's, wherever the list puts it), in the section kWarningsSection.
inline constexpr char kWarningsSection[] = "Plugin warnings";
std::string WarningSeenKey(const std::string& pluginPath);
// The check marks as a cleanup takes them: a plugin that starts unchecked and that the user has
// not checked on the page yet (seen(key) false) is unchecked, whatever mark its place holds.
std::vector<bool> EffectiveMarks(const std::vector<TCatalogueEntry>& entries, const std::vector<bool>& marks,
                                 const std::function<bool(const std::string& key)>& seen);
// The four lines of the information box.
std::string InfoText(const std::string& name, const std::string& description, const std::string& provider,
                     const std::string& version);

// What "Download More Plugins..." opens. Kelvaro has no download site: unless the settings name a
// page, the button opens the Plugins folder, where plugin files are added by hand.
// A web address as it is; a page of the help ("File.chm::/page.html", beside the executable)
// through the help viewer; anything else (no page, or one that could start a program) the
// Plugins folder beside the executable, with PluginFolder set.
struct TShellOpen {
    std::string File, Parameters;
    bool PluginFolder = false;
};
TShellOpen DownloadCommand(const std::string& page, const std::string& exeFolder);
// What the user is told, and asked, before the Plugins folder opens.
std::string AddPluginsText(const std::string& pluginFolder);

} // namespace plugins
