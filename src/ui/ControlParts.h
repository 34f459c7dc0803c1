#pragma once
// What the control layer's own files share; not for users of the controls (they include Controls.h).

#include <windows.h>

#include <functional>

#include "ui/Application.h"

namespace ui::detail {

inline HINSTANCE Instance()
{
    return GetModuleHandleA(nullptr);
}

// Model pixels (96 DPI) to the screen's, and back.
inline int Sc(int v)
{
    return Application->Scale(v);
}

inline int Unsc(int v)
{
    return MulDiv(v, 96, Application->Dpi());
}

inline bool HasFocusIn(HWND hwnd)
{
    HWND focus = GetFocus();
    return hwnd && focus && (focus == hwnd || IsChild(hwnd, focus));
}

// Handles WM_PAINT off screen, one band of rows at a time: paint draws into a memory DC whose
// coordinates are the client area's (dirty is the band's part that needs painting; the buffer ends
// at the band's edges), and each band is then copied to the window in one go.
void PaintBuffered(HWND hwnd, const std::function<void(HDC dc, const RECT& client, const RECT& dirty)>& paint);

} // namespace ui::detail

namespace ui {
using detail::HasFocusIn;
using detail::Instance;
using detail::Sc;
using detail::Unsc;
} // namespace ui
