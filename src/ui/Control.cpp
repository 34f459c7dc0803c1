// The control base and the container: windows, bounds, focus, colours, painting, and the
// notifications a container reflects back to its controls.
#include "ui/Controls.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <unordered_map>

#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* owner, TWinControl* parent) : TComponent(owner), parent_(parent)
{
    // A control with a parent joins the end of the parent's children list. That order later sets
    // window creation, the painting of windowless controls and the search for the first tab stop.
    if (parent_)
        parent_->children_.push_back(this);
}

TControl::~TControl()
{
    // The window goes before the control leaves its parent's list. DestroyHandle clears hwnd_ and
    // the table entry first, so notifications the parent reflects while the window dies find no
    // control.
    DestroyHandle();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

namespace {

// Which control each window of ours belongs to. Every message the loop delivers and every
// message of a container looks its window up here; a window property would cost two trips to
// the Wine server each time (the name's atom, then the property). Not the windows' user data:
// windows of others (message boxes, the file dialog) pass through the same message loop.
class TWindowTable {
public:
    // Set overwrites any earlier entry for the same handle. A container is registered both in
    // ContainerProc at WM_NCCREATE and again in CreateHandle, and still ends up with one entry.
    void Set(HWND hwnd, TControl* control)
    {
        // Each operation locks the map only for its own lookup or change. The pointer that Find
        // returns is used after the lock is released.
        std::lock_guard lock(mutex_);
        controls_[hwnd] = control;
    }
    void Remove(HWND hwnd)
    {
        std::lock_guard lock(mutex_);
        controls_.erase(hwnd);
    }
    TControl* Find(HWND hwnd)
    {
        std::lock_guard lock(mutex_);
        const auto it = controls_.find(hwnd);
        return it == controls_.end() ? nullptr : it->second;
    }

private:
    std::mutex mutex_;
    std::unordered_map<HWND, TControl*> controls_;
};

// A function-local static: it is built on first use and shared by every control.
TWindowTable& Windows()
{
    static TWindowTable table;
    return table;
}

} // namespace

TControl* TControl::FromHandle(HWND hwnd)
{
    // A null handle returns null without taking the lock. A window with no entry, such as a
    // message box, also yields null, so reflection skips it.
    return hwnd ? Windows().Find(hwnd) : nullptr;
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
    // A tab stop needs a window that is visible, enabled and created with WS_TABSTOP.
    // IsWindowVisible also fails when any ancestor is hidden, so controls on a hidden page never
    // qualify.
    return hwnd_ && IsWindowVisible(hwnd_) && IsWindowEnabled(hwnd_) &&
           (GetWindowLongA(hwnd_, GWL_STYLE) & WS_TABSTOP);
}

TForm* TControl::ParentForm()
{
    TControl* c = this;
    // Follows parent links up to the topmost control; the result is whatever AsForm makes of that
    // root.
    while (c->parent_)
        c = c->parent_;
    return c->AsForm();
}

void TControl::LeaveFocus(bool hadFocus)
{
    // The system may already have taken the focus away (to the parent, or to nobody).
    HWND focus = GetFocus();
    // Nothing happens if the control has no parent or window, or if neither it nor a descendant
    // held the focus. Nothing happens either if the focus already sits on another visible, enabled
    // window outside it that is not the parent. Focus on the parent, on a hidden or disabled
    // window, or on nobody counts as lost and is moved.
    if (!parent_ || !hwnd_ || !(hadFocus || HasFocusIn(hwnd_)) ||
        (focus && focus != hwnd_ && !IsChild(hwnd_, focus) && IsWindowVisible(focus) && IsWindowEnabled(focus) &&
         focus != ParentHandle()))
        return;
    // The nearest container that still has a tab stop takes the focus; else the form itself.
    for (TWinControl* p = parent_; p; p = p->parent_)
        if (p->FocusFirst())
            return;
    // Reached only when no ancestor has a tab stop left. The form window itself then takes the
    // focus, so the focus stays inside the form.
    if (TForm* form = ParentForm(); form && form->Handle())
        ::SetFocus(form->Handle());
}

void TControl::SetAccessKey(char key)
{
    accessKey_ = key;
    // While deferred_ is set the window text is left alone; SetDeferred(false) later brings it in
    // line through SyncWindow.
    if (hwnd_ && !deferred_)
        SetWindowTextA(hwnd_, WindowText().c_str());
}

std::string TControl::WindowText() const
{
    if (!accessKey_)
        return caption_;
    std::string text = caption_;
    // Only the first matching letter is marked, and the match ignores case. Example: caption "Save
    // as" with key 'A' gives "S&ave as". If no letter matches, the caption comes back unchanged.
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
    return parent_ ? parent_->hwnd_ : nullptr;
}

HWND TControl::HandleNeeded() const
{
    // Only the nearest deferring ancestor is asked to create its children. hwnd_ may still be null
    // afterwards, for instance when a hidden container between the two defers its own children.
    for (TWinControl* p = parent_; p; p = p->parent_)
        if (p->childrenDeferred_) {
            p->CreateDeferredChildren();
            break;
        }
    return hwnd_;
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    // ConstrainSize may change the requested size before the comparison. resized ignores left and
    // top, so a pure move skips WindowResized and child alignment.
    ConstrainSize(width, height);
    bool resized = width != width_ || height != height_;
    left_ = left, top_ = top, width_ = width, height_ = height;
    if (hwnd_) {
        // WM_SIZE brings the children and the resize event along.
        MoveWindow(hwnd_, Sc(left), Sc(top), Sc(width), Sc(height), TRUE);
        if (resized)
            WindowResized();
    } else {
        // Without a window no WM_SIZE arrives, so this hook does the work that message would do;
        // for a container that means realigning its children.
        BoundsChangedWithoutWindow(resized);
    }
}

void TWinControl::BoundsChangedWithoutWindow(bool resized)
{
    if (resized)
        AlignChildren();
}

HBRUSH TControl::PrepareColors(HDC dc)
{
    SetBkColor(dc, RGB(255, 255, 255));
    return Application->WhiteBrush();
}

HBRUSH TLabel::PrepareColors(HDC dc)
{
    // The base call sets the white background colour. A label then overrides the text colour
    // unless Color is CLR_INVALID.
    TControl::PrepareColors(dc);
    if (Color != CLR_INVALID)
        SetTextColor(dc, Color);
    if (!Transparent)
        return Application->WhiteBrush();
    SetBkMode(dc, TRANSPARENT);
    // A transparent label returns the null stock brush and sets TRANSPARENT mode, so the parent's
    // painting behind the text stays visible.
    return HBRUSH(GetStockObject(NULL_BRUSH));
}

void TControl::SetVisible(bool visible)
{
    visible_ = visible;
    // hadFocus is read before ShowWindow hides the window, because hiding can move the focus and
    // HasFocusIn would then answer false.
    const bool hadFocus = HasFocusIn(hwnd_);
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
    if (caption == caption_)
        return;
    caption_ = caption;
    if (hwnd_ && !deferred_)
        SetWindowTextA(hwnd_, WindowText().c_str());
}

void TControl::SetDeferred(bool deferred)
{
    deferred_ = deferred;
    if (!deferred)
        SyncWindow();
}

void TControl::SyncWindow()
{
    if (!hwnd_)
        return;
    // The text is written only when it differs from what the window shows now, which saves a
    // needless SetWindowText when nothing changed.
    char current[1024];
    GetWindowTextA(hwnd_, current, sizeof current);
    const std::string text = WindowText();
    if (text != current)
        SetWindowTextA(hwnd_, text.c_str());
}

void TControl::SetBold(bool bold)
{
    bold_ = bold;
    if (hwnd_)
        SendMessageA(hwnd_, WM_SETFONT, WPARAM(FontHandle()), TRUE);
}

void TControl::Repaint()
{
    if (hwnd_)
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TControl::CreateHandle()
{
    if (hwnd_)
        return;
    CreateParams p;
    GetCreateParams(p);
    // WS_CHILD is always added. Visibility and the enabled state come from the fields, so changes
    // made before creation carry over into the new window.
    DWORD style = WS_CHILD | p.style | (visible_ ? WS_VISIBLE : 0) | (enabled_ ? 0 : WS_DISABLED);
    // The control pointer is passed as the creation parameter; ContainerProc reads it at
    // WM_NCCREATE to link a container window before its first messages.
    hwnd_ = CreateWindowExA(p.exStyle, p.className, WindowText().c_str(), style, Sc(left_), Sc(top_), Sc(width_),
                            Sc(height_), ParentHandle(), nullptr, Instance(), static_cast<TControl*>(this));
    if (!hwnd_)
        return;
    // ContainerProc has already stored containers. This entry covers system classes such as
    // BUTTON, whose window procedure never touches the table.
    Windows().Set(hwnd_, this);
    // The font is set without a redraw because the window is new. AfterCreate then lets each
    // subclass load its content into the window.
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(FontHandle()), FALSE);
    AfterCreate();
}

void TControl::DpiChanged()
{
    if (!hwnd_)
        return;
    SendMessageA(hwnd_, WM_SETFONT, WPARAM(FontHandle()), FALSE);
    // The stored model bounds are rescaled with the new DPI factor and the window is moved without
    // repainting; WindowResized then lets the control react to its new pixel size.
    MoveWindow(hwnd_, Sc(left_), Sc(top_), Sc(width_), Sc(height_), FALSE);
    WindowResized();
}

void TWinControl::DpiChanged()
{
    // The container first rescales itself, then each child through its own override, so nested
    // containers recurse down the whole tree.
    TControl::DpiChanged();
    for (TControl* c : children_)
        c->DpiChanged();
}

void TControl::DestroyHandle()
{
    if (!hwnd_)
        return;
    HWND h = hwnd_;
    hwnd_ = nullptr; // stop dispatch first, then destroy
    Windows().Remove(h);
    DestroyWindow(h);
}

// ---------------------------------------------------------------------------------------------
// TWinControl: a window that holds controls and reflects their notifications back to them.

void TWinControl::RegisterContainerClass(const char* name, UINT classStyle)
{
    WNDCLASSEXA wc{sizeof(wc)};
    // A class name is registered once per module. Later calls find it and return, so the
    // classStyle of the first call stands.
    if (GetClassInfoExA(Instance(), name, &wc))
        return;
    wc.style = classStyle | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ContainerProc;
    wc.hInstance = Instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // The executable's icon resource 1 is used when present; otherwise the system's application
    // icon.
    wc.hIcon = LoadIcon(Instance(), MAKEINTRESOURCE(1));
    if (!wc.hIcon)
        wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
    wc.lpszClassName = name;
    RegisterClassExA(&wc);
}

void TWinControl::GetCreateParams(CreateParams& params)
{
    RegisterContainerClass("KelvaroContainer");
    params.className = "KelvaroContainer";
    params.style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.exStyle = WS_EX_CONTROLPARENT;
}

int TWinControl::ClientWidth() const
{
    RECT rc;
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
    // Example: margins noted at client width 400 for a child with left 10 and width 100 give a
    // right margin of 290. At width 500, akLeft|akRight gives width 500 - 10 - 290 = 200, and
    // akRight alone gives left 500 - 100 - 290 = 110. A negative stretched size becomes 0.
    const int w = ClientWidth(), h = ClientHeight();
    for (TControl* c : children_) {
        // Children whose margins were never noted stay where they are, since there is no reference
        // distance for them yet.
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
        if (left != c->left_ || top != c->top_ || width != c->width_ || height != c->height_)
            c->SetBounds(left, top, width, height);
    }
}

TControl* TWinControl::FirstTabStop() const
{
    for (TControl* c : children_) {
        if (c->IsTabStop())
            return c;
        // A container that is not a tab stop itself is searched depth-first, but only if its
        // window is visible and enabled. Children are searched in list order.
        if (c->AsContainer() && c->hwnd_ && IsWindowVisible(c->hwnd_) && IsWindowEnabled(c->hwnd_))
            if (TControl* inner = static_cast<TWinControl*>(c)->FirstTabStop())
                return inner;
    }
    return nullptr;
}

bool TWinControl::FocusFirst()
{
    TControl* c = FirstTabStop();
    if (!c)
        return false;
    c->SetFocus();
    return true;
}

TWinControl::~TWinControl()
{
    // Any pending deferral is withdrawn from the application before the container object goes
    // away.
    StopDeferring();
}

void TWinControl::StopDeferring()
{
    if (!childrenDeferred_)
        return;
    childrenDeferred_ = false;
    if (Application)
        Application->ForgetDeferred(this);
}

void TWinControl::CreateHandle()
{
    TControl::CreateHandle();
    // A hidden container with DeferWhileHidden gets no child windows yet and the application is
    // told to create them later. The empty-list check keeps containers without children off that
    // list.
    if (hwnd_ && DeferWhileHidden && !visible_ && !childrenDeferred_ && !children_.empty()) {
        // The distances are those of now, as if the windows were made now: the page may be
        // resized (with its form) before they are.
        NoteMargins();
        childrenDeferred_ = true;
        Application->DeferChildren(this);
        return;
    }
    CreateChildren();
}

bool TWinControl::CreateDeferredChildren()
{
    // StopDeferring runs before CreateChildren, so a nested HandleNeeded call finds the flag
    // already cleared and does not start a second round of creation.
    if (!childrenDeferred_)
        return false;
    StopDeferring();
    CreateChildren();
    // The form's tooltips were set up before these windows existed, so the late children are
    // registered with the form now.
    if (TForm* form = ParentForm())
        form->AddTooltips(this);
    return true;
}

void TWinControl::SetVisible(bool visible)
{
    // Children are created before the container is shown, so it appears with its controls already
    // in place.
    if (visible)
        CreateDeferredChildren();
    TControl::SetVisible(visible);
}

void TWinControl::NoteMargin(TControl* c, int clientWidth, int clientHeight)
{
    if (c->marginsKnown_)
        return;
    // Example: client 400x300 and a child at left 10, top 20, size 100x30 give a right margin of
    // 290 and a bottom margin of 250. Only the first call counts; later ones keep these values.
    c->anchorMargins_.right = clientWidth - (c->left_ + c->width_);
    c->anchorMargins_.bottom = clientHeight - (c->top_ + c->height_);
    c->marginsKnown_ = true;
}

void TWinControl::CreateChildren()
{
    const int w = ClientWidth(), h = ClientHeight();
    for (TControl* c : children_) {
        // Each child's margins are noted just before its window is made, against the client size
        // at that moment.
        NoteMargin(c, w, h);
        c->CreateHandle();
    }
}

void TWinControl::NoteMargins()
{
    const int w = ClientWidth(), h = ClientHeight();
    for (TControl* c : children_) {
        NoteMargin(c, w, h);
        // Recurses so nested children also get margins from the sizes before deferral. A nested
        // container without a window uses its width_ and height_ as client size.
        if (TWinControl* inner = c->AsContainer())
            inner->NoteMargins();
    }
}

void TWinControl::DestroyHandle()
{
    // Deferral is cancelled first so the container leaves the pending list. Children lose their
    // windows and table entries before the container's own window is destroyed.
    StopDeferring();
    for (TControl* c : children_)
        c->DestroyHandle();
    TControl::DestroyHandle();
}

// Paints the container's background and its windowless controls off screen, then copies.
void TWinControl::PaintWindow()
{
    // Only windowless controls whose rectangles meet the band's dirty part are painted. Each is
    // clipped to its own rectangle between SaveDC and RestoreDC, and each Paint runs inside
    // Application->Guard, as message handling does.
    detail::PaintBuffered(hwnd_, [this](HDC dc, const RECT& client, const RECT& dirty) {
        FillRect(dc, &client, Application->WhiteBrush());
        for (TControl* c : children_) {
            TGraphicControl* g = c->AsGraphic();
            if (!g || !g->Visible())
                continue;
            RECT r{Sc(g->Left()), Sc(g->Top()), Sc(g->Left() + g->Width()), Sc(g->Top() + g->Height())};
            RECT hit;
            if (!IntersectRect(&hit, &r, &dirty))
                continue;
            int saved = SaveDC(dc);
            IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
            Application->Guard([&] { g->Paint(dc, r); });
            RestoreDC(dc, saved);
        }
    });
}

bool TWinControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)
{
    switch (msg) {
    case WM_COMMAND:
        // A control's WM_COMMAND carries its window in lp. Commands with lp 0, and windows without
        // a control, fall through to default handling.
        if (TControl* c = lp ? FromHandle(HWND(lp)) : nullptr) {
            c->HandleCommand(HIWORD(wp));
            result = 0;
            return true;
        }
        break;
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lp);
        if (TControl* c = FromHandle(hdr->hwndFrom)) {
            result = c->HandleNotify(hdr);
            return true;
        }
        break;
    }
    // Answering NFR_ANSI makes common controls send the ANSI notification forms, such as
    // LVN_GETDISPINFOA.
    case WM_NOTIFYFORMAT:
        result = NFR_ANSI;
        return true;
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (TControl* c = lp ? FromHandle(HWND(lp)) : nullptr) {
            c->HandleScroll(LOWORD(wp));
            result = 0;
            return true;
        }
        break;
    case WM_DRAWITEM: {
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
        TControl* c = FromHandle(HWND(lp));
        // A window with no control behind it still gets the base white colours and brush.
        result = LRESULT(c ? c->PrepareColors(dc) : TControl::PrepareColors(dc));
        return true;
    }
    case WM_ERASEBKGND:
        result = 1; // WM_PAINT fills everything
        return true;
    case WM_PAINT:
        PaintWindow();
        result = 0;
        return true;
    case WM_SIZE:
        if (wp != SIZE_MINIMIZED) {
            if (!AsForm()) { // a form's size is its outer size, kept by the form
                // Client sizes are stored in model pixels; at 144 DPI a client width of 600
                // becomes 400.
                width_ = Unsc(LOWORD(lp));
                height_ = Unsc(HIWORD(lp));
            }
            AlignChildren();
        }
        break;
    }
    return false;
}

LRESULT CALLBACK TWinControl::ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        // The table entry and hwnd_ are set before CreateWindowEx returns, so messages sent during
        // creation (WM_CREATE, the first WM_SIZE) already reach HandleMessage.
        if (auto* self = static_cast<TControl*>(cs->lpCreateParams)->AsContainer()) {
            Windows().Set(hwnd, static_cast<TControl*>(self));
            self->hwnd_ = hwnd;
        }
    }
    TControl* control = FromHandle(hwnd);
    TWinControl* self = control ? control->AsContainer() : nullptr;
    // The entry goes at WM_NCDESTROY, but control was looked up just before, so this last message
    // still reaches HandleMessage if hwnd_ still matches.
    if (msg == WM_NCDESTROY)
        Windows().Remove(hwnd);
    LRESULT result = 0;
    bool handled = false;
    // The hwnd_ check passes messages on to DefWindowProc once DestroyHandle has cleared hwnd_.
    if (self && self->hwnd_ == hwnd)
        Application->Guard([&] { handled = self->HandleMessage(msg, wp, lp, result); });
    return handled ? result : DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace ui
