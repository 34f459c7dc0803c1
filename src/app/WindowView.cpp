#include "app/WindowView.h"

#include <array>

#include <commctrl.h>

#include "app/Main.h"
#include "app/Status.h"

namespace {

// The labels and bars that change with every item of a run, on both windows.
std::array<ui::TControl*, 8> ProgressControls(TMainForm& form)
{
    TStatusForm& status = *form.StatusForm;
    return {status.lblCurrentItem, status.ProgressBar, status.lblTotalFree, status.lblTotalNow,
            form.lblCurrentItem,   form.ProgressBar,   form.lblTotalFree,   form.lblTotalNow};
}

// The captions beside the figure that a real run counts since the program started and an
// Analyze run counts as found.
constexpr const char* kFoundCaption = "Space found by this analysis:";
constexpr const char* kSessionCaption = "Total space freed up this session:";
constexpr const char* kStatusSessionCaption = "Total space freed up this session only:";

} // namespace

void TWindowRunView::LineAdded(const std::string&, const std::string&)
{
    form_.Report->LinesAdded(); // the list shows the run's lines
}

void TWindowRunView::RunStarted(bool simulate)
{
    TStatusForm& status = *form_.StatusForm;
    form_.SetEnabled(false);
    if (form_.Visible())
        status.Show();
    form_.Label31->SetCaption(simulate ? kFoundCaption : kSessionCaption);
    status.Label5->SetCaption(simulate ? kFoundCaption : kStatusSessionCaption);
    // Both bars step once an item: started together, they show the same.
    form_.ProgressBar->SetPosition(form_.ProgressBar->Min());
    status.ProgressBar->SetPosition(status.ProgressBar->Min());
    form_.ProgressBar->Show();
    SetDeferred(true);
}

void TWindowRunView::CurrentItem(const std::string& item)
{
    TStatusForm& status = *form_.StatusForm;
    status.lblCurrentItem->SetCaption(item);
    status.ProgressBar->StepAround();
    form_.lblCurrentItem->SetCaption(item);
    form_.ProgressBar->StepAround();
    DWORD now = GetTickCount();
    if (now - lastProgressPaint_ >= 30) {
        lastProgressPaint_ = now;
        Flush();
    }
}

void TWindowRunView::FreedSpaceChanged(bool simulate, Megabytes session, Megabytes total, Megabytes found)
{
    // Both windows show the same figures: found (Analyze) or freed this session, and the total.
    TStatusForm& status = *form_.StatusForm;
    const std::string nowText = TRun::FormatMegabytes(simulate ? found : session) + " MB";
    const std::string totalText = TRun::FormatMegabytes(total) + " MB";
    form_.lblTotalNow->SetCaption(nowText);
    form_.lblTotalFree->SetCaption(totalText);
    status.lblTotalNow->SetCaption(nowText);
    status.lblTotalFree->SetCaption(totalText);
}

void TWindowRunView::RunEnded(const TRunSummary& run)
{
    TStatusForm& status = *form_.StatusForm;
    form_.ProgressBar->Hide();
    const std::string outcome = TRun::OutcomeText(run);
    form_.lblCurrentItem->SetCaption(outcome);
    status.lblCurrentItem->SetCaption(outcome);
    SetDeferred(false);
    // The list ends on the run's last line, its summary.
    if (form_.Report->HandleAllocated() && form_.Report->Count() > 0)
        SendMessageA(form_.Report->Handle(), LVM_ENSUREVISIBLE, WPARAM(form_.Report->Count() - 1), FALSE);
    form_.Repaint();
    status.Repaint();
    ui::Application->ProcessMessages();
    form_.SetEnabled(true);
    if (form_.Visible())
        status.Hide();
    status.btnCancel->SetEnabled(true);
}

void TWindowRunView::Notice(const std::string& text)
{
    ui::Application->MessageDlg(text, "Kelvaro", MB_OK | MB_ICONWARNING);
}

void TWindowRunView::Flush()
{
    for (ui::TControl* c : ProgressControls(form_))
        c->SyncWindow();
    // Painting the list costs far more than a label: it follows at a slower rate.
    DWORD now = GetTickCount();
    if (now - lastReportPaint_ >= 250 || !form_.Report->Deferred()) {
        lastReportPaint_ = now;
        form_.Report->SyncWindow();
    }
    TStatusForm& status = *form_.StatusForm;
    if (status.Handle() && IsWindowVisible(status.Handle()))
        UpdateWindow(status.Handle());
    if (form_.Handle() && IsWindowVisible(form_.Handle()))
        UpdateWindow(form_.Handle());
}

void TWindowRunView::SetDeferred(bool deferred)
{
    for (ui::TControl* c : ProgressControls(form_))
        c->SetDeferred(deferred);
    form_.Report->SetDeferred(deferred);
}
