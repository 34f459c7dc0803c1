// Labels and the button family: push buttons, image buttons, check boxes and radio buttons.
#include "ui/Controls.h"

#include <algorithm>
#include <vector>

#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// Simple controls

void TLabel::GetCreateParams(CreateParams& params)
{
    // The label is a static control, and SS_NOPREFIX keeps any ampersand in the caption as plain
    // text. Centered takes precedence over WordWrap: with both set the text is centred, and only
    // with neither set does it stay on one unwrapped line.
    params.className = "STATIC";
    params.style = SS_NOPREFIX | (Centered ? SS_CENTER : WordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP) |
                   (PathEllipsis ? SS_PATHELLIPSIS : 0);
}

void TButton::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    params.style = BS_PUSHBUTTON | WS_TABSTOP;
}

void TButton::HandleCommand(WORD code)
{
    if (code == BN_CLICKED)
        Click();
}

void TImageButton::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    params.style = BS_OWNERDRAW | WS_TABSTOP;
}

void TImageButton::HandleCommand(WORD code)
{
    if (code == BN_CLICKED)
        Click();
}

// Painting goes in layers: a white fill, then the windowless siblings that lie under the button
// (clipped to it), then Painter with the pressed flag, and finally the focus rectangle inset by
// one pixel so that it stays inside the button's edge.
void TImageButton::HandleDrawItem(DRAWITEMSTRUCT* dis)
{
    FillRect(dis->hDC, &dis->rcItem, Application->WhiteBrush());
    if (parent_)
        parent_->PaintGraphicsUnder(this, dis->hDC); // the picture behind the button
    if (Painter)
        Painter(dis->hDC, dis->rcItem, (dis->itemState & ODS_SELECTED) != 0);
    if (dis->itemState & ODS_FOCUS) {
        RECT rc = dis->rcItem;
        InflateRect(&rc, -1, -1);
        DrawFocusRect(dis->hDC, &rc);
    }
}

void TButtonControl::SetState(bool checked)
{
    // changed is computed before checked_ is overwritten, so OnStateChange runs only on a real
    // change, while BM_SETCHECK is sent on every call to keep the window in step with the field.
    const bool changed = checked != checked_;
    checked_ = checked;
    if (hwnd_)
        SendMessageA(hwnd_, BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
    if (changed && OnStateChange)
        OnStateChange();
}

void TCheckBox::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    params.style = BS_CHECKBOX | WS_TABSTOP;
}

void TCheckBox::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    SetState(checked);
    Click();
}

void TCheckBox::HandleCommand(WORD code)
{
    if (code != BN_CLICKED)
        return;
    // Only the step from unchecked to checked asks OnConfirmCheck. A false answer leaves the box
    // exactly as it was, and unchecking never asks.
    if (!checked_ && OnConfirmCheck && !OnConfirmCheck())
        return;
    SetChecked(!checked_);
}

void TRadioButton::GetCreateParams(CreateParams& params)
{
    params.className = "BUTTON";
    params.style = BS_RADIOBUTTON | WS_TABSTOP;
}

void TRadioButton::SetChecked(bool checked)
{
    if (checked == checked_)
        return;
    SetState(checked);
    if (!checked)
        return;
    // Every sibling except this one is told, whatever its type; TRadioButton's own
    // RadioGroupChecked clears itself through SetState, which does not run Click.
    if (parent_)
        for (TControl* c : parent_->Controls())
            if (c != this)
                c->RadioGroupChecked(this);
    Click();
}

void TRadioButton::RadioGroupChecked(TControl*)
{
    SetState(false);
}

bool TRadioButton::KeyDown(WORD key)
{
    const int step = key == VK_DOWN || key == VK_RIGHT ? 1 : key == VK_UP || key == VK_LEFT ? -1 : 0;
    if (!step || !parent_)
        return TControl::KeyDown(key);
    std::vector<TControl*> group;
    for (TControl* c : parent_->Controls())
        if (c->InRadioGroup() && (c == this || (c->Handle() && IsWindowVisible(c->Handle()) && c->Enabled())))
            group.push_back(c);
    // Adding the group size keeps the dividend non-negative, so the index wraps. With three
    // buttons, this at index 0 and step -1: (0 - 1 + 3) % 3 = 2, which is the last button.
    const auto at = std::find(group.begin(), group.end(), this) - group.begin();
    auto* next = static_cast<TRadioButton*>(group[size_t((at + step + int(group.size())) % int(group.size()))]);
    next->SetFocus();
    next->SetChecked(true);
    return true;
}

void TRadioButton::HandleCommand(WORD code)
{
    if (code == BN_CLICKED)
        SetChecked(true);
}

} // namespace ui
