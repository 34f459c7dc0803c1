/*
 * Builds the edit, combo box and default button on TControl's hooks. GetCreateParams picks the
 * window class and styles, AfterCreate fills the new window, and HandleCommand receives the
 * notification codes passed down to the control. TEdit keeps its text in caption_, and TComboBox
 * keeps items_ and itemIndex_ as its model. Because of this, both can be set up before the window
 * exists, and their values are pushed to the window once it is created.
 */
#include "ui/Edit.h"

#include <commctrl.h>

namespace ui {

// ---------------------------------------------------------------------------------------------
// TEdit

void TEdit::GetCreateParams(CreateParams& params)
{
    params.className = "EDIT";
    params.style = ES_AUTOHSCROLL | WS_TABSTOP | (PasswordChar ? ES_PASSWORD : 0);
    params.exStyle = WS_EX_CLIENTEDGE;
}

void TEdit::AfterCreate()
{
    // The mask character is set to '*' explicitly rather than left to the control's default.
    if (PasswordChar)
        SendMessageA(hwnd_, EM_SETPASSWORDCHAR, '*', 0);
}

void TEdit::HandleCommand(WORD code)
{
    // Only text changes matter; notifications that arrive without a window are ignored.
    if (code != EN_CHANGE || !hwnd_)
        return;
    const int n = GetWindowTextLengthA(hwnd_);
    // Room for the terminator GetWindowTextA writes, trimmed off afterwards.
    std::string text(size_t(n) + 1, '\0');
    GetWindowTextA(hwnd_, text.data(), n + 1);
    text.resize(size_t(n));
    // A notification whose text already equals caption_ is dropped, so OnChange runs only on a
    // real difference.
    if (text == caption_)
        return;
    caption_ = std::move(text);
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------------------------
// TComboBox

void TComboBox::GetCreateParams(CreateParams& params)
{
    params.className = "COMBOBOX";
    params.style = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
}

void TComboBox::AfterCreate()
{
    // The list has no sort style, so items are appended in order and control indexes equal items_
    // indexes.
    for (const std::string& item : items_)
        SendMessageA(hwnd_, CB_ADDSTRING, 0, LPARAM(item.c_str()));
    // An itemIndex_ of -1 passed as WPARAM clears the selection.
    SendMessageA(hwnd_, CB_SETCURSEL, WPARAM(itemIndex_), 0);
}

void TComboBox::SetItems(std::vector<std::string> items)
{
    items_ = std::move(items);
    // New items always start with nothing selected.
    itemIndex_ = -1;
    if (hwnd_) {
        SendMessageA(hwnd_, CB_RESETCONTENT, 0, 0);
        AfterCreate();
    }
}

int TComboBox::AddItem(const std::string& item)
{
    items_.push_back(item);
    if (hwnd_)
        SendMessageA(hwnd_, CB_ADDSTRING, 0, LPARAM(item.c_str()));
    return int(items_.size()) - 1;
}

void TComboBox::SetItemIndex(int index)
{
    // Out-of-range indexes become -1; with three items, 5 or -7 both clear the selection.
    itemIndex_ = index >= 0 && index < int(items_.size()) ? index : -1;
    if (hwnd_)
        SendMessageA(hwnd_, CB_SETCURSEL, WPARAM(itemIndex_), 0);
}

std::string TComboBox::Text() const
{
    return itemIndex_ >= 0 ? items_[size_t(itemIndex_)] : std::string();
}

int TComboBox::IndexOf(const std::string& text) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == text)
            return int(i);
    return -1;
}

bool TComboBox::DroppedDown() const
{
    return hwnd_ && SendMessageA(hwnd_, CB_GETDROPPEDSTATE, 0, 0);
}

void TComboBox::HandleCommand(WORD code)
{
    if (code != CBN_SELCHANGE || !hwnd_)
        return;
    // CB_GETCURSEL returns -1 when nothing is selected, matching the model's convention.
    itemIndex_ = int(SendMessageA(hwnd_, CB_GETCURSEL, 0, 0));
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------------------------
// TDefaultButton

void TDefaultButton::GetCreateParams(CreateParams& params)
{
    // The base button styles are kept and only the default frame is added.
    TButton::GetCreateParams(params);
    params.style |= BS_DEFPUSHBUTTON;
}

} // namespace ui
