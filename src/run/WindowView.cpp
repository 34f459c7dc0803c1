/*
 * Shows a run on both the main window and its status window. RunStarted disables the main form and
 * defers the progress labels, bars and Report list. CurrentItem updates them for each item and
 * pushes them to the screen through Flush at most every 30 ms. RunEnded lifts the deferral,
 * repaints both forms and enables the main form again. lastProgressPaint_ and lastReportPaint_ are
 * tick counts that CurrentItem and Flush share.
 */
#include "run/WindowView.h"

#include <array>

#include "app/Main.h"
#include "run/Status.h"

namespace {

// The labels and bars that change with every item of a run, on both windows.
std::array<ui::TControl*, 8> ProgressControls(TMainForm& form)
{
    TStatusForm& status = *form.StatusForm;
    return {status.lblCurrentItem, status.ProgressBar, status.lblTotalFree, status.lblTotalNow,
            form.lblCurrentItem,   form.ProgressBar,   form.lblTotalFree,   form.lblTotalNow};
}

} // namespace

void TWindowRunView::RunStarted(bool)
{
    form_.SetEnabled(false);
    // The status window comes up only over a visible main window; RunEnded hides it under the same
    // test.
    if (form_.Visible())
        form_.StatusForm->Show();
    form_.ProgressBar->SetPosition(form_.ProgressBar->Min());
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
    // Unsigned subtraction stays right across the tick count's wrap: with lastProgressPaint_ at
    // 4294967290 and now at 20, the difference is 26. The 30 ms limit holds a fast item loop to
    // about 33 flushes a second.
    if (now - lastProgressPaint_ >= 30) {
        lastProgressPaint_ = now;
        Flush();
    }
}

void TWindowRunView::FreedSpaceChanged(bool simulate, Megabytes session, Megabytes total, Megabytes found)
{
    TStatusForm& status = *form_.StatusForm;
    // An Analyze run shows only what it found, in the now labels; the total labels keep what they
    // showed.
    if (simulate) {
        const std::string text = TMainForm::FormatMegabytes(found) + " MB";
        form_.lblTotalNow->SetCaption(text);
        status.lblTotalNow->SetCaption(text);
        return;
    }
    const std::string sessionText = TMainForm::FormatMegabytes(session) + " MB";
    const std::string totalText = TMainForm::FormatMegabytes(total) + " MB";
    form_.lblTotalNow->SetCaption(sessionText);
    form_.lblTotalFree->SetCaption(totalText);
    status.lblTotalNow->SetCaption(sessionText);
    status.lblTotalFree->SetCaption(totalText);
}

void TWindowRunView::RunEnded(bool)
{
    TStatusForm& status = *form_.StatusForm;
    form_.ProgressBar->Hide();
    form_.lblCurrentItem->SetCaption("Cleanup performed successfully.");
    status.lblCurrentItem->SetCaption("Cleanup performed successfully.");
    SetDeferred(false);
    form_.Repaint();
    status.Repaint();
    // Queued messages are handled while the form is still disabled, before it takes input again.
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
    // A list that is not deferred syncs at every flush, without waiting out the 250 ms.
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
