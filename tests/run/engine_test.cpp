// The engine without a window: a run reports through its views only, a real run asked for during
// an Analyze or a cancelled run follows it, another process's run is never joined, and Cancel
// stops within one file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "run/Report.h"
#include "run/RunLock.h"
#include "run/RunView.h"

using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

struct Engine : ::testing::Test {
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form{TMainForm::TMode::Headless};
    testing_support::TRunRecorder view{form.Run()};
    TempDir dir;

    void SetUp() override
    {
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
        form.radioNormalDelete->SetChecked(true);
    }
    std::string Log() { return ReadText(form.Run().ReportLog().Path()); }
    std::string Joined(const std::vector<std::string>& lines) const
    {
        std::string all;
        for (const std::string& line : lines)
            all += line;
        return all;
    }
};


} // namespace

TEST_F(Engine, RunsWithoutAWindowAndTellsItsViewsWhatLogTxtHolds)
{
    const std::string trace = dir / "trace.txt";
    ASSERT_TRUE(WriteText(trace, "secret"));
    form.FilesToErase->Add(trace);
    form.FilesToErase->Add(dir / "gone already.txt");

    form.PerformCleanup(true);
    EXPECT_TRUE(Exists(trace)) << "Analyze changes nothing";
    EXPECT_EQ(Joined(view.logLines), Log());
    ASSERT_FALSE(view.lines.empty());
    EXPECT_EQ(view.lines[0].rfind("[SIMULATED] ", 0), 0u);

    view.lines.clear();
    view.logLines.clear();
    form.PerformCleanup(false);
    EXPECT_FALSE(Exists(trace));
    EXPECT_EQ(view.lines, (std::vector<std::string>{
                              "Preparing to remove \"" + trace + "\"...",
                              "[Secure Erase] File \"" + trace + "\" securely deleted successfully.",
                              "[Secure Erase] File \"" + dir / "gone already.txt" + "\" was not found.",
                              "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(6 / 1048576.0L) +
                                  " MB freed, 1 item removed, 0 items left.",
                          }));
    EXPECT_EQ(Joined(view.logLines), Log());
    EXPECT_EQ(view.events, (std::vector<std::string>{"start analyze", "end", "start clean", "end"}));
    EXPECT_FALSE(form.HandleAllocated()) << "no window was made for the run";
}

TEST_F(Engine, ARealRunAskedForDuringAnAnalyzeFollowsIt)
{
    const std::string trace = dir / "trace.txt";
    ASSERT_TRUE(WriteText(trace, "secret"));
    form.FilesToErase->Add(trace);
    form.chkClearClipboard->SetChecked(true);
    int steps = 0;
    form.Run().OnStep = [&](std::string_view) {
        if (++steps == 1) {
            form.PerformCleanup(false); // a hotkey or the session's end during the Analyze run
            form.PerformCleanup(false); // a second request adds nothing
            form.PerformCleanup(true);  // nor does an Analyze
        }
    };
    form.PerformCleanup(true);
    EXPECT_EQ(view.events, (std::vector<std::string>{"start analyze", "end", "start clean", "end"}));
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(Exists(trace));
    EXPECT_FALSE(form.Run().SimulateOnly);
}

TEST_F(Engine, ARealRunAskedForAfterCancelFollowsTheCancelledRun)
{
    const std::string trace = dir / "trace.txt";
    ASSERT_TRUE(WriteText(trace, "secret"));
    form.FilesToErase->Add(trace);
    form.chkClearClipboard->SetChecked(true);
    int steps = 0;
    form.Run().OnStep = [&](std::string_view) {
        if (++steps == 1) {
            form.Run().CancelRequested = true; // as Ctrl+C does, from any thread
            form.PerformCleanup(false);
        }
    };
    form.PerformCleanup(false);
    EXPECT_EQ(view.events, (std::vector<std::string>{"start clean", "end cancelled", "start clean", "end"}));
    EXPECT_FALSE(Exists(trace)) << "the second run removed it";
}

TEST_F(Engine, AnotherCopysRunIsNeverJoined)
{
    const std::string trace = dir / "trace.txt";
    ASSERT_TRUE(WriteText(trace, "secret"));
    form.FilesToErase->Add(trace);
    {
        testing_support::OtherCopysRun other;
        EXPECT_TRUE(TRunLock::HeldElsewhere());
        form.PerformCleanup(false);
        EXPECT_TRUE(form.LastRunRefused());
        EXPECT_TRUE(view.events.empty());
        EXPECT_TRUE(Exists(trace));
    }
    EXPECT_FALSE(TRunLock::HeldElsewhere());
    form.PerformCleanup(false);
    EXPECT_FALSE(form.LastRunRefused());
    EXPECT_FALSE(Exists(trace));
}

TEST_F(Engine, CancelStopsAListedFolderWithinOneFile)
{
    const std::string tree = dir / "tree";
    ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr));
    std::vector<std::string> files;
    for (int i = 0; i < 5; ++i) {
        files.push_back(tree + "\\file" + std::to_string(i) + ".txt");
        ASSERT_TRUE(WriteText(files.back(), "secret"));
    }
    form.DirectoriesToErase->Add(tree);
    view.onLine = [&](const std::string& line) {
        if (line.ends_with("securely deleted successfully."))
            form.Run().CancelRequested = true; // the user presses Cancel after the first file
    };
    form.PerformCleanup(false);

    int left = 0;
    for (const std::string& file : files)
        left += Exists(file);
    EXPECT_EQ(left, 4) << "one file removed, the rest still there";
    EXPECT_TRUE(Exists(tree)) << "the folder would take the unreported files with it";
    ASSERT_GE(view.lines.size(), 2u);
    EXPECT_EQ(view.lines.end()[-2], "The scan was cancelled by the user!");
    EXPECT_EQ(view.lines.back(), "[Kelvaro] Cleanup cancelled: " + TRun::FormatMegabytes(6 / 1048576.0L) +
                                     " MB freed, 1 item removed, 0 items left.");
    EXPECT_EQ(view.events.back(), "end cancelled");
}

