// The top-level window.
#include "ui/Controls.h"

#include <algorithm>

#include "ui/Application.h"
#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* owner) : TWinControl(owner, nullptr)
{
    // A form starts hidden; making it visible creates its window.
    visible_ = false;
}

TForm::~TForm()
{
    DestroyHandle();
    DestroyComponents(); // while the form can still be told that its controls go
    // The form owns both icons and destroys them after its window is gone.
    for (HICON icon : {Icon, SmallIcon})
        if (icon)
            DestroyIcon(icon);
}

void TForm::ConstrainSize(int& width, int& height) const
{
    // Zero minimums leave the sizes unchanged.
    width = std::max(width, MinWidth);
    height = std::max(height, MinHeight);
}

void TForm::BoundsChangedWithoutWindow(bool resized)
{
    TWinControl::BoundsChangedWithoutWindow(resized);
    // Without a window no WM_SIZE arrives, so OnResize runs here for bounds set in code.
    if (resized && OnResize)
        OnResize();
}

void TForm::GetCreateParams(CreateParams& params)
{
    // CS_DBLCLKS lets the form's window receive double-click messages.
    RegisterContainerClass("KelvaroForm", CS_DBLCLKS);
    params.className = "KelvaroForm";
    params.style = Borderless ? WS_POPUP | WS_CLIPCHILDREN : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets tab navigation enter nested containers; a tool window stays off the
    // taskbar, where an app window gets a button.
    params.exStyle = WS_EX_CONTROLPARENT | (ToolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW) |
                     (DoubleBuffered ? WS_EX_COMPOSITED : 0);
}

void TForm::SetCaption(const std::string& caption)
{
    caption_ = caption;
    if (hwnd_)
        SetWindowTextA(hwnd_, caption_.c_str());
}

void TForm::CreateHandle()
{
    if (hwnd_)
        return;
    Application->Initialize();
    CreateParams p;
    GetCreateParams(p);
    // Centring works in physical pixels and stores model values: with a 1920-wide work area and an
    // 800-wide form at scale 1, the form's left edge lands at 560. A form larger than the work
    // area is pinned to 0.
    if (center_) {
        // The full screen is the fallback if the work area cannot be read.
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        left_ = Unsc(work.left + (work.right - work.left - Sc(width_)) / 2);
        top_ = Unsc(work.top + (work.bottom - work.top - Sc(height_)) / 2);
        if (left_ < 0)
            left_ = 0;
        if (top_ < 0)
            top_ = 0;
    }
    // An explicit OwnerWindow wins; otherwise a secondary form is owned by the main form, which
    // keeps it above that form.
    HWND owner = OwnerWindow ? OwnerWindow->Handle() : nullptr;
    if (!owner && Application->MainForm() && Application->MainForm() != this)
        owner = Application->MainForm()->Handle();
    CreateWindowExA(p.exStyle, p.className, caption_.c_str(), p.style, Sc(left_), Sc(top_), Sc(width_), Sc(height_),
                    owner, nullptr, Instance(), static_cast<TControl*>(this)); // WM_NCCREATE stores hwnd_
    // Window creation failed; nothing else can be set up.
    if (!hwnd_)
        return;
    // Shown on a monitor of another DPI than the primary one's: the program takes that scale.
    if (int dpi = WindowDpi(hwnd_); dpi && dpi != Application->Dpi())
        Application->SetDpi(dpi);
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(Application->Font()), FALSE);
    if (Icon)
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, LPARAM(Icon));
    if (SmallIcon)
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, LPARAM(SmallIcon));
    // Children are created before the tooltip so that AddTooltips finds their handles.
    CreateChildren();
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, hwnd_, nullptr, Instance(), nullptr);
    // A maximum width makes long hints wrap onto several lines.
    SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    SendMessageA(tooltip_, TTM_ACTIVATE, Application->ShowHint, 0);
    AddTooltips(this);
}

// Recurses through nested containers. TTF_IDISHWND with uId set to the child's handle makes the
// whole child the tool, and TTF_SUBCLASS lets the tooltip watch the mouse itself. Controls without
// a handle or without a hint are skipped.
void TForm::AddTooltips(TWinControl* container)
{
    for (TControl* c : container->Controls()) {
        if (!c->Hint().empty() && c->HandleAllocated()) {
            TOOLINFOA ti{};
            ti.cbSize = sizeof(ti);
            ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            ti.hwnd = hwnd_;
            ti.uId = UINT_PTR(c->Handle());
            ti.lpszText = const_cast<char*>(c->Hint().c_str());
            SendMessageA(tooltip_, TTM_ADDTOOLA, 0, LPARAM(&ti));
        }
        if (TWinControl* inner = c->AsContainer())
            AddTooltips(inner);
    }
}

int TForm::WindowDpi(HWND hwnd)
{
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    // Looked up once at run time; a system without GetDpiForWindow gives 0, which callers treat as
    // unknown.
    static const auto getDpi =
        reinterpret_cast<GetDpiForWindowFn>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow"));
    return getDpi ? int(getDpi(hwnd)) : 0;
}

