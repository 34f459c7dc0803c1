// Analyze: a dry run, then the found total in the prompt (or the nothing-found box), and on Yes
// exactly one real run. The message boxes are answered through the application's one seam.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "run/RunView.h"
#include "ui/Application.h"

using testing_support::TempDir;

namespace {

// Drives TMainForm::btnAnalyzeClick: a simulated run, then a message box that either reports
// nothing found or offers the found total, and on Yes a real run. The fixture forgets saved
// settings before the form exists, unchecks every Select All box and makes the drive probe answer
// DRIVE_NO_ROOT_DIR. It routes every message box through MessageBoxHook, which records each one in
// boxes and returns answer. runs keeps one flag per run started, true for a simulated run, so a
// dry run followed by a real one reads {true, false}.
struct Box {
    std::string text, caption;
    UINT flags;
};

struct Analyze : ::testing::Test {
    // Members are initialized in declaration order, so ForgetSettings runs before TMainForm is
    // constructed; the comma expression exists only to run it at that point.
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    TempDir dir;
    std::vector<Box> boxes;
    // IDNO by default: a test that does not set answer declines the prompt.
    int answer = IDNO;
    // Declared after form because it attaches to form.Run().
    testing_support::TRunRecorder runs{form.Run()};

    Analyze()
    {
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
        // Every root passed to the probe is answered with DRIVE_NO_ROOT_DIR, whatever drives the
        // machine has.
        form.Run().ComputerInfoEx.SetDriveTypeProbe([](const char*) -> UINT { return DRIVE_NO_ROOT_DIR; });
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string& caption, UINT flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        };
    }
    ~Analyze() override
    {
        // Removes the hook installed in the constructor, so later tests do not answer into this
        // fixture's members.
        ui::Application->MessageBoxHook = nullptr;
    }
    std::vector<std::string> Lines() const { return testing_support::Lines(form.Run()); }
};

const std::string kNothingFound = "No privacy violations have been found for your current settings.";


} // namespace

TEST_F(Analyze, NothingCountedShowsTheNothingFoundBox)
{
    struct Case {
        const char* what;
        size_t fileSize; // 0: no file at all, only a trace that is no file
    };
    // SIZE_MAX marks the case with no listed file and only the clipboard box checked; the other
    // case lists one empty file with the clipboard box off. Both must end in the nothing-found
    // box.
    for (const Case& c : {Case{"only the clipboard", SIZE_MAX}, Case{"a file of 0 bytes", 0}}) {
        SCOPED_TRACE(c.what);
        // Boxes, runs and the list from the previous case are cleared, so each case is checked for
        // exactly one box and one run.
        boxes.clear();
        runs.simulated.clear();
        form.FilesToErase->Clear();
        form.chkClearClipboard->SetChecked(c.fileSize == SIZE_MAX);
        const std::string empty = dir / "empty.txt";
        if (c.fileSize != SIZE_MAX) {
            testing_support::WriteText(empty, "");
            form.FilesToErase->Add(empty);
        }
        form.btnAnalyzeClick();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, kNothingFound);
        EXPECT_EQ(boxes[0].caption, "No Privacy Violations Found");
        EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONINFORMATION));
        // Only the simulated run: the nothing-found box has just OK, so no real run can follow.
        EXPECT_EQ(runs.simulated, std::vector<bool>{true}) << "no real run follows";
        if (c.fileSize != SIZE_MAX) {
            EXPECT_TRUE(testing_support::Exists(empty));
        }
    }
}