TEST_F(Engine, ALogThatCannotBeWrittenSendsTheUserToTheReportList)
{
    // A folder stands where Log.txt goes: no line reaches the file.
    const std::string log = form.Run().ReportLog().Path();
    DeleteFileA(log.c_str());
    ASSERT_TRUE(CreateDirectoryA(log.c_str(), nullptr));
    struct TFolder {
        std::string path;
        ~TFolder() { RemoveDirectoryA(path.c_str()); }
    } folder{log};
    form.FilesToErase->Add(dir / "trace.txt");
    form.PerformInteractiveCleanup(true);
    ASSERT_FALSE(view.lines.empty());
    ASSERT_EQ(view.notices.size(), 1u);
    const std::string& notice = view.notices[0];
    EXPECT_NE(notice.find("could not write its log file"), std::string::npos) << notice;
    EXPECT_NE(notice.find(log), std::string::npos) << notice;
    EXPECT_NE(notice.find("report list on the Home page"), std::string::npos) << notice;
}

// "Keep no log file": a run writes no Log.txt and the last run's goes as it starts; the report list
// and the views (kelvaro-cli's output) still get every line. Unchecked again, the log is as before.
TEST_F(Engine, WithNoLogFileARunWritesNoneAndTheLastOneGoes)
{
    const std::string log = form.Run().ReportLog().Path(), trace = dir / "trace.txt";
    form.FilesToErase->Add(trace);
    const std::vector<std::string> runLines = {
        "Preparing to remove \"" + trace + "\"...",
        "[Secure Erase] File \"" + trace + "\" securely deleted successfully.",
        "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(6 / 1048576.0L) +
            " MB freed, 1 item removed, 0 items left.",
    };
    auto run = [&](bool simulate = false) {
        view.lines.clear();
        view.logLines.clear();
        ASSERT_TRUE(WriteText(trace, "secret"));
        form.PerformCleanup(simulate);
    };
    auto listed = [&] {
        std::vector<std::string> lines;
        for (int i = 0; i < form.Report->Count(); ++i)
            lines.push_back(form.Report->Item(i).Caption);
        return lines;
    };

    run();
    ASSERT_EQ(view.lines, runLines);
    EXPECT_EQ(Log(), Joined(view.logLines)) << "the log is kept at first";

    form.chkNoLogFile->SetChecked(true);
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        run(simulate);
        EXPECT_FALSE(Exists(log)) << "the last run's log went";
        ASSERT_FALSE(view.lines.empty());
        EXPECT_TRUE(view.lines.back().starts_with(simulate ? "[SIMULATED] [Kelvaro] Analysis complete: "
                                                           : "[Kelvaro] Cleanup complete: "))
            << view.lines.back();
        EXPECT_EQ(listed(), view.lines) << "the report list has the run";
    }

    // A log that cannot go now (another program reads it) is named in the report, and no line of
    // the run reaches it.
    ASSERT_TRUE(WriteText(log, "an earlier run\r\n"));
    HANDLE held = CreateFileA(log.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    run();
    CloseHandle(held);
    ASSERT_EQ(view.lines.size(), runLines.size() + 1);
    EXPECT_EQ(view.lines[0], "[Kelvaro] The log file of an earlier run could not be deleted: \"" + log + "\".");
    EXPECT_EQ(ReadText(log), "an earlier run\r\n");
    EXPECT_TRUE(view.notices.empty()) << "no log failure to tell of";

    form.chkNoLogFile->SetChecked(false);
    run();
    EXPECT_EQ(view.lines, runLines);
    EXPECT_EQ(Log(), Joined(view.logLines)) << "the log is written again";
}

// A long log of the last run is set aside and deleted apart; the new run's file holds its lines
// and nothing of the old one, and the old one goes.
TEST(ReportLog, ALongOldLogIsReplacedAndGoes)
{
    TempDir dir;
    const std::string path = dir / "Log.txt";
    ASSERT_TRUE(WriteText(path, std::string(TReportLog::kLongLog + 1, 'x')));
    TReportLog log(path);
    const std::vector<std::string> lines = {"d - first\r\n", "d - second\r\n"};
    for (int n = 1; n <= 2; ++n)
        log.LineAdded(n, [&](int i) { return lines[size_t(i)]; });
    log.Close();
    EXPECT_EQ(ReadText(path), lines[0] + lines[1]);
    for (int i = 0; i < 100 && Exists(path + ".old"); ++i)
        Sleep(50);
    EXPECT_FALSE(Exists(path + ".old"));

    // One left behind by a program ended by force goes at the next run, whatever the log's size.
    ASSERT_TRUE(WriteText(path + ".old", "left"));
    log.Reset();
    log.LineAdded(1, [&](int i) { return lines[size_t(i)]; });
    log.Close();
    EXPECT_EQ(ReadText(path), lines[0]);
    for (int i = 0; i < 100 && Exists(path + ".old"); ++i)
        Sleep(50);
    EXPECT_FALSE(Exists(path + ".old"));
}
