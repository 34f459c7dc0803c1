/*
 * Builds the control layer over Win32 windows. A control keeps its bounds and state in model
 * pixels at 96 DPI and, once CreateHandle runs, mirrors them into a window that a window property
 * links back to the control. Containers create their children's windows in list order and note
 * each child's distance to the right and bottom edges; on WM_SIZE they move anchored children to
 * keep those distances. The container window procedure hands WM_COMMAND, WM_NOTIFY, scroll,
 * owner-draw and colour messages back to the child control that sent them, and it paints
 * windowless controls itself into an off-screen bitmap. Buttons, lists, list views, track bars,
 * spin edits, progress bars, a navigation bar with its own window class, notebooks of panels and
 * the top-level form are built on these pieces.
 */
#include "ui/Controls.h"

#include <windowsx.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace ui {

namespace {

// Returns the executable's module handle, which is used to register classes and create windows.
HINSTANCE Instance()
{
    return GetModuleHandleA(nullptr);
}

// Model pixels (96 DPI) to screen pixels, through the application's scale.
int Sc(int v)
{
    return Application->Scale(v);
}

// Screen pixels back to model pixels, with MulDiv rounding: at 144 DPI, 300 becomes 200.
int Unsc(int v)
{
    return MulDiv(v, 96, Application->Dpi());
}

// The window property that leads from a window to its control. A property, not the user data:
// windows of others (message boxes, the file dialog) pass through the same message loop.
constexpr const char* kControlProp = "Kelvaro.Control";

// True when the focus is on hwnd or on any window inside it. A null hwnd, or no focus at all,
// gives false.
bool HasFocusIn(HWND hwnd)
{
    HWND focus = GetFocus();
    return hwnd && focus && (focus == hwnd || IsChild(hwnd, focus));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner, TWinControl* parent) : TComponent(owner), parent_(parent)
{
    // Children are kept in creation order; window creation, windowless painting and the tab-stop
    // search all follow it.
    if (parent_)
        parent_->children_.push_back(this);
}

TControl::~TControl()
{
    // DestroyHandle removes the window property before destroying the window. The control then
    // leaves its parent's list, so the parent no longer reaches it.
    DestroyHandle();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

TControl* TControl::FromHandle(HWND hwnd)
{
    // GetPropA gives null for windows without the property, such as a message box's, so such
    // windows get default handling.
    return hwnd ? static_cast<TControl*>(GetPropA(hwnd, kControlProp)) : nullptr;
}

bool TControl::Focused() const
{
    return hwnd_ && GetFocus() == hwnd_;
}

void TControl::SetFocus()
{
    if (hwnd_)
        ::SetFocus(hwnd_);
}

bool TControl::IsTabStop() const
{
    // Visible, enabled and WS_TABSTOP are all required. IsWindowVisible is false under a hidden
    // ancestor, so controls on hidden pages are skipped.
    return hwnd_ && IsWindowVisible(hwnd_) && IsWindowEnabled(hwnd_) &&
           (GetWindowLongA(hwnd_, GWL_STYLE) & WS_TABSTOP);
}

TForm* TControl::ParentForm()
{
    TControl* c = this;
    // Climbs parent links to the root; whatever AsForm returns for that root is the result.
    while (c->parent_)
        c = c->parent_;
    return c->AsForm();
}

void TControl::LeaveFocus(bool hadFocus)
{
    // The system may already have taken the focus away (to the parent, or to nobody).
    HWND focus = GetFocus();
    // Leaves things alone when there is no parent or window, when the control never held the
    // focus, or when the focus already sits on another visible, enabled window that is neither
    // inside it nor its parent. Otherwise the focus moves.
    if (!parent_ || !hwnd_ || !(hadFocus || HasFocusIn(hwnd_)) ||
        (focus && focus != hwnd_ && !IsChild(hwnd_, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus) &&
         focus != ParentHandle()))
        return;
    // The nearest container that still has a tab stop takes the focus; else the form itself.
    for (TWinControl* p = parent_; p; p = p->parent_)
        if (p->FocusFirst())
            return;
    // No ancestor had a tab stop left, so the form window takes the focus.
    if (TForm* form = ParentForm(); form && form->Handle())
        ::SetFocus(form->Handle());
}

void TControl::SetAccessKey(char key)
{
    accessKey_ = key;
    // A deferred control keeps its old window text until SetDeferred(false) syncs it.
    if (hwnd_ && !deferred_)
        SetWindowTextA(hwnd_, WindowText().c_str());
}

std::string TControl::WindowText() const
{
    if (!accessKey_)
        return caption_;
    std::string text = caption_;
    // The access key's first case-insensitive match gets an ampersand: key 'a' turns "Save as"
    // into "S&ave as". Without a match the caption is returned as it is.
    const char lower = char(std::tolower((unsigned char)accessKey_));
    for (size_t i = 0; i < text.size(); ++i)
        if (std::tolower((unsigned char)text[i]) == lower) {
            text.insert(i, 1, '&');
            break;
        }
    return text;
}

HWND TControl::ParentHandle() const
{
    return parent_ ? parent_->Handle() : nullptr;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // Forms are held to MinWidth and MinHeight, in model pixels, here too. A SetBounds width of
    // 200 with MinWidth 300 becomes 300, the same floor that WM_GETMINMAXINFO gives when the user
    // drags.
    if (auto* form = dynamic_cast<TForm*>(this)) {
        width = std::max(width, form->MinWidth);
        height = std::max(height, form->MinHeight);
    }
    bool resized = width != width_ || height != height_;
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (hwnd_) {
        // WM_SIZE brings the children and the resize event along.
        MoveWindow(hwnd_, Sc(left), Sc(top), Sc(width), Sc(height), TRUE);
    } else if (dynamic_cast<TGraphicControl*>(this)) {
        // A windowless control has nothing to move. The whole parent is invalidated, so the next
        // WM_PAINT draws it in its new place and paints white over the old one.
        if (HWND parent = ParentHandle())
            InvalidateRect(parent, nullptr, FALSE);
    } else if (resized) {
        // A container without a window realigns its children against the new width_ and height_; a
        // form also runs OnResize, which normally comes with WM_SIZE.
        if (auto* container = dynamic_cast<TWinControl*>(this))
            container->AlignChildren();
        if (auto* form = dynamic_cast<TForm*>(this); form && form->OnResize)
            form->OnResize();
    }
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    // Read before ShowWindow, which may move the focus away while it hides the window.
    const bool hadFocus = HasFocusIn(hwnd_);
    // SW_SHOWNA shows the window without activating it.
    if (hwnd_)
        ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
    if (!visible)
        LeaveFocus(hadFocus);
}

void TControl::SetEnabled(bool enabled)
{
    enabled_ = enabled;
    const bool hadFocus = HasFocusIn(hwnd_);
    if (hwnd_)
        EnableWindow(hwnd_, enabled);
    if (!enabled)
        LeaveFocus(hadFocus);
}

void TControl::SetCaption(const std::string& caption)
{
    // An unchanged caption returns early, with no window text write.
    if (caption == caption_)
        return;
    caption_ = caption;
    if (hwnd_ && !deferred_)
        SetWindowTextA(hwnd_, WindowText().c_str());
}

void TControl::SetDeferred(bool deferred)
{
    // Ending deferral writes the current text to the window if it differs.
    deferred_ = deferred;
    if (!deferred)
        SyncWindow();
}

void TControl::SyncWindow()
{
    if (!hwnd_)
        return;
    // The text is compared first, so SetWindowText is called only when the window shows something
    // else.
    char current[1024];
    GetWindowTextA(hwnd_, current, sizeof current);
    const std::string text = WindowText();
    if (text != current)
        SetWindowTextA(hwnd_, text.c_str());
}

void TControl::SetBold(bool bold)
{
    bold_ = bold;
    // The font is resent with redraw on, so the text appears at its new weight at once.
    if (hwnd_)
        SendMessageA(hwnd_, WM_SETFONT, WPARAM(FontHandle()), TRUE);
}

void TControl::Repaint()
{
    // Invalidates and erases the window and its children, then paints them now instead of waiting
    // for the message loop.
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TControl::CreateHandle()
{
    if (hwnd_)
        return;
    CreateParams p;
    GetCreateParams(p);
    // WS_CHILD is always present; the visibility and enabled state set before creation are carried
    // into the style.
    DWORD style = WS_CHILD | p.style | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED);
    // The control pointer goes in as the creation parameter, which ContainerProc picks up at
    // WM_NCCREATE.
    hwnd_ = CreateWindowExA(p.exStyle, p.className, WindowText().c_str(), style, Sc(left_), Sc(top_), Sc(width_),
                            Sc(height_), ParentHandle(), nullptr, Instance(), static_cast<TControl*>(this));
    if (!hwnd_)
        return;
    // The property links a system-class window, such as BUTTON or EDIT, to its control; containers
    // already got it in ContainerProc.
    SetPropA(hwnd_, kControlProp, this);
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(FontHandle()), FALSE);
    // AfterCreate runs after the font is set, so subclasses load items, ranges and columns into a
    // finished window.
    AfterCreate();
}

void TControl::DestroyHandle()
{
    if (!hwnd_)
        return;
    HWND h = hwnd_;
    hwnd_ = nullptr; // stop dispatch first, then destroy
    // The property is removed before DestroyWindow, so notifications the parent reflects during
    // destruction find no control.
    RemovePropA(h, kControlProp);
    DestroyWindow(h);
}

// Declared here because WM_PAINT below uses it before its definition.
static void PaintContainer(TWinControl* self, HWND hwnd);

// ---------------------------------------------------------------------------------------------
// TWinControl: a window that holds controls and reflects their notifications back to them.

void TWinControl::RegisterContainerClass(const char* name, UINT classStyle)
{
    WNDCLASSEXA wc{sizeof(wc)};
    // A class already registered under this name is reused, and its first class style stays.
    if (GetClassInfoExA(Instance(), name, &wc))
        return;
    // CS_HREDRAW and CS_VREDRAW repaint the whole client area after a resize, so anchored
    // windowless controls are drawn again in their new places.
    wc.style = classStyle | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ContainerProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The executable's icon resource 1 is used if present; otherwise the system's application
    // icon.
    wc.hIcon = LoadIcon(Instance(), MAKEINTRESOURCE(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

void TWinControl::GetCreateParams(CreateParams& params)
{
    // Clipping keeps the container's painting off its child windows. WS_EX_CONTROLPARENT lets
    // dialog keyboard navigation step into the children.
    RegisterContainerClass("KelvaroContainer");
    params.className = "KelvaroContainer";
    params.style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.exStyle = WS_EX_CONTROLPARENT;
}

int TWinControl::ClientWidth() const
{
    RECT rc;
    // Client sizes come back in model pixels. Before the window exists the control's own width_
    // and height_ are used.
    if (hwnd_ && GetClientRect(hwnd_, &rc))
        return Unsc(rc.right);
    return width_;
}

int TWinControl::ClientHeight() const
{
    RECT rc;
    if (hwnd_ && GetClientRect(hwnd_, &rc))
        return Unsc(rc.bottom);
    return height_;
}

void TWinControl::AlignChildren()
{
    // Example: a right margin of 290 noted at width 400, with left 10 and width 100. At width 500,
    // akLeft|akRight gives width 200, and akRight alone gives left 110. Bottom anchoring works the
    // same way with heights.
    const int w = ClientWidth(), h = ClientHeight();
    for (TControl* c : children_) {
        // A child with no noted margins has no reference distance and is not moved.
        if (!c->marginsKnown_)
            continue;
        int left = c->left_, top = c->top_, width = c->width_, height = c->height_;
        if (c->Anchors & akRight) {
            if (c->Anchors & akLeft)
                width = std::max<int>(0, w - left - c->anchorMargins_.right);
            else
                left = w - width - c->anchorMargins_.right;
        }
        if (c->Anchors & akBottom) {
            if (c->Anchors & akTop)
                height = std::max<int>(0, h - top - c->anchorMargins_.bottom);
            else
                top = h - height - c->anchorMargins_.bottom;
        }
        // SetBounds is called only when something changed. For a child container with a window,
        // that leads through WM_SIZE to its own children.
        if (left != c->left_ || top != c->top_ || width != c->width_ || height != c->height_)
            c->SetBounds(left, top, width, height);
    }
}

TControl* TWinControl::FirstTabStop() const
{
    for (TControl* c : children_) {
        // A direct tab stop wins; otherwise a visible, enabled container is searched depth-first,
        // in list order.
        if (c->IsTabStop())
            return c;
        if (c->AsContainer() && c->hwnd_ && IsWindowVisible(c->hwnd_) && IsWindowEnabled(c->hwnd_))
            if (TControl* inner = static_cast<TWinControl*>(c)->FirstTabStop())
                return inner;
    }
    return nullptr;
}

bool TWinControl::FocusFirst()
{
    // Returns false when nothing can take the focus, so callers can fall back to the form window.
    TControl* c = FirstTabStop();
    if (!c)
        return false;
    c->SetFocus();
    return true;
}

void TWinControl::CreateHandle()
{
    // The container's window comes first, because children need it as their parent handle.
    TControl::CreateHandle();
    CreateChildren();
}

void TWinControl::CreateChildren()
{
    const int w = ClientWidth(), h = ClientHeight();
    for (TControl* c : children_) {
        // Margins are noted once, against the client size at creation: client 400x300 and a child
        // at (10,20) sized 100x30 give margins 290 and 250.
        if (!c->marginsKnown_) {
            c->anchorMargins_.right = w - (c->left_ + c->width_);
            c->anchorMargins_.bottom = h - (c->top_ + c->height_);
            c->marginsKnown_ = true;
        }
        c->CreateHandle();
    }
}

void TWinControl::DestroyHandle()
{
    // Children lose their windows and properties before the container's window goes.
    for (TControl* c : children_)
        c->DestroyHandle();
    TControl::DestroyHandle();
}

bool TWinControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_COMMAND:
        // Notification codes go to the control that sent them; lp 0 (menus, accelerators) is left
        // to default handling.
        if (TControl* c = lp ? FromHandle(HWND(lp)) : nullptr) {
            c->HandleCommand(HIWORD(wp));
            result = 0;
            return true;
        }
        break;
    case WM_NOTIFY: {
        // hwndFrom names the sending control, and whatever HandleNotify returns goes back to the
        // sender.
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (TControl* c = FromHandle(hdr->hwndFrom)) {
            result = c->HandleNotify(hdr);
            return true;
        }
        break;
    }
    case WM_NOTIFYFORMAT:
        // NFR_ANSI makes common controls send ANSI notifications such as LVN_GETDISPINFOA.
        result = NFR_ANSI;
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A scroll message from a child control carries the child in lp. The container's own
        // scroll bars send lp 0 and go to default handling.
        if (TControl* c = lp ? FromHandle(HWND(lp)) : nullptr) {
            c->HandleScroll(LOWORD(wp));
            result = 0;
            return true;
        }
        break;
    case WM_DRAWITEM: {
        // TRUE tells the system the item was drawn by the control's HandleDrawItem.
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        if (TControl* c = FromHandle(dis->hwndItem)) {
            c->HandleDrawItem(dis);
            result = TRUE;
            return true;
        }
        break;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        HDC dc = HDC(wp);
        // Static and button backgrounds are white. A label's TextColor overrides the text colour
        // unless it is CLR_INVALID.
        SetBkColor(dc, RGB(255, 255, 255));
        auto* label = dynamic_cast<TLabel*>(FromHandle(HWND(lp)));
        if (label && label->TextColor() != CLR_INVALID)
            SetTextColor(dc, label->TextColor());
        // A transparent label gets the null stock brush and TRANSPARENT mode, so the container's
        // painting shows behind the text.
        if (label && label->Transparent) {
            SetBkMode(dc, TRANSPARENT);
            result = LRESULT(GetStockObject(NULL_BRUSH));
        } else {
            result = LRESULT(Application->WhiteBrush());
        }
        return true;
    }
    case WM_ERASEBKGND:
        result = 1; // WM_PAINT fills everything
        return true;
    case WM_PAINT:
        // The background and all windowless controls are painted here, which is why WM_ERASEBKGND
        // does nothing.
        PaintContainer(this, hwnd_);
        result = 0;
        return true;
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED) {
            // A form keeps its outer size itself; other containers take the new client size from
            // lp, in model pixels.
            if (!dynamic_cast<TForm*>(this)) {
                width_ = Unsc(LOWORD(lp));
                height_ = Unsc(HIWORD(lp));
            }
            // Anchored children are realigned against the new client size; a minimized window
            // keeps the old layout.
            AlignChildren();
        }
        break;
    }
    return false;
}

LRESULT CALLBACK TWinControl::ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // The property and hwnd_ are set before CreateWindowEx returns, so messages sent during
    // creation already reach HandleMessage.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        if (auto* self = static_cast<TControl*>(cs->lpCreateParams)->AsContainer()) {
            SetPropA(hwnd, kControlProp, static_cast<TControl*>(self));
            self->hwnd_ = hwnd;
        }
    }
    TControl* control = FromHandle(hwnd);
    TWinControl* self = control ? control->AsContainer() : nullptr;
    // The property goes at the last message, but control was looked up just above, so WM_NCDESTROY
    // itself can still be handled.
    if (msg == WM_NCDESTROY)
        RemovePropA(hwnd, kControlProp);
    LRESULT result = 0;
    bool handled = false;
    // Once DestroyHandle has cleared hwnd_, messages go straight to DefWindowProc.
    if (self && self->hwnd_ == hwnd)
        Application->Guard([&] { handled = self->HandleMessage(msg, wp, lp, result); });
    return handled ? result : DefWindowProcA(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// Simple controls

void TLabel::GetCreateParams(CreateParams& params)
{
    // SS_NOPREFIX shows an ampersand literally. Centered takes precedence over WordWrap, and with
    // neither set the label stays on one line.
    params.className = "STATIC";
    params.style = SS_NOPREFIX | (Centered ? SS_CENTER : WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) |
                   (PathEllipsis ? SS_PATHELLIPSIS : 0);
}

void TButton::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    // Push buttons report clicks as BN_CLICKED through the parent's WM_COMMAND, which the
    // container reflects to HandleCommand.
    params.style = BS_PUSHBUTTON | WS_TABSTOP;
}

