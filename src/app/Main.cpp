// The main window: creation, showing, hiding, resizing, destruction and its own buttons.
#include "app/Main.h"

#include <shellapi.h>

#include "app/About.h"
#include "app/Settings.h"
#include "platform/Text.h"
#include "removal/RecurseDir.h"
#include "run/Report.h"
#include "app/Status.h"
#include "app/WindowView.h"
#include "ui/MessageWindow.h"
#include "ui/TrayIcon.h"
#include "webmail/Browser.h"

namespace {

// Posted at the first showing so that the start-up steps run once the showing has completed.
constexpr UINT WM_KELVARO_STARTUP = WM_APP + 1;

} // namespace

TMainForm::TMainForm(TMode mode) : ui::TForm(nullptr), headless_(mode == TMode::Headless)
{
    BuildWindow();
    Report->ShowLines(&run_.Lines());
    windowView_ = std::make_unique<TWindowRunView>(*this);
    if (!headless_)
        run_.AddRunView(windowView_.get());
    OnShow = [this] {
        RestoreOptions();
        FormShow();
    };
    OnHide = [this] { FormHide(); };
    OnResize = [this] { FormResize(); };
    OnClose = [this] { SaveOptions(); };
    OnKeyDown = [this](WORD key) { return FormKeyDown(key); };
    OnMessage = [this](UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
        return HandleWindowMessage(msg, wp, lp, result);
    };
    FormCreate();
    BindOptions();
}

TMainForm::~TMainForm()
{
    FormDestroy();
}

void TMainForm::TWindowRun::ProcessMessages()
{
    ui::Application->ProcessMessages();
}

void TMainForm::TWindowRun::TellUser(const std::string& text)
{
    form_.TellUser(text);
}

bool TMainForm::TWindowRun::AskCloseBrowser(const std::string& name)
{
    return form_.AskCloseBrowser(name);
}

void TMainForm::TellUser(const std::string& text)
{
    ui::Application->MessageDlg(text, ui::Application->Title(), MB_OK);
}

