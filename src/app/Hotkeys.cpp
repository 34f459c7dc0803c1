// Hotkeys and desktop actions: the six system-wide hotkeys, the Modes menu, and what they do to
// the desktop (hide and show the program and the browsers, minimise every window, log off, shut
// down).
#include <windows.h>

#include <oleauto.h>

#include <cstring>
#include <stdexcept>
#include <string>

#include "app/Main.h"
#include "app/Status.h"
#include "platform/Handle.h"
#include "ui/Application.h"
#include "ui/Menu.h"
#include "ui/MessageWindow.h"
#include "ui/TrayIcon.h"

namespace {

// One row a hotkey: its atom name, the control holding its shortcut, the shortcut word
// (bits 0-12 key, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt), the box that enables it and its action.
struct THotKeyRow {
    const char* atom;
    ui::THotKey* TMainForm::*holder;
    WORD shortCut;
    ui::TCheckBox* TMainForm::*gate;
    void (TMainForm::*action)();
};

enum { kClean, kBoss, kMinimize, kLogoff, kShutdown, kShowHide };

const THotKeyRow kHotKeys[] = {
    {"CleanHotKey", &TMainForm::HotKeyClean, 0xC043, &TMainForm::chkCleanMySystem, nullptr}, // a cleanup: see below
    {"BossHotKey", &TMainForm::HotKeyBoss, 0xC04F, &TMainForm::chkEmergencyBossKey, &TMainForm::ToggleBrowserWindows},
    {"MinimizeHotKey", &TMainForm::HotKeyMinimize, 0xC04D, &TMainForm::chkMinimizeAllWindows,
     &TMainForm::MinimizeAllWindows},
    {"LogoffHotKey", &TMainForm::HotKeyLogoff, 0xC04C, &TMainForm::chkLogoffUser, &TMainForm::LogOffUser},
    {"ShutdownHotKey", &TMainForm::HotKeyShutdown, 0xC058, &TMainForm::chkShutdownWindows, &TMainForm::ShutDownComputer},
    {"ShowHideHotKey", &TMainForm::HotKeyShowHide, 0xC050, &TMainForm::chkHideProgram, &TMainForm::ToggleMainWindow},
};

// The orders Windows sees: registration, unregistration, and the comparison of a pressed id.
constexpr int kRegisterOrder[] = {kClean, kBoss, kMinimize, kLogoff, kShutdown, kShowHide};
constexpr int kUnregisterOrder[] = {kClean, kBoss, kMinimize, kShutdown, kLogoff, kShowHide};
constexpr int kDispatchOrder[] = {kClean, kShowHide, kMinimize, kLogoff, kShutdown, kBoss};

// The browsers' top-level window classes that the boss key hides and shows (a case-sensitive
// part of the class name).
constexpr const char* kBrowserClasses[] = {"OpWindow", "IEFrame", "MozillaUIWindowClass", "__oxFrame.class__"};

// The boss key's step for one top-level window; always goes on to the next.
BOOL CALLBACK ToggleIfBrowser(HWND window, LPARAM)
{
    char className[255 + 1] = "";
    GetClassNameA(window, className, 255);
    for (const char* browser : kBrowserClasses) {
        if (std::strstr(className, browser)) {
            ShowWindow(window, IsWindowVisible(window) ? SW_HIDE : SW_SHOW);
            break;
        }
    }
    return TRUE;
}

// Windows grants a shut-down only to a process that holds the privilege.
void EnableShutdownPrivilege()
{
    platform::THandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token.Put()))
        return;
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token.Get(), FALSE, &privileges, 0, nullptr, nullptr);
}

std::string HresultText(const char* what, HRESULT hr)
{
    char code[16];
    wsprintfA(code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(what) + " (" + code + ")";
}

} // namespace

void TMainForm::HotKeyFromShortCut(WORD shortCut, WORD& key, UINT& modifiers)
{
    key = shortCut & 0x1FFF;
    modifiers = 0;
    if (shortCut & 0x2000)
        modifiers |= MOD_SHIFT;
    if (shortCut & 0x8000)
        modifiers |= MOD_ALT;
    if (shortCut & 0x4000)
        modifiers |= MOD_CONTROL;
}