void TButton::HandleCommand(WORD code)
{
    if (code == BN_CLICKED)
        Click();
}

void TImageButton::GetCreateParams(CreateParams& params)
{
    // BS_OWNERDRAW makes the parent receive WM_DRAWITEM, which the container reflects to
    // HandleDrawItem.
    params.className = "BUTTON";
    params.style = BS_OWNERDRAW | WS_TABSTOP;
}

void TImageButton::HandleCommand(WORD code)
{
    if (code == BN_CLICKED)
        Click();
}

void TImageButton::HandleDrawItem(DRAWITEMSTRUCT* dis)
{
    // Layers: white fill, then the windowless siblings under the button, then Painter with the
    // pressed flag, then the focus rectangle inset by one pixel.
    FillRect(dis->hDC, &dis->rcItem, Application->WhiteBrush());
    if (parent_)
        parent_->PaintGraphicsUnder(this, dis->hDC); // the picture behind the button
    if (Painter)
        Painter(dis->hDC, dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
    if (dis->itemState & ODS_FOCUS) {
        RECT rc = dis->rcItem;
        InflateRect(&rc, -1, -1);
        DrawFocusRect(dis->hDC, &rc);
    }
}

void TButtonControl::SetState(bool checked)
{
    // Only the field and the window's check mark change; no event runs here.
    checked_ = checked;
    if (hwnd_)
        SendMessageA(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TCheckBox::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    params.style = BS_CHECKBOX | WS_TABSTOP;
}

void TCheckBox::SetChecked(bool checked)
{
    // Unchanged state returns early, so Click runs only when the box really flips.
    if (checked == checked_)
        return;
    SetState(checked);
    Click();
}

void TCheckBox::HandleCommand(WORD code)
{
    // BS_CHECKBOX is not an automatic style, so the window does not toggle itself; this toggle is
    // what changes it.
    if (code == BN_CLICKED)
        SetChecked(!checked_);
}

void TRadioButton::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    // BS_RADIOBUTTON is not automatic either; HandleCommand and SetChecked set the check marks
    // themselves.
    params.style = BS_RADIOBUTTON | WS_TABSTOP;
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    SetState(checked);
    // Unchecking leaves the siblings alone and runs no Click.
    if (!checked)
        return;
    // Every other sibling is told; TRadioButton's handler clears its own mark without a Click.
    if (parent_)
        for (TControl* c : parent_->Controls())
            if (c != this)
                c->RadioGroupChecked(this);
    Click();
}

void TRadioButton::RadioGroupChecked(TControl*)
{
    // Clears the mark through SetState, so an unchecked radio runs no Click.
    SetState(false);
}

bool TRadioButton::KeyDown(WORD key)
{
    // Down and Right step forward, Up and Left step back; any other key goes to the base handler.
    const int step = key == VK_DOWN || key == VK_RIGHT ? 1 : key == VK_UP || key == VK_LEFT ? -1 : 0;
    if (!step || !parent_)
        return TControl::KeyDown(key);
    std::vector<TControl*> group;
    // The group is the siblings in the radio group that have a visible window and are enabled;
    // this button itself is always included, so it is found below.
    for (TControl* c : parent_->Controls())
        if (c->InRadioGroup() && (c == this || (c->Handle() && IsWindowVisible(c->Handle()) && c->Enabled())))
            group.push_back(c);
    const auto at = std::find(group.begin(), group.end(), this) - group.begin();
    // Adding the size keeps the index non-negative: with four buttons and this at 0, Up gives (0 -
    // 1 + 4) % 4 = 3.
    auto* next = static_cast<TRadioButton*>(group[size_t((at + step + int(group.size())) % int(group.size()))]);
    next->SetFocus();
    // The focus moves first; checking then runs Click on the new button and clears the others.
    next->SetChecked(true);
    return true;
}

void TRadioButton::HandleCommand(WORD code)
{
    // Clicking an already checked radio changes nothing, since SetChecked returns early.
    if (code == BN_CLICKED)
        SetChecked(true);
}


void TGraphicControl::SetVisible(bool visible)
{
    // Both hiding and showing invalidate the control's rectangle, so the parent repaints that
    // spot.
    visible_ = visible;
    Invalidate();
}

void TGraphicControl::Invalidate()
{
    if (HWND parent = ParentHandle()) {
        // The rectangle is in screen pixels within the parent; erase is off because container
        // painting fills the background itself.
        RECT rc{Sc(left_), Sc(top_), Sc(left_ + width_), Sc(top_ + height_)};
        InvalidateRect(parent, &rc, FALSE);
    }
}

void TShape::Paint(HDC dc, const RECT& rc)
{
    HPEN pen = CreatePen(PS_SOLID, 1, PenColor);
    // With BrushClear the null stock brush is used and never deleted; an own brush is deleted
    // after drawing.
    HBRUSH brush = BrushClear ? HBRUSH(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(BrushColor);
    // The old pen and brush are selected back before the new ones are deleted, since GDI objects
    // still selected into a DC must not be deleted.
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (!BrushClear)
        DeleteObject(brush);
}

void TGroupBox::Paint(HDC dc, const RECT& rc)
{
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SIZE text{};
    GetTextExtentPoint32A(dc, caption_.data(), int(caption_.size()), &text);
    // The frame's top drops by half the caption height, so the etched line runs through the middle
    // of the caption.
    RECT frame{rc.left, rc.top + text.cy / 2, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!caption_.empty()) {
        // The caption box starts 8 model pixels in and is the text's width plus 4 wide. It is
        // filled white to cut the frame line, and the text is drawn 2 pixels in: at 96 DPI with
        // text 50 wide, the box spans left+8 to left+62 and the text starts at left+10.
        RECT label{rc.left + Sc(8), rc.top, rc.left + Sc(8) + text.cx + Sc(4), rc.top + text.cy};
        FillRect(dc, &label, Application->WhiteBrush());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(21, 66, 139));
        label.left += Sc(2);
        DrawTextA(dc, caption_.c_str(), -1, &label, DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, old);
}

void TGraphicLabel::Paint(HDC dc, const RECT& rc)
{
    HGDIOBJ old = SelectObject(dc, FontHandle());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Color);
    RECT r = rc;
    // One line, cut off with an ellipsis when the caption is wider than the control.
    DrawTextA(dc, caption_.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

void TWinControl::PaintGraphicsUnder(const TControl* child, HDC dc)
{
    for (TControl* c : children_) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        // The coordinates are relative to the child's own DC: a graphic at (10,10) under a button
        // at (30,20) is drawn from (-20,-10) in model pixels, so it lines up behind the button.
        RECT r{Sc(g->Left() - child->Left()), Sc(g->Top() - child->Top()), Sc(g->Left() - child->Left() + g->Width()),
               Sc(g->Top() - child->Top() + g->Height())};
        int saved = SaveDC(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        g->Paint(dc, r);
        RestoreDC(dc, saved);
    }
}

void TBevel::Paint(HDC dc, const RECT& rc)
{
    RECT r = rc;
    // DrawEdge takes a non-const rectangle, so a copy is passed.
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
}

// Paints the container's background and its windowless controls off screen, then copies.
static void PaintContainer(TWinControl* self, HWND hwnd)
{
    PAINTSTRUCT ps;
    // The whole client area gets a bitmap, but only windowless controls meeting rcPaint are drawn
    // and only rcPaint is copied to the screen.
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is at least 1x1, even for a client area of zero size.
    HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1));
    HGDIOBJ old = SelectObject(mem, bmp);
    FillRect(mem, &rc, Application->WhiteBrush());
    for (TControl* c : self->Controls()) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible())
            continue;
        RECT r{Sc(g->Left()), Sc(g->Top()), Sc(g->Left() + g->Width()), Sc(g->Top() + g->Height())};
        RECT hit;
        if (!IntersectRect(&hit, &r, &ps.rcPaint))
            continue;
        int saved = SaveDC(mem);
        IntersectClipRect(mem, r.left, r.top, r.right, r.bottom);
        Application->Guard([&] { g->Paint(mem, r); });
        RestoreDC(mem, saved);
    }
    // Only the part that needs painting is copied to the window.
    BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           mem, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    // The bitmap is selected out before deletion; a selected bitmap cannot be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

