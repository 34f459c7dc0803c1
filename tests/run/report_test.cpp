// The activity log, the progress bars and the freed-space counters.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"
#include "run/Report.h"
#include "app/Status.h"

using testing_support::ReadText;
using testing_support::TempDir;

namespace {

// The file's lines must be exactly the list's lines: date/time + " - " + caption, CR LF each.
std::string Expected(const TMainForm& form)
{
    std::string all;
    // The items are read in list order, so the text follows the order the lines were added; an
    // empty list gives an empty string.
    for (int i = 0; i < form.Report->Count(); ++i)
        all += form.Report->Item(i).SubItems.at(0) + " - " + form.Report->Item(i).Caption + "\r\n";
    return all;
}

// Starts a run with nothing to do. Every source list is cleared and every select-all box
// unchecked, so the lines a test adds with AddReport are the run's only lines, in the mode chosen
// by simulate.
void StartRun(TMainForm& form, bool simulate)
{
    form.EmailAccounts->Clear();
    form.Plugins->Clear();
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
    form.PerformCleanup(simulate); // empties the list; logs nothing
}

} // namespace

TEST(Log, FileHoldsExactlyTheRunsLinesAfterEveryCall)
{
    TMainForm form;
    StartRun(form, false);
    for (int i = 0; i < 3; ++i) {
        form.Run().AddReport("first run, line " + std::to_string(i));
        // The file is compared after every single call. A writer that held lines back until the
        // run ended would fail here at once.
        EXPECT_EQ(ReadText(form.Run().ReportLog().Path()), Expected(form));
    }
    EXPECT_EQ(form.Report->Count(), 3);

    // A new run replaces the file at its first line, in real and simulated runs alike.
    StartRun(form, true);
    form.Run().AddReport("second run");
    // A simulated run puts "[SIMULATED] " before each caption, and the file carries the same
    // prefix.
    EXPECT_EQ(form.Report->Item(0).Caption, "[SIMULATED] second run");
    const std::string log = ReadText(form.Run().ReportLog().Path());
    EXPECT_EQ(log, Expected(form));
    EXPECT_NE(log.find(" - [SIMULATED] second run\r\n"), std::string::npos);
    // None of the three lines of the earlier run may survive in the file.
    EXPECT_EQ(log.find("first run"), std::string::npos);

    form.Run().ReportLog().Close(); // between runs the file is let go; a later line still appends
    form.Run().AddReport("after the run");
    EXPECT_EQ(ReadText(form.Run().ReportLog().Path()), Expected(form));
}

TEST(Log, ARunOfNLinesWritesLinearlyManyBytes)
{
    TMainForm form;
    StartRun(form, false);
    // The count is taken after the run has started, so only this run's 2000 lines are measured.
    const unsigned long long before = form.Run().ReportLog().BytesWritten();
    for (int i = 0; i < 2000; ++i)
        form.Run().AddReport("[Test] File \"C:\\some\\folder\\file" + std::to_string(i) + ".tmp\" has been removed.");
    const unsigned long long written = form.Run().ReportLog().BytesWritten() - before;
    // The bytes written must equal the final file size. A log that rewrote the whole file on each
    // call would count roughly n²/2 lines' worth of bytes for n lines, far more than the file
    // holds.
    EXPECT_EQ(written, ReadText(form.Run().ReportLog().Path()).size());
}

