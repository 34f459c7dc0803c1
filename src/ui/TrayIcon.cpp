/*
 * Puts the icon into the notification area through Shell_NotifyIconA and turns the notifications
 * of its own message window into Click and ContextMenu. The window is made on the first SetActive
 * call and is kept afterwards. Data builds the same record for adding and deleting, so the pair of
 * window handle and uID always names the same icon.
 */
#include "ui/TrayIcon.h"

#include <shellapi.h>

#include <cstring>

#include "ui/MessageWindow.h"

namespace ui {

namespace {

constexpr UINT kNotify = WM_APP + 17;

} // namespace

TTrayIcon::TTrayIcon(TComponent* owner) : TComponent(owner) {}

TTrayIcon::~TTrayIcon()
{
    SetActive(false);
}

NOTIFYICONDATAA TTrayIcon::Data() const
{
    NOTIFYICONDATAA data{};
    data.cbSize = sizeof data;
    data.hWnd = window_->Handle();
    // With the window handle, this fixed id is what NIM_DELETE matches against the earlier
    // NIM_ADD.
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_TIP | (Icon ? NIF_ICON : 0);
    data.uCallbackMessage = kNotify;
    data.hIcon = Icon;
    // The record starts zeroed and at most size - 1 bytes are copied, so a long hint is cut off
    // but still ends in a terminator.
    strncpy(data.szTip, Hint.c_str(), sizeof data.szTip - 1);
    return data;
}

void TTrayIcon::SetActive(bool active)
{
    if (active == active_)
        return;
    if (!window_) {
        // Explorer announces a restart with this message; the icon is then added again.
        const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
        window_ = std::make_unique<TMessageWindow>([this, taskbarCreated](UINT msg, WPARAM, LPARAM lp, LRESULT& result) {
            if (msg == kNotify) {
                if (LOWORD(lp) == WM_LBUTTONUP) {
                    Click();
                } else if (LOWORD(lp) == WM_RBUTTONUP) {
                    POINT at{};
                    GetCursorPos(&at);
                    ContextMenu(at.x, at.y);
                }
                result = 0;
                return true;
            }
            // The icon is only added again while it is meant to be shown.
            if (msg == taskbarCreated && active_) {
                NOTIFYICONDATAA data = Data();
                Shell_NotifyIconA(NIM_ADD, &data);
            }
            return false;
        });
    }
    // If the window could not be made, nothing is added and active_ keeps its old value, so a
    // later call tries again.
    if (!window_->Handle())
        return;
    NOTIFYICONDATAA data = Data();
    Shell_NotifyIconA(active ? NIM_ADD : NIM_DELETE, &data);
    active_ = active;
}

} // namespace ui
