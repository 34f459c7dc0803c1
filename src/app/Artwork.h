#pragma once
// Kelvaro's pictures, drawn with GDI at any size: banner, footer, page and panel icons, buttons.

#include <windows.h>

namespace art {

enum class Icon { Home, Settings, Shredder, Advanced, Mail, Plugins, About, Help };

// The left, middle (stretching) and right parts of the banner and the footer.
void BannerLeft(HDC dc, const RECT& rc);
void BannerMiddle(HDC dc, const RECT& rc);
void BannerRight(HDC dc, const RECT& rc);
void Footer(HDC dc, const RECT& rc);
// An icon drawn in the square of the given size at x, y.
void DrawIcon(HDC dc, Icon icon, int x, int y, int size);
// The program's icon (the emblem) at size x size pixels; the caller destroys it.
HICON MakeIcon(int size);
// A round image button face (About, Help).
void RoundButton(HDC dc, const RECT& rc, Icon icon, bool pressed);

} // namespace art
