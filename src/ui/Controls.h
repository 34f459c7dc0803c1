#pragma once
// The control layer: model-first wrappers over Win32 controls.
//
// Every control keeps its state in members; a window exists only once its form has been shown.
// Then every control of the form gets its window: those of hidden pages at the program's first
// idle moments after the first paint, one page at a time (or at once when their page is shown or
// their window is asked for), all others with the form. Setters change the model and, when
// a window exists, the window; user input updates the model first and then fires the event.
// Programmatic changes that must behave like the user's (checking a box runs its click handling)
// go through the same setter that fires the event.
//
// This header is the one include for users of the controls. The code lies by section:
// Control.cpp (TControl, TWinControl), Buttons.cpp (labels, buttons, check boxes, radio buttons),
// Graphics.cpp (windowless controls, drawing helpers), Lists.cpp, Inputs.cpp (track bar, number
// field, progress bar, memo), Notebook.cpp, NavBar.cpp, Form.cpp.

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LineStore.h"
#include "ui/Application.h"
#include "ui/Component.h"

namespace ui {

class TWinControl;
class TGraphicControl;
class TForm;

// Fills rc with a gradient from one colour to another, top to bottom (or left to right).
void FillGradient(HDC dc, RECT rc, COLORREF from, COLORREF to, bool horizontal = false);
// A one-pixel line from (left, y) to (right, y).
void DrawHorizontalLine(HDC dc, int left, int right, int y, COLORREF color);

enum TAnchor : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TControl : public TComponent {
public:
    TControl(TComponent* owner, TWinControl* parent);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // The control's window. One on a hidden page of a shown form gets it (with its page) now.
    HWND Handle() const { return hwnd_ ? hwnd_ : HandleNeeded(); }
    bool HandleAllocated() const { return hwnd_ != nullptr; }

    int Left() const { return left_; }
    int Top() const { return top_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetBounds(int left, int top, int width, int height);
    void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
    void SetTop(int top) { SetBounds(left_, top, width_, height_); }
    void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
    void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
    // Which edges keep their distance to the parent's edges when the parent is resized.
    unsigned Anchors = akLeft | akTop;

    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);
    const std::string& Caption() const { return caption_; }
    virtual void SetCaption(const std::string& caption);
    // The access key: the window's text underlines the first occurrence of this letter in the
    // caption (Alt+letter, or the letter alone, clicks the control). Caption() stays as it is.
    char AccessKey() const { return accessKey_; }
    void SetAccessKey(char key);
    // The caption as the window shows it: with the '&' before the access key.
    std::string WindowText() const;
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    void Repaint();
    // While deferred, setters change only the model; SyncWindow brings the window up to date.
    // For controls that change many times a second during a run (progress, current item).
    void SetDeferred(bool deferred);
    bool Deferred() const { return deferred_; }
    virtual void SyncWindow();

    std::function<void()> OnClick;
    // A key pressed while this control has the focus; return true when the key was used.
    std::function<bool(WORD key)> OnKeyDown;

    // Keyboard focus. A control that is hidden or disabled gives the focus away at once.
    bool Focused() const;
    void SetFocus();
    // The window can take the focus by Tab: it exists, is visible and enabled, and is a tab stop.
    bool IsTabStop() const;
    // The form this control lies on (the control itself for a form).
    TForm* ParentForm();
    virtual TForm* AsForm() { return nullptr; }
    virtual TWinControl* AsContainer() { return nullptr; }
    virtual TGraphicControl* AsGraphic() { return nullptr; }
    // Radio buttons with the same parent form one group; checking one tells the others here.
    virtual bool InRadioGroup() const { return false; }
    virtual void RadioGroupChecked(TControl* checked) {}
    // Keys reach the focused control here before the dialog-key handling; true = used up.
    virtual bool KeyDown(WORD key) { return OnKeyDown && OnKeyDown(key); }

    // The scale changed: the window takes its bounds and font again from the model.
    virtual void DpiChanged();

