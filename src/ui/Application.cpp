#include "ui/Application.h"

#include <commctrl.h>

#include "platform/Handle.h"
#include "ui/Controls.h"
#include "ui/Timer.h"

namespace ui {

static TApplication theApplication;
TApplication* Application = &theApplication;

// The utility window's timer that makes waiting windows (TTimer numbers its own from 1 up).
constexpr UINT_PTR kDeferredTimer = UINT_PTR(-1);
constexpr UINT kDeferredTickMs = 10;

TApplication::TApplication() = default;

TApplication::~TApplication()
{
    if (utility_)
        DestroyWindow(utility_);
    for (HGDIOBJ o : {HGDIOBJ(font_), HGDIOBJ(boldFont_), HGDIOBJ(headingFont_), HGDIOBJ(whiteBrush_)})
        if (o)
            DeleteObject(o);
}

static HFONT MakeFont(int points, int weight, int dpi)
{
    return CreateFontA(-MulDiv(points, dpi, 72), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, "Verdana");
}

void TApplication::Initialize()
{
    if (initialized_)
        return;
    initialized_ = true;
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_BAR_CLASSES |
                                              ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&icc);
    HDC screen = GetDC(nullptr);
    dpi_ = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        ReleaseDC(nullptr, screen);
    if (dpi_ <= 0)
        dpi_ = 96;
    font_ = MakeFont(8, FW_NORMAL, dpi_);
    boldFont_ = MakeFont(8, FW_BOLD, dpi_);
    headingFont_ = MakeFont(12, FW_BOLD, dpi_);
    whiteBrush_ = CreateSolidBrush(RGB(255, 255, 255));
}

// A window procedure's kind of function (stdcall in the 32-bit build), so no lambda.
static BOOL CALLBACK FormDpiChanged(HWND hwnd, LPARAM)
{
    if (TControl* c = TControl::FromHandle(hwnd); c && c->AsForm())
        c->DpiChanged();
    return TRUE;
}

void TApplication::SetDpi(int dpi)
{
    if (dpi <= 0 || dpi == dpi_)
        return;
    dpi_ = dpi;
    const HFONT old[] = {font_, boldFont_, headingFont_};
    font_ = MakeFont(8, FW_NORMAL, dpi_);
    boldFont_ = MakeFont(8, FW_BOLD, dpi_);
    headingFont_ = MakeFont(12, FW_BOLD, dpi_);
    // Every form of this thread takes the new fonts before the old ones go.
    EnumThreadWindows(GetCurrentThreadId(), FormDpiChanged, 0);
    for (HFONT f : old)
        if (f)
            DeleteObject(f);
}

void TApplication::SetTitle(const std::string& title)
{
    title_ = title;
}

void TApplication::Run()
{
    Initialize();
    if (mainForm_)
        mainForm_->Show();
    // The window has had its first paint. The idle check below makes the hidden pages' windows
    // only when the loop comes round to it, and GetMessage does not come back for a message that
    // another program sends (a screen reader or an automation client reading the window): the
    // loop could wait for input for ever with the pages still empty. The timer wakes it.
    running_ = true;
    if (!deferred_.empty())
        WakeForDeferred();
    // The start-up benchmark's signal (bench/startup): the event KELVARO_IDLE_EVENT names is set
    // the first time the shown window has nothing left to do, not even a paint.
    char name[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("KELVARO_IDLE_EVENT", name, sizeof name);
    platform::THandle idle(n > 0 && n < sizeof name ? OpenEventA(EVENT_MODIFY_STATE, FALSE, name) : nullptr);
    MSG msg;
    while (!terminated_) {
        if ((idle || !deferred_.empty()) && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
            if (idle) {
                SetEvent(idle.Get());
                idle.Reset();
            }
            // The windows of hidden pages, one page per idle moment: input that comes meanwhile
            // is handled between two pages.
            if (CreateDeferred())
                continue;
        }
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0)
            break;
        Deliver(msg);
    }
    running_ = false;
    if (utility_)
        KillTimer(utility_, kDeferredTimer);
    terminated_ = true;
}