// ---------------------------------------------------------------------------------------------
// TListBox

void TListBox::GetCreateParams(CreateParams& params)
{
    params.className = "LISTBOX";
    // LBS_NOTIFY is needed for the LBN_SELCHANGE that HandleCommand reads. LBS_NOINTEGRALHEIGHT
    // keeps the exact height rather than rounding it to whole rows.
    params.style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
    params.exStyle = WS_EX_CLIENTEDGE;
}

void TListBox::AfterCreate()
{
    // Redraw is off while the items are added, so the list repaints once. LB_SETCURSEL with -1
    // leaves nothing selected.
    SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    for (const auto& s : items_)
        SendMessageA(hwnd_, LB_ADDSTRING, 0, LPARAM(s.c_str()));
    SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(itemIndex_), 0);
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
}

void TListBox::Add(const std::string& item)
{
    items_.push_back(item);
    // The list box is not sorted, so window indexes match items_ indexes.
    if (hwnd_)
        SendMessageA(hwnd_, LB_ADDSTRING, 0, LPARAM(item.c_str()));
}

void TListBox::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    if (hwnd_)
        SendMessageA(hwnd_, LB_DELETESTRING, WPARAM(index), 0);
    // Examples: five items with index 4 selected; deleting 4 gives -1. With 3 selected, deleting 1
    // gives 2, and deleting 3 gives -1.
    if (itemIndex_ >= Count())
        itemIndex_ = -1;
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
    if (hwnd_)
        SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(itemIndex_), 0);
}