    // Creates this control's window (and its children's) inside the parent's window.
    virtual void CreateHandle();
    virtual void DestroyHandle();

    // Notifications reflected from the parent window.
    virtual void HandleCommand(WORD code) {}
    virtual LRESULT HandleNotify(NMHDR* hdr) { return 0; }
    virtual void HandleScroll(WORD code) {}
    virtual void HandleDrawItem(DRAWITEMSTRUCT* dis) {}

    static TControl* FromHandle(HWND hwnd);

protected:
    struct CreateParams {
        const char* className = "STATIC";
        DWORD style = 0;
        DWORD exStyle = 0;
    };
    virtual void GetCreateParams(CreateParams& params) = 0;
    virtual HFONT FontHandle() const { return bold_ ? Application->BoldFont() : Application->Font(); }
    // Called once the window exists: push the model's state into it.
    virtual void AfterCreate() {}
    // The size the control may take (a form keeps its minimum size).
    virtual void ConstrainSize(int& width, int& height) const {}
    // Bounds changed while the control has no window of its own.
    virtual void BoundsChangedWithoutWindow(bool resized) {}
    // The window has been given a new size.
    virtual void WindowResized() {}
    // Colours of a static or button window before it paints; returns the background brush.
    virtual HBRUSH PrepareColors(HDC dc);
    void Click()
    {
        if (OnClick)
            OnClick();
    }
    HWND ParentHandle() const;
    // Called after this control's window was hidden or disabled: a focus inside it moves on.
    void LeaveFocus(bool hadFocus);

    HWND hwnd_ = nullptr;
    TWinControl* parent_;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool visible_ = true;
    bool enabled_ = true;
    bool bold_ = false;
    bool deferred_ = false;
    std::string caption_;
    std::string hint_;
    char accessKey_ = 0;

private:
    friend class TWinControl;
    HWND HandleNeeded() const;
    RECT anchorMargins_{}; // distances to the parent's right and bottom when anchored
    bool marginsKnown_ = false;
};

// A control that holds other controls (a form, a page, a panel).
class TWinControl : public TControl {
public:
    using TControl::TControl;
    ~TWinControl() override;

    const std::vector<TControl*>& Controls() const { return children_; }
    TWinControl* AsContainer() override { return this; }
    // Paints the windowless controls that lie under the rectangle of child (in its coordinates).
    void PaintGraphicsUnder(const TControl* child, HDC dc);
    int ClientWidth() const;
    int ClientHeight() const;
    void CreateHandle() override;
    void DestroyHandle() override;
    void DpiChanged() override;
    void SetVisible(bool visible) override;

    // A container hidden when its form is created (a notebook's page) gets its own window with
    // the form, and its children's windows later: when it is shown, when one of their windows is
    // asked for, or at an idle moment of the message loop (TApplication::Run).
    bool DeferWhileHidden = false;
    // Creates the deferred children's windows now; false when none were waiting.
    bool CreateDeferredChildren();

    // Moves anchored children after this control's size changed.
    void AlignChildren();
    // The first control inside that can take the focus by Tab, in tab order (nullptr: none).
    TControl* FirstTabStop() const;
    // Gives the focus to FirstTabStop; false when there is none.
    bool FocusFirst();

