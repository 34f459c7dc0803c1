// The plugin catalogue: the "Additional Plugins" page's list of plugin files, each plugin's
// information, the check marks, and the download page.
#include <windows.h>

#include <shellapi.h>

#include "app/Main.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "plugins/Catalogue.h"
#include "plugins/Crypt.h"
#include "removal/RecurseDir.h"

namespace plugins {

using platform::Lower;

TPluginText::TPluginText(const std::string& pluginPath) : ini_(DecipherPluginText(pluginPath)) {}

std::string TPluginText::Read(const std::string& key) const
{
    return ini_.ReadString("Information", key, "");
}

std::string ItemText(const std::string& name, const std::string& description)
{
    return name + " (" + description + ")";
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
    const size_t at = page.find(".chm::/");
    if (at == std::string::npos || at == 0 || page.find("..") != std::string::npos)
        return false;
    return page.substr(0, at).find_first_of("\\/:\"") == std::string::npos &&
           page.substr(at + 7).find_first_of("\\:\" ") == std::string::npos;
}

} // namespace

TShellOpen DownloadCommand(const std::string& page, const std::string& exeFolder)
{
    const std::string lower = Lower(page);
    if ((lower.starts_with("https://") || lower.starts_with("http://")) &&
        page.find_first_of(" \"\r\n") == std::string::npos)
        return {page, ""};
    const std::string help = IsHelpPage(page) ? page : std::string(kDefaultDownloadPage);
    return {"hh.exe", "\"ms-its:" + exeFolder + help + "\""};
}

} // namespace plugins

std::string TMainForm::PluginFolder()
{
    return ExeFolder() + "Plugins";
}

void TMainForm::ConnectPluginPage()
{
    Plugins->OnSelect = [this] { PluginsClick(); };
    btnSelectAllPlugins->OnClick = [this] { btnSelectAllPluginsClick(); };
    btnDeselectAllPlugins->OnClick = [this] { btnDeselectAllPluginsClick(); };
    btnDownloadMorePlugins->OnClick = [this] { btnDownloadMorePluginsClick(); };
}

void TMainForm::LoadPlugins()
{
    CollectFoundItems(PluginFolder(), "*.plugin", true, false); // the catalogue, whatever a run does
    const size_t count = FoundFiles.size();
    for (size_t i = 0; i < count && i < FoundFiles.size(); ++i) {
        const std::string path = FoundFiles[i];
        std::string text;
        try {
            const plugins::TPluginText plain(path);
            text = plugins::ItemText(plain.Read("Name"), plain.Read("Description"));
        } catch (const std::exception& error) {
            // One file that cannot be read keeps its place in the list (the check marks belong to
            // places), says what is wrong with it, and stops no other plugin from loading.
            text = path.substr(path.find_last_of('\\') + 1) + " (" + error.what() + ")";
        }
        Plugins->Add(text, new std::string(path));
    }
}

void TMainForm::ReleasePlugins()
{
    for (int i = 0; i < Plugins->Count(); ++i) {
        delete static_cast<std::string*>(Plugins->Data(i));
        Plugins->SetData(i, nullptr);
    }
}

void TMainForm::PluginsClick()
{
    const int index = Plugins->ItemIndex();
    const auto* path = index >= 0 ? static_cast<const std::string*>(Plugins->Data(index)) : nullptr;
    if (!path) {
        PluginInfo->SetCaption("No plugin selected. Please select a plugin from the list at the top.");
        return;
    }
    // An error leaves the box as it was and goes to the application's handler, which shows it.
    std::string text;
    {
        const plugins::TPluginText plain(*path);
        text = plugins::InfoText(plain.Read("Name"), plain.Read("Description"), plain.Read("Provider"),
                                 plain.Read("Version"));
    }
    PluginInfo->SetCaption(text);
}

void TMainForm::btnSelectAllPluginsClick()
{
    for (int i = 0; i < Plugins->Count(); ++i)
        Plugins->SetChecked(i, true);
}

void TMainForm::btnDeselectAllPluginsClick()
{
    for (int i = 0; i < Plugins->Count(); ++i)
        Plugins->SetChecked(i, false);
}

std::string TMainForm::PluginDownloadPage() const
{
    return platform::TIniFile(SettingsFileName())
        .ReadString("Settings", "PluginDownloadPage", std::string(plugins::kDefaultDownloadPage));
}

void TMainForm::btnDownloadMorePluginsClick()
{
    const plugins::TShellOpen open = plugins::DownloadCommand(PluginDownloadPage(), ExeFolder());
    ShellExecuteA(Handle(), "open", open.File.c_str(), open.Parameters.c_str(), "", SW_SHOWNORMAL);
}
