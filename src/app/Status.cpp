/*
 * Builds the borderless status window's labels, bevels, progress bar and outline shape in its
 * constructor, at fixed positions within its 496 by 174 size. Cancel (or Escape) only sets the
 * main window's run's CancelRequested flag and greys the button until the run ends.
 */
#include "app/Status.h"

#include "app/Main.h"

using namespace ui;

TStatusForm::TStatusForm(TMainForm& main) : TForm(&main), main_(main)
{
    Name = "StatusForm";
    SetCaption("Please wait...");
    Borderless = true;
    ToolWindow = true;
    Position(false);
    CenterOnOwner = true; // over the main window, wherever that is
    OwnerWindow = &main;
    SetSize(496, 174);

    // Every label made here is 14 high, does not wrap, and is returned so the caller keeps its
    // pointer.
    auto label = [this](const char* name, const char* caption, int x, int y, int w, bool bold) {
        auto* l = Make<TLabel>(this);
        l->Name = name;
        l->SetCaption(caption);
        l->SetBounds(x, y, w, 14);
        l->SetBold(bold);
        l->WordWrap = false;
        return l;
    };
    Label1 = label("Label1", "Currently processing...", 16, 12, 300, true);
    Shape1 = Make<TShape>(this);
    Shape1->Name = "Shape1";
    // Spans the whole window, so its pen draws the only border a borderless window has.
    Shape1->SetBounds(0, 0, 496, 174);
    Shape1->PenColor = RGB(0x40, 0x40, 0x40); // 4210752
    Bevel1 = Make<TBevel>(this);
    Bevel1->Name = "Bevel1";
    Bevel1->SetBounds(10, 30, 476, 58);
    lblCurrentItem = label("lblCurrentItem", "", 20, 40, 456, false);
    // A long item path is shortened with an ellipsis rather than cut off.
    lblCurrentItem->PathEllipsis = true;
    Bevel2 = Make<TBevel>(this);
    Bevel2->Name = "Bevel2";
    Bevel2->SetBounds(10, 94, 476, 44);
    Label2 = label("Label2", "Total space freed up so far:", 20, 101, 280, true);
    lblTotalFree = label("lblTotalFree", "0.000 MB", 310, 101, 166, false);
    lblTotalNow = label("lblTotalNow", "0.000 MB", 310, 119, 166, false);
    Label5 = label("Label5", "Total space freed up this session only:", 20, 119, 280, true);
    ProgressBar = Make<TProgressBar>(this);
    ProgressBar->Name = "ProgressBar";
    ProgressBar->SetBounds(20, 62, 456, 16);
    btnCancel = Make<TButton>(this);
    btnCancel->Name = "btnCancel";
    btnCancel->SetCaption("Cancel");
    btnCancel->SetBounds(208, 143, 80, 25);
    btnCancel->OnClick = [this] { btnCancelClick(); };
    btnCancel->SetAccessKey('C');
    CancelButton = btnCancel; // Escape cancels
}

void TStatusForm::btnCancelClick()
{
    // Only a request: the run checks this flag between items and stops itself, so a click does not
    // halt the current item at once.
    main_.Run().CancelRequested = true;
    btnCancel->SetEnabled(false);
}