void TListBox::Clear()
{
    items_.clear();
    itemIndex_ = -1;
    if (hwnd_)
        SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
}

void TListBox::SetItems(std::vector<std::string> items)
{
    // Clear empties the window and resets the selection; AfterCreate then refills the window and
    // applies that empty selection.
    Clear();
    items_ = std::move(items);
    if (hwnd_)
        AfterCreate();
}

void TListBox::SetItemIndex(int index)
{
    // Any index outside 0..Count()-1 becomes -1, which clears the selection.
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    if (hwnd_)
        SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(itemIndex_), 0);
}

void TListBox::HandleCommand(WORD code)
{
    // LB_GETCURSEL returns -1 when nothing is selected, so a cancelled selection leaves itemIndex_
    // at -1.
    if (code == LBN_SELCHANGE || code == LBN_SELCANCEL)
        itemIndex_ = int(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
}

// ---------------------------------------------------------------------------------------------
// TListView

void TListView::GetCreateParams(CreateParams& params)
{
    params.className = WC_LISTVIEWA;
    // LVS_OWNERDATA makes a virtual list: the window holds only the row count and asks for each
    // text through LVN_GETDISPINFO, which is answered from items_.
    params.style = LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP |
                   (ShowColumnHeaders ? 0 : LVS_NOCOLUMNHEADER);
    params.exStyle = WS_EX_CLIENTEDGE;
}

void TListView::AfterCreate()
{
    // Double buffering, tooltips for cut-off labels, and optional full-row selection.
    DWORD ex = LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | (RowSelect ? LVS_EX_FULLROWSELECT : 0);
    SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    for (size_t i = 0; i < Columns.size(); ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<char*>(Columns[i].Caption.c_str());
        col.cx = Sc(Columns[i].Width);
        col.iSubItem = int(i);
        // Columns are inserted in order; column i shows subitem i, where subitem 0 is the caption.
        SendMessageA(hwnd_, LVM_INSERTCOLUMNA, i, LPARAM(&col));
    }
    // The count is set after the columns, and a selection made before creation is applied last.
    SyncCount();
    if (selected_ >= 0)
        SetItemIndex(selected_);
}

void TListView::SyncCount()
{
    // While BeginUpdate is in force the count is not sent; EndUpdate sends it. The flags keep the
    // scroll position and avoid repainting every row.
    if (hwnd_ && !updating_)
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, items_.size(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

TListItem& TListView::Add(std::string caption)
{
    items_.push_back(TListItem{std::move(caption), {}, false, nullptr});
    // While updating or deferred only items_ grows; SyncWindow or EndUpdate brings the count in
    // later.
    if (hwnd_ && !updating_ && !deferred_) {
        SyncCount();
        int last = Count() - 1;
        // Only the new last row is redrawn.
        SendMessageA(hwnd_, LVM_REDRAWITEMS, last, last);
    }
    // The reference stays valid only until items_ next grows or shrinks, as with any std::vector.
    return items_.back();
}

void TListView::SyncWindow()
{
    if (!hwnd_ || updating_)
        return;
    // Example: the window shows 10 rows and items_ has 14, so the count is set and rows 10 to 13
    // are redrawn. With fewer items than rows, the whole window is invalidated.
    const int shown = int(SendMessageA(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    if (shown == Count())
        return;
    SyncCount();
    if (shown < Count())
        SendMessageA(hwnd_, LVM_REDRAWITEMS, shown, Count() - 1);
    else
        InvalidateRect(hwnd_, nullptr, TRUE);
}

void TListView::SetItem(int index, TListItem item)
{
    // index must lie in 0..Count()-1; only that row is redrawn.
    items_[size_t(index)] = std::move(item);
    if (hwnd_)
        SendMessageA(hwnd_, LVM_REDRAWITEMS, index, index);
}

void TListView::Refresh()
{
    if (hwnd_) {
        SyncCount();
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TListView::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    // Deleting always drops the remembered selection.
    selected_ = -1;
    if (hwnd_) {
        // The count is set without flags, and the whole list repaints because rows after index
        // have moved up.
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, items_.size(), 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TListView::Clear()
{
    items_.clear();
    selected_ = -1;
    if (hwnd_ && !updating_) {
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, 0, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TListView::BeginUpdate()
{
    // Calls nest: only the first BeginUpdate turns redraw off, and only the matching last
    // EndUpdate turns it back on. An EndUpdate with no open update is ignored.
    if (updating_++ == 0 && hwnd_)
        SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void TListView::EndUpdate()
{
    if (updating_ == 0 || --updating_ > 0)
        return;
    if (hwnd_) {
        // Additions made while updating are brought in here in one step, before redraw is turned
        // back on.
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, items_.size(), 0);
        SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

int TListView::ItemIndex() const
{
    // With a window the selection is read from it (-1 for none); without one, the remembered index
    // is returned.
    if (hwnd_)
        return int(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    return selected_;
}

void TListView::SetItemIndex(int index)
{
    selected_ = index >= 0 && index < Count() ? index : -1;
    if (!hwnd_)
        return;
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Index -1 applies to every row, so all selection and focus are cleared before the chosen row
    // gets both.
    SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    if (selected_ >= 0) {
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(selected_), LPARAM(&item));
    }
}

LRESULT TListView::HandleNotify(NMHDR* hdr)
{
    switch (hdr->code) {
    case LVN_GETDISPINFOA: {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
        int i = di->item.iItem;
        // Only text requests for existing rows are answered; others leave the buffer as the
        // control gave it.
        if (i < 0 || i >= Count() || !(di->item.mask & LVIF_TEXT))
            break;
        const TListItem& item = items_[size_t(i)];
        const std::string* text = nullptr;
        // Subitem 0 is the caption, and subitem n is SubItems[n-1]. A missing subitem, for example
        // 2 when only one exists, shows an empty string.
        if (di->item.iSubItem == 0)
            text = &item.Caption;
        else if (size_t(di->item.iSubItem - 1) < item.SubItems.size())
            text = &item.SubItems[size_t(di->item.iSubItem - 1)];
        // lstrcpynA cuts the text to cchTextMax characters, terminator included.
        lstrcpynA(di->item.pszText, text ? text->c_str() : "", di->item.cchTextMax);
        break;
    }
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        // Every state change, focus changes included, rereads the selection and runs OnSelectItem.
        if (nm->uChanged & LVIF_STATE) {
            selected_ = int(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            if (OnSelectItem)
                OnSelectItem();
        }
        break;
    }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TCheckListBox

void TCheckListBox::GetCreateParams(CreateParams& params)
{
    params.className = WC_LISTVIEWA;
    // An ordinary report view with one column and no header; unlike TListView it stores its own
    // rows.
    params.style = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP;
    params.exStyle = WS_EX_CLIENTEDGE;
}

static void SetCheckState(HWND lv, int i, bool checked)
{
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // With LVS_EX_CHECKBOXES, state image 1 is unchecked and 2 is checked.
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(lv, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&item));
}

void TCheckListBox::AfterCreate()
{
    // syncing_ makes HandleNotify ignore the LVN_ITEMCHANGED notifications that building the rows
    // causes.
    syncing_ = true;
    DWORD ex = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    LVCOLUMNA col{};
    col.mask = LVCF_WIDTH;
    // The column is the control's screen width less a vertical scroll bar and 4 pixels, so text
    // fits without horizontal scrolling.
    col.cx = Sc(width_) - GetSystemMetrics(SM_CXVSCROLL) - 4;
    SendMessageA(hwnd_, LVM_INSERTCOLUMNA, 0, LPARAM(&col));
    for (size_t i = 0; i < items_.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(items_[i].Caption.c_str());
        // Rows are inserted in order, so each lands at the same index as in items_.
        SendMessageA(hwnd_, LVM_INSERTITEMA, 0, LPARAM(&item));
        SetCheckState(hwnd_, int(i), items_[i].Checked);
    }
    syncing_ = false;
}

int TCheckListBox::Add(const std::string& text, void* data)
{
    // New items start unchecked and carry data in the item's last field.
    items_.push_back(TListItem{text, {}, false, data});
    int i = Count() - 1;
    if (hwnd_) {
        syncing_ = true;
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>(text.c_str());
        SendMessageA(hwnd_, LVM_INSERTITEMA, 0, LPARAM(&item));
        SetCheckState(hwnd_, i, false);
        syncing_ = false;
    }
    return i;
}

void TCheckListBox::Clear()
{
    items_.clear();
    itemIndex_ = -1;
    // items_ is emptied first, so any notification about old rows falls outside Count() and is
    // ignored.
    if (hwnd_)
        SendMessageA(hwnd_, LVM_DELETEALLITEMS, 0, 0);
}

void TCheckListBox::SetChecked(int i, bool checked)
{
    if (i < 0 || i >= Count())
        return;
    // Both model and window change, with syncing_ set so a programmatic change does not run
    // OnClickCheck.
    items_[size_t(i)].Checked = checked;
    if (hwnd_) {
        syncing_ = true;
        SetCheckState(hwnd_, i, checked);
        syncing_ = false;
    }
}

void TCheckListBox::SetItemIndex(int index)
{
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    // Index -1 changes only itemIndex_; the window's selection is left as it is.
    if (hwnd_ && itemIndex_ >= 0) {
        LVITEMA item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(itemIndex_), LPARAM(&item));
    }
}

LRESULT TCheckListBox::HandleNotify(NMHDR* hdr)
{
    if (hdr->code != LVN_ITEMCHANGED || syncing_)
        return 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    if (nm->iItem < 0 || nm->iItem >= Count() || !(nm->uChanged & LVIF_STATE))
        return 0;
    // The state image index sits in bits 12 to 15: a new state of 0x2000 shifts to 2, which means
    // checked.
    if ((nm->uNewState ^ nm->uOldState) & LVIS_STATEIMAGEMASK) {
        bool checked = ((nm->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        // OnClickCheck runs only when the check state really differs from the model.
        if (checked != items_[size_t(nm->iItem)].Checked) {
            items_[size_t(nm->iItem)].Checked = checked;
            if (OnClickCheck)
                OnClickCheck();
        }
    }
    // Gaining the selection updates itemIndex_ and runs OnSelect; losing it changes nothing here.
    if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
        itemIndex_ = nm->iItem;
        if (OnSelect)
            OnSelect();
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TTrackBar, TSpinEdit, TProgressBar, TMemo

void TTrackBar::GetCreateParams(CreateParams& params)
{
    params.className = TRACKBAR_CLASSA;
    // A horizontal track bar with tick marks and the pointer facing down.
    params.style = TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM | WS_TABSTOP;
}

void TTrackBar::AfterCreate()
{
    // The range is set without a redraw; the TRUE on TBM_SETPOS repaints once. Page Up and Page
    // Down move by 4.
    SendMessageA(hwnd_, TBM_SETRANGEMIN, FALSE, min_);
    SendMessageA(hwnd_, TBM_SETRANGEMAX, FALSE, max_);
    SendMessageA(hwnd_, TBM_SETPAGESIZE, 0, 4);
    SendMessageA(hwnd_, TBM_SETPOS, TRUE, position_);
}

void TTrackBar::SetRange(int min, int max)
{
    min_ = min;
    // A max below min is raised to min: SetRange(10, 5) gives 10..10. The position is then
    // clamped, and OnChange runs only if it moved.
    max_ = std::max(min, max);
    if (hwnd_)
        AfterCreate();
    SetPosition(std::clamp(position_, min_, max_));
}

void TTrackBar::SetPosition(int position)
{
    // The position is clamped before comparing, so out-of-range values that clamp to the current
    // position do nothing.
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    position_ = position;
    if (hwnd_)
        SendMessageA(hwnd_, TBM_SETPOS, TRUE, position_);
    if (OnChange)
        OnChange();
}

void TTrackBar::HandleScroll(WORD code)
{
    // Every scroll code rereads the window's position; SetPosition drops unchanged values.
    SetPosition(int(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)));
}

TSpinEdit::~TSpinEdit()
{
    // Virtual calls do not reach the derived class from the base destructor, so the spin edit
    // destroys its up-down window here itself.
    DestroyHandle();
}

void TSpinEdit::GetCreateParams(CreateParams& params)
{
    params.className = "EDIT";
    params.style = ES_AUTOHSCROLL | WS_TABSTOP;
    params.exStyle = WS_EX_CLIENTEDGE;
}

int TSpinEdit::Clamp(int v) const
{
    // Both limits 0 means no limit. With 1..10, 15 becomes 10.
    return MinValue == 0 && MaxValue == 0 ? v : std::clamp(v, MinValue, MaxValue);
}

void TSpinEdit::CreateHandle()
{
    if (hwnd_)
        return;
    // The caption is made from the value, so the edit is created showing the number.
    caption_ = std::to_string(value_);
    TControl::CreateHandle();
    if (!hwnd_)
        return;
    // The up-down is a sibling in the parent. UDS_ALIGNRIGHT attaches it to the edit's right side,
    // and UDS_SETBUDDYINT makes it write its number into the edit, which arrives here as
    // EN_CHANGE.
    updown_ = CreateWindowExA(0, UPDOWN_CLASSA, "",
                              WS_CHILD | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_SETBUDDYINT |
                                  (visible_ ? WS_VISIBLE : 0),
                              0, 0, 0, 0, ParentHandle(), nullptr, Instance(), nullptr);
    bool limited = !(MinValue == 0 && MaxValue == 0);
    SendMessageA(updown_, UDM_SETBUDDY, WPARAM(hwnd_), 0);
    SendMessageA(updown_, UDM_SETRANGE32, limited ? MinValue : INT_MIN + 1, limited ? MaxValue : INT_MAX);
    SendMessageA(updown_, UDM_SETPOS32, 0, value_);
}

void TSpinEdit::DestroyHandle()
{
    if (updown_) {
        // The up-down window is destroyed before the edit window.
        DestroyWindow(updown_);
        updown_ = nullptr;
    }
    TControl::DestroyHandle();
}

void TSpinEdit::SetVisible(bool visible)
{
    TControl::SetVisible(visible);
    // The up-down window follows the edit's visibility.
    if (updown_)
        ShowWindow(updown_, visible ? SW_SHOWNA : SW_HIDE);
}

void TSpinEdit::SetEnabled(bool enabled)
{
    TControl::SetEnabled(enabled);
    // The up-down window follows the edit's enabled state.
    if (updown_)
        EnableWindow(updown_, enabled);
}

void TSpinEdit::SetValue(int value)
{
    // The value is clamped before comparing; an unchanged value sets no text and runs no OnChange.
    value = Clamp(value);
    if (value == value_)
        return;
    value_ = value;
    caption_ = std::to_string(value_);
    if (hwnd_) {
        // syncing_ makes HandleCommand ignore the EN_CHANGE that this SetWindowText causes, so
        // OnChange runs once, below.
        syncing_ = true;
        SetWindowTextA(hwnd_, caption_.c_str());
        syncing_ = false;
    }
    if (OnChange)
        OnChange();
}

void TSpinEdit::HandleCommand(WORD code)
{
    if (code != EN_CHANGE || syncing_)
        return;
    char buf[32];
    GetWindowTextA(hwnd_, buf, sizeof buf);
    char* end = nullptr;
    // strtol takes the leading number: "12abc" gives 12. Text with no number at all, such as "" or
    // "-", leaves the value unchanged.
    long v = std::strtol(buf, &end, 10);
    if (end == buf)
        return; // not a number (yet): keep the value
    // The caption keeps the typed text as is. OnChange runs on every parsed change, even when
    // value_ stays the same.
    value_ = Clamp(int(v));
    caption_ = buf;
    if (OnChange)
        OnChange();
}

void TProgressBar::GetCreateParams(CreateParams& params)
{
    params.className = PROGRESS_CLASSA;
    // PBS_SMOOTH draws a continuous bar instead of blocks.
    params.style = PBS_SMOOTH;
}

void TProgressBar::AfterCreate()
{
    // The range goes in before the position, so the position is taken within the right range.
    SendMessageA(hwnd_, PBM_SETRANGE32, min_, max_);
    SendMessageA(hwnd_, PBM_SETPOS, position_, 0);
}

void TProgressBar::SetPosition(int position)
{
    // The position is always clamped; while deferred only the field changes until SyncWindow sends
    // it.
    position_ = std::clamp(position, min_, max_);
    if (hwnd_ && !deferred_)
        SendMessageA(hwnd_, PBM_SETPOS, position_, 0);
}

void TProgressBar::SyncWindow()
{
    if (hwnd_)
        SendMessageA(hwnd_, PBM_SETPOS, position_, 0);
}

void TProgressBar::StepAround()
{
    int next = position_ + 1;
    // Wraps before reaching max: with 0..10, 8 goes to 9, and 9 goes back to 0, so max itself is
    // never shown.
    SetPosition(next >= max_ ? min_ : next);
}

void TMemo::GetCreateParams(CreateParams& params)
{
    params.className = "EDIT";
    // A multi-line edit that scrolls vertically; ReadOnly adds ES_READONLY at creation only.
    params.style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | (ReadOnly ? ES_READONLY : 0);
    params.exStyle = WS_EX_CLIENTEDGE;
}

// ---------------------------------------------------------------------------------------------
// TNotebook

TPanel* TNotebook::AddPage(const std::string& name)
{
    // Pages are owned by the notebook's owner when there is one, otherwise by the notebook, and
    // they always have the notebook as parent.
    TComponent* owner = Owner() ? Owner() : this;
    auto* page = owner->Make<TPanel>(this);
    page->Name = name;
    // Each page fills the notebook and is anchored on all sides, so it keeps filling it when the
    // notebook resizes.
    page->SetBounds(0, 0, width_, height_);
    page->Anchors = akLeft | akTop | akRight | akBottom;
    // Only the page whose index equals pageIndex_ starts visible: with pageIndex_ 0, the first
    // page shows and later pages are hidden.
    page->SetVisible(int(pages_.size()) == pageIndex_);
    pages_.push_back(page);
    return page;
}

void TNotebook::SetPageIndex(int index)
{
    // Out-of-range indexes are ignored. Choosing the current page shows it again and hides the
    // rest.
    if (index < 0 || index >= PageCount())
        return;
    pageIndex_ = index;
    // Show the new page before hiding the old one: no flash of the empty notebook.
    pages_[size_t(index)]->SetVisible(true);
    for (int i = 0; i < PageCount(); ++i)
        if (i != index)
            pages_[size_t(i)]->SetVisible(false);
}

// ---------------------------------------------------------------------------------------------
// TNavBar

namespace {
// The height of each header, in model pixels.
constexpr int kHeaderHeight = 34;
}

void TNavBar::GetCreateParams(CreateParams& params)
{
    WNDCLASSEXA wc{sizeof(wc)};
    // The class is registered once per module, with a hand cursor and NavProc as its window
    // procedure.
    if (!GetClassInfoExA(Instance(), "KelvaroNavBar", &wc)) {
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = NavProc;
        wc.hInstance = Instance();
        wc.hCursor = LoadCursor(nullptr, IDC_HAND);
        wc.lpszClassName = "KelvaroNavBar";
        RegisterClassExA(&wc);
    }
    params.className = "KelvaroNavBar";
    params.style = WS_TABSTOP;
}

int TNavBar::PositionOf(int panelIndex) const
{
    for (size_t i = 0; i < Panels.size(); ++i)
        if (Panels[i].PanelIndex == panelIndex)
            return int(i);
    return -1;
}

void TNavBar::SelectNext(int step)
{
    const int n = int(Panels.size());
    if (n == 0)
        return;
    // A missing active panel counts as position 0. The double modulo handles negative steps: n 3,
    // at 0, step -1 gives 2.
    const int at = std::max(PositionOf(active_), 0);
    SetActivePanelIndex(Panels[size_t(((at + step) % n + n) % n)].PanelIndex);
}

bool TNavBar::KeyDown(WORD key)
{
    const int n = int(Panels.size());
    const int at = PositionOf(active_);
    int to = -1;
    // Arrow keys stop at the ends instead of wrapping: at 2 of 3, Down stays at 2. With no active
    // panel, Down goes to 0 and Up stays at 0.
    if (key == VK_DOWN || key == VK_RIGHT)
        to = std::min(at + 1, n - 1);
    else if (key == VK_UP || key == VK_LEFT)
        to = std::max(at - 1, 0);
    else if (key == VK_HOME)
        to = 0;
    else if (key == VK_END)
        to = n - 1;
    else
        return TControl::KeyDown(key);
    // The range check covers an empty bar; the key is still reported as handled.
    if (to >= 0 && to < n)
        SetActivePanelIndex(Panels[size_t(to)].PanelIndex);
    return true;
}

void TNavBar::SetActivePanelIndex(int index)
{
    // Reselecting the active panel neither repaints nor runs OnChange.
    if (index == active_)
        return;
    active_ = index;
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, FALSE);
    if (OnChange)
        OnChange();
}

int TNavBar::HeaderTop(size_t position) const
{
    // Headers are stacked at the bottom edge: height 400 with 3 panels puts position 0 at 298 and
    // position 2 at 366.
    return height_ - int(Panels.size() - position) * kHeaderHeight;
}

int TNavBar::HeaderAt(int y) const
{
    for (size_t i = 0; i < Panels.size(); ++i) {
        int top = HeaderTop(i);
        // y is in screen pixels, so header bounds are scaled before comparing.
        if (y >= Sc(top) && y < Sc(top + kHeaderHeight))
            return int(i);
    }
    return -1;
}

void DrawHorizontalLine(HDC dc, int left, int right, int y, COLORREF color)
{
    // A pen is created and deleted on each call. LineTo leaves out the end point, so the line
    // stops one pixel short of right.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillGradient(HDC dc, RECT rc, COLORREF from, COLORREF to, bool horizontal)
{
    // TRIVERTEX channels are 16-bit; shifting by 8 maps 0..255 onto 0..0xFF00.
    TRIVERTEX v[2] = {{rc.left, rc.top, COLOR16(GetRValue(from) << 8), COLOR16(GetGValue(from) << 8),
                       COLOR16(GetBValue(from) << 8), 0},
                      {rc.right, rc.bottom, COLOR16(GetRValue(to) << 8), COLOR16(GetGValue(to) << 8),
                       COLOR16(GetBValue(to) << 8), 0}};
    // One rectangle spans vertex 0 to vertex 1; the flag picks a left-to-right or top-to-bottom
    // fill.
    GRADIENT_RECT r{0, 1};
    GradientFill(dc, v, 2, &r, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void TNavBar::Paint(HDC dc)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    // The gradient covers the whole client area; later text is drawn without a background.
    FillGradient(dc, client, RGB(236, 242, 250), RGB(214, 226, 242));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(dc, Application->BoldFont());

    const TNavPanel* activePanel = nullptr;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const TNavPanel& p = Panels[i];
        bool active = p.PanelIndex == active_;
        if (active)
            activePanel = &p;
        RECT rc{0, Sc(HeaderTop(i)), client.right, Sc(HeaderTop(i) + kHeaderHeight)};
        // Active, hot (under the mouse) and normal headers each have their own gradient.
        if (active)
            FillGradient(dc, rc, RGB(255, 219, 117), RGB(247, 184, 64));
        else if (int(i) == hot_)
            FillGradient(dc, rc, RGB(255, 244, 204), RGB(255, 222, 140));
        else
            FillGradient(dc, rc, RGB(227, 237, 251), RGB(176, 199, 232));
        DrawHorizontalLine(dc, rc.left, rc.right, rc.top, RGB(120, 150, 195));
        if (p.DrawIcon)
            p.DrawIcon(dc, Sc(8), rc.top + (rc.bottom - rc.top - Sc(24)) / 2);
        RECT text = rc;
        text.left = Sc(40);
        SetTextColor(dc, RGB(21, 44, 84));
        SelectObject(dc, active ? Application->BoldFont() : Application->Font());
        DrawTextA(dc, p.Caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        // The focus rectangle is drawn only on the active header while the bar has the focus;
        // focus changes invalidate the bar.
        if (active && GetFocus() == hwnd_) {
            RECT focus = rc;
            InflateRect(&focus, -2, -2);
            focus.top += 1;
            DrawFocusRect(dc, &focus);
        }
    }

    // Above the headers goes the active panel's title, then its two sections.
    if (activePanel) {
        int y = Sc(10);
        const int margin = Sc(10);
        RECT title{margin, y, client.right - margin, y + Sc(40)};
        SelectObject(dc, Application->BoldFont());
        SetTextColor(dc, RGB(21, 44, 84));
        DrawTextA(dc, activePanel->Caption.c_str(), -1, &title, DT_WORDBREAK | DT_NOPREFIX);
        y += Sc(40);
        auto section = [&](const char* heading, const std::string& body) {
            RECT h{margin, y, client.right - margin, y + Sc(16)};
            SelectObject(dc, Application->BoldFont());
            SetTextColor(dc, RGB(32, 80, 150));
            DrawTextA(dc, heading, -1, &h, DT_SINGLELINE | DT_NOPREFIX);
            y += Sc(18);
            SelectObject(dc, Application->Font());
            SetTextColor(dc, RGB(40, 40, 40));
            // The body ends 6 pixels above the first header. DT_CALCRECT measures the full wrapped
            // height to advance y, while the visible text is clipped and ends with an ellipsis.
            RECT b{margin, y, client.right - margin, Sc(HeaderTop(0)) - Sc(6)};
            RECT measure = b;
            DrawTextA(dc, body.c_str(), -1, &measure, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            DrawTextA(dc, body.c_str(), -1, &b, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
            // Example at 96 DPI: a 3-line body 45 high advances y by 45 + 14 = 59.
            y += (measure.bottom - measure.top) + Sc(14);
        };
        section("Description", activePanel->Description);
        section("Remember...", activePanel->Remember);
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK TNavBar::NavProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // The property is set only after CreateWindowExA returns, so messages sent during creation get
    // default handling.
    auto* self = static_cast<TNavBar*>(FromHandle(hwnd)); // the class is registered for navigation bars only
    if (!self)
        return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = true;
    Application->Guard([&] {
        switch (msg) {
        case WM_ERASEBKGND:
            result = 1;
            break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT rc;
            GetClientRect(hwnd, &rc);
            HDC mem = CreateCompatibleDC(dc);
            // The whole client area is drawn off screen and copied at once on every paint.
            HBITMAP bmp = CreateCompatibleBitmap(dc, std::max<LONG>(rc.right, 1), std::max<LONG>(rc.bottom, 1));
            HGDIOBJ old = SelectObject(mem, bmp);
            self->Paint(mem);
            BitBlt(dc, 0, 0, rc.right, rc.bottom, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteObject(bmp);
            DeleteDC(mem);
            EndPaint(hwnd, &ps);
            break;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case WM_GETDLGCODE:
            // Arrow keys are delivered to the bar instead of being used by dialog navigation.
            result = DLGC_WANTARROWS;
            break;
        case WM_LBUTTONDOWN: {
            ::SetFocus(hwnd); // a switch made from the bar leaves the focus on the bar
            // A click above the headers only moves the focus; a click on a header also switches
            // panels.
            int i = self->HeaderAt(GET_Y_LPARAM(lp));
            if (i >= 0)
                self->SetActivePanelIndex(self->Panels[size_t(i)].PanelIndex);
            break;
        }
        case WM_MOUSEMOVE: {
            int i = self->HeaderAt(GET_Y_LPARAM(lp));
            if (i != self->hot_) {
                self->hot_ = i;
                InvalidateRect(hwnd, nullptr, FALSE);
                // Leave tracking is requested whenever the hot header changes, so WM_MOUSELEAVE
                // can clear the highlight.
                TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&tme);
            }
            break;
        }
        case WM_MOUSELEAVE:
            self->hot_ = -1;
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case WM_SIZE:
            // The model size is updated, and default handling still runs.
            self->width_ = Unsc(LOWORD(lp));
            self->height_ = Unsc(HIWORD(lp));
            handled = false;
            break;
        default:
            handled = false;
        }
    });
    return handled ? result : DefWindowProcA(hwnd, msg, wp, lp);
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* owner) : TWinControl(owner, nullptr)
{
    // Forms start hidden; SetVisible(true) creates and shows the window.
    visible_ = false;
}

TForm::~TForm()
{
    // The window goes before the components; icons are destroyed last.
    DestroyHandle();
    DestroyComponents(); // while the form can still be told that its controls go
    for (HICON icon : {Icon, SmallIcon})
        if (icon)
            DestroyIcon(icon);
}

void TForm::GetCreateParams(CreateParams& params)
{
    RegisterContainerClass("KelvaroForm", CS_DBLCLKS);
    params.className = "KelvaroForm";
    // Borderless forms are popups without a frame; others get a normal overlapped frame.
    params.style = Borderless ? WS_POPUP | WS_CLIPCHILDREN : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    // Tool windows stay off the taskbar, and other forms get a taskbar entry. DoubleBuffered adds
    // WS_EX_COMPOSITED.
    params.exStyle = WS_EX_CONTROLPARENT | (ToolWindow ? WS_EX_TOOLWINDOW : WS_EX_APPWINDOW) |
                     (DoubleBuffered ? WS_EX_COMPOSITED : 0);
}

void TForm::SetCaption(const std::string& caption)
{
    // A form's title is written straight through, with no access key and no deferral.
    caption_ = caption;
    if (hwnd_)
        SetWindowTextA(hwnd_, caption_.c_str());
}

void TForm::CreateHandle()
{
    if (hwnd_)
        return;
    // Application->Initialize runs before any form window is created.
    Application->Initialize();
    CreateParams p;
    GetCreateParams(p);
    // Centring happens in screen pixels: a work area 1920 wide and a width of 800 at 96 DPI give
    // left (1920 - 800) / 2 = 560. Negative results become 0.
    if (center_) {
        RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        left_ = Unsc(work.left + (work.right - work.left - Sc(width_)) / 2);
        top_ = Unsc(work.top + (work.bottom - work.top - Sc(height_)) / 2);
        if (left_ < 0)
            left_ = 0;
        if (top_ < 0)
            top_ = 0;
    }
    HWND owner = OwnerWindow ? OwnerWindow->Handle() : nullptr;
    // A form with no OwnerWindow is owned by the main form unless it is the main form, so it stays
    // above the main form.
    if (!owner && Application->MainForm() && Application->MainForm() != this)
        owner = Application->MainForm()->Handle();
    CreateWindowExA(p.exStyle, p.className, caption_.c_str(), p.style, Sc(left_), Sc(top_), Sc(width_), Sc(height_),
                    owner, nullptr, Instance(), static_cast<TControl*>(this)); // WM_NCCREATE stores hwnd_
    // If creation failed hwnd_ is still null, and nothing else is set up.
    if (!hwnd_)
        return;
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(Application->Font()), FALSE);
    if (Icon)
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, LPARAM(Icon));
    if (SmallIcon)
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, LPARAM(SmallIcon));
    // Children come after the form window, and the tooltip after the children, so AddTooltips
    // finds their handles.
    CreateChildren();
    tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                               0, 0, hwnd_, nullptr, Instance(), nullptr);
    // Setting a maximum width lets long hints wrap onto several lines.
    SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, 400);
    // The tooltip is active only when Application->ShowHint is set.
    SendMessageA(tooltip_, TTM_ACTIVATE, Application->ShowHint, 0);
    AddTooltips(this);
}

void TForm::AddTooltips(TWinControl* container)
{
    for (TControl* c : container->Controls()) {
        // Only created controls with a hint are added. TTF_SUBCLASS lets the tooltip watch the
        // control's mouse messages itself.
        if (!c->Hint().empty() && c->Handle()) {
            TOOLINFOA ti{};
            ti.cbSize = sizeof(ti);
            ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            ti.hwnd = hwnd_;
            ti.uId = UINT_PTR(c->Handle());
            ti.lpszText = const_cast<char*>(c->Hint().c_str());
            SendMessageA(tooltip_, TTM_ADDTOOLA, 0, LPARAM(&ti));
        }
        // Nested containers are searched too, so hints deep in panels are included.
        if (auto* inner = dynamic_cast<TWinControl*>(c))
            AddTooltips(inner);
    }
}

void TForm::DestroyHandle()
{
    // The tooltip goes before the control windows it refers to.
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
        // The window is created lazily, on the first show.
        if (!hwnd_)
            CreateHandle();
        visible_ = true;
        if (OnShow && !wasShown)
            OnShow();
        if (hwnd_ && !IsWindowVisible(hwnd_)) {
            // Placement over the owner happens only when the window goes from hidden to shown.
            if (CenterOnOwner)
                PlaceOverOwner();
            ShowWindow(hwnd_, SW_SHOW);
        }
        // The window paints at once instead of waiting for the message loop.
        if (hwnd_)
            UpdateWindow(hwnd_);
    } else {
        // OnHide runs only when the form was visible before.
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
    HWND owner = GetWindow(hwnd_, GW_OWNER);
    RECT outer, mine;
    // A hidden or minimized owner, or a failed lookup, leaves the form where it is.
    if (!owner || !IsWindowVisible(owner) || IsIconic(owner) || !GetWindowRect(owner, &outer) ||
        !GetWindowRect(hwnd_, &mine))
        return;
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    int x = outer.left + (outer.right - outer.left - w) / 2;
    int y = outer.top + (outer.bottom - outer.top - h) / 2;
    MONITORINFO mi{sizeof(mi)};
    if (GetMonitorInfoA(MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST), &mi)) {
        // Kept inside the owner's monitor work area: with work area 0..1920 and width 800, x 1500
        // becomes 1120.
        x = std::clamp<int>(x, mi.rcWork.left, std::max<int>(mi.rcWork.left, mi.rcWork.right - w));
        y = std::clamp<int>(y, mi.rcWork.top, std::max<int>(mi.rcWork.top, mi.rcWork.bottom - h));
    }
    SetWindowPos(hwnd_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND TForm::RepairFocus()
{
    HWND focus = GetFocus();
    // Focus outside this form is returned untouched.
    if (!hwnd_ || !focus || (focus != hwnd_ && !IsChild(hwnd_, focus)))
        return focus;
    // Focus stuck on a hidden or disabled child moves to the first tab stop, or else to the form
    // window.
    if (focus != hwnd_ && (!IsWindowVisible(focus) || !IsWindowEnabled(focus))) {
        if (!FocusFirst())
            ::SetFocus(hwnd_);
    }
    return GetFocus();
}

void TForm::Close()
{
    // Closing goes through WM_CLOSE so that both paths behave the same; without a window only
    // OnClose runs.
    if (hwnd_)
        SendMessageA(hwnd_, WM_CLOSE, 0, 0);
    else if (OnClose)
        OnClose();
}

bool TForm::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    // OnMessage sees each message first, and returning true ends handling there.
    if (OnMessage && OnMessage(msg, wp, lp, result))
        return true;
    switch (msg) {
    case WM_ACTIVATE:
        // The focus goes back where it was before a message box, a dialog or another window
        // took it; the first time to ActiveControl or the first tab stop.
        if (LOWORD(wp) == WA_INACTIVE) {
            // The focused child is remembered when the form deactivates.
            HWND focus = GetFocus();
            if (focus && IsChild(hwnd_, focus))
                savedFocus_ = focus;
        } else if (!HIWORD(wp)) {
            HWND back = savedFocus_;
            if (!back && ActiveControl)
                back = ActiveControl->Handle();
            // The saved window must still exist, belong to this form, and be visible and enabled;
            // otherwise the first tab stop or the form window takes the focus.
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
            // Escape clicks CancelButton only when it is a visible, enabled tab stop; Escape is
            // consumed either way.
            if (CancelButton && CancelButton->IsTabStop())
                CancelButton->HandleCommand(BN_CLICKED);
            result = 0;
            return true;
        }
        // Enter: a focused push button clicks itself (the focus is never on a hidden one here).
        if (lp == 0 && LOWORD(wp) == IDOK) {
            HWND focus = GetFocus();
            char cls[16] = "";
            // BS_TYPEMASK isolates the button type, so check boxes and radio buttons with focus do
            // not click on Enter.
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
        // closing_ makes a Close called from inside OnClose return at once instead of running
        // OnClose again.
        if (closing_)
            return true;
        closing_ = true;
        if (OnClose)
            OnClose();
        closing_ = false;
        // Closing the main form destroys its window and ends the application; any other form is
        // only hidden.
        if (Application->MainForm() == this) {
            DestroyHandle();
            Application->Terminate();
        } else {
            Hide();
        }
        result = 0;
        return true;
    case WM_GETMINMAXINFO: {
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        // A zero minimum leaves the system's default tracking size.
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
        // Forms store their outer rectangle in model pixels; a minimized form keeps its last
        // normal bounds.
        if (wp != SIZE_MINIMIZED && GetWindowRect(hwnd_, &rc) && !IsIconic(hwnd_)) {
            left_ = Unsc(rc.left);
            top_ = Unsc(rc.top);
            width_ = Unsc(rc.right - rc.left);
            height_ = Unsc(rc.bottom - rc.top);
        }
        if (msg == WM_SIZE) {
            // The base handler realigns the children; OnResize then runs unless the form was
            // minimized.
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
