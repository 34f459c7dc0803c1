/*
 * Gives each TMessageWindow its own hidden message-only window and routes that window's messages
 * to a handler. The window class is registered once per process, on the first construction. If
 * registration failed, no window is made and Handle() stays null. The object's pointer travels in
 * lpCreateParams and is stored in GWLP_USERDATA at WM_NCCREATE, which is how Proc finds it.
 * Messages the handler does not claim go to DefWindowProcA.
 */
#include "ui/MessageWindow.h"

#include "ui/Application.h"

namespace ui {

namespace {

constexpr const char* kClassName = "KelvaroMessageWindow";

} // namespace

TMessageWindow::TMessageWindow(THandler handler) : handler_(std::move(handler))
{
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = &TMessageWindow::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        return RegisterClassA(&wc) != 0;
    }();
    if (registered)
        hwnd_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), this);
}

TMessageWindow::~TMessageWindow()
{
    if (hwnd_) {
        // The pointer is cleared before destruction, so messages sent during DestroyWindow find no
        // object and take the default path.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
}

LRESULT CALLBACK TMessageWindow::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<TMessageWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && self->handler_) {
        LRESULT result = 0;
        bool handled = false;
        // No error may cross a window procedure.
        Application->Guard([&] { handled = self->handler_(msg, wp, lp, result); });
        if (handled)
            return result;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

} // namespace ui
