// Track bar, number field, progress bar and memo.
#include "ui/Controls.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/IniFile.h"
#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TTrackBar, TSpinEdit, TProgressBar, TMemo

void TTrackBar::GetCreateParams(CreateParams& params)
{
    params.className = TRACKBAR_CLASSA;
    params.style = TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM | WS_TABSTOP;
}

void TTrackBar::AfterCreate()
{
    // The range messages pass FALSE so they do not redraw. Only the position message redraws, so
    // the control paints once. SetRange calls this again to push new limits into a window that
    // already exists.
    SendMessageA(hwnd_, TBM_SETRANGEMIN, FALSE, min_);
    SendMessageA(hwnd_, TBM_SETRANGEMAX, FALSE, max_);
    SendMessageA(hwnd_, TBM_SETPAGESIZE, 0, 4);
    SendMessageA(hwnd_, TBM_SETPOS, TRUE, position_);
}

void TTrackBar::SetRange(int min, int max)
{
    min_ = min;
    // A max below min is raised to min, so SetRange(5, 2) gives the single-value range 5..5.
    max_ = std::max(min, max);
    if (hwnd_)
        AfterCreate();
    // The old position is clamped into the new range, and OnChange fires only if that clamp moved
    // it.
    SetPosition(std::clamp(position_, min_, max_));
}

void TTrackBar::SetPosition(int position)
{
    position = std::clamp(position, min_, max_);
    // A call that leaves the position unchanged returns before OnChange, so the handler runs only
    // on a real move, whether the change came from code or from the user.
    if (position == position_)
        return;
    position_ = position;
    if (hwnd_)
        SendMessageA(hwnd_, TBM_SETPOS, TRUE, position_);
    if (OnChange)
        OnChange();
}

void TTrackBar::HandleScroll(WORD code)
{
    // The scroll code is ignored. Every notification rereads the thumb's position, and SetPosition
    // drops those that did not move it.
    SetPosition(int(SendMessageA(hwnd_, TBM_GETPOS, 0, 0)));
}

TSpinEdit::~TSpinEdit()
{
    DestroyHandle();
}

void TSpinEdit::GetCreateParams(CreateParams& params)
{
    params.className = "EDIT";
    // Digits only where no value below 0 is taken; pasted text is checked all the same.
    params.style = ES_AUTOHSCROLL | WS_TABSTOP | (MinValue >= 0 && MaxValue > 0 ? ES_NUMBER : 0);
    params.exStyle = WS_EX_CLIENTEDGE;
}

int TSpinEdit::Clamp(int v) const
{
    // MinValue and MaxValue both 0 means no limits, so any value passes through unchanged.
    return MinValue == 0 && MaxValue == 0 ? v : std::clamp(v, MinValue, MaxValue);
}

void TSpinEdit::CreateHandle()
{
    if (hwnd_)
        return;
    caption_ = std::to_string(value_);
    TControl::CreateHandle();
    if (!hwnd_)
        return;
    // The up-down is a sibling under the parent, not a child of the edit. UDM_SETBUDDY with
    // UDS_ALIGNRIGHT places it at the edit's right side. UDS_SETBUDDYINT makes it write its
    // position into the edit as text, which comes back here as EN_CHANGE.
    updown_ = CreateWindowExA(0, UPDOWN_CLASSA, "",
                              WS_CHILD | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | UDS_SETBUDDYINT |
                                  (visible_ ? WS_VISIBLE : 0),
                              0, 0, 0, 0, ParentHandle(), nullptr, Instance(), nullptr);
    bool limited = !(MinValue == 0 && MaxValue == 0);
    SendMessageA(updown_, UDM_SETBUDDY, WPARAM(hwnd_), 0);
    SendMessageA(updown_, UDM_SETRANGE32, limited ? MinValue : INT_MIN + 1, limited ? MaxValue : INT_MAX);
    SendMessageA(updown_, UDM_SETPOS32, 0, value_);
}

void TSpinEdit::DestroyHandle()
{
    // The up-down is a child of the parent, not of the edit, so destroying the edit would not
    // remove it.
    if (updown_) {
        DestroyWindow(updown_);
        updown_ = nullptr;
    }
    TControl::DestroyHandle();
}

void TSpinEdit::SetVisible(bool visible)
{
    TControl::SetVisible(visible);
    if (updown_)
        ShowWindow(updown_, visible ? SW_SHOWNA : SW_HIDE);
}

void TSpinEdit::SetEnabled(bool enabled)
{
    TControl::SetEnabled(enabled);
    if (updown_)
        EnableWindow(updown_, enabled);
}

