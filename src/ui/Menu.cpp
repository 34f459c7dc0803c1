/*
 * Builds popup menus from TMenuItem components and shows them. Add creates each item through Make
 * and keeps the items in order. Popup either asks PopupHook for the choice or builds a native menu
 * whose command ids are item positions plus one. TPM_RETURNCMD returns the choice instead of
 * sending it to the owner. The chosen item is clicked only after the menu has been destroyed.
 */
#include "ui/Menu.h"

namespace ui {

TMenuItem* TPopupMenu::Add(const std::string& name, const std::string& caption, std::function<void()> onClick)
{
    TMenuItem* item = Make<TMenuItem>();
    item->Name = name;
    item->Caption = caption;
    item->OnClick = std::move(onClick);
    items_.push_back(item);
    return item;
}

TMenuItem* TPopupMenu::Popup(int x, int y, HWND owner)
{
    last_ = {x, y};
    TMenuItem* chosen = nullptr;
    if (PopupHook) {
        chosen = PopupHook(*this, x, y);
    } else {
        HMENU menu = CreatePopupMenu();
        if (!menu)
            return nullptr;
        // Each item's id is its position plus one, so id 0 stays free to mean that nothing was
        // chosen.
        for (size_t i = 0; i < items_.size(); ++i)
            AppendMenuA(menu, items_[i]->IsSeparator() ? MF_SEPARATOR : MF_STRING | (items_[i]->Enabled ? 0 : MF_GRAYED),
                        UINT_PTR(i + 1),
                        items_[i]->IsSeparator() ? nullptr : items_[i]->Caption.c_str());
        // The owner must be the foreground window, or the menu would not close when the user
        // clicks elsewhere.
        if (owner)
            SetForegroundWindow(owner);
        const UINT command =
            UINT(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, x, y, 0, owner, nullptr));
        DestroyMenu(menu);
        if (owner)
            PostMessageA(owner, WM_NULL, 0, 0);
        // TrackPopupMenu gives 0 when the menu is dismissed. Id k maps back to items_[k - 1], so
        // with 3 items only 1..3 choose anything.
        if (command >= 1 && command <= items_.size())
            chosen = items_[command - 1];
    }
    // Choices from the hook are checked too, so a separator or a disabled item never runs.
    if (chosen && (chosen->IsSeparator() || !chosen->Enabled))
        chosen = nullptr;
    if (chosen)
        chosen->Click();
    return chosen;
}

} // namespace ui