TEST(Log, AFileThatCannotBeWrittenNeverStopsTheRun)
{
    TMainForm form;
    int boxes = 0;
    // The hook replaces the message box. It counts every box shown and requires the text to name
    // Log.txt.
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        ++boxes;
        EXPECT_NE(text.find("Log.txt"), std::string::npos);
        return IDOK;
    };
    StartRun(form, false);
    form.Run().AddReport("before the lock");
    form.Run().ReportLog().Close();
    // Share mode 0 keeps the file open with no sharing, so the log's own later opens of it fail
    // while this handle is held.
    HANDLE lock = CreateFileA(form.Run().ReportLog().Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);

    // One checked plugin with no email account gives the run exactly one line of its own.
    form.Plugins->Add("P (d)");
    form.Plugins->SetChecked(0, true);
    form.PerformCleanup(false); // unattended (/clean, schedule): logs one line that cannot reach the file
    EXPECT_EQ(form.Report->Count(), 2) << "the list keeps the line (and the run's summary)";
    EXPECT_TRUE(form.Enabled());
    EXPECT_FALSE(form.Running());
    EXPECT_EQ(boxes, 0) << "nobody is asked anything at the end of an unattended run";
    form.btnQuickCleanClick(); // the next run the user starts tells of it, after its end steps
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(form.Running());
    form.btnQuickCleanClick();
    EXPECT_EQ(boxes, 1) << "the user learns of it once";
    CloseHandle(lock);

    form.Run().AddReport("after the lock");
    // Once the handle is closed, the next line brings the file level with the whole list. That
    // includes the line and summary that could not be written earlier.
    EXPECT_EQ(ReadText(form.Run().ReportLog().Path()), Expected(form)) << "the file catches up in full";
    // The hook is cleared so that later tests' message boxes are not counted here.
    ui::Application->MessageBoxHook = nullptr;
}

TEST(Megabytes, FormattedWithTheLocalesSeparators)
{
    // In English (US), thousands are grouped with "," and decimals follow "."; in German, the two
    // separators are swapped.
    const LCID enUS = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    const LCID deDE = MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT);
    struct Case {
        LCID locale;
        Megabytes value;
        const char* text;
    };
    // Each value shows three decimals, rounded to nearest. For example, 1500 bytes is 1500/1048576
    // ≈ 0.00143 MB → "0.001"; 0.00051 → "0.001"; 0.00049 → "0.000". 999.9996 rounds up to 1000
    // before grouping, giving "1,000.000".
    const Case cases[] = {
        {enUS, 0, "0.000"},
        {enUS, 1, "1.000"},
        {enUS, 1234.5L, "1,234.500"},
        {enUS, 1500.0L / 1048576.0L, "0.001"},
        {enUS, 0.00051L, "0.001"},
        {enUS, 0.00049L, "0.000"},
        {enUS, 1234567.891L, "1,234,567.891"},
        {enUS, -2.5L, "-2.500"},
        {enUS, 999.9996L, "1,000.000"},
        {deDE, 1234.5L, "1.234,500"},
        {deDE, 0.25L, "0,250"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TRun::FormatMegabytes(c.value, c.locale), c.text) << double(c.value);
}

