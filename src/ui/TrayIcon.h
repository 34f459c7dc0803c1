#pragma once
// An icon in the notification area with a hint; a click on it runs OnClick, a right-click
// OnContextMenu at the cursor's screen point. It has a message window of its own, so it works
// whether the main window exists, is shown or is hidden.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/Component.h"

namespace ui {

class TMessageWindow;

class TTrayIcon : public TComponent {
public:
    explicit TTrayIcon(TComponent* owner);
    ~TTrayIcon() override;

    std::string Hint;
    HICON Icon = nullptr; // not owned
    std::function<void()> OnClick;
    std::function<void(int x, int y)> OnContextMenu;

    bool Active() const { return active_; }
    // Adds the icon to the notification area, or removes it.
    void SetActive(bool active);
    // What a click on the icon does (the notification calls it; tests too).
    void Click()
    {
        if (OnClick)
            OnClick();
    }

    // What a right-click on the icon does, at a screen point (the notification calls it; tests too).
    void ContextMenu(int x, int y)
    {
        if (OnContextMenu)
            OnContextMenu(x, y);
    }

private:
    NOTIFYICONDATAA Data() const;
    std::unique_ptr<TMessageWindow> window_;
    bool active_ = false;
};

} // namespace ui