    static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

protected:
    void GetCreateParams(CreateParams& params) override;
    void BoundsChangedWithoutWindow(bool resized) override;
    void PaintWindow();
    // Messages the container handles itself; return true when handled.
    virtual bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
    // Creates the children's windows, noting how far each anchored child is from the edges.
    void CreateChildren();
    // Notes those distances for every control inside, with or without windows.
    void NoteMargins();
    static void RegisterContainerClass(const char* name, UINT classStyle = 0);

private:
    friend class TControl;
    static void NoteMargin(TControl* c, int clientWidth, int clientHeight);
    // Takes the container off the application's list of those whose children wait.
    void StopDeferring();
    std::vector<TControl*> children_;
    bool childrenDeferred_ = false;
};

class TPanel : public TWinControl {
public:
    using TWinControl::TWinControl;
};

class TLabel : public TControl {
public:
    TLabel(TComponent* owner, TWinControl* parent) : TControl(owner, parent) {}
    bool WordWrap = true;
    bool PathEllipsis = false;
    bool Centered = false;
    bool Transparent = false; // for text over a picture; keep opaque where the text changes
    bool Heading = false;     // the large bold font of page headings
    COLORREF Color = CLR_INVALID; // text colour; CLR_INVALID = the system's
    COLORREF TextColor() const { return Color; }

protected:
    void GetCreateParams(CreateParams& params) override;
    HBRUSH PrepareColors(HDC dc) override;
    HFONT FontHandle() const override { return Heading ? Application->HeadingFont() : TControl::FontHandle(); }
};

class TButton : public TControl {
public:
    using TControl::TControl;
    void HandleCommand(WORD code) override;

protected:
    void GetCreateParams(CreateParams& params) override;
};

// A flat owner-drawn button that paints itself with Painter (pressed, hot).
class TImageButton : public TControl {
public:
    using TControl::TControl;
    std::function<void(HDC dc, const RECT& rc, bool pressed)> Painter;
    void HandleCommand(WORD code) override;
    void HandleDrawItem(DRAWITEMSTRUCT* dis) override;

protected:
    void GetCreateParams(CreateParams& params) override;
};

// A button with a check state (check box, radio button).
class TButtonControl : public TControl {
public:
    using TControl::TControl;
    bool Checked() const { return checked_; }
    // Sees every change of the state, whoever makes it (a click, SetChecked, a radio button of
    // the group): what a binding of the state to a value needs.
    std::function<void()> OnStateChange;

protected:
    void SetState(bool checked);
    void AfterCreate() override { SetState(checked_); }
    bool checked_ = false;
};

class TCheckBox : public TButtonControl {
public:
    using TButtonControl::TButtonControl;
    // Changing the state runs the click handling, as a click by the user does.
    void SetChecked(bool checked);
    void HandleCommand(WORD code) override;
    // Asked before the user's click checks the box; false leaves it unchecked. A change the
    // program makes (SetChecked: a restore of the stored options) asks nothing.
    std::function<bool()> OnConfirmCheck;

protected:
    void GetCreateParams(CreateParams& params) override;
};

// Radio buttons with the same parent form one group: checking one unchecks the others.
class TRadioButton : public TButtonControl {
public:
    using TButtonControl::TButtonControl;
    void SetChecked(bool checked);
    void HandleCommand(WORD code) override;
    bool InRadioGroup() const override { return true; }
    void RadioGroupChecked(TControl* checked) override;
    // The arrow keys move to the next or previous button of the group and select it.
    bool KeyDown(WORD key) override;

protected:
    void GetCreateParams(CreateParams& params) override;
};

// A control without a window of its own: its parent paints it (pictures, bevels, shapes).
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
    void CreateHandle() override {}
    TGraphicControl* AsGraphic() override { return this; }
    void SetVisible(bool visible) override;
    void Invalidate();
    virtual void Paint(HDC dc, const RECT& rc) = 0;

protected:
    void GetCreateParams(CreateParams& params) override {}
    void BoundsChangedWithoutWindow(bool resized) override;
};

class TPaintBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    std::function<void(HDC dc, const RECT& rc)> Painter;
    void Paint(HDC dc, const RECT& rc) override
    {
        if (Painter)
            Painter(dc, rc);
    }
};

// A line of text without a window of its own, drawn over whatever its parent paints (a picture).
class TGraphicLabel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    COLORREF Color = RGB(0, 0, 0);
    void Paint(HDC dc, const RECT& rc) override;
};

// A frame with a caption around a group of controls. It has no window of its own, so that it
// never covers the controls it frames.
class TGroupBox : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(HDC dc, const RECT& rc) override;
};

