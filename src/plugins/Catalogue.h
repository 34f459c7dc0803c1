#pragma once
// Pieces of the plugin catalogue that need no window: the plain text of one plugin, the
// list and information texts, and what the download button opens.

#include <string>
#include <string_view>
#include <vector>

#include "plugins/IniText.h"
#include "plugins/Rules.h"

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
struct TCatalogueEntry {
    std::string Path, Text;
};
// The plugins of the folder: its "*.plugin" files, and those of its sub-folders whose names match
// the mask, in the walker's order. A file that cannot be read keeps its place (the check marks
// belong to places) and stops no other plugin from being listed.
std::vector<TCatalogueEntry> ListPlugins(const std::string& folder = PluginFolder());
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