void TSpinEdit::SetValue(int value)
{
    value = Clamp(value);
    if (value == value_)
        return;
    value_ = value;
    caption_ = std::to_string(value_);
    if (hwnd_)
        ShowValue();
    if (OnChange)
        OnChange();
}

void TSpinEdit::HandleCommand(WORD code)
{
    // Text written by ShowValue raises its own EN_CHANGE. syncing_ makes this handler ignore that
    // notification instead of parsing the text back.
    if (syncing_)
        return;
    if (code == EN_KILLFOCUS) {
        // A field left empty shows the value it keeps.
        if (GetWindowTextLengthA(hwnd_) == 0)
            ShowValue();
        return;
    }
    if (code != EN_CHANGE)
        return;
    char buf[32];
    const int length = GetWindowTextA(hwnd_, buf, sizeof buf);
    if (length == 0)
        return; // cleared to type a new number: the value stays until one is typed
    const std::string typed(buf, size_t(length));
    const std::optional<int> v = platform::ParseInteger(typed);
    // Text that does not parse, or that InRange refuses, is replaced by the kept value with the
    // caret at its end. For example, with value 42, a refused "420" makes the field show 42 again,
    // and OnRefused receives "420".
    if (!v || !InRange(*v)) {
        ShowValue();
        SendMessageA(hwnd_, EM_SETSEL, caption_.size(), caption_.size());
        if (OnRefused)
            OnRefused(typed);
        return;
    }
    // The caption keeps the text as typed. A number equal to value_ changes nothing else and
    // raises no OnChange.
    caption_ = typed;
    if (*v == value_)
        return;
    value_ = *v;
    if (OnChange)
        OnChange();
}

void TSpinEdit::ShowValue()
{
    caption_ = std::to_string(value_);
    syncing_ = true;
    SetWindowTextA(hwnd_, caption_.c_str());
    // The up-down's position is set too, so its arrows step from the shown value.
    SendMessageA(updown_, UDM_SETPOS32, 0, value_);
    syncing_ = false;
}

void TProgressBar::GetCreateParams(CreateParams& params)
{
    params.className = PROGRESS_CLASSA;
    params.style = PBS_SMOOTH;
}

void TProgressBar::AfterCreate()
{
    SendMessageA(hwnd_, PBM_SETRANGE32, min_, max_);
    // The position is sent after the range, so the control does not clamp it to its default range.
    SendMessageA(hwnd_, PBM_SETPOS, position_, 0);
}

void TProgressBar::SetPosition(int position)
{
    position_ = std::clamp(position, min_, max_);
    // While deferred_ is set, only the field changes. SyncWindow later sends the stored position
    // to the window.
    if (hwnd_ && !deferred_)
        SendMessageA(hwnd_, PBM_SETPOS, position_, 0);
}

void TProgressBar::SyncWindow()
{
    if (hwnd_)
        SendMessageA(hwnd_, PBM_SETPOS, position_, 0);
}

void TProgressBar::StepAround()
{
    int next = position_ + 1;
    // The bar wraps before reaching max_. With min 0 and max 10, position 9 goes to 0, so the bar
    // cycles through 0..9.
    SetPosition(next >= max_ ? min_ : next);
}

void TMemo::GetCreateParams(CreateParams& params)
{
    params.className = "EDIT";
    params.style = ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP | (ReadOnly ? ES_READONLY : 0);
    params.exStyle = WS_EX_CLIENTEDGE;
}

bool TMemo::KeyDown(WORD key)
{
    // A multi-line edit asks the dialog keys for every key, Tab too; one that cannot be typed in
    // gives Tab back to the window, or the focus could never leave it by keyboard.
    if (key != VK_TAB || !ReadOnly || !hwnd_ || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
        return TControl::KeyDown(key);
    HWND root = GetAncestor(hwnd_, GA_ROOT);
    // The tab order is searched within the top-level window, and Shift reverses it. If no other
    // tab stop exists, the memo itself comes back and the key is still swallowed.
    HWND next = GetNextDlgTabItem(root, hwnd_, GetKeyState(VK_SHIFT) < 0);
    if (next && next != hwnd_) {
        // As the dialog keys do: the focus mark shows from now on, an edit's text is selected.
        SendMessageA(root, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
        ::SetFocus(next);
        // Only a control that reports DLGC_HASSETSEL, such as an edit, gets its whole text
        // selected.
        if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessageA(next, EM_SETSEL, 0, -1);
    }
    return true;
}

} // namespace ui