// A rectangle drawn with a pen over a brush (the brush may be hollow).
class TShape : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    COLORREF PenColor = RGB(0, 0, 0);
    COLORREF BrushColor = RGB(255, 255, 255);
    bool BrushClear = false;
    void Paint(HDC dc, const RECT& rc) override;
};

// A framed, sunken rectangle.
class TBevel : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    void Paint(HDC dc, const RECT& rc) override;
};

class TListBox : public TControl {
public:
    using TControl::TControl;
    const std::vector<std::string>& Items() const { return items_; }
    int Count() const { return int(items_.size()); }
    void Add(const std::string& item);
    void Delete(int index);
    void Clear();
    void SetItems(std::vector<std::string> items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    void HandleCommand(WORD code) override;
    // How far the list scrolls sideways (pixels): the width of its longest entry.
    int ScrollWidth() const;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;

private:
    void UpdateScrollWidth();
    std::vector<std::string> items_;
    int itemIndex_ = -1;
};

struct TListItem {
    std::string Caption;
    std::vector<std::string> SubItems;
    bool Checked = false;
    void* Data = nullptr;
};

struct TListColumn {
    std::string Caption;
    int Width;
};

// A report-style list view over a vector of items, then lines (a platform::TLineStore: the way for
// a list that only grows by a caption and one sub-item, such as the Report; its own, or one its
// owner keeps, as the run's lines); the window shows the model through LVS_OWNERDATA, so a
// million lines cost no more than their characters.
class TListView : public TControl {
public:
    using TControl::TControl;
    std::vector<TListColumn> Columns;
    // The column that takes the width the others leave (-1: none), whatever the list's width.
    int StretchColumn = -1;
    bool RowSelect = false;
    bool ShowColumnHeaders = true;

    int Count() const { return int(items_.size()) + lines_->Count(); }
    // A copy of item or line i (a line's sub-item comes as SubItems[0]).
    TListItem Item(int i) const;
    std::string_view Caption(int i) const;
    // Sub-item k of item or line i ("" when there is none).
    std::string_view SubItem(int i, int k) const;
    TListItem& Add(std::string caption);
    void AddLine(std::string_view caption, std::string_view subItem);
    // Shows `store`'s lines (kept by the caller, who outlives the list) instead of its own;
    // LinesAdded tells the list that lines were added to it; its owner empties it.
    void ShowLines(const platform::TLineStore* store) { lines_ = store ? store : &ownLines_; }
    void LinesAdded() { Added(Count() - 1); }
    // Items only: lines are only ever cleared.
    void Delete(int index);
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    void SetItem(int index, TListItem item); // items only
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Brings the window up to date after items were changed through Item().
    void Refresh();
    // While deferred, added items reach the window here (a run adds thousands a second).
    void SyncWindow() override;

    LRESULT HandleNotify(NMHDR* hdr) override;
    std::function<void()> OnSelectItem;
    // A double-click with the left button anywhere on the list, on a row or not.
    std::function<void()> OnDblClick;