TEST_F(Analyze, PromptShowsTheFoundTotalAndNoLeavesEveryFile)
{
    const std::string big = dir / "big.bin";
    // 1572864 / 1048576 is exactly 1.5, so AnalyzeFreedMB can be compared with == below.
    testing_support::WriteText(big, std::string(1572864, 'b')); // 1.5 MB
    form.FilesToErase->Add(big);
    answer = IDNO;
    form.btnAnalyzeClick();
    EXPECT_EQ(form.Run().AnalyzeFreedMB, 1.5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Kelvaro has found privacy violations that occupy " + TRun::FormatMegabytes(1.5) +
                                 " MB of disk space. Would you like to correct these privacy violations now?");
    // With a fixed US English locale the figure has three decimals; the prompt itself uses the
    // default locale, which is why the expected prompt is built with FormatMegabytes as well.
    EXPECT_EQ(TRun::FormatMegabytes(1.5, MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)), "1.500");
    EXPECT_EQ(boxes[0].caption, "Privacy Violations Found");
    EXPECT_EQ(boxes[0].flags, UINT(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)) << "Enter must keep everything";
    EXPECT_EQ(runs.simulated, std::vector<bool>{true});
    EXPECT_TRUE(testing_support::Exists(big));
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "[SIMULATED] [Secure Erase] File \"" + big + "\" securely deleted successfully.",
                           "[SIMULATED] [Kelvaro] Analysis complete: " + TRun::FormatMegabytes(1.5) +
                               " MB found, 1 item would be removed, 0 items would be left."}));
    // Home speaks of what was found; nothing was freed, nothing "performed successfully".
    EXPECT_EQ(form.Label31->Caption(), "Space found by this analysis:");
    EXPECT_EQ(form.lblTotalNow->Caption(), TRun::FormatMegabytes(1.5) + " MB");
    EXPECT_EQ(form.lblCurrentItem->Caption(), "Analysis complete: nothing was removed.");
    // Declining frees nothing, so the session figure stays at zero.
    EXPECT_EQ(form.Run().SessionFreedMB, 0);
}

TEST_F(Analyze, YesRunsExactlyOneRealCleanup)
{
    const std::string file = dir / "trace.txt";
    testing_support::WriteText(file, std::string(4096, 't'));
    form.FilesToErase->Add(file);
    answer = IDYES;
    form.btnAnalyzeClick();
    EXPECT_EQ(boxes.size(), 1u) << "the real run asks nothing";
    EXPECT_EQ(runs.simulated, (std::vector<bool>{true, false}));
    EXPECT_FALSE(testing_support::Exists(file));
    EXPECT_FALSE(form.Run().SimulateOnly);
    EXPECT_EQ(form.Run().AnalyzeFreedMB, 0) << "the real run starts its counters afresh";
    // 4096 / 1048576 is 0.00390625 MB, exactly representable, so == holds.
    EXPECT_EQ(form.Run().SessionFreedMB, 4096 / 1048576.0L);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Preparing to remove \"" + file + "\"...",
                                                 "[Secure Erase] File \"" + file + "\" securely deleted successfully.",
                                                 "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(4096 / 1048576.0L) +
                                                     " MB freed, 1 item removed, 0 items left."}));
    EXPECT_EQ(form.Label31->Caption(), "Total space freed up this session:");
    EXPECT_EQ(form.lblCurrentItem->Caption(), "Cleanup performed successfully.");
}

TEST_F(Analyze, ARefusedAnalysisOffersNoFigure)
{
    const std::string big = dir / "big.bin";
    testing_support::WriteText(big, std::string(1572864, 'b'));
    form.FilesToErase->Add(big);
    answer = IDNO;
    form.btnAnalyzeClick(); // found 1.5 MB; declined
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes[0].caption, "Privacy Violations Found");

    // Another copy is running a cleanup: the click is refused and says so, and the earlier
    // analysis's figure is not offered as this one's.
    boxes.clear();
    runs.simulated.clear();
    answer = IDYES;
    {
        // While `other` is alive another copy appears to be running a cleanup; the click must
        // start no run.
        testing_support::OtherCopysRun other;
        form.btnAnalyzeClick();
    }
    EXPECT_TRUE(runs.simulated.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Another copy of Kelvaro is running a cleanup. Try again when it has finished.");
    EXPECT_TRUE(testing_support::Exists(big));

    // A click that reaches this copy while its own analysis runs (a message loop inside the run):
    // refused without a box; only the running analysis offers its figure, at its end.
    boxes.clear();
    answer = IDNO;
    form.chkClearClipboard->SetChecked(true);
    // OnStep fires inside the running analysis, so this click arrives while that run is still
    // going.
    form.Run().OnStep = [&](std::string_view) { form.btnAnalyzeClick(); };
    form.btnAnalyzeClick();
    form.Run().OnStep = nullptr;
    EXPECT_EQ(runs.simulated, std::vector<bool>{true});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Privacy Violations Found");
    // Still 1.5, from big.bin alone: the clipboard step adds nothing to the figure.
    EXPECT_EQ(form.Run().AnalyzeFreedMB, 1.5);
}
