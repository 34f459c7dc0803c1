#pragma once
// Text entry controls: a single-line edit (optionally masked) and a drop-down list; a default
// push button; and a double-click handler for any control's window.

#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"

namespace ui {

// A single-line edit. Its text is the control's caption; typing updates it before OnChange.
class TEdit : public TControl {
public:
    using TControl::TControl;
    bool PasswordChar = false; // every character shown as "*"
    const std::string& Text() const { return caption_; }
    void SetText(const std::string& text) { SetCaption(text); }
    std::function<void()> OnChange;
    void HandleCommand(WORD code) override;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;
};

// A drop-down list without free text.
class TComboBox : public TControl {
public:
    using TControl::TControl;
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(std::vector<std::string> items);
    int AddItem(const std::string& item);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    // The selected item's text ("" when none is selected).
    std::string Text() const;
    // Selects the item that equals text exactly; -1 (nothing selected) when there is none.
    int IndexOf(const std::string& text) const;
    std::function<void()> OnChange;
    void HandleCommand(WORD code) override;
    bool DroppedDown() const;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;

private:
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

// A push button that Enter presses in its dialog (drawn with the default frame).
class TDefaultButton : public TButton {
public:
    using TButton::TButton;

protected:
    void GetCreateParams(CreateParams& params) override;
};

} // namespace ui