bool TApplication::PreviewKey(MSG& msg)
{
    HWND top = GetAncestor(msg.hwnd, GA_ROOT);
    TControl* root = TControl::FromHandle(top);
    TForm* form = root ? root->AsForm() : nullptr;
    if (!form)
        return false; // a window of others (a message box, a file dialog): theirs to handle
    // A key for a window that cannot take input (a control of a page just hidden, a disabled
    // button) goes to the focus, once the focus has left such windows. The dialog-key handling
    // would otherwise look for this window among the visible ones and never find it.
    if (!IsWindowVisible(msg.hwnd) || !IsWindowEnabled(msg.hwnd)) {
        HWND focus = form->RepairFocus();
        if (!focus || focus == msg.hwnd || GetAncestor(focus, GA_ROOT) != top || !IsWindowVisible(focus))
            return true;
        msg.hwnd = focus;
    }
    if (msg.message == WM_CHAR) {
        // A letter alone never clicks a button through its access key: only Alt+letter does. A
        // stray key must not start a cleanup.
        const LRESULT code = SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, LPARAM(&msg));
        if (code & (DLGC_WANTCHARS | DLGC_WANTMESSAGE | DLGC_HASSETSEL))
            return false;
        DispatchMessageA(&msg);
        return true;
    }
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
        return false;
    const WORD key = WORD(msg.wParam);
    if (form->KeyDown(key))
        return true;
    TControl* control = TControl::FromHandle(msg.hwnd);
    return control && control != form && control->KeyDown(key);
}

void TApplication::Deliver(MSG& msg)
{
    if (msg.hwnd && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST && PreviewKey(msg))
        return;
    HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (top && IsDialogMessageA(top, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void TApplication::ProcessMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            terminated_ = true;
            PostQuitMessage(int(msg.wParam)); // leave it for the main loop
            return;
        }
        Deliver(msg);
    }
}

void TApplication::ProcessMessagesEvery(unsigned intervalMs, unsigned long long& lastTick)
{
    if (const unsigned long long now = GetTickCount64(); now - lastTick >= intervalMs) {
        lastTick = now;
        ProcessMessages();
    }
}

void TApplication::Terminate()
{
    terminated_ = true;
    PostQuitMessage(0);
}

void TApplication::HandleException(std::exception_ptr error) noexcept
{
    try {
        std::string what = ExceptionText(error);
        if (ExceptionHook) {
            ExceptionHook(what);
            return;
        }
        MessageDlg(what, title_.empty() ? "Error" : title_, MB_OK | MB_ICONERROR);
    } catch (...) {
    }
}

int TApplication::MessageDlg(const std::string& text, const std::string& caption, UINT flags)
{
    if (MessageBoxHook)
        return MessageBoxHook(text, caption, flags);
    HWND owner = mainForm_ && mainForm_->Handle() && IsWindowVisible(mainForm_->Handle()) ? mainForm_->Handle()
                                                                                        : nullptr;
    const TFocusKeeper focus;
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags | MB_TASKMODAL);
}

static LRESULT CALLBACK UtilityProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_TIMER && UINT_PTR(wp) == kDeferredTimer) {
        // A timer's message comes only when no input, paint or posted message waits: an idle
        // moment, one container's windows. The timer stops once none wait.
        if (!Application->CreateDeferred())
            KillTimer(hwnd, kDeferredTimer);
        return 0;
    }
    if (msg == WM_TIMER) {
        Application->Guard([&] { TTimer::Dispatch(UINT_PTR(wp)); });
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

HWND TApplication::UtilityWindow()
{
    if (!utility_) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = UtilityProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "KelvaroUtility";
        RegisterClassA(&wc);
        utility_ = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }
    return utility_;
}

void TApplication::DeferChildren(TWinControl* container)
{
    deferred_.push_back(container);
    if (running_)
        WakeForDeferred();
}

void TApplication::WakeForDeferred()
{
    if (HWND util = UtilityWindow())
        SetTimer(util, kDeferredTimer, kDeferredTickMs, nullptr);
}

void TApplication::ForgetDeferred(TWinControl* container)
{
    std::erase(deferred_, container);
}

bool TApplication::CreateDeferred()
{
    if (deferred_.empty())
        return false;
    // It leaves the list before its windows are made, even if they cannot be.
    TWinControl* container = deferred_.front();
    Guard([&] { container->CreateDeferredChildren(); });
    return true;
}

} // namespace ui