void TMainForm::CreateDesktopActions()
{
    for (const THotKeyRow& row : kHotKeys) {
        WORD key;
        UINT modifiers;
        HotKeyFromShortCut(row.shortCut, key, modifiers);
        (this->*row.holder)->Key = key;
        (this->*row.holder)->Modifiers = modifiers;
    }

    PopupMenu = Make<ui::TPopupMenu>();
    PopupMenu->Name = "PopupMenu";
    Enterstealthmode1 = PopupMenu->Add("Enterstealthmode1", "Enter &stealth mode", [this] { Enterstealthmode1Click(); });
    Hidetheprogramandminimizeallwindows1 =
        PopupMenu->Add("Hidetheprogramandminimizeallwindows1", "&Hide the program and minimize all windows",
                       [this] { Hidetheprogramandminimizeallwindows1Click(); });
    N1 = PopupMenu->Add("N1", "-");
    Logoffuser1 = PopupMenu->Add("Logoffuser1", "Log off user", [this] { Logoffuser1Click(); });
    Minimizeallwindows1 = PopupMenu->Add("Minimizeallwindows1", "Minimize all windows", [this] { Minimizeallwindows1Click(); });
    ShutdownWindows1 = PopupMenu->Add("ShutdownWindows1", "Shutdown Windows", [this] { ShutdownWindows1Click(); });
    btnModes->OnClick = [this] { btnModesClick(); };

    TrayIcon = Make<ui::TTrayIcon>();
    TrayIcon->Name = "TrayIcon";
    TrayIcon->Hint = "Kelvaro";
    TrayIcon->OnClick = [this] { TrayIconClick(); };
    TrayIcon->OnContextMenu = [this](int x, int y) { TrayIconContextMenu(x, y); };
    // The program's own icon at the notification area's size (shared: never destroyed).
    TrayIcon->Icon = HICON(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(1), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
    if (!TrayIcon->Icon)
        TrayIcon->Icon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512)); // IDI_APPLICATION: never an empty spot
    TrayMenu = Make<ui::TPopupMenu>();
    TrayMenu->Name = "TrayMenu";
    mnuTrayShow = TrayMenu->Add("mnuTrayShow", "&Show Kelvaro", [this] { TrayIconClick(); });
    mnuTrayClean = TrayMenu->Add("mnuTrayClean", "&Clean now", [this] { btnQuickCleanClick(); });
    mnuTrayAnalyze = TrayMenu->Add("mnuTrayAnalyze", "&Analyze", [this] {
        TrayIconClick(); // the analysis ends with a question in the window
        btnAnalyzeClick();
    });
    TrayMenu->Add("mnuTraySeparator", "-");
    mnuTrayExit = TrayMenu->Add("mnuTrayExit", "E&xit", [this] { Close(); });

    chkAutorun->OnClick = [this] { chkAutorunClick(); };
    chkScheduledCleaning->OnClick = [this] { chkScheduledCleaningClick(); };
    ScheduleTimer->OnTimer = [this] { ScheduleTimerTimer(); };
}

void TMainForm::RegisterHotKeys()
{
    // The hotkeys go to a window of their own that exists from now on: the main window's is made
    // at its first showing, and a hidden start (stealth, tray) must still hear them.
    if (!hotKeyWindow_)
        hotKeyWindow_ = std::make_unique<ui::TMessageWindow>([this](UINT msg, WPARAM wp, LPARAM, LRESULT& result) {
            if (msg != WM_HOTKEY)
                return false;
            HotKeyPressed(wp);
            result = 0;
            return true;
        });
    for (int row : kRegisterOrder) {
        const ui::THotKey& holder = *(this->*kHotKeys[row].holder);
        hotKeyIds_[size_t(row)] = GlobalAddAtomA(kHotKeys[row].atom);
        // A combination another program holds is simply never delivered.
        RegisterHotKey(hotKeyWindow_->Handle(), int(hotKeyIds_[size_t(row)]), holder.Modifiers, holder.Key);
    }
}

void TMainForm::UnregisterHotKeys()
{
    if (!hotKeyWindow_)
        return;
    for (int row : kUnregisterOrder) {
        UnregisterHotKey(hotKeyWindow_->Handle(), int(hotKeyIds_[size_t(row)]));
        GlobalDeleteAtom(ATOM(hotKeyIds_[size_t(row)]));
        hotKeyIds_[size_t(row)] = 0;
    }
    hotKeyWindow_.reset();
}

bool TMainForm::KeyDown(int virtualKey) const
{
    if (KeyDownHook)
        return KeyDownHook(virtualKey);
    // The hotkey is posted: the key's state now, or as this thread last saw it.
    return ((GetAsyncKeyState(virtualKey) | GetKeyState(virtualKey)) & 0x8000) != 0;
}

