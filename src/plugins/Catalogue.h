#pragma once
// Pieces of the plugin catalogue that need no window: the deciphered copy of one plugin, the
// list and information texts, and what the download button opens.

#include <string>
#include <string_view>

#include "plugins/Rules.h"

class TMainForm;

namespace plugins {

// One plugin deciphered into "Tmp.tmp" beside the executable for as long as the object lives;
// the copy is deleted (DeleteFileNormally) when it goes. Throws EPluginFileError when the plugin
// cannot be read (an existing "Tmp.tmp" then stays as it was) or "Tmp.tmp" cannot be written.
class TDeciphered {
public:
    TDeciphered(TMainForm& form, const std::string& pluginPath);
    ~TDeciphered();
    TDeciphered(const TDeciphered&) = delete;
    TDeciphered& operator=(const TDeciphered&) = delete;
    const std::string& Path() const { return path_; }
    // A key of the section "Information", "" when missing.
    std::string Read(const std::string& key) const;

private:
    TMainForm& form_;
    std::string path_;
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
