// The navigation bar.
#include "ui/Controls.h"

#include <windowsx.h>
#include <algorithm>

#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TNavBar

namespace {
// Header height in unscaled units. The headers stack at the bottom of the bar.
constexpr int kHeaderHeight = 34;
}

void TNavBar::GetCreateParams(CreateParams& params)
{
    WNDCLASSEXA wc{sizeof(wc)};
    // The class is registered on first use and shared by every navigation bar after that.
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
    // If the active panel is not in the list, stepping starts from position 0.
    const int at = std::max(PositionOf(active_), 0);
    // Steps wrap both ways. With 4 panels at position 0, step -1 gives ((0 - 1) % 4 + 4) % 4 = 3.
    SetActivePanelIndex(Panels[size_t(((at + step) % n + n) % n)].PanelIndex);
}

bool TNavBar::KeyDown(WORD key)
{
    const int n = int(Panels.size());
    const int at = PositionOf(active_);
    int to = -1;
    // Arrows stop at the ends instead of wrapping, and Home and End jump there. With no panels
    // every target falls outside 0..n-1, so nothing changes, but the key is still taken.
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
    if (to >= 0 && to < n)
        SetActivePanelIndex(Panels[size_t(to)].PanelIndex);
    return true;
}

void TNavBar::SetActivePanelIndex(int index)
{
    if (index == active_)
        return;
    active_ = index;
    // FALSE skips erasing, since Paint fills the whole client area.
    if (hwnd_)
        InvalidateRect(hwnd_, nullptr, FALSE);
    if (OnChange)
        OnChange();
}

int TNavBar::HeaderTop(size_t position) const
{
    // Headers are bottom-aligned, with position 0 the topmost. For example, height_ 400 with 3
    // panels puts position 0 at 400 - 3*34 = 298 and position 2 at 366.
    return height_ - int(Panels.size() - position) * kHeaderHeight;
}

int TNavBar::HeaderAt(int y) const
{
    for (size_t i = 0; i < Panels.size(); ++i) {
        int top = HeaderTop(i);
        if (y >= Sc(top) && y < Sc(top + kHeaderHeight))
            return int(i);
    }
    return -1;
}

RECT TNavBar::HeaderRect(size_t position, int clientWidth) const
{
    return RECT{0, Sc(HeaderTop(position)), clientWidth, Sc(HeaderTop(position) + kHeaderHeight)};
}

RECT TNavBar::CaptionRoom(size_t position, int clientWidth) const
{
    RECT text = HeaderRect(position, clientWidth);
    text.left = Sc(36); // beside the icon
    text.right -= Sc(3);
    return text;
}

HFONT TNavBar::SelectCaptionFont(HDC dc, size_t position, int room) const
{
    // The active panel's caption is bold. One that its line cannot hold (a long caption at some
    // scales) is drawn in the same font made narrower, never wrapped onto a second line.
    const TNavPanel& p = Panels[position];
    const HFONT font = p.PanelIndex == active_ ? Application->BoldFont() : Application->Font();
    SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, p.Caption.data(), int(p.Caption.size()), &size);
    // A nullptr return means the current font stays selected and there is nothing for the caller
    // to delete.
    if (size.cx <= room || room <= 0)
        return nullptr;
    LOGFONTA lf{};
    TEXTMETRICA tm{};
    if (!GetObjectA(font, sizeof lf, &lf) || !GetTextMetricsA(dc, &tm))
        return nullptr;
    HFONT made = nullptr;
    // Widths do not scale exactly with the characters' width: narrower still until it fits.
    for (int width = std::max<int>(1, tm.tmAveCharWidth * room / size.cx); width >= 1; --width) {
        lf.lfWidth = width;
        HFONT next = CreateFontIndirectA(&lf);
        if (!next)
            break;
        SelectObject(dc, next);
        // Each replaced font is deleted. The font left selected is returned, and the caller must
        // select another font before deleting it.
        if (made)
            DeleteObject(made);
        made = next;
        GetTextExtentPoint32A(dc, p.Caption.data(), int(p.Caption.size()), &size);
        if (size.cx <= room)
            break;
    }
    return made;
}

RECT TNavBar::CaptionRect(size_t position) const
{
    // Without a window, the client size comes from the stored width_ and height_.
    RECT client{0, 0, Sc(width_), Sc(height_)};
    if (hwnd_)
        GetClientRect(hwnd_, &client);
    RECT text = CaptionRoom(position, client.right);
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, Application->Font());
    HFONT made = SelectCaptionFont(dc, position, text.right - text.left);
    RECT measure = text;
    // With DT_CALCRECT, DrawTextA only measures and draws nothing.
    DrawTextA(dc, Panels[position].Caption.c_str(), -1, &measure, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, old);
    if (made)
        DeleteObject(made);
    ReleaseDC(hwnd_, dc);
    // Centred in the header, as Paint draws it.
    const int h = measure.bottom - measure.top;
    measure.top = text.top + (text.bottom - text.top - h) / 2;
    measure.bottom = measure.top + h;
    return measure;
}