TEST(FileSize, SizesAbove4GBAndFilesOthersHold)
{
    TempDir dir;
    const std::string big = dir / "sparse.bin";
    HANDLE h = CreateFileA(big.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LARGE_INTEGER at;
    // 5 << 30 is 5,368,709,120 bytes, beyond 32 bits. Moving the end of file there writes no data.
    at.QuadPart = 5LL << 30; // 5 GB, sparse on the host's file system
    ASSERT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    // FileSizeOf must return the full 64-bit size, not a size cut to its low 32 bits.
    EXPECT_EQ(TRun::FileSizeOf(big), 5ULL << 30);

    EXPECT_EQ(TRun::FileSizeOf(dir / "missing"), 0u);
    // A missing file and an empty path both give 0 rather than an error.
    EXPECT_EQ(TRun::FileSizeOf(""), 0u);

    const std::string shared = dir / "shared.bin";
    testing_support::WriteText(shared, std::string(1500, 'x'));
    HANDLE writer = CreateFileA(shared.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(TRun::FileSizeOf(shared), 1500u) << "a writer that shares does not hide the size";
    CloseHandle(writer);
    HANDLE exclusive = CreateFileA(shared.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // A handle held with share mode 0 makes the size unreadable, and FileSizeOf then reports 0.
    EXPECT_EQ(TRun::FileSizeOf(shared), 0u) << "held without sharing";
    CloseHandle(exclusive);
}

TEST(FreedSpace, RealRunsCountRunSessionAndTotalAnalyzeCountsApart)
{
    TempDir dir;
    const std::string mb = dir / "one-megabyte.bin";
    // 1,048,576 bytes is exactly one megabyte, so each AddFreedSpace call below adds 1.
    testing_support::WriteText(mb, std::string(1048576, 'x'));
    TMainForm form;
    // The total starts at 10, as if carried over from earlier sessions; a real run adds on top of
    // it.
    form.Run().TotalFreedMB = 10;
    StartRun(form, false);
    form.Run().AddFreedSpace(mb);
    EXPECT_EQ(form.Run().SessionFreedMB, 1);
    EXPECT_EQ(form.Run().TotalFreedMB, 11);
    // Captions are FormatMegabytes of the figure followed by " MB".
    const std::string one = TRun::FormatMegabytes(1) + " MB", eleven = TRun::FormatMegabytes(11) + " MB";
    EXPECT_EQ(form.lblTotalNow->Caption(), one);
    EXPECT_EQ(form.lblTotalFree->Caption(), eleven);
    EXPECT_EQ(form.StatusForm->lblTotalNow->Caption(), one);
    EXPECT_EQ(form.StatusForm->lblTotalFree->Caption(), eleven);

    StartRun(form, true);
    const std::string none = TRun::FormatMegabytes(0) + " MB";
    EXPECT_EQ(form.lblTotalNow->Caption(), none) << "an analysis shows what it found from its start";
    EXPECT_EQ(form.StatusForm->lblTotalNow->Caption(), none);
    form.Run().AddFreedSpace(mb);
    form.Run().AddFreedSpace(mb);
    // A missing file adds 0. The two calls on the same file both count, giving 2.
    form.Run().AddFreedSpace(dir / "missing");
    EXPECT_EQ(form.Run().AnalyzeFreedMB, 2);
    EXPECT_EQ(form.Run().SessionFreedMB, 1) << "analysis frees nothing";
    EXPECT_EQ(form.Run().TotalFreedMB, 11);
    EXPECT_EQ(form.lblTotalNow->Caption(), TRun::FormatMegabytes(2) + " MB");
    EXPECT_EQ(form.StatusForm->lblTotalFree->Caption(), eleven) << "analysis leaves the total alone";

    // "This session" is since the program started: a second real run adds to it; the run's own
    // figure starts afresh. Both windows show the session's figure from the run's start.
    StartRun(form, false);
    // At the start of a real run, the label returns to the session figure (1), not the analysis
    // figure (2).
    EXPECT_EQ(form.lblTotalNow->Caption(), one);
    EXPECT_EQ(form.StatusForm->lblTotalNow->Caption(), one);
    form.Run().AddFreedSpace(mb);
    // The run's own figure starts again at 0 and reaches 1, while the session figure becomes 2 and
    // the total 12.
    EXPECT_EQ(form.Run().RunFreedMB, 1);
    EXPECT_EQ(form.Run().SessionFreedMB, 2);
    EXPECT_EQ(form.Run().TotalFreedMB, 12);
    EXPECT_EQ(form.lblTotalNow->Caption(), TRun::FormatMegabytes(2) + " MB");
    EXPECT_EQ(form.StatusForm->lblTotalNow->Caption(), form.lblTotalNow->Caption());
    EXPECT_EQ(form.StatusForm->lblTotalFree->Caption(), form.lblTotalFree->Caption());
}

TEST(Progress, BarsStepAndStartOverAtTheMaximum)
{
    TMainForm form;
    // Where an earlier run left the bars: the next starts both at 0, so that they agree.
    form.StatusForm->ProgressBar->SetPosition(40);
    // The two bars are left at different positions, 40 and 95, so the test can show that starting
    // a run resets each of them.
    form.ProgressBar->SetPosition(95);
    StartRun(form, false);
    EXPECT_EQ(form.ProgressBar->Position(), 0);
    EXPECT_EQ(form.StatusForm->ProgressBar->Position(), 0);
    // Each ShowProgress call steps both bars by one and sets both current-item captions. After 99
    // calls, both bars stand at 99.
    for (int i = 1; i <= 99; ++i)
        form.Run().ShowProgress("item " + std::to_string(i));
    EXPECT_EQ(form.ProgressBar->Position(), 99);
    EXPECT_EQ(form.StatusForm->ProgressBar->Position(), 99);
    EXPECT_EQ(form.lblCurrentItem->Caption(), "item 99");
    EXPECT_EQ(form.StatusForm->lblCurrentItem->Caption(), "item 99");
    form.Run().ShowProgress("item 100");
    EXPECT_EQ(form.ProgressBar->Position(), 0) << "the hundredth call falls back to 0";
    EXPECT_EQ(form.StatusForm->ProgressBar->Position(), 0);
}