bool TMainForm::AskCloseBrowser(const std::string& name)
{
    // No is the default: Enter leaves the browser and whatever the user has open in it.
    return ui::Application->MessageDlg(name + " is running, and its files cannot be cleaned while it runs.\n\n"
                                       "Close " + name + " now? Save what you are doing in it first. Yes asks it "
                                       "to close, as its close button would; No leaves it running and cleans "
                                       "nothing of it.",
                                       ui::Application->Title(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void TMainForm::FormCreate()
{
    StatusForm = std::make_unique<TStatusForm>(*this);
    DoubleBuffered = true;
    Notebook->SetPageIndex(0);
    if (!headless_) {
        CreateDesktopActions();
        RegisterHotKeys();
    }
    run_.FoundFiles.clear();
    run_.FoundDirs.clear();
    ConnectPluginPage();
    LoadPlugins();
    LoadSettings();
    ConnectAccountPage();
    if (!headless_) {
        ListenForOtherCopies();
        chkClearDateTimeStamp->OnConfirmCheck = [this] { return ConfirmDateTimeStamp(); };
        chkClearBrowserPasswords->OnConfirmCheck = [this] { return ConfirmBrowserPasswords(); };
        // The plugin marks and the accounts are saved as they change, not only at the close: a
        // program that never closes in order (power loss, a killed process) keeps them. A save
        // writes only what changed, so these are cheap.
        auto thenSave = [this](std::function<void()>& handler) {
            handler = [this, inner = std::move(handler)] {
                if (inner)
                    inner();
                SaveSettings();
            };
        };
        for (ui::TButton* b : {btnSelectAllPlugins, btnDeselectAllPlugins, btnAddAccount, btnEditAccount,
                               btnRemoveAccount, btnRemoveAllAccounts})
            thenSave(b->OnClick);
        thenSave(Plugins->OnClickCheck);
        thenSave(EmailAccounts->OnDblClick);
    }
}

bool TMainForm::ConfirmDateTimeStamp()
{
    return ui::Application->MessageDlg(
               "\"Clear files/folders date and time stamp\" sets the date and time of every file on every fixed and "
               "network drive to the time of the cleanup, at every cleanup. When each file was last changed and "
               "opened is lost for good.\n\nBackup and synchronization programs, and sorting your files by date, "
               "rely on those dates.\n\nDo you want to turn this option on?",
               "Kelvaro", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

bool TMainForm::ConfirmBrowserPasswords()
{
    return ui::Application->MessageDlg(
               "\"Clear browsers' saved passwords\" removes every password that Google Chrome, Microsoft "
               "Edge, Brave, Vivaldi, Chromium, Opera and Mozilla Firefox have saved, in every profile, at every "
               "cleanup. They cannot be brought back: you will have to type each one again, and a password you do "
               "not remember is lost for good unless the browser's account keeps a copy.\n\nDo you want to turn "
               "this option on?",
               "Kelvaro", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

void TMainForm::FormShow()
{
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (Handle())
        PostMessageA(Handle(), WM_KELVARO_STARTUP, 0, 0);
    else
        RunStartupSteps();
}

void TMainForm::RunStartupSteps()
{
    if (chkRunStealth->Checked())
        ToggleMainWindow();
    if (chkLoadToTray->Checked()) {
        ToggleMainWindow();
        TrayIcon->SetActive(true);
    }
    if (HasCleanSwitch(GetCommandLineA()))
        PerformCleanup(false);
}

bool TMainForm::HasCleanSwitch(const std::string& commandLine)
{
    return platform::Lower(commandLine).find("/clean") != std::string::npos;
}

bool TMainForm::HandleWindowMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    if (msg == WM_KELVARO_STARTUP) {
        RunStartupSteps();
        result = 0;
        return true;
    }
    if (msg == WM_QUERYENDSESSION) {
        result = QueryEndSession();
        return true;
    }
    if (msg == WM_ENDSESSION) {
        SessionEnded(wp != FALSE);
        result = 0;
        return true;
    }
    return false;
}

void TMainForm::FormHide()
{
    SaveOptions();
}

void TMainForm::FormResize()
{
    btnHelp->SetLeft(Width() - 69);
    btnAbout->SetLeft(Width() - 129);
}

void TMainForm::FormDestroy()
{
    if (destroyed_)
        return;
    destroyed_ = true;
    // A console engine never wrote the options; it leaves the window's file as it found it.
    if (!headless_)
        ui::Application->Guard([this] { SaveOptionsOnDestroy(); });
    // Each step runs whatever the one before it did: a settings file that cannot be written must
    // not keep the hotkeys registered.
    ui::Application->Guard([this] { SaveSettings(); });
    ui::Application->Guard([this] { UnregisterHotKeys(); });
    run_.FoundFiles = {};
    run_.FoundDirs = {};
    ui::Application->Guard([this] { ReleasePlugins(); });
    StatusForm.reset();
}

void TMainForm::NavigationBarChange()
{
    Notebook->SetPageIndex(5 - NavigationBar->ActivePanelIndex());
    // The focus follows the page, unless the switch came from the bar itself: then it stays there.
    HWND focus = GetFocus();
    if (Handle() && focus && IsChild(Handle(), focus) && !NavigationBar->Focused())
        Notebook->Page(Notebook->PageIndex())->FocusFirst();
}

bool TMainForm::FormKeyDown(WORD key)
{
    // F1 opens the help, as the "?" button does.
    if (key == VK_F1 && !(GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_MENU) & 0x8000) &&
        !(GetKeyState(VK_SHIFT) & 0x8000)) {
        btnHelpClick();
        return true;
    }
    // Ctrl+Tab and Ctrl+PgDn go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous one,
    // from anywhere in the window.
    if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))
        return false;
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    int step = 0;
    if (key == VK_TAB)
        step = shift ? -1 : 1;
    else if (key == VK_NEXT && !shift)
        step = 1;
    else if (key == VK_PRIOR && !shift)
        step = -1;
    if (!step)
        return false;
    NavigationBar->SelectNext(step);
    return true;
}

std::vector<ui::TCheckBox*> TMainForm::SelectAllBoxes() const
{
    std::vector<ui::TCheckBox*> boxes;
    for (const TOptionRow& row : OptionTable())
        if (row.SelectAll)
            boxes.push_back(&static_cast<ui::TCheckBox&>(OptionControl(*this, row)));
    return boxes;
}

void TMainForm::btnSelectAllClick()
{
    // A box that asks before the user checks it asks here too; refused, it stays unchecked.
    for (ui::TCheckBox* box : SelectAllBoxes())
        if (box->Checked() || !box->OnConfirmCheck || box->OnConfirmCheck())
            box->SetChecked(true);
}

void TMainForm::btnUnselectAllClick()
{
    for (ui::TCheckBox* box : SelectAllBoxes())
        box->SetChecked(false);
}

std::string TMainForm::HelpFileName()
{
    return platform::ExeFolder() + "Kelvaro.chm";
}

void TMainForm::btnHelpClick()
{
    // The help file beside the program, not in the current directory: a start from a shortcut, the
    // Run value or a prompt elsewhere finds it too. The HTML Help viewer shows it inside this
    // process; where hhctrl.ocx is missing the shell's "open" hands it to whatever shows .chm files.
    const std::string path = HelpFileName();
    bool shown = false;
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
        using THtmlHelpA = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
        static const auto htmlHelp = [] {
            HMODULE viewer = LoadLibraryA("hhctrl.ocx"); // kept loaded while its windows live
            return viewer ? reinterpret_cast<THtmlHelpA>(GetProcAddress(viewer, "HtmlHelpA")) : nullptr;
        }();
        constexpr UINT HH_DISPLAY_TOPIC = 0;
        shown = (htmlHelp && htmlHelp(Handle(), path.c_str(), HH_DISPLAY_TOPIC, 0)) ||
                INT_PTR(ShellExecuteA(Handle(), "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
    }
    if (!shown)
        ui::Application->MessageDlg("The help file Kelvaro.chm could not be opened. It was looked for here:\n" + path,
                                    "Kelvaro Help", MB_OK | MB_ICONINFORMATION);
}

void TMainForm::btnAboutClick()
{
    if (!AboutForm)
        AboutForm = Make<TAboutForm>(this);
    AboutForm->Show();
}