void TNavBar::Paint(HDC dc)
{
    RECT client;
    GetClientRect(hwnd_, &client);
    FillGradient(dc, client, RGB(236, 242, 250), RGB(214, 226, 242));
    SetBkMode(dc, TRANSPARENT);
    // The previous font is kept in oldFont and restored at the end.
    HGDIOBJ oldFont = SelectObject(dc, Application->BoldFont());

    const TNavPanel* activePanel = nullptr;
    for (size_t i = 0; i < Panels.size(); ++i) {
        const TNavPanel& p = Panels[i];
        bool active = p.PanelIndex == active_;
        if (active)
            activePanel = &p;
        const RECT rc = HeaderRect(i, client.right);
        if (active)
            FillGradient(dc, rc, RGB(255, 219, 117), RGB(247, 184, 64));
        else if (int(i) == hot_)
            FillGradient(dc, rc, RGB(255, 244, 204), RGB(255, 222, 140));
        else
            FillGradient(dc, rc, RGB(227, 237, 251), RGB(176, 199, 232));
        DrawHorizontalLine(dc, rc.left, rc.right, rc.top, RGB(120, 150, 195));
        if (p.DrawIcon)
            p.DrawIcon(dc, Sc(8), rc.top + (rc.bottom - rc.top - Sc(24)) / 2);
        RECT text = CaptionRoom(i, client.right);
        SetTextColor(dc, RGB(21, 44, 84));
        HFONT made = SelectCaptionFont(dc, i, text.right - text.left);
        DrawTextA(dc, p.Caption.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (made) {
            // The made font is selected out before it is deleted, since a font still selected into
            // a DC would not be freed.
            SelectObject(dc, Application->Font());
            DeleteObject(made);
        }
        if (active && GetFocus() == hwnd_) {
            RECT focus = rc;
            InflateRect(&focus, -2, -2);
            focus.top += 1;
            DrawFocusRect(dc, &focus);
        }
    }

    if (activePanel) {
        // Above the headers, the active panel's caption is the title, followed by its two sections
        // flowing downward.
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
            // Each body may run down to just above the topmost header, and DT_END_ELLIPSIS cuts
            // what does not fit. y then advances by the measured height plus a gap.
            RECT b{margin, y, client.right - margin, Sc(HeaderTop(0)) - Sc(6)};
            RECT measure = b;
            DrawTextA(dc, body.c_str(), -1, &measure, DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
            DrawTextA(dc, body.c_str(), -1, &b, DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
            y += (measure.bottom - measure.top) + Sc(14);
        };
        section("Description", activePanel->Description);
        section("Remember...", activePanel->Remember);
    }
    SelectObject(dc, oldFont);
}

LRESULT CALLBACK TNavBar::NavProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* self = static_cast<TNavBar*>(FromHandle(hwnd)); // the class is registered for navigation bars only
    if (!self)
        return DefWindowProcA(hwnd, msg, wp, lp);
    LRESULT result = 0;
    bool handled = true;
    Application->Guard([&] {
        switch (msg) {
        case WM_ERASEBKGND:
            // Background erasing is skipped, since the buffered WM_PAINT covers the whole client
            // area.
            result = 1;
            break;
        case WM_PAINT:
            detail::PaintBuffered(hwnd, [self](HDC dc, const RECT&, const RECT&) { self->Paint(dc); });
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Focus changes repaint the bar, so the focus frame on the active header appears or
            // goes.
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case WM_GETDLGCODE:
            // The bar asks for the arrow keys, so they come to it rather than moving the dialog
            // focus.
            result = DLGC_WANTARROWS;
            break;
        case WM_LBUTTONDOWN: {
            ::SetFocus(hwnd); // a switch made from the bar leaves the focus on the bar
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
                TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, hwnd, 0};
                // TME_LEAVE has to be requested again after each leave. Asking on every hot change
                // makes sure WM_MOUSELEAVE arrives to clear the highlight.
                TrackMouseEvent(&tme);
            }
            break;
        }
        case WM_MOUSELEAVE:
            self->hot_ = -1;
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        case WM_SIZE:
            self->width_ = Unsc(LOWORD(lp));
            self->height_ = Unsc(HIWORD(lp));
            // The size is recorded, and the message still goes on to DefWindowProcA.
            handled = false;
            break;
        default:
            handled = false;
        }
    });
    return handled ? result : DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace ui
