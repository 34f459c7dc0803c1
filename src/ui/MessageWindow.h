#pragma once
// A hidden message-only window that exists from its creation on, whatever the forms do: global
// hotkeys and the tray icon's notifications are addressed to it, so they arrive before the main
// window's first showing and while it is hidden.

#include <windows.h>

#include <functional>

namespace ui {

class TMessageWindow {
public:
    using THandler = std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)>;
    explicit TMessageWindow(THandler handler);
    ~TMessageWindow();
    TMessageWindow(const TMessageWindow&) = delete;
    TMessageWindow& operator=(const TMessageWindow&) = delete;

    HWND Handle() const { return hwnd_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    THandler handler_;
    HWND hwnd_ = nullptr;
};

} // namespace ui