void TMainForm::HotKeyPressed(WPARAM id)
{
    // On many layouts the right Alt key (AltGr) is Ctrl+Alt: Polish has l with stroke on AltGr+L,
    // c acute on AltGr+C and z acute on AltGr+X; German has @ on AltGr+Q and the euro sign on
    // AltGr+E. A letter typed so is text, never a command to log off, clean or shut down.
    if (KeyDown(VK_RMENU))
        return;
    for (int row : kDispatchOrder) {
        if (id != hotKeyIds_[size_t(row)])
            continue;
        const bool enabled = (this->*kHotKeys[row].gate)->Checked();
        if (row == kShowHide) {
            // Unchecked, the key can still bring a hidden program back, never hide it.
            if (enabled || !Visible())
                ToggleMainWindow();
        } else if (enabled) {
            if (row == kClean) {
                // A cleanup asked for with the window on screen is the user's own.
                if (Visible())
                    PerformInteractiveCleanup(false);
                else
                    PerformCleanup(false);
            } else {
                (this->*kHotKeys[row].action)();
            }
        }
        return;
    }
}

UINT TMainForm::HotKeyId(int row) const
{
    return hotKeyIds_[size_t(row)];
}

POINT TMainForm::ModesMenuPoint(POINT windowOrigin, int buttonLeft, int buttonTop, int buttonWidth, int dpi)
{
    return {windowOrigin.x + MulDiv(buttonLeft + buttonWidth + 7, dpi, 96),
            windowOrigin.y + MulDiv(buttonTop + 141, dpi, 96)};
}

void TMainForm::btnModesClick()
{
    // The button's position is relative to its page, in the window's 96-DPI pixels; the menu
    // takes screen pixels, where the window itself is.
    const auto& app = *ui::Application;
    POINT origin{app.Scale(Left()), app.Scale(Top())};
    if (RECT rc; Handle() && GetWindowRect(Handle(), &rc))
        origin = {rc.left, rc.top};
    const POINT at = ModesMenuPoint(origin, btnModes->Left(), btnModes->Top(), btnModes->Width(), app.Dpi());
    PopupMenu->Popup(at.x, at.y, Handle());
}

void TMainForm::Enterstealthmode1Click()
{
    ToggleMainWindow();
}

void TMainForm::Hidetheprogramandminimizeallwindows1Click()
{
    ToggleMainWindow();
    MinimizeAllWindows();
}

void TMainForm::Logoffuser1Click()
{
    LogOffUser();
}

void TMainForm::Minimizeallwindows1Click()
{
    MinimizeAllWindows();
}

void TMainForm::ShutdownWindows1Click()
{
    ShutDownComputer();
}

void TMainForm::ToggleMainWindow()
{
    if (Visible()) {
        if (StatusForm->Visible())
            StatusForm->Hide();
        Hide(); // takes the taskbar button with it; saves the options
        return;
    }
    Show();
    if (Handle()) {
        ShowWindow(Handle(), SW_SHOWNORMAL);
        SetForegroundWindow(Handle());
    }
    // A run goes on (the window is disabled during it): its status window comes back too.
    if (!Enabled()) {
        StatusForm->Show();
        if (StatusForm->Handle())
            BringWindowToTop(StatusForm->Handle());
    }
}

void TMainForm::ToggleBrowserWindows()
{
    EnumWindows(ToggleIfBrowser, 0);
}

void TMainForm::MinimizeAllWindows()
{
    // The shell's automation object, late bound. An error is the general handler's to report.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    struct Uninit {
        bool on;
        ~Uninit()
        {
            if (on)
                CoUninitialize();
        }
    } uninit{SUCCEEDED(init)};
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(L"Shell.Application", &clsid);
    if (FAILED(hr))
        throw std::runtime_error(HresultText("The Windows shell cannot be reached", hr));
    IDispatch* shell = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_SERVER, IID_IDispatch, reinterpret_cast<void**>(&shell));
    if (FAILED(hr))
        throw std::runtime_error(HresultText("The Windows shell cannot be reached", hr));
    DISPID id = 0;
    wchar_t method[] = L"MinimizeAll";
    LPOLESTR names[] = {method};
    hr = shell->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (SUCCEEDED(hr)) {
        DISPPARAMS none{};
        VARIANT result;
        VariantInit(&result);
        hr = shell->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, &result, nullptr, nullptr);
        VariantClear(&result);
    }
    shell->Release();
    if (FAILED(hr))
        throw std::runtime_error(HresultText("The windows could not be minimized", hr));
}

void TMainForm::EndSession(UINT flags)
{
    if (ExitWindowsHook) {
        ExitWindowsHook(flags);
        return;
    }
    EnableShutdownPrivilege();
    ExitWindowsEx(flags, 0); // a refusal leaves everything as it was
}

void TMainForm::ShutDownComputer()
{
    EndSession(EWX_SHUTDOWN);
}

void TMainForm::LogOffUser()
{
    EndSession(EWX_LOGOFF);
}