    void DpiChanged() override;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;
    void WindowResized() override;

private:
    void SyncCount();
    void Added(int first);
    std::vector<TListItem> items_;
    platform::TLineStore ownLines_;
    const platform::TLineStore* lines_ = &ownLines_;
    int updating_ = 0;
    int selected_ = -1;
};

// A list of texts with a check box each.
class TCheckListBox : public TControl {
public:
    using TControl::TControl;
    int Count() const { return int(items_.size()); }
    const std::string& Text(int i) const { return items_[size_t(i)].Caption; }
    void* Data(int i) const { return items_[size_t(i)].Data; }
    void SetData(int i, void* data) { items_[size_t(i)].Data = data; }
    bool Checked(int i) const { return items_[size_t(i)].Checked; }
    void SetChecked(int i, bool checked);
    int Add(const std::string& text, void* data = nullptr);
    void Clear();
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    LRESULT HandleNotify(NMHDR* hdr) override;
    std::function<void()> OnClickCheck;
    std::function<void()> OnSelect;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;
    void WindowResized() override;

private:
    std::vector<TListItem> items_;
    int itemIndex_ = -1;
    bool syncing_ = false;
};

class TTrackBar : public TControl {
public:
    using TControl::TControl;
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    // Fires OnChange when the position changes, whoever changes it.
    void SetPosition(int position);
    std::function<void()> OnChange;
    void HandleScroll(WORD code) override;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;

private:
    int min_ = 0, max_ = 10, position_ = 0;
};

// A number field with up/down arrows; MinValue = MaxValue = 0 means no limits.
class TSpinEdit : public TControl {
public:
    using TControl::TControl;
    ~TSpinEdit() override;
    int Value() const { return value_; }
    // A value outside MinValue..MaxValue is brought to the nearer end.
    void SetValue(int value);
    // Both 0: any value.
    int MinValue = 0, MaxValue = 0;
    bool InRange(int value) const { return Clamp(value) == value; }
    std::function<void()> OnChange;
    // Typed text that is no number in range: the field shows the last good value again, then this
    // is told the text that was refused.
    std::function<void(const std::string& typed)> OnRefused;
    void HandleCommand(WORD code) override;
    void CreateHandle() override;
    void DestroyHandle() override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;

protected:
    void GetCreateParams(CreateParams& params) override;

private:
    int Clamp(int v) const;
    void ShowValue();
    int value_ = 0;
    HWND updown_ = nullptr;
    bool syncing_ = false;
};

class TProgressBar : public TControl {
public:
    using TControl::TControl;
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Position() const { return position_; }
    void SetPosition(int position);
    // One step forward; at the maximum it starts again from the minimum.
    void StepAround();
    void SyncWindow() override;

protected:
    void GetCreateParams(CreateParams& params) override;
    void AfterCreate() override;

private:
    int min_ = 0, max_ = 100, position_ = 0;
};

class TMemo : public TControl {
public:
    using TControl::TControl;
    bool ReadOnly = true;
    // A read-only memo keeps no Tab: Tab and Shift+Tab move on to the next and the previous tab stop.
    bool KeyDown(WORD key) override;

protected:
    void GetCreateParams(CreateParams& params) override;
};

// Pages of which one is shown at a time.
class TNotebook : public TWinControl {
public:
    using TWinControl::TWinControl;
    TPanel* AddPage(const std::string& name);
    int PageCount() const { return int(pages_.size()); }
    TPanel* Page(int i) const { return pages_[size_t(i)]; }
    int PageIndex() const { return pageIndex_; }
    void SetPageIndex(int index);

private:
    std::vector<TPanel*> pages_;
    int pageIndex_ = 0;
};

// The navigation bar: panels with an icon, a caption, a hint and description texts. The panel
// index is the bar's own number of a panel; headers are drawn in the order panels were added.
struct TNavPanel {
    std::string Caption;
    std::string Hint;
    std::string Description;
    std::string Remember;
    int PanelIndex = 0;
    std::function<void(HDC dc, int x, int y)> DrawIcon; // 24 x 24
};

class TNavBar : public TControl {
public:
    using TControl::TControl;
    std::vector<TNavPanel> Panels;
    int ActivePanelIndex() const { return active_; }
    // Fires OnChange when the active panel changes.
    void SetActivePanelIndex(int index);
    // Activates the panel step places further down (negative: up) in the shown order, wrapping.
    void SelectNext(int step);
    // Up/Down move between the panels, Home/End go to the first and the last.
    bool KeyDown(WORD key) override;
    std::function<void()> OnChange;
    static LRESULT CALLBACK NavProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    // Where the header of the panel at this position draws its caption, in client pixels: always
    // one line, within the header.
    RECT CaptionRect(size_t position) const;

protected:
    void GetCreateParams(CreateParams& params) override;

private:
    void Paint(HDC dc);
    // Selects into dc the font the caption at this position is drawn in, given the width it has.
    // A font made narrower to fit is returned for the caller to delete (nullptr for the bar's own).
    HFONT SelectCaptionFont(HDC dc, size_t position, int room) const;
    // The header of the panel at this position and the part of it its caption may take.
    RECT HeaderRect(size_t position, int clientWidth) const;
    RECT CaptionRoom(size_t position, int clientWidth) const;
    int PositionOf(int panelIndex) const;
    int HeaderAt(int y) const;
    int HeaderTop(size_t position) const;
    int active_ = 0;
    int hot_ = -1;
};

// A keyboard shortcut held for a global hotkey; it has no window.
class THotKey : public TComponent {
public:
    using TComponent::TComponent;
    UINT Key = 0;       // virtual-key code
    UINT Modifiers = 0; // MOD_ALT, MOD_CONTROL, MOD_SHIFT
};

// The top-level window.
class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    void SetCaption(const std::string& caption) override;
    void SetVisible(bool visible) override;
    void CreateHandle() override;
    void DestroyHandle() override;
    void DpiChanged() override;
    void Close();
    void Position(bool screenCenter) { center_ = screenCenter; }
    // Every showing puts the window in the middle of its owner (the main form), inside the screen.
    bool CenterOnOwner = false;
    // The window this one belongs to and stays above (default: the application's main form).
    TForm* OwnerWindow = nullptr;
    // Escape (and Cancel's access key) clicks this button when it is visible and enabled.
    TControl* CancelButton = nullptr;
    // The control that gets the focus when the window is first activated (default: the first tab stop).
    TControl* ActiveControl = nullptr;
    TForm* AsForm() override { return this; }
    // When the focus sits on a window that cannot take input (hidden, disabled), it moves to the
    // first tab stop. Returns the focus window afterwards.
    HWND RepairFocus();
    // Size limits of the outer window (0 = none).
    int MinWidth = 0, MinHeight = 0;
    bool Borderless = false;
    bool ToolWindow = false;
    bool DoubleBuffered = false;
    COLORREF Color = RGB(255, 255, 255);
    HICON Icon = nullptr, SmallIcon = nullptr; // the caption bar's and the taskbar's; the form frees them

