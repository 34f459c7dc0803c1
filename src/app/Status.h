#pragma once
// The status window: a small borderless window over the disabled main window during a run, with
// the current item, a progress bar, the two totals and a Cancel button.

#include "ui/Controls.h"

class TMainForm;

class TStatusForm : public ui::TForm {
public:
    explicit TStatusForm(TMainForm& main);

    ui::TLabel* Label1;
    ui::TShape* Shape1;
    ui::TBevel* Bevel1;
    ui::TLabel* lblCurrentItem;
    ui::TBevel* Bevel2;
    ui::TLabel* Label2;
    ui::TLabel* lblTotalFree;
    ui::TLabel* lblTotalNow;
    ui::TLabel* Label5;
    ui::TProgressBar* ProgressBar;
    ui::TButton* btnCancel;

    void btnCancelClick();

private:
    TMainForm& main_;
};
