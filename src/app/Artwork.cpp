/*
 * Draws every picture of the program with GDI, scaled from a 48-unit design grid, so any size
 * works. The banner parts, footer, page icons and round buttons paint into a device context the
 * caller supplies. MakeIcon draws the emblem into a 32-bit bitmap and turns it into an icon with
 * alpha. The Gdi helper selects one pen and one brush for the length of a scope and restores them
 * afterwards.
 */
#include "app/Artwork.h"

#include <algorithm>

#include "ui/Controls.h"

namespace art {

namespace {

const COLORREF kNavy = RGB(18, 52, 110);
const COLORREF kBlue = RGB(40, 110, 200);
const COLORREF kSky = RGB(150, 200, 245);
const COLORREF kGold = RGB(250, 190, 50);

// The constructor selects a new pen and brush, and the destructor puts back the earlier ones
// before deleting its own. Nested objects therefore unwind in reverse order, each restoring what
// the one before it selected.
struct Gdi {
    HDC dc;
    HGDIOBJ oldPen, oldBrush;
    HPEN pen;
    HBRUSH brush;
    Gdi(HDC dc, COLORREF penColor, COLORREF brushColor, int width = 1)
        : dc(dc), pen(CreatePen(PS_SOLID, width, penColor)), brush(CreateSolidBrush(brushColor))
    {
        oldPen = SelectObject(dc, pen);
        oldBrush = SelectObject(dc, brush);
    }
    ~Gdi()
    {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

int S(int size, int v)
{
    // Scales a coordinate from the 48-unit grid to the drawing size, truncating. S(32, 24) = 16
    // and S(20, 9) = 3.
    return v * size / 48;
}

// A shield with a check mark: the program's emblem.
void Shield(HDC dc, int x, int y, int size)
{
    POINT pts[] = {{x + S(size, 24), y + S(size, 2)},  {x + S(size, 44), y + S(size, 9)},
                   {x + S(size, 42), y + S(size, 28)}, {x + S(size, 24), y + S(size, 46)},
                   {x + S(size, 6), y + S(size, 28)},  {x + S(size, 4), y + S(size, 9)}};
    {
        // The outline width grows with size, but never drops below 1 pixel.
        Gdi g(dc, RGB(255, 255, 255), kBlue, std::max(1, size / 24));
        Polygon(dc, pts, 6);
    }
    // The inner block has already put back the first pen and brush, so the tick is drawn with a
    // pen of its own.
    Gdi g(dc, RGB(255, 255, 255), RGB(255, 255, 255), std::max(2, size / 10));
    POINT tick[] = {{x + S(size, 14), y + S(size, 24)}, {x + S(size, 22), y + S(size, 32)},
                    {x + S(size, 35), y + S(size, 15)}};
    Polyline(dc, tick, 3);
}

} // namespace

void BannerLeft(HDC dc, const RECT& rc)
{
    ui::FillGradient(dc, rc, kNavy, kBlue);
    // The emblem is the strip height minus 8 pixels above and below, capped at 64. A 60-pixel
    // strip gives 44, centred at top + (60 - 44) / 2 = top + 8.
    int size = std::min<int>(rc.bottom - rc.top - 16, 64);
    Shield(dc, rc.left + 16, rc.top + (rc.bottom - rc.top - size) / 2, size);
    // A negative height asks for a character height: two fifths of the strip, so 60 pixels gives
    // 24.
    HFONT font = CreateFontA(-(rc.bottom - rc.top) * 2 / 5, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             CLEARTYPE_QUALITY, 0, "Verdana");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    // The text starts after a 16-pixel margin, the emblem and an 8-pixel gap. DT_BOTTOM sets it on
    // the bottom of the upper two-thirds of the strip.
    RECT text{rc.left + 24 + size, rc.top + 8, rc.right, rc.top + (rc.bottom - rc.top) * 2 / 3};
    DrawTextA(dc, "Kelvaro", -1, &text, DT_SINGLELINE | DT_BOTTOM | DT_NOPREFIX);
    SelectObject(dc, old);
    DeleteObject(font);
}

void BannerMiddle(HDC dc, const RECT& rc)
{
    ui::FillGradient(dc, rc, kNavy, kBlue);
    // A band of light towards the right.
    RECT band{rc.left, rc.bottom - 6, rc.right, rc.bottom};
    ui::FillGradient(dc, band, kBlue, kGold, true);
}

void BannerRight(HDC dc, const RECT& rc)
{
    ui::FillGradient(dc, rc, kNavy, kBlue);
    RECT band{rc.left, rc.bottom - 6, rc.right, rc.bottom};
    // The band uses the same colour at both ends, so it goes on in the colour at which the middle
    // part's band ends.
    ui::FillGradient(dc, band, kGold, kGold, true);
}

void Footer(HDC dc, const RECT& rc)
{
    ui::FillGradient(dc, rc, RGB(214, 226, 242), RGB(170, 192, 226));
    ui::DrawHorizontalLine(dc, rc.left, rc.right, rc.top, RGB(120, 150, 195));
}

void DrawIcon(HDC dc, Icon icon, int x, int y, int size)
{
    // All icon outlines share this pen width, which is one sixteenth of the size and at least 1
    // pixel.
    const int w = std::max(1, size / 16);
    switch (icon) {
    case Icon::Home: {
        Gdi g(dc, kNavy, kSky, w);
        POINT roof[] = {{x + S(size, 4), y + S(size, 24)}, {x + S(size, 24), y + S(size, 5)},
                        {x + S(size, 44), y + S(size, 24)}};
        Polygon(dc, roof, 3);
        // The walls are drawn after the roof and cover its lower edge. The door then goes over the
        // walls with its own brush.
        Rectangle(dc, x + S(size, 10), y + S(size, 22), x + S(size, 38), y + S(size, 44));
        Gdi door(dc, kNavy, kGold, w);
        Rectangle(dc, x + S(size, 20), y + S(size, 30), x + S(size, 28), y + S(size, 44));
        break;
    }
    case Icon::Settings: {
        Gdi g(dc, kNavy, kSky, w);
        Rectangle(dc, x + S(size, 6), y + S(size, 6), x + S(size, 42), y + S(size, 42));
        Gdi tick(dc, RGB(20, 140, 60), RGB(20, 140, 60), std::max(2, size / 10));
        for (int row = 0; row < 3; ++row) {
            int yy = y + S(size, 14 + row * 10);
            MoveToEx(dc, x + S(size, 11), yy, nullptr);
            LineTo(dc, x + S(size, 14), yy + S(size, 3));
            LineTo(dc, x + S(size, 19), yy - S(size, 3));
            // This Gdi ends with each turn of the loop and puts the tick pen back, so the next
            // row's tick is drawn in its own colour again.
            Gdi line(dc, kNavy, kNavy, w);
            MoveToEx(dc, x + S(size, 23), yy, nullptr);
            LineTo(dc, x + S(size, 37), yy);
        }
        break;
    }
    case Icon::Shredder: {
        Gdi paper(dc, kNavy, RGB(255, 255, 255), w);
        Rectangle(dc, x + S(size, 14), y + S(size, 2), x + S(size, 34), y + S(size, 22));
        // The body covers the bottom of the paper (rows 18 to 22), so the sheet appears to go into
        // the shredder.
        Gdi body(dc, kNavy, RGB(120, 130, 150), w);
        RoundRect(dc, x + S(size, 4), y + S(size, 18), x + S(size, 44), y + S(size, 32), S(size, 6), S(size, 6));
        Gdi strips(dc, kNavy, kNavy, w);
        for (int i = 0; i < 5; ++i) {
            // Five strips at grid x 12, 18, 24, 30 and 36 hang below the body.
            int xx = x + S(size, 12 + i * 6);
            MoveToEx(dc, xx, y + S(size, 33), nullptr);
            LineTo(dc, xx, y + S(size, 45));
        }
        break;
    }
    case Icon::Advanced: {
        Gdi g(dc, kNavy, kSky, w);
        Ellipse(dc, x + S(size, 8), y + S(size, 8), x + S(size, 40), y + S(size, 40));
        Gdi hub(dc, kNavy, RGB(255, 255, 255), w);
        Ellipse(dc, x + S(size, 18), y + S(size, 18), x + S(size, 30), y + S(size, 30));
        Gdi teeth(dc, kNavy, kNavy, std::max(2, size / 8));
        const POINT dirs[] = {{24, 3}, {24, 45}, {3, 24}, {45, 24}, {9, 9}, {39, 39}, {9, 39}, {39, 9}};
        for (size_t i = 0; i < 8; i += 2) {
            MoveToEx(dc, x + S(size, dirs[i].x), y + S(size, dirs[i].y), nullptr);
            LineTo(dc, x + S(size, dirs[i].x) + (i < 4 ? 0 : 1), y + S(size, dirs[i].y));
        }
        break;
    }
    case Icon::Mail: {
        Gdi g(dc, kNavy, RGB(255, 250, 230), w);
        Rectangle(dc, x + S(size, 4), y + S(size, 10), x + S(size, 44), y + S(size, 38));
        POINT flap[] = {{x + S(size, 4), y + S(size, 10)}, {x + S(size, 24), y + S(size, 26)},
                        {x + S(size, 44), y + S(size, 10)}};
        Polyline(dc, flap, 3);
        break;
    }
    case Icon::Plugins: {
        Gdi g(dc, kNavy, kGold, w);
        Rectangle(dc, x + S(size, 6), y + S(size, 14), x + S(size, 36), y + S(size, 44));
        Ellipse(dc, x + S(size, 15), y + S(size, 4), x + S(size, 27), y + S(size, 16));
        Ellipse(dc, x + S(size, 32), y + S(size, 23), x + S(size, 44), y + S(size, 35));
        break;
    }
    case Icon::About:
    // Both the About and Help icons show the emblem.
    case Icon::Help: {
        Shield(dc, x, y, size);
        break;
    }
    }
}

HICON MakeIcon(int size)
{
    BITMAPV5HEADER bh{};
    bh.bV5Size = sizeof(bh);
    bh.bV5Width = size;
    // A negative height makes the bitmap top-down, so px[0] is the top-left pixel.
    bh.bV5Height = -size;
    bh.bV5Planes = 1;
    bh.bV5BitCount = 32;
    bh.bV5Compression = BI_BITFIELDS;
    bh.bV5RedMask = 0x00FF0000;
    bh.bV5GreenMask = 0x0000FF00;
    bh.bV5BlueMask = 0x000000FF;
    bh.bV5AlphaMask = 0xFF000000;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bh), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!color)
        return nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, color);
    const COLORREF key = RGB(255, 0, 255);
    HBRUSH keyBrush = CreateSolidBrush(key);
    RECT rc{0, 0, size, size};
    // The key colour marks every pixel that the emblem leaves unpainted.
    FillRect(dc, &rc, keyBrush);
    DeleteObject(keyBrush);
    Shield(dc, 0, 0, size);
    // GDI may batch its drawing; the flush makes sure the pixels are in bits before the loop reads
    // them.
    GdiFlush();
    // Opaque where drawn, clear where the key colour is left.
    auto* px = static_cast<DWORD*>(bits);
    for (int i = 0; i < size * size; ++i)
        px[i] = (px[i] & 0xFFFFFF) == 0xFF00FF ? 0 : (px[i] | 0xFF000000);
    SelectObject(dc, old);
    DeleteDC(dc);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO ii{TRUE, 0, 0, mask, color};
    // CreateIconIndirect copies the bitmaps, so both can be deleted right after. The caller owns
    // the returned icon.
    HICON icon = CreateIconIndirect(&ii);
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

void RoundButton(HDC dc, const RECT& rc, Icon icon, bool pressed)
{
    // The circle is the shorter side minus 4 pixels, and a pressed face moves one pixel right and
    // down.
    int size = std::min(rc.right - rc.left, rc.bottom - rc.top) - 4;
    int x = rc.left + (rc.right - rc.left - size) / 2 + (pressed ? 1 : 0);
    int y = rc.top + (rc.bottom - rc.top - size) / 2 + (pressed ? 1 : 0);
    {
        Gdi g(dc, RGB(255, 255, 255), pressed ? kNavy : kBlue, std::max(2, size / 20));
        Ellipse(dc, x, y, x + size, y + size);
    }
    // The glyph is two thirds of the circle's size: "i" in Georgia for About, "?" in Verdana for
    // every other icon.
    HFONT font = CreateFontA(-size * 2 / 3, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                             CLEARTYPE_QUALITY, 0, icon == Icon::About ? "Georgia" : "Verdana");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    RECT r{x, y, x + size, y + size};
    DrawTextA(dc, icon == Icon::About ? "i" : "?", 1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    SelectObject(dc, old);
    DeleteObject(font);
}

} // namespace art
