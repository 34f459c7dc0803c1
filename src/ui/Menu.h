#pragma once
// A popup menu: items with a caption ("-" for a separator) and a click handler. Popup shows it
// at a screen point and runs the chosen item's handler after the menu has closed.

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Component.h"

namespace ui {

class TMenuItem : public TComponent {
public:
    using TComponent::TComponent;
    std::string Caption;
    std::function<void()> OnClick;
    bool Enabled = true; // a disabled item is shown grey and cannot be chosen
    bool IsSeparator() const { return Caption == "-"; }
    // What a click on the item does.
    void Click()
    {
        if (OnClick)
            OnClick();
    }
};

class TPopupMenu : public TComponent {
public:
    using TComponent::TComponent;
    TMenuItem* Add(const std::string& name, const std::string& caption, std::function<void()> onClick = {});
    const std::vector<TMenuItem*>& Items() const { return items_; }
    // Shows the menu at the screen point, owned by `owner`; the chosen item's OnClick runs after
    // the menu is gone. Returns the chosen item (nullptr: none).
    TMenuItem* Popup(int x, int y, HWND owner);
    // Where the last Popup was asked to appear (tests).
    POINT LastPopupPoint() const { return last_; }
    // Replaces the system menu in tests: returns the item to choose, or nullptr.
    std::function<TMenuItem*(TPopupMenu& menu, int x, int y)> PopupHook;

private:
    std::vector<TMenuItem*> items_;
    POINT last_{};
};

} // namespace ui