void TForm::DpiChanged()
{
    if (!hwnd_)
        return;
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(Application->Font()), FALSE);
    for (TControl* c : Controls())
        c->DpiChanged();
    // The form keeps its place and its size in model pixels; the system scales the frame.
    RECT rc;
    // The top-left corner stays where it is in physical pixels, while the size is rescaled from
    // the model values.
    GetWindowRect(hwnd_, &rc);
    SetWindowPos(hwnd_, nullptr, rc.left, rc.top, Sc(width_), Sc(height_), SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::DestroyHandle()
{
    // The tooltip is created by CreateHandle, so it is torn down first, before the base destroys
    // the form's window.
    if (tooltip_) {
        DestroyWindow(tooltip_);
        tooltip_ = nullptr;
    }
    TWinControl::DestroyHandle();
}

void TForm::SetVisible(bool visible)
{
    if (visible) {
        // OnShow belongs to the change from hidden to shown: showing a shown window again must
        // not run it (it reloads what the user may have changed since).
        const bool wasShown = visible_ && hwnd_ && IsWindowVisible(hwnd_);
        if (!hwnd_)
            CreateHandle();
        visible_ = true;
        if (OnShow && !wasShown)
            OnShow();
        // Placement happens only when the window goes from hidden to shown, so a re-show does not
        // move a form the user placed.
        if (hwnd_ && !IsWindowVisible(hwnd_)) {
            if (CenterOnOwner)
                PlaceOverOwner();
            KeepOnScreen();
            ShowWindow(hwnd_, SW_SHOW);
        }
        if (hwnd_)
            UpdateWindow(hwnd_);
    } else {
        // OnHide runs only on a change from visible to hidden.
        bool was = visible_;
        visible_ = false;
        if (hwnd_)
            ShowWindow(hwnd_, SW_HIDE);
        if (was && OnHide)
            OnHide();
    }
}

void TForm::PlaceOverOwner()
{
    // Centres the form over its owner, then clamps it into the owner monitor's work area. If the
    // owner is missing, hidden or minimised, nothing moves. With an owner from 100 to 900 and a
    // 400-wide form, x = 100 + (800 - 400) / 2 = 300.
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    RECT outer, mine;
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &outer) ||
        !GetWindowRect(hwnd_, &mine))
        return;
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    int x = outer.left + (outer.right - outer.left - w) / 2;
    int y = outer.top + (outer.bottom - outer.top - h) / 2;
    MONITORINFO mi{sizeof(mi)};
    if (GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi)) {
        // The max keeps the upper bound at or above the lower one, so a form wider than the work
        // area is pinned to its left edge.
        x = std::clamp<int>(x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - w));
        y = std::clamp<int>(y, mi.rcWork.top, std::max<int>(mi.rcWork.top, mi.rcWork.bottom - h));
    }
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::KeepOnScreen()
{
    WINDOWPLACEMENT wp{sizeof(wp)};
    // Maximised windows are left as the system placed them.
    if (!GetWindowPlacement(hwnd_, &wp) || wp.showCmd == SW_SHOWMAXIMIZED)
        return;
    RECT r;
    GetWindowRect(hwnd_, &r);
    MONITORINFO mi{sizeof(mi)};
    if (!GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi))
        return;
    const RECT& work = mi.rcWork;
    // The size shrinks to fit the work area first, then the position is clamped. With a 1920-wide
    // work area, a 400-wide window at x 1800 moves to 1520.
    const int w = std::min<int>(r.right - r.left, work.right - work.left);
    const int h = std::min<int>(r.bottom - r.top, work.bottom - work.top);
    const int x = std::clamp<int>(r.left, work.left, work.right - w);
    const int y = std::clamp<int>(r.top, work.top, work.bottom - h);
    // The window is touched only when its size or position actually changes.
    if (x != r.left || y != r.top || w != r.right - r.left || h != r.bottom - r.top)
        SetWindowPos(hwnd_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TForm::RepairFocus()
{
    HWND focus = GetFocus();
    // Focus outside this form is returned untouched.
    if (!hwnd_ || !focus || (focus != hwnd_ && !IsChild(hwnd_, focus)))
        return focus;
    // Focus left on a hidden or disabled child moves to the first tab stop, or to the form when
    // there is none.
    if (focus != hwnd_ && (!IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
        if (!FocusFirst())
            ::SetFocus(hwnd_);
    }
    return GetFocus();
}

int TForm::RunModal(int& result, TControl* first, const std::function<bool(HWND focus, WPARAM key)>& onKey)
{
    // Handlers run by the loop set result; a nonzero value, a destroyed window or a hidden form
    // ends the loop.
    result = 0;
    TForm* main = Application->MainForm();
    HWND owner = main && main != this ? main->Handle() : nullptr;
    Show();
    if (!hwnd_)
        return IDCANCEL;
    if (owner)
        EnableWindow(owner, FALSE);
    if (first)
        first->SetFocus();
    MSG msg;
    while (result == 0 && hwnd_ && IsWindowVisible(hwnd_)) {
        // GetMessageA returns 0 for WM_QUIT and -1 on error.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(int(msg.wParam)); // the program is ending: leave the quit for the main loop
            break;
        }
        const bool ours = msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd);
        // Enter and Escape inside this form go to onKey first; a true answer consumes the key.
        if (ours && msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
            onKey(msg.hwnd, msg.wParam))
            continue;
        Application->Deliver(msg); // the one message body: focus repair, dialog keys
    }
    // The owner comes back before the dialog goes, so that it gets the activation.
    if (owner)
        EnableWindow(owner, TRUE);
    Hide();
    // Only IDOK counts as confirmed; closing or hiding the form any other way gives IDCANCEL.
    return result == IDOK ? IDOK : IDCANCEL;
}

