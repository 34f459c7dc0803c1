// List box, list view and check list.
#include "ui/Controls.h"

#include <algorithm>

#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TListBox

void TListBox::GetCreateParams(CreateParams& params)
{
    params.className = "LISTBOX";
    params.style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
    params.exStyle = WS_EX_CLIENTEDGE;
}

void TListBox::AfterCreate()
{
    // Redraw is off while the stored strings are added, so the list paints once. An itemIndex_ of
    // -1 sent to LB_SETCURSEL clears the selection.
    SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
    for (const auto& s : items_)
        SendMessageA(hwnd_, LB_ADDSTRING, 0, LPARAM(s.c_str()));
    SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(itemIndex_), 0);
    SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
    // The horizontal extent depends on the item texts, so it is recomputed after every change to
    // them.
    UpdateScrollWidth();
}

int TListBox::ScrollWidth() const
{
    return hwnd_ ? int(SendMessageA(hwnd_, LB_GETHORIZONTALEXTENT, 0, 0)) : 0;
}

void TListBox::UpdateScrollWidth()
{
    if (!hwnd_)
        return;
    HDC dc = GetDC(hwnd_);
    // The control's font is selected into the DC first. Otherwise the widths would be measured in
    // the DC's default font.
    HGDIOBJ old = SelectObject(dc, FontHandle());
    int widest = 0;
    for (const auto& s : items_) {
        SIZE size{};
        GetTextExtentPoint32A(dc, s.data(), int(s.size()), &size);
        widest = std::max<int>(widest, size.cx);
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    // A margin is added past the widest text. An empty list, or one with only empty strings, sets
    // 0, which removes the horizontal scroll range.
    SendMessageA(hwnd_, LB_SETHORIZONTALEXTENT, WPARAM(widest ? widest + Sc(6) : 0), 0);
}

void TListBox::Add(const std::string& item)
{
    items_.push_back(item);
    if (hwnd_) {
        SendMessageA(hwnd_, LB_ADDSTRING, 0, LPARAM(item.c_str()));
        UpdateScrollWidth();
    }
}

void TListBox::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    if (hwnd_)
        SendMessageA(hwnd_, LB_DELETESTRING, WPARAM(index), 0);
    // After one row is removed, the selection is cleared if it was that row or now lies past the
    // end. A selection below the removed row moves up one. For example, with 5 items and row 3
    // selected, deleting row 1 leaves 2, which is the same text. With row 4 selected, deleting row
    // 4 gives -1.
    if (itemIndex_ >= Count())
        itemIndex_ = -1;
    if (itemIndex_ == index)
        itemIndex_ = -1;
    else if (itemIndex_ > index)
        --itemIndex_;
    if (hwnd_) {
        // The adjusted index is sent so that the window and itemIndex_ agree.
        SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(itemIndex_), 0);
        UpdateScrollWidth();
    }
}

void TListBox::Clear()
{
    items_.clear();
    itemIndex_ = -1;
    if (hwnd_) {
        SendMessageA(hwnd_, LB_RESETCONTENT, 0, 0);
        UpdateScrollWidth();
    }
}

void TListBox::SetItems(std::vector<std::string> items)
{
    // Clear empties the window and sets itemIndex_ to -1. AfterCreate then refills the window from
    // the new strings and recomputes the extent.
    Clear();
    items_ = std::move(items);
    if (hwnd_)
        AfterCreate();
}

void TListBox::SetItemIndex(int index)
{
    // Any out-of-range index, negative ones included, means no selection (-1).
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    if (hwnd_)
        SendMessageA(hwnd_, LB_SETCURSEL, WPARAM(itemIndex_), 0);
}

void TListBox::HandleCommand(WORD code)
{
    // LB_GETCURSEL returns -1 when nothing is selected, so a cancelled selection stores -1.
    if (code == LBN_SELCHANGE || code == LBN_SELCANCEL)
        itemIndex_ = int(SendMessageA(hwnd_, LB_GETCURSEL, 0, 0));
}


