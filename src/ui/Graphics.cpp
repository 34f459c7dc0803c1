// Controls without a window of their own, drawn by their parent, and the drawing helpers they share.
#include "ui/Controls.h"

#include <algorithm>

#include "ui/ControlParts.h"

namespace ui {

void TGraphicControl::BoundsChangedWithoutWindow(bool)
{
    // With no window of its own, the control has its parent repaint in full after a bounds change.
    if (HWND parent = ParentHandle())
        InvalidateRect(parent, nullptr, FALSE);
}

void TGraphicControl::SetVisible(bool visible)
{
    visible_ = visible;
    // The old area is repainted whether the control appears or disappears.
    Invalidate();
}

void TGraphicControl::Invalidate()
{
    if (HWND parent = ParentHandle()) {
        // The control's model bounds are scaled into the parent's client pixels.
        RECT rc{Sc(left_), Sc(top_), Sc(left_ + width_), Sc(top_ + height_)};
        InvalidateRect(parent, &rc, FALSE);
    }
}

void TShape::Paint(HDC dc, const RECT& rc)
{
    HPEN pen = CreatePen(PS_SOLID, 1, PenColor);
    // The stock null brush is never deleted; only a created brush is freed below.
    HBRUSH brush = BrushClear ? HBRUSH(GetStockObject(NULL_BRUSH)) : CreateSolidBrush(BrushColor);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    // Both originals are selected back before deletion, because a GDI object still selected into a
    // DC cannot be deleted.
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
    // The frame starts half a text height down, so the etched line runs through the middle of the
    // caption.
    RECT frame{rc.left, rc.top + text.cy / 2, rc.right, rc.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!caption_.empty()) {
        // The white box behind the caption covers the frame line; it starts 8 scaled pixels in and
        // is 4 wider than the text.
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
    DrawTextA(dc, caption_.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, old);
}

void TWinControl::PaintGraphicsUnder(const TControl* child, HDC dc)
{
    for (TControl* c : children_) {
        TGraphicControl* g = c->AsGraphic();
        if (!g || !g->Visible())
            continue;
        // The graphic's box is expressed relative to the child's origin: a graphic at (10,10)
        // under a child at (5,5) paints from (Sc(5),Sc(5)).
        RECT r{Sc(g->Left() - child->Left()), Sc(g->Top() - child->Top()), Sc(g->Left() - child->Left() + g->Width()),
               Sc(g->Top() - child->Top() + g->Height())};
        // Clipping keeps each graphic inside its own box; RestoreDC removes the clip before the
        // next one.
        int saved = SaveDC(dc);
        IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
        g->Paint(dc, r);
        RestoreDC(dc, saved);
    }
}

void TBevel::Paint(HDC dc, const RECT& rc)
{
    RECT r = rc;
    DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
}

void DrawHorizontalLine(HDC dc, int left, int right, int y, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, left, y, nullptr);
    LineTo(dc, right, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

void FillGradient(HDC dc, RECT rc, COLORREF from, COLORREF to, bool horizontal)
{
    // TRIVERTEX channels are 16-bit, so each 8-bit value moves to the high byte: 255 becomes
    // 0xFF00.
    TRIVERTEX v[2] = {{rc.left, rc.top, COLOR16(GetRValue(from) << 8), COLOR16(GetGValue(from) << 8),
                       COLOR16(GetBValue(from) << 8), 0},
                      {rc.right, rc.bottom, COLOR16(GetRValue(to) << 8), COLOR16(GetGValue(to) << 8),
                       COLOR16(GetBValue(to) << 8), 0}};
    // Vertex 0 is the upper-left corner and vertex 1 the lower-right.
    GRADIENT_RECT r{0, 1};
    GradientFill(dc, v, 2, &r, 1, horizontal ? GRADIENT_FILL_RECT_H : GRADIENT_FILL_RECT_V);
}

void detail::PaintBuffered(HWND hwnd, const std::function<void(HDC dc, const RECT& client, const RECT& dirty)>& paint)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    const RECT& dirty = ps.rcPaint;
    if (!IsRectEmpty(&dirty)) {
        // A buffer of the whole window is megabytes of memory touched afresh at every paint; a
        // band of at most 256 KB comes from memory already in use. Bands start on multiples of 8
        // rows, so that dotted lines (focus rectangles) keep their pattern's phase across edges.
        const int width = std::max<int>(client.right, 1);
        // The first band starts on the multiple of 8 at or above the dirty top: a top of 13 starts
        // at 8.
        const LONG first = dirty.top / 8 * 8;
        // Rows per band are 256 KB divided by 4 bytes per pixel across the width, rounded down to
        // 8, then kept between 8 and the dirty height rounded up to 8. A 1000-wide window gets
        // 262144 / 4000 = 65, so 64 rows.
        const int rows = std::clamp((256 * 1024 / (width * 4)) / 8 * 8, 8, int(dirty.bottom - first + 7) / 8 * 8);
        HDC mem = CreateCompatibleDC(dc);
        HBITMAP bmp = CreateCompatibleBitmap(dc, width, rows);
        HGDIOBJ old = SelectObject(mem, bmp);
        for (LONG top = first; top < dirty.bottom; top += rows) {
            // Each band is cut to the dirty rectangle, so the first and last bands can be shorter.
            const RECT band{dirty.left, std::max(top, dirty.top), dirty.right, std::min<LONG>(top + rows, dirty.bottom)};
            const int saved = SaveDC(mem);
            // Shifting the viewport lets paint draw in client coordinates while the band's rows
            // land in the small bitmap.
            SetViewportOrgEx(mem, 0, -top, nullptr);
            paint(mem, client, band);
            BitBlt(dc, band.left, band.top, band.right - band.left, band.bottom - band.top, mem, band.left, band.top,
                   SRCCOPY);
            // This also resets any DC state paint changed, before the next band.
            RestoreDC(mem, saved);
        }
        SelectObject(mem, old);
        DeleteObject(bmp);
        DeleteDC(mem);
    }
    EndPaint(hwnd, &ps);
}

} // namespace ui