void TForm::Close()
{
    // With a window, closing takes the same WM_CLOSE path as the system close button; without one,
    // only OnClose runs.
    if (hwnd_)
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    else if (OnClose)
        OnClose();
}

bool TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    // OnMessage sees every message first and can consume it.
    if (OnMessage && OnMessage(msg, wp, lp, result))
        return true;
    switch (msg) {
    case WM_ACTIVATE:
        // The focus goes back where it was before a message box, a dialog or another window
        // took it; the first time to ActiveControl or the first tab stop.
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd_, focus))
                savedFocus_ = focus;
        } else if (!HIWORD(wp)) {
            HWND back = savedFocus_;
            if (!back && ActiveControl)
                back = ActiveControl->Handle();
            if (back && IsWindow(back) && IsChild(hwnd_, back) && IsWindowVisible(back) && IsWindowEnabled(back))
                ::SetFocus(back);
            else if (!FocusFirst())
                ::SetFocus(hwnd_);
        }
        result = 0;
        return true;
    case WM_COMMAND:
        // Escape, as the dialog-key handling reports it: no control of ours has the IDCANCEL id.
        if (lp == 0 && LOWORD(wp) == IDCANCEL) {
            // The cancel button is clicked only when it reports being a tab stop.
            if (CancelButton && CancelButton->IsTabStop())
                CancelButton->HandleCommand(BN_CLICKED);
            result = 0;
            return true;
        }
        // Enter: a focused push button clicks itself (the focus is never on a hidden one here).
        if (lp == 0 && LOWORD(wp) == IDOK) {
            HWND focus = GetFocus();
            char cls[16] = "";
            // -1 matches no button type, so a missing focus never clicks anything.
            const LONG type = focus ? GetWindowLongA(focus, GWL_STYLE) & BS_TYPEMASK : -1;
            if (focus && IsChild(hwnd_, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus) &&
                GetClassNameA(focus, cls, sizeof cls) && lstrcmpiA(cls, "Button") == 0 &&
                (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW))
                SendMessageA(focus, BM_CLICK, 0, 0);
            result = 0;
            return true;
        }
        break;
    case WM_CLOSE:
        // closing_ stops a WM_CLOSE sent from inside OnClose from running the handler again.
        if (closing_)
            return true;
        closing_ = true;
        if (OnClose)
            OnClose();
        closing_ = false;
        // Closing the main form ends the program; other forms are only hidden and can be shown
        // again.
        if (Application->MainForm() == this) {
            DestroyHandle();
            Application->Terminate();
        } else {
            Hide();
        }
        result = 0;
        return true;
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: lay out again at its scale, in the place it proposes.
        Application->SetDpi(HIWORD(wp));
        // lp points to the window rectangle the system proposes for the new DPI.
        const RECT& r = *reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
        result = 0;
        return true;
    }
    case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        // A zero minimum keeps the system's minimum tracking size.
        if (MinWidth)
            mm->ptMinTrackSize.x = Sc(MinWidth);
        if (MinHeight)
            mm->ptMinTrackSize.y = Sc(MinHeight);
        result = 0;
        return true;
    }
    case WM_SIZE:
    case WM_MOVE: {
        RECT rc;
        // A minimised window reports off-screen coordinates, so the stored bounds keep the last
        // normal state.
        if (wp != SIZE_MINIMIZED && GetWindowRect(hwnd_, &rc) && !IsIconic(hwnd_)) {
            left_ = Unsc(rc.left);
            top_ = Unsc(rc.top);
            width_ = Unsc(rc.right - rc.left);
            height_ = Unsc(rc.bottom - rc.top);
        }
        if (msg == WM_SIZE) {
            // Only WM_SIZE goes to the base handler, and it runs before OnResize.
            TWinControl::HandleMessage(msg, wp, lp, result);
            if (wp != SIZE_MINIMIZED && OnResize)
                OnResize();
        }
        result = 0;
        return true;
    }
    }
    return TWinControl::HandleMessage(msg, wp, lp, result);
}

} // namespace ui
