// Pages of which one is shown at a time.
#include "ui/Controls.h"

#include "ui/ControlParts.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TNotebook

TPanel* TNotebook::AddPage(const std::string& name)
{
    TComponent* owner = Owner() ? Owner() : this;
    auto* page = owner->Make<TPanel>(this);
    page->Name = name;
    page->SetBounds(0, 0, width_, height_);
    page->Anchors = akLeft | akTop | akRight | akBottom;
    page->DeferWhileHidden = true; // a page not shown at the start costs nothing before the first paint
    page->SetVisible(int(pages_.size()) == pageIndex_);
    pages_.push_back(page);
    return page;
}

void TNotebook::SetPageIndex(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    pageIndex_ = index;
    // Show the new page before hiding the old one: no flash of the empty notebook.
    pages_[size_t(index)]->SetVisible(true);
    for (int i = 0; i < PageCount(); ++i)
        if (i != index)
            pages_[size_t(i)]->SetVisible(false);
}

} // namespace ui