    std::function<void()> OnShow;
    std::function<void()> OnHide;
    std::function<void()> OnResize;
    std::function<void()> OnClose;
    // Window messages the form's owner handles itself; return true when handled.
    std::function<bool(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result)> OnMessage;

    // Outer size; before the window exists this is the size it will be created with.
    void SetSize(int width, int height) { SetBounds(left_, top_, width, height); }
    HWND TooltipHandle() const { return tooltip_; }
    // Gives the controls inside container that have windows their hints.
    void AddTooltips(TWinControl* container);

    // The DPI of the monitor a window is on (0: the system cannot tell, before Windows 10).
    static int WindowDpi(HWND hwnd);

protected:
    void GetCreateParams(CreateParams& params) override;
    void ConstrainSize(int& width, int& height) const override;
    void BoundsChangedWithoutWindow(bool resized) override;
    bool HandleMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) override;
    // A dialog's own message loop: shows the form over the main form (disabled meanwhile) with
    // the focus on `first`, until `result` is set or the window is closed; IDOK or IDCANCEL.
    // Enter and Esc pressed inside the form go to onKey (the focus window, the key) first, which
    // returns false to let the window have them. A quit message ends the loop and is posted again
    // for the main loop.
    int RunModal(int& result, TControl* first, const std::function<bool(HWND focus, WPARAM key)>& onKey);

private:
    void PlaceOverOwner();
    // Moves (and if need be shrinks) the window into the work area of its monitor.
    void KeepOnScreen();
    bool center_ = true;
    HWND savedFocus_ = nullptr; // the focus when the window was last deactivated
    HWND tooltip_ = nullptr;
    bool closing_ = false;
};

} // namespace ui
