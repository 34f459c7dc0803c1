// The "Additional Plugins" page: the list of plugin files beside the program, each plugin's
// information, the check marks, and the download button.
#include <windows.h>

#include <shellapi.h>

#include "app/Main.h"
#include "platform/IniFile.h"
#include "plugins/Catalogue.h"

// Wires the plugin list and the three buttons to their handlers. A click on any check mark runs
// the warning confirmation over the whole list, not only over the clicked item.
void TMainForm::ConnectPluginPage()
{
    Plugins->OnSelect = [this] { PluginsClick(); };
    Plugins->OnClickCheck = [this] { ConfirmPluginWarnings(); };
    btnSelectAllPlugins->OnClick = [this] { btnSelectAllPluginsClick(); };
    btnDeselectAllPlugins->OnClick = [this] { btnDeselectAllPluginsClick(); };
    btnDownloadMorePlugins->OnClick = [this] { btnDownloadMorePluginsClick(); };
}

// Each list item carries a heap-allocated copy of its plugin's path as item data, which
// ReleasePlugins deletes.
void TMainForm::LoadPlugins()
{
    for (const plugins::TCatalogueEntry& plugin : plugins::ListPlugins(plugins::PluginFolder()))
        Plugins->Add(plugin.Text, new std::string(plugin.Path));
}

// Frees each path string added by LoadPlugins and nulls its slot, so later reads of Data get
// nullptr, which the handlers below treat as no plugin.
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
    // ItemIndex is negative when nothing is selected; in that case, or when the item has no path,
    // the box shows the prompt instead.
    const auto* path = index >= 0 ? static_cast<const std::string*>(Plugins->Data(index)) : nullptr;
    if (!path) {
        PluginInfo->SetCaption("No plugin selected. Please select a plugin from the list at the top.");
        return;
    }
    // An error leaves the box as it was and goes to the application's handler, which shows it.
    std::string text;
    {
        // The four fields are read from the plugin's file and joined by InfoText into one caption.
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
    // Select all can check plugins whose warning was never confirmed, so the same confirmation as
    // a single check click follows.
    ConfirmPluginWarnings();
}

namespace {

// Whether the plugin starts unchecked, and its warning; false for a file that cannot be read (its
// run fails with its own line).
bool StartsUnchecked(const std::string* path, std::string& warning)
{
    // A null path gives false, so the callers skip the item.
    if (!path)
        return false;
    try {
        const plugins::TPluginText plain(*path);
        warning = plain.Read("Warning");
        // The warning is filled before the decision is made, but callers only use it when true is
        // returned.
        return plugins::StartsUnchecked(plain);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TMainForm::PluginWarningSeen(const std::string& pluginPath) const
{
    const platform::TIniFile settings(TRun::SettingsFileName());
    // A plugin counts as seen only when its key holds exactly "1"; a missing key reads as empty
    // and so as unseen.
    return settings.ReadString(plugins::kWarningsSection, plugins::WarningSeenKey(pluginPath), "") == "1";
}

void TMainForm::ConfirmPluginWarnings()
{
    for (int i = 0; i < Plugins->Count(); ++i) {
        const auto* path = static_cast<const std::string*>(Plugins->Data(i));
        // Skips unchecked items, items without a path and plugins already confirmed.
        if (!Plugins->Checked(i) || !path || PluginWarningSeen(*path))
            continue;
        std::string warning;
        if (!StartsUnchecked(path, warning))
            continue;
        // A plugin that starts unchecked but has an empty warning is marked seen without asking.
        // Otherwise OK marks it seen and Cancel unchecks it without writing anything, so the next
        // check asks again.
        if (warning.empty() || ui::Application->MessageDlg(Plugins->Text(i) + "\n\n" + warning +
                                            "\n\nThis is shown once. Choose OK to run the plugin with every cleanup.",
                                        "Plugin warning", MB_OKCANCEL | MB_ICONWARNING) == IDOK)
            platform::TIniFile(TRun::SettingsFileName())
                .WriteString(plugins::kWarningsSection, plugins::WarningSeenKey(*path), "1");
        else
            Plugins->SetChecked(i, false);
    }
}

// Unlike ConfirmPluginWarnings, this asks nothing: each checked plugin that starts unchecked and
// whose warning is unseen is simply unchecked.
void TMainForm::UncheckUnseenWarnings()
{
    for (int i = 0; i < Plugins->Count(); ++i) {
        const auto* path = static_cast<const std::string*>(Plugins->Data(i));
        std::string warning;
        if (Plugins->Checked(i) && path && !PluginWarningSeen(*path) && StartsUnchecked(path, warning))
            Plugins->SetChecked(i, false);
    }
}

void TMainForm::btnDeselectAllPluginsClick()
{
    for (int i = 0; i < Plugins->Count(); ++i)
        Plugins->SetChecked(i, false);
}

std::string TMainForm::PluginDownloadPage() const
{
    // Gives an empty string when the key is missing; DownloadCommand decides from it what to open.
    return platform::TIniFile(TRun::SettingsFileName()).ReadString("Settings", "PluginDownloadPage", "");
}

void TMainForm::btnDownloadMorePluginsClick()
{
    const plugins::TShellOpen open = plugins::DownloadCommand(PluginDownloadPage(), platform::ExeFolder());
    // When the command points at the plugin folder, the user is asked first, and No returns
    // without opening anything.
    if (open.PluginFolder) {
        if (ui::Application->MessageDlg(plugins::AddPluginsText(open.File), "Download More Plugins",
                                        MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return;
        CreateDirectoryA(open.File.c_str(), nullptr); // a folder the user removed is made again
    }
    // Opens the file or folder with the shell's "open" verb and its parameters, owned by this
    // window.
    ShellExecuteA(Handle(), "open", open.File.c_str(), open.Parameters.c_str(), "", SW_SHOWNORMAL);
}
