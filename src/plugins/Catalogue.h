#pragma once
// Pieces of the plugin catalogue that need no window: the plain text of one plugin, the
// list and information texts, and what the download button opens.

#include <string>
#include <string_view>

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
// The four lines of the information box.
std::string InfoText(const std::string& name, const std::string& description, const std::string& provider,
                     const std::string& version);

// Until Kelvaro has a site of its own, the help's page on writing plugins.
inline constexpr std::string_view kDefaultDownloadPage = "Kelvaro.chm::/plugins.html";

// What the shell is asked to open for a download page: a web address as it is; a page of the
// help ("File.chm::/page.html", beside the executable) through the help viewer; anything else,
// which could start a program, is replaced by the default page.
struct TShellOpen {
    std::string File, Parameters;
};
TShellOpen DownloadCommand(const std::string& page, const std::string& exeFolder);

} // namespace plugins