// A list view with the focus shows it on an item (the selected one, else the first): with no
// focused item it would show nothing at all.
static void MarkFocusedItem(HWND lv)
{
    // Nothing is done for an empty list or for one that already has a focused item.
    if (SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0) <= 0 || SendMessageA(lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED) >= 0)
        return;
    const LRESULT selected = SendMessageA(lv, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED);
    LVITEMA item{};
    // stateMask limits the change to the focus bit, so the item's selection is left as it was.
    item.stateMask = item.state = LVIS_FOCUSED;
    SendMessageA(lv, LVM_SETITEMSTATE, WPARAM(selected >= 0 ? selected : 0), LPARAM(&item));
}

// The focus as it is drawn: a list with items marks its focused item itself; an empty one, which
// would show nothing, is framed inside its edge (below the column headers) by its custom draw.
static LRESULT ShowFocus(HWND lv, NMHDR* hdr)
{
    if (hdr->code == NM_SETFOCUS || hdr->code == NM_KILLFOCUS) {
        if (hdr->code == NM_SETFOCUS)
            MarkFocusedItem(lv);
        // An empty list has its whole client area repainted, so the custom-drawn frame appears
        // when focus arrives and is wiped when focus leaves.
        if (SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0) == 0)
            InvalidateRect(lv, nullptr, TRUE);
        return 0;
    }
    if (hdr->code != NM_CUSTOMDRAW)
        return 0;
    auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(hdr);
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT)
        return CDRF_NOTIFYPOSTPAINT;
    if (cd->nmcd.dwDrawStage == CDDS_POSTPAINT && GetFocus() == lv && SendMessageA(lv, LVM_GETITEMCOUNT, 0, 0) == 0 &&
        !(SendMessageA(lv, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS)) {
        RECT rc;
        GetClientRect(lv, &rc);
        RECT header;
        if (HWND h = HWND(SendMessageA(lv, LVM_GETHEADER, 0, 0)); h && IsWindowVisible(h) && GetWindowRect(h, &header))
            rc.top += header.bottom - header.top;
        InflateRect(&rc, -1, -1);
        // The frame is drawn only if some area is left after the 1-pixel inset.
        if (rc.bottom > rc.top && rc.right > rc.left)
            DrawFocusRect(cd->nmcd.hdc, &rc);
    }
    return CDRF_DODEFAULT;
}

// ---------------------------------------------------------------------------------------------
// TListView

void TListView::GetCreateParams(CreateParams& params)
{
    params.className = WC_LISTVIEWA;
    // With LVS_OWNERDATA the control keeps no texts, only a count. It asks for each cell through
    // LVN_GETDISPINFOA in HandleNotify, so items_ and lines_ are the only store.
    params.style = LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS | LVS_SINGLESEL | WS_TABSTOP |
                   (ShowColumnHeaders ? 0 : LVS_NOCOLUMNHEADER);
    params.exStyle = WS_EX_CLIENTEDGE;
}

void TListView::AfterCreate()
{
    DWORD ex = LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP | (RowSelect ? LVS_EX_FULLROWSELECT : 0);
    SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    for (size_t i = 0; i < Columns.size(); ++i) {
        LVCOLUMNA col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        col.pszText = const_cast<char*>(Columns[i].Caption.c_str());
        col.cx = Sc(Columns[i].Width);
        col.iSubItem = int(i);
        SendMessageA(hwnd_, LVM_INSERTCOLUMNA, i, LPARAM(&col));
    }
    // The columns are inserted before the count is set. Any selection stored before creation is
    // then applied, and the stretch column takes the remaining width.
    SyncCount();
    if (selected_ >= 0)
        SetItemIndex(selected_);
    WindowResized();
}

void TListView::DpiChanged()
{
    // The stretch column is skipped here. WindowResized derives its width from the other columns.
    if (hwnd_)
        for (size_t i = 0; i < Columns.size(); ++i)
            if (int(i) != StretchColumn)
                SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, i, Sc(Columns[i].Width));
    TControl::DpiChanged();
}

void TListView::WindowResized()
{
    if (StretchColumn < 0 || StretchColumn >= int(Columns.size()))
        return;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    // Room for the vertical scroll bar whether it is there yet or not: a run fills the list.
    if (!(GetWindowLongA(hwnd_, GWL_STYLE) & WS_VSCROLL))
        rc.right -= GetSystemMetrics(SM_CXVSCROLL);
    int others = 0;
    for (size_t i = 0; i < Columns.size(); ++i)
        if (int(i) != StretchColumn)
            others += int(SendMessageA(hwnd_, LVM_GETCOLUMNWIDTH, i, 0));
    // The stretch column gets what is left, with Sc(60) as the lower bound. For example, a client
    // 400 wide with no scroll bar yet and SM_CXVSCROLL of 17 leaves 383. Other columns summing to
    // 250 then give it 133.
    SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, StretchColumn, std::max<int>(Sc(60), rc.right - others));
}

void TListView::SyncCount()
{
    // While an update is open, EndUpdate sets the count instead. The flags keep the scroll
    // position and avoid repainting the whole list.
    if (hwnd_ && !updating_)
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, Count(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

TListItem TListView::Item(int i) const
{
    if (size_t(i) < items_.size())
        return items_[size_t(i)];
    const int line = i - int(items_.size());
    return TListItem{std::string(lines_->Caption(line)), {std::string(lines_->Text(line))}};
}

std::string_view TListView::Caption(int i) const
{
    if (size_t(i) < items_.size())
        return items_[size_t(i)].Caption;
    return lines_->Caption(i - int(items_.size()));
}

std::string_view TListView::SubItem(int i, int k) const
{
    if (size_t(i) < items_.size()) {
        const std::vector<std::string>& sub = items_[size_t(i)].SubItems;
        return size_t(k) < sub.size() ? std::string_view(sub[size_t(k)]) : std::string_view();
    }
    // A row from lines_ has a single sub-item, its Text. Higher columns are empty.
    return k == 0 ? lines_->Text(i - int(items_.size())) : std::string_view();
}

TListItem& TListView::Add(std::string caption)
{
    items_.push_back(TListItem{std::move(caption), {}, false, nullptr});
    // A new item is numbered before every lines_ row, so all rows from it to the end are redrawn.
    // With 3 items and 10 lines, the new item is row 3, and rows 3..13 are redrawn.
    Added(int(items_.size()) - 1);
    return items_.back();
}

void TListView::AddLine(std::string_view caption, std::string_view subItem)
{
    ownLines_.Add(caption, subItem);
    // The new line is the last row.
    Added(Count() - 1);
}

// Rows from first on have changed: drawn now unless deferred (then SyncWindow draws them).
void TListView::Added(int first)
{
    if (hwnd_ && !updating_ && !deferred_) {
        SyncCount();
        SendMessageA(hwnd_, LVM_REDRAWITEMS, first, Count() - 1);
    }
}

void TListView::SyncWindow()
{
    if (!hwnd_ || updating_)
        return;
    const int shown = int(SendMessageA(hwnd_, LVM_GETITEMCOUNT, 0, 0));
    // Nothing happens if the window already shows Count() rows.
    if (shown == Count())
        return;
    SyncCount();
    if (shown < Count()) {
        // Only the rows on screen are drawn now; the others are asked for when scrolled to.
        const int top = int(SendMessageA(hwnd_, LVM_GETTOPINDEX, 0, 0));
        // The range runs one row past the page count, so a partly shown row at the bottom is
        // included. For example, with 20 rows shown, top 15, 10 rows per page and Count 40, rows
        // 20..25 are redrawn.
        const int last = std::min(Count() - 1, top + int(SendMessageA(hwnd_, LVM_GETCOUNTPERPAGE, 0, 0)));
        if (std::max(shown, top) <= last)
            SendMessageA(hwnd_, LVM_REDRAWITEMS, std::max(shown, top), last);
    } else
        InvalidateRect(hwnd_, nullptr, TRUE);
}

void TListView::SetItem(int index, TListItem item)
{
    // index is not checked. It must name a row in items_, not a lines_ row.
    items_[size_t(index)] = std::move(item);
    if (hwnd_)
        SendMessageA(hwnd_, LVM_REDRAWITEMS, index, index);
}

void TListView::Refresh()
{
    if (hwnd_) {
        SyncCount();
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TListView::Delete(int index)
{
    if (index < 0 || index >= int(items_.size()))
        return;
    // Only items_ rows are deleted here. The selection is dropped rather than shifted.
    items_.erase(items_.begin() + index);
    selected_ = -1;
    if (hwnd_) {
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, Count(), 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TListView::Clear()
{
    items_.clear();
    ownLines_.Clear();
    selected_ = -1;
    if (hwnd_ && !updating_) {
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, 0, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

void TListView::BeginUpdate()
{
    // Calls nest. Only the outermost BeginUpdate turns redraw off, and only its matching EndUpdate
    // turns it back on and sets the count once. An EndUpdate with no open update does nothing.
    if (updating_++ == 0 && hwnd_)
        SendMessageA(hwnd_, WM_SETREDRAW, FALSE, 0);
}

void TListView::EndUpdate()
{
    if (updating_ == 0 || --updating_ > 0)
        return;
    if (hwnd_) {
        SendMessageA(hwnd_, LVM_SETITEMCOUNT, Count(), 0);
        SendMessageA(hwnd_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(hwnd_, nullptr, TRUE);
    }
}

int TListView::ItemIndex() const
{
    // With a window, the selection is read from the window. selected_ is used before creation and
    // is refreshed on LVN_ITEMCHANGED.
    if (hwnd_)
        return int(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    return selected_;
}

void TListView::SetItemIndex(int index)
{
    selected_ = index >= 0 && index < Count() ? index : -1;
    if (!hwnd_)
        return;
    LVITEMA item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = 0;
    // Item -1 applies the state to every row. All selection and focus are cleared first, then the
    // chosen row gets both.
    SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    if (selected_ >= 0) {
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(selected_), LPARAM(&item));
    }
}

LRESULT TListView::HandleNotify(NMHDR* hdr)
{
    switch (hdr->code) {
    case LVN_GETDISPINFOA: {
        auto* di = reinterpret_cast<NMLVDISPINFOA*>(hdr);
        int i = di->item.iItem;
        // Only text requests for existing rows that come with a buffer are answered.
        if (i < 0 || i >= Count() || !(di->item.mask & LVIF_TEXT) || di->item.cchTextMax <= 0)
            break;
        // Column 0 is the caption. Column c > 0 reads sub-item c - 1.
        const std::string_view text = di->item.iSubItem == 0 ? Caption(i) : SubItem(i, di->item.iSubItem - 1);
        // Text is cut to fit the buffer, leaving room for the terminator. With cchTextMax 8, at
        // most 7 characters are copied.
        const size_t n = std::min(text.size(), size_t(di->item.cchTextMax - 1));
        text.copy(di->item.pszText, n);
        di->item.pszText[n] = '\0';
        break;
    }
    case LVN_ITEMCHANGED: {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
        if (nm->uChanged & LVIF_STATE) {
            // Any state change, focus included, rereads the selection and raises OnSelectItem.
            selected_ = int(SendMessageA(hwnd_, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
            if (OnSelectItem)
                OnSelectItem();
        }
        break;
    }
    case NM_DBLCLK:
        if (OnDblClick)
            OnDblClick();
        break;
    case NM_SETFOCUS:
    case NM_KILLFOCUS:
    case NM_CUSTOMDRAW:
        return ShowFocus(hwnd_, hdr);
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TCheckListBox

void TCheckListBox::GetCreateParams(CreateParams& params)
{
    params.className = WC_LISTVIEWA;
    params.style = LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP;
    params.exStyle = WS_EX_CLIENTEDGE;
}

static void SetCheckState(HWND lv, int i, bool checked)
{
    LVITEMA item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    // Under LVS_EX_CHECKBOXES, state image 1 draws an empty box and image 2 a ticked one.
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(lv, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&item));
}

void TCheckListBox::AfterCreate()
{
    // syncing_ is set while rows are inserted and ticked from code, so the LVN_ITEMCHANGED
    // notifications this causes are ignored by HandleNotify.
    syncing_ = true;
    DWORD ex = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageA(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, ex, ex);
    LVCOLUMNA col{};
    col.mask = LVCF_WIDTH;
    // The single column is the control's width minus a scroll bar and a small margin.
    // WindowResized later sets it to the client width.
    col.cx = Sc(width_) - GetSystemMetrics(SM_CXVSCROLL) - 4;
    SendMessageA(hwnd_, LVM_INSERTCOLUMNA, 0, LPARAM(&col));
    for (size_t i = 0; i < items_.size(); ++i) {
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = int(i);
        item.pszText = const_cast<char*>(items_[i].Caption.c_str());
        SendMessageA(hwnd_, LVM_INSERTITEMA, 0, LPARAM(&item));
        SetCheckState(hwnd_, int(i), items_[i].Checked);
    }
    syncing_ = false;
}

void TCheckListBox::WindowResized()
{
    RECT rc;
    GetClientRect(hwnd_, &rc);
    SendMessageA(hwnd_, LVM_SETCOLUMNWIDTH, 0, rc.right);
}

int TCheckListBox::Add(const std::string& text, void* data)
{
    items_.push_back(TListItem{text, {}, false, data});
    int i = Count() - 1;
    if (hwnd_) {
        syncing_ = true;
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = i;
        item.pszText = const_cast<char*>(text.c_str());
        SendMessageA(hwnd_, LVM_INSERTITEMA, 0, LPARAM(&item));
        SetCheckState(hwnd_, i, false);
        syncing_ = false;
    }
    return i;
}

void TCheckListBox::Clear()
{
    items_.clear();
    itemIndex_ = -1;
    if (hwnd_)
        SendMessageA(hwnd_, LVM_DELETEALLITEMS, 0, 0);
}

void TCheckListBox::SetChecked(int i, bool checked)
{
    if (i < 0 || i >= Count())
        return;
    items_[size_t(i)].Checked = checked;
    if (hwnd_) {
        syncing_ = true;
        SetCheckState(hwnd_, i, checked);
        syncing_ = false;
    }
}

void TCheckListBox::SetItemIndex(int index)
{
    itemIndex_ = index >= 0 && index < Count() ? index : -1;
    // An invalid index clears only the stored index. The window's selection is left as it is.
    if (hwnd_ && itemIndex_ >= 0) {
        LVITEMA item{};
        item.stateMask = item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(hwnd_, LVM_SETITEMSTATE, WPARAM(itemIndex_), LPARAM(&item));
    }
}

LRESULT TCheckListBox::HandleNotify(NMHDR* hdr)
{
    if (hdr->code == NM_SETFOCUS || hdr->code == NM_KILLFOCUS || hdr->code == NM_CUSTOMDRAW)
        return ShowFocus(hwnd_, hdr);
    if (hdr->code != LVN_ITEMCHANGED || syncing_)
        return 0;
    auto* nm = reinterpret_cast<NMLISTVIEW*>(hdr);
    if (nm->iItem < 0 || nm->iItem >= Count() || !(nm->uChanged & LVIF_STATE))
        return 0;
    // The check box lives in the state image bits, from bit 12 up, so a change there is a click on
    // the box. Image index 2 means ticked.
    if ((nm->uNewState ^ nm->uOldState) & LVIS_STATEIMAGEMASK) {
        bool checked = ((nm->uNewState & LVIS_STATEIMAGEMASK) >> 12) == 2;
        // OnClickCheck fires only when the stored tick actually changes.
        if (checked != items_[size_t(nm->iItem)].Checked) {
            items_[size_t(nm->iItem)].Checked = checked;
            if (OnClickCheck)
                OnClickCheck();
        }
    }
    // Only a row becoming selected counts. A row losing its selection leaves itemIndex_ as it was.
    if ((nm->uNewState & LVIS_SELECTED) && !(nm->uOldState & LVIS_SELECTED)) {
        itemIndex_ = nm->iItem;
        if (OnSelect)
            OnSelect();
    }
    return 0;
}

} // namespace ui
