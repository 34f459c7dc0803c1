// The cleanup driver: which steps run, in which order, gated by which boxes; cancel; the end of
// a run; one run at a time; errors that escape a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "run/Report.h"
#include "run/RunView.h"
#include "app/Status.h"

#include <commctrl.h>

using testing_support::TempDir;

namespace {

// Drives TMainForm::PerformCleanup and the Shred Now button, checking which steps run, in what
// order, and how a run ends. The fixture forgets saved settings before the form is built, records
// every step name the run passes to OnStep in steps, unchecks every Select All box and answers Yes
// to every message box. Each test checks boxes or fills the lists, plugins and e-mail accounts,
// starts a run, and compares steps, the report lines and the captions on the form and StatusForm.
// Tests that swap OnStep to cancel, throw or re-enter push the step name themselves, so steps
// keeps recording.
struct Driver : ::testing::Test {
    // Members initialize in declaration order, so ForgetSettings runs before the form is
    // constructed.
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    std::vector<std::string> steps;

    void SetUp() override
    {
        // Names are appended in the order the run reaches them, so tests compare whole sequences,
        // repeats included.
        form.Run().OnStep = [this](std::string_view name) { steps.emplace_back(name); };
        UncheckEverything();
        // Select All asks before it turns the time stamps on: yes.
        ui::Application->MessageBoxHook = [](const std::string&, const std::string&, UINT) { return IDYES; };
    }
    // Removes the hook SetUp installed.
    void TearDown() override { ui::Application->MessageBoxHook = nullptr; }
    void UncheckEverything()
    {
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
    }
    std::vector<std::string> Lines() const { return testing_support::Lines(form.Run()); }
    // Used where a routine runs more than once, such as RunPlugin once for each checked plugin.
    int Count(const std::string& routine) const { return int(std::count(steps.begin(), steps.end(), routine)); }
};

} // namespace

TEST_F(Driver, EveryOptionAndBrowserRunsTheWholeTableInOrder)
{
    form.btnSelectAllClick();
    // Checked on its own, after Select All, so its step appears in the table too.
    form.chkClearOutlookHistory->SetChecked(true);
    form.PerformCleanup(false);
    const std::vector<std::string> expected = {
        "CleanIECookies", "CleanNetscapeCookies", "CleanOperaCookies", "CleanFirefoxCookies",
        "CleanIEHistory", "CleanNetscapeHistory", "CleanOperaHistory", "CleanFirefoxHistory",
        "CleanIETemporaryFiles", "CleanNetscapeTemporaryFiles", "CleanOperaTemporaryFiles",
        "CleanFirefoxTemporaryFiles", "CleanIEIndexDat", "CleanIETypedURLs", "CleanNetscapeTypedURLs",
        "CleanOperaTypedURLs", "CleanFirefoxTypedURLs", "CleanIEVisitedURLs", "CleanNetscapeTypedURLs",
        "CleanOperaVisitedURLs", "CleanFirefoxVisitedURLs", "CleanIEAutoCompleteForms", "CleanNetscapeForms",
        "CleanOperaForms", "CleanFirefoxForms", "CleanIEAutoCompletePasswords", "CleanNetscapePasswords",
        "CleanOperaPasswords", "CleanFirefoxPasswords", "CleanBrowsers", "CleanTempFiles", "CleanRecycleBin",
        "CleanRecentDocuments", "CleanRunHistory", "ClearClipboard", "CleanFindHistory", "CleanOutlookHistory",
        "SweepAllDrives", "ClearSwapAtShutdown", "CleanRegistryBackups", "CleanYahooMessenger",
        "CleanWindowsLiveMessenger", "CleanICQ", "CleanTrillian", "CleanAIM"};
    // The whole sequence must match: order, and a routine named twice, both count.
    EXPECT_EQ(steps, expected);
}

TEST_F(Driver, GatingByOptionAndBrowser)
{
    struct Case {
        const char* what;
        // Pointers to members, so one table can name boxes that are then looked up on the
        // fixture's form.
        std::vector<ui::TCheckBox* TMainForm::*> checked;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"nothing checked", {}, {}},
        {"an option without its browsers", {&TMainForm::chkClearCookies}, {}},
        {"a browser without options", {&TMainForm::chkIE, &TMainForm::chkFirefox}, {}},
        {"IE and AOL both: each IE routine once",
         {&TMainForm::chkClearCookies, &TMainForm::chkClearHiddenIndexDat, &TMainForm::chkIE, &TMainForm::chkAOL},
         {"CleanIECookies", "CleanIEIndexDat"}},
        {"AOL alone opens the IE routines", {&TMainForm::chkClearBrowserHistory, &TMainForm::chkAOL}, {"CleanIEHistory"}},
        {"the INDEX.DAT step has no other browser",
         {&TMainForm::chkClearHiddenIndexDat, &TMainForm::chkNetscape, &TMainForm::chkOpera, &TMainForm::chkFirefox},
         {}},
        {"typed and visited URLs run the Netscape routine twice",
         {&TMainForm::chkClearTypedURLs, &TMainForm::chkClearVisitedURLs, &TMainForm::chkNetscape},
         {"CleanNetscapeTypedURLs", "CleanNetscapeTypedURLs"}},
        {"today's browsers: one step for all their kinds",
         {&TMainForm::chkClearCookies, &TMainForm::chkClearTypedURLs, &TMainForm::chkChrome, &TMainForm::chkEdge},
         {"CleanBrowsers"}},
        {"today's browsers without a kind of trace", {&TMainForm::chkChrome, &TMainForm::chkVivaldi}, {}},
        {"the saved passwords of today's browsers, with Firefox",
         {&TMainForm::chkClearBrowserPasswords, &TMainForm::chkFirefox},
         {"CleanBrowsers"}},
        {"three sweep options, one sweep",
         {&TMainForm::chkClearThumbnails, &TMainForm::chkClearScanDiskTemp, &TMainForm::chkClearDateTimeStamp},
         {"SweepAllDrives"}},
        {"system options need no browser",
         {&TMainForm::chkClearClipboard, &TMainForm::chkClearAIM, &TMainForm::chkClearSystemSwap},
         {"ClearClipboard", "ClearSwapAtShutdown", "CleanAIM"}},
    };
    for (const Case& c : cases) {
        // Each case starts from no boxes checked and no steps recorded.
        UncheckEverything();
        steps.clear();
        for (auto box : c.checked)
            (form.*box)->SetChecked(true);
        form.PerformCleanup(false);
        EXPECT_EQ(steps, c.expected) << c.what;
    }
}

TEST_F(Driver, NothingSelectedLogsNothingAndKeepsThePreviousLog)
{
    form.chkClearClipboard->SetChecked(true);
    form.Plugins->Add("Kept (first run)");
    form.Plugins->SetChecked(0, true);
    form.PerformCleanup(false);
    // Three lines: the clipboard's, the plugin's and the summary.
    ASSERT_EQ(form.Report->Count(), 3); // the clipboard's line, the plugin's and the summary
    const std::string log = testing_support::ReadText(form.Run().ReportLog().Path());

    form.chkClearClipboard->SetChecked(false);
    form.Plugins->SetChecked(0, false);
    // Nonzero figures before an empty run show what it resets: RunFreedMB and AnalyzeFreedMB go
    // back to 0, SessionFreedMB keeps its value.
    form.Run().SessionFreedMB = 5;
    form.Run().RunFreedMB = 5;
    form.Run().AnalyzeFreedMB = 5;
    form.PerformCleanup(false);
    EXPECT_EQ(form.Report->Count(), 0) << "not even a summary line";
    EXPECT_EQ(form.Run().SessionFreedMB, 5) << "the session's figure counts since the program started";
    EXPECT_EQ(form.Run().RunFreedMB, 0);
    EXPECT_EQ(form.Run().AnalyzeFreedMB, 0);
    // The log file is byte for byte what the first run left.
    EXPECT_EQ(testing_support::ReadText(form.Run().ReportLog().Path()), log);
}

TEST_F(Driver, CancelSkipsEverythingAfterTheRunningStep)
{
    TempDir dir;
    const std::string kept = dir / "kept.txt";
    testing_support::WriteText(kept, "keep me");
    form.btnSelectAllClick();
    form.FilesToErase->Add(kept);
    form.DirectoriesToErase->Add(dir.Path());
    // An account row carries the provider and the password as sub-items.
    form.EmailAccounts->Add("me").SubItems = {"GMail", "secret"};
    form.Plugins->Add("Plug (in)");
    form.Plugins->SetChecked(0, true);
    form.Run().OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        // Cancel is pressed inside the first step, and the button turns disabled at once.
        form.StatusForm->btnCancelClick(); // as the Cancel button does during the first step
        EXPECT_FALSE(form.StatusForm->btnCancel->Enabled());
    };
    form.PerformCleanup(false);
    // Only the step already running completes; no later cleaner, listed file, account or plugin
    // runs.
    EXPECT_EQ(steps, std::vector<std::string>{"CleanIECookies"});
    EXPECT_TRUE(testing_support::Exists(kept));
    // The report holds only the cancel line and the summary, with 0 MB and 0 items.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "The scan was cancelled by the user!",
                           "[Kelvaro] Cleanup cancelled: " + TRun::FormatMegabytes(0) +
                               " MB freed, 0 items removed, 0 items left."}));
    // The end of the run, after a cancel too.
    EXPECT_TRUE(form.Enabled());
    EXPECT_TRUE(form.StatusForm->btnCancel->Enabled());
    EXPECT_FALSE(form.ProgressBar->Visible());
    EXPECT_EQ(form.lblCurrentItem->Caption(), "Cleanup cancelled: 0 items removed, 0 items left.");
    EXPECT_EQ(form.StatusForm->lblCurrentItem->Caption(), form.lblCurrentItem->Caption());

    // The next run starts afresh.
    steps.clear();
    form.Run().OnStep = [&](std::string_view name) { steps.emplace_back(name); };
    UncheckEverything();
    form.chkClearClipboard->SetChecked(true);
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
    // The account and the plugin are still set up, so their steps follow the clipboard's;
    // CancelRequested must have been cleared at the start.
    form.PerformCleanup(false);
    EXPECT_FALSE(form.Run().CancelRequested);
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearClipboard", "CleanGMailInbox", "RunPlugin"}));
}

TEST_F(Driver, OneRunAtATime)
{
    form.chkClearClipboard->SetChecked(true);
    form.chkClearAIM->SetChecked(true);
    form.Plugins->Add("P (d)");
    form.Plugins->SetChecked(0, true);
    // Starts true, so the check below fails if no step ever ran.
    bool enabledInside = true;
    form.Run().OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        enabledInside = form.Enabled();
        // Both calls arrive inside a running cleanup and must be ignored: each routine runs once,
        // and SimulateOnly stays false although the second call asked for a simulated run.
        form.PerformCleanup(false); // a timer tick or hotkey arriving during the run
        form.PerformCleanup(true);
    };
    form.PerformCleanup(false);
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearClipboard", "CleanAIM", "RunPlugin"}));
    EXPECT_FALSE(enabledInside);
    EXPECT_FALSE(form.Run().SimulateOnly);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[OS Clipboard] Clipboard has been cleared.",
                                                 "[P (d)] This plugin has been activated and the data was cleaned.",
                                                 "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(0) +
                                                     " MB freed, 1 item removed, 0 items left."}));
    EXPECT_FALSE(form.Running());
}

TEST_F(Driver, AnErrorInAStepIsLoggedAndTheRunGoesOn)
{
    form.chkClearClipboard->SetChecked(true);
    form.chkClearAIM->SetChecked(true);
    form.Run().OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        // The exception escapes the step into the driver, which must log it and go on to CleanAIM.
        if (name == "ClearClipboard")
            throw std::runtime_error("clipboard is busy");
    };
    form.PerformCleanup(false);
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearClipboard", "CleanAIM"}));
    // Two lines: the error line, naming both the step and the message, then the summary.
    ASSERT_EQ(form.Report->Count(), 2);
    EXPECT_NE(form.Report->Item(0).Caption.find("clipboard is busy"), std::string::npos);
    EXPECT_NE(form.Report->Item(0).Caption.find("ClearClipboard"), std::string::npos);
    // A step that stopped is no success.
    EXPECT_EQ(form.Report->Item(1).Caption,
              "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(0) + " MB freed, 0 items removed, 1 item left.");
    // The step that threw counts as one item left, so the status is not the success text.
    EXPECT_EQ(form.lblCurrentItem->Caption(), "Cleanup completed: 1 item left.");
    EXPECT_TRUE(form.Enabled());
    EXPECT_FALSE(form.Running());
}

TEST_F(Driver, WebmailProvidersMatchExactly)
{
    // Provider names match exactly, letter case included: accounts b, d and h match no provider
    // and run nothing.
    const char* accounts[][2] = {{"a", "Yahoo! Mail"}, {"b", "yahoo! mail"}, {"c", "GMail"},
                                 {"d", "Unknown"},     {"e", "AOL"},         {"f", "Windows Live!"},
                                 {"g", "HotMail"},     {"h", "Hotmail"}};
    for (auto& a : accounts)
        form.EmailAccounts->Add(a[0]).SubItems = {a[1], "pw"};
    form.PerformCleanup(false);
    // The matched accounts' routines run in the order the accounts were added.
    EXPECT_EQ(steps, (std::vector<std::string>{"CleanYahooMailInbox", "CleanGMailInbox", "CleanAOLMailInbox",
                                               "CleanWindowsLiveMailInbox", "CleanHotMailInbox"}));
    // The "Yahoo! Mail" account gets its line (the sandbox has no browser: the failure line), each
    // account of the four providers Kelvaro does nothing for a line that says so.
    ASSERT_EQ(form.Report->Count(), 6) << "an unknown provider is skipped without a line";
    EXPECT_NE(form.Report->Item(0).Caption.find("Yahoo! Mail account \"a\""), std::string::npos);
    const char* unsupported[][2] = {{"c", "GMail"}, {"e", "AOL"}, {"f", "Windows Live!"}, {"g", "HotMail"}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(form.Report->Item(1 + i).Caption, std::string("[Internet E-Mail Support] ") + unsupported[i][1] +
                                                        " is not supported: nothing was done with account \"" +
                                                        unsupported[i][0] + "\".");
    // The inboxes that were not emptied are what the run left.
    EXPECT_EQ(form.Report->Item(5).Caption,
              "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(0) + " MB freed, 0 items removed, 5 items left.");
    EXPECT_EQ(form.StatusForm->lblCurrentItem->Caption(), "Cleanup completed: 5 items left.");
}

TEST_F(Driver, CheckedPluginsRunAndAreReportedAlsoInAnalyze)
{
    form.Plugins->Add("Alpha (first)");
    form.Plugins->Add("Beta (second)");
    form.Plugins->Add("Gamma (third)");
    form.Plugins->SetChecked(0, true);
    form.Plugins->SetChecked(2, true);
    // Plugins 0 and 2 are checked, so Beta gets neither a step nor a line.
    form.PerformCleanup(true);
    EXPECT_EQ(Count("RunPlugin"), 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "[SIMULATED] [Alpha (first)] This plugin has been activated and the data was cleaned.",
                           "[SIMULATED] [Gamma (third)] This plugin has been activated and the data was cleaned.",
                           "[SIMULATED] [Kelvaro] Analysis complete: " + TRun::FormatMegabytes(0) +
                               " MB found, 0 items would be removed, 0 items would be left."}));
    EXPECT_TRUE(form.Run().SimulateOnly) << "the flag keeps its value after the run";
}

TEST_F(Driver, APluginThatStoppedWithAnErrorIsNotReportedAsCleaned)
{
    form.Plugins->Add("Alpha (first)");
    form.Plugins->Add("Beta (second)");
    form.Plugins->SetChecked(0, true);
    form.Plugins->SetChecked(1, true);
    form.Run().OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        // Count sees the name just pushed, so 1 means the first RunPlugin since steps was cleared;
        // steps is cleared for each pass, so both passes throw on the first plugin.
        if (name == "RunPlugin" && Count("RunPlugin") == 1) // the first plugin of each run
            throw std::runtime_error("cannot read the plugin");
    };
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Analyze" : "real run");
        steps.clear();
        form.PerformCleanup(simulate);
        const std::string prefix = simulate ? "[SIMULATED] " : "";
        const std::vector<std::string> lines = Lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], prefix + "[Kelvaro] RunPlugin stopped with an error: cannot read the plugin");
        EXPECT_EQ(lines[1], prefix + "[Beta (second)] This plugin has been activated and the data was cleaned.");
        // The failed plugin counts as left, and only the second plugin counts as cleaned.
        EXPECT_TRUE(lines[2].ends_with(simulate ? "0 items would be removed, 1 item would be left." : "0 items removed, 1 item left."))
            << lines[2];
    }
}

TEST_F(Driver, ListedFileThatIsGoneIsReportedNotFound)
{
    // Never "securely deleted": nothing was, in this run or in an Analyze of it.
    TempDir dir;
    const std::string missing = dir / "never-there.txt";
    form.FilesToErase->Add(missing);
    // The simulated pass runs first, then the real one; in both the missing file gets only its
    // not-found line and counts neither as removed nor as left.
    for (bool simulate : {true, false}) {
        form.PerformCleanup(simulate);
        const std::string prefix = simulate ? "[SIMULATED] " : "";
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               prefix + "[Secure Erase] File \"" + missing + "\" was not found.",
                               prefix + (simulate ? "[Kelvaro] Analysis complete: " : "[Kelvaro] Cleanup complete: ") +
                                   TRun::FormatMegabytes(0) +
                                   (simulate ? " MB found, 0 items would be removed, 0 items would be left."
                                             : " MB freed, 0 items removed, 0 items left.")}));
    }
    // The missing entry stays in the list after both runs.
    EXPECT_EQ(form.FilesToErase->Count(), 1) << "entries stay in the list";
}

// The end of a run tells what happened: the status on both windows, the labels' captions beside
// the figure, and the summary line that closes the Report.
TEST_F(Driver, TheEndOfARunSaysWhatHappened)
{
    struct Case {
        const char* what;
        bool simulate, holdOne, cancelAfterFirst;
        const char* status;
        const char* summary; // after "[Kelvaro] ", with %MB% for the figure
        const char* caption; // beside lblTotalNow on the Home page
        const char* statusCaption;
        int filesLeft;
    };
    // Each case lists a 3000-byte and a 5000-byte file; the last field is how many of the two
    // still exist after the run.
    const Case cases[] = {
        {"real run, nothing left", false, false, false, "Cleanup performed successfully.",
         "Cleanup complete: %MB% MB freed, 2 items removed, 0 items left.", "Total space freed up this session:",
         "Total space freed up this session only:", 0},
        {"real run, one file left", false, true, false, "Cleanup completed: 1 item left.",
         "Cleanup complete: %MB% MB freed, 1 item removed, 1 item left.", "Total space freed up this session:",
         "Total space freed up this session only:", 1},
        {"cancelled", false, false, true, "Cleanup cancelled: 1 item removed, 0 items left.",
         "Cleanup cancelled: %MB% MB freed, 1 item removed, 0 items left.", "Total space freed up this session:",
         "Total space freed up this session only:", 1},
        {"Analyze", true, false, false, "Analysis complete: nothing was removed.",
         "Analysis complete: %MB% MB found, 2 items would be removed, 0 items would be left.",
         "Space found by this analysis:", "Space found by this analysis:", 2},
    };
    // Each case has its own TempDir and lists only its two files.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string first = dir / "first.txt", second = dir / "second.txt";
        testing_support::WriteText(first, std::string(3000, 'a'));
        testing_support::WriteText(second, std::string(5000, 'b'));
        form.FilesToErase->Clear();
        form.FilesToErase->Add(first);
        form.FilesToErase->Add(second);
        // Held without sharing, as a program that has it open would: it stays.
        HANDLE held = c.holdOne ? CreateFileA(second.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                                : INVALID_HANDLE_VALUE;
        form.Report->Handle(); // the list on screen, to see where it ends
        std::optional<testing_support::TCancelOn> canceller;
        // In the cancelled case the run stops after the first success line: one file removed, 3000
        // bytes freed, the second file untouched.
        canceller.emplace(form.Run(), "securely deleted successfully.", testing_support::TCancelOn::AtLine, c.cancelAfterFirst);
        const Megabytes sessionBefore = form.Run().SessionFreedMB;
        form.PerformCleanup(c.simulate);
        canceller.reset();
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);

        const Megabytes figure = c.simulate ? form.Run().AnalyzeFreedMB : form.Run().RunFreedMB;
        std::string summary = std::string(c.simulate ? "[SIMULATED] " : "") + "[Kelvaro] " + c.summary;
        // Replaces the four-character placeholder with the formatted figure, such as 8000 /
        // 1048576, about 0.00763 MB, when both files go.
        summary.replace(summary.find("%MB%"), 4, TRun::FormatMegabytes(figure));
        const std::vector<std::string> lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), summary);
        EXPECT_EQ(form.lblCurrentItem->Caption(), c.status);
        EXPECT_EQ(form.StatusForm->lblCurrentItem->Caption(), c.status);
        EXPECT_EQ(form.Label31->Caption(), c.caption);
        EXPECT_EQ(form.StatusForm->Label5->Caption(), c.statusCaption);
        // Files still on disk: the held one, the one after the cancel, or both after Analyze.
        EXPECT_EQ(int(testing_support::Exists(first)) + int(testing_support::Exists(second)), c.filesLeft);
        // The figures: what was found, or what this run freed, and the session's, which goes on.
        if (!c.holdOne)
            EXPECT_EQ(figure, (c.cancelAfterFirst ? 3000 : 8000) / 1048576.0L);
        // Only a real run adds its figure to the session total; Analyze leaves it as it was.
        EXPECT_EQ(form.Run().SessionFreedMB, sessionBefore + (c.simulate ? 0 : figure));
        // After Analyze, Home shows the figure found; after a real run, the session total.
        EXPECT_EQ(form.lblTotalNow->Caption(), TRun::FormatMegabytes(c.simulate ? figure : form.Run().SessionFreedMB) + " MB");
        EXPECT_EQ(form.StatusForm->lblTotalNow->Caption(), form.lblTotalNow->Caption());
    }
}

TEST_F(Driver, TheReportEndsOnItsLastLine)
{
    TempDir dir;
    // None of the 60 files exists, so each gives one not-found line, and with the summary that
    // makes 61.
    for (int i = 0; i < 60; ++i)
        form.FilesToErase->Add(dir / ("gone" + std::to_string(i) + ".txt"));
    // Shown, so the list has its real height and LVM_GETCOUNTPERPAGE counts the rows that fit.
    form.Show(); // the Home page, with the list at its size
    const HWND list = form.Report->Handle();
    form.PerformCleanup(false);
    form.Hide();
    ASSERT_EQ(form.Report->Count(), 61);
    const int top = int(SendMessageA(list, LVM_GETTOPINDEX, 0, 0));
    const int perPage = int(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 0);
    ASSERT_LT(perPage, 60) << "the list must be too short for every line";
    // When the top index plus the rows per page reaches the count, the last line is among the
    // visible rows.
    EXPECT_GE(top + perPage, form.Report->Count()) << "top line " << top << ", " << perPage << " lines a page";
}

// Shred Now: the File Shredder lists alone, after a question whose default is No. No cleaner,
// account or plugin runs, whatever is checked; the lines, the summary, the status and Log.txt are
// those a cleanup writes for the same lists.
TEST_F(Driver, ShredNowShredsTheListsAloneAsACleanupWould)
{
    TempDir dir;
    const std::string listed = dir / "listed.txt", folder = dir / "Folder", inFolder = folder + "\\inside.txt",
                      beside = dir / "beside.txt";
    // Writes the listed file, the listed folder with one file, and an unlisted neighbour; it runs
    // before each shredding, since a run removes the listed ones.
    auto seed = [&] {
        ASSERT_TRUE(testing_support::WriteText(listed, std::string(300000, 'l')));
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        ASSERT_TRUE(testing_support::WriteText(inFolder, std::string(500000, 'i')));
        ASSERT_TRUE(testing_support::WriteText(beside, "not listed"));
    };
    form.FilesToErase->Add(listed);
    form.DirectoriesToErase->Add(folder);

    // What a cleanup with nothing but these lists writes.
    seed();
    form.PerformCleanup(false);
    const std::vector<std::string> cleanupLines = Lines();
    // Seven lines: two for the listed file, two for the file found in the folder, two for the
    // folder, and the summary.
    ASSERT_EQ(cleanupLines.size(), 7u) << ::testing::PrintToString(cleanupLines);
    // 300000 + 500000 = 800000 bytes, about 0.763 MB; three items: the two files and the folder.
    EXPECT_EQ(cleanupLines.back(), "[Kelvaro] Cleanup complete: " + TRun::FormatMegabytes(800000 / 1048576.0L) +
                                       " MB freed, 3 items removed, 0 items left.");
    ASSERT_FALSE(testing_support::Exists(listed));

    // Now a cleaner's trace (the temporary folder's), a plugin and an account, all checked.
    seed();
    const std::string temp = dir / "Temp", trace = temp + "\\trace.tmp";
    ASSERT_TRUE(CreateDirectoryA(temp.c_str(), nullptr));
    ASSERT_TRUE(testing_support::WriteText(trace, "a temporary file"));
    // The temporary folder now points at dir\Temp, so a temp cleaner that ran would remove trace.
    form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, temp);
    form.chkClearTempFiles->SetChecked(true);
    form.chkClearClipboard->SetChecked(true);
    form.Plugins->Add("Plug (in)");
    form.Plugins->SetChecked(0, true);
    form.EmailAccounts->Add("me").SubItems = {"Yahoo! Mail", "secret"};

    struct Asked {
        std::string text, title;
        UINT flags;
    };
    std::vector<Asked> asked;
    int answer = IDNO;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string& title, UINT flags) {
        asked.push_back({text, title, flags});
        return answer;
    };
    form.btnShredNow->OnClick();
    ASSERT_EQ(asked.size(), 1u);
    // The masks take the button set and the default button apart from the icon bits.
    EXPECT_EQ(asked[0].flags & MB_TYPEMASK, UINT(MB_YESNO));
    EXPECT_EQ(asked[0].flags & MB_DEFMASK, UINT(MB_DEFBUTTON2)) << "Enter keeps the files";
    for (const char* says : {"1 file and 1 folder", "Settings page"})
        EXPECT_NE(asked[0].text.find(says), std::string::npos) << says << " in: " << asked[0].text;
    EXPECT_TRUE(testing_support::Exists(listed)) << "No shreds nothing";
    // The report still shows the earlier cleanup's lines, so declining started no run.
    EXPECT_EQ(Lines(), cleanupLines) << "and starts no run";

    answer = IDYES;
    form.btnShredNow->OnClick();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_FALSE(testing_support::Exists(listed));
    EXPECT_FALSE(testing_support::Exists(folder));
    EXPECT_TRUE(testing_support::Exists(beside));
    EXPECT_TRUE(testing_support::Exists(trace)) << "no cleaner ran";
    EXPECT_EQ(steps, std::vector<std::string>{}) << "no cleaner, webmail or plugin routine";
    // Shred Now writes the same lines as the cleanup that had only these lists.
    EXPECT_EQ(Lines(), cleanupLines);
    EXPECT_EQ(form.lblCurrentItem->Caption(), "Cleanup performed successfully.");
    EXPECT_EQ(form.Notebook->PageIndex(), 0) << "the window shows the report";
    EXPECT_TRUE(form.Enabled());
    EXPECT_FALSE(form.Running());
    // Log.txt: "date - message" for each of those lines.
    std::vector<std::string> logged;
    const std::string log = testing_support::ReadText(form.Run().ReportLog().Path());
    // Each CRLF-ended line is cut after its first " - "; a line without one before its end yields
    // "", which fails the comparison.
    for (size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
        const size_t dash = log.find(" - ", start);
        logged.push_back(dash < end ? log.substr(dash + 3, end - dash - 3) : "");
    }
    EXPECT_EQ(logged, cleanupLines);

    // Empty lists: nothing to shred, said so, and no run.
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
    form.btnShredNow->OnClick();
    // Empty lists give one OK box and no run; the earlier report stays.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2].flags & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_NE(asked[2].text.find("nothing to shred"), std::string::npos) << asked[2].text;
    EXPECT_EQ(Lines(), cleanupLines);
    EXPECT_TRUE(testing_support::Exists(trace));
}

// Shred Now takes its turn like any run: never inside another run, a cleanup asked for during it
// (a schedule tick, a hotkey) follows it, and another copy's run refuses it.
TEST_F(Driver, ShredNowTakesItsTurnWithTheOtherRuns)
{
    TempDir dir;
    const std::string listed = dir / "listed.txt";
    form.FilesToErase->Add(listed);
    form.chkClearClipboard->SetChecked(true);
    // Counts the success lines in the latest report.
    auto shredded = [this] {
        const std::vector<std::string> lines = Lines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.ends_with("securely deleted successfully."); });
    };

    // Asked for during a cleanup: nothing more happens.
    ASSERT_TRUE(testing_support::WriteText(listed, "listed"));
    form.Run().OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        // Both ways into shredding are tried inside a running cleanup and must do nothing.
        form.btnShredNow->OnClick();
        form.PerformShredding();
    };
    form.PerformCleanup(false);
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"});
    // One success line: the cleanup's own shredding of the listed file.
    EXPECT_EQ(shredded(), 1) << "the cleanup's own shredding, once";

    // A cleanup asked for during Shred Now runs after it, in full.
    steps.clear();
    form.Run().OnStep = [&](std::string_view name) { steps.emplace_back(name); };
    ASSERT_TRUE(testing_support::WriteText(listed, "listed"));
    // A run view that asks for a cleanup on the first line the Shred Now run adds; RunStarted
    // records "run" when Running() is already true at each start.
    struct AskOnFirstLine : IRunView {
        TMainForm& form;
        std::vector<std::string> runs;
        explicit AskOnFirstLine(TMainForm& f) : form(f) {}
        void RunStarted(bool) override { runs.push_back(form.Running() ? "run" : "?"); }
        void LineAdded(const std::string&, const std::string&) override
        {
            // Only while the first run is adding lines; the cleanup's own lines must not ask for
            // yet another run.
            if (runs.size() == 1)
                form.PerformCleanup(false);
        }
    } asker(form);
    form.Run().AddRunView(&asker);
    form.btnShredNow->OnClick();
    form.Run().RemoveRunView(&asker);
    // Two starts: Shred Now, then the cleanup, which began after Shred Now had finished.
    EXPECT_EQ(asker.runs.size(), 2u) << "Shred Now, then the cleanup";
    EXPECT_EQ(steps, std::vector<std::string>{"ClearClipboard"});
    EXPECT_FALSE(testing_support::Exists(listed));
    // The report now belongs to the later cleanup, whose first line is the clipboard's.
    EXPECT_EQ(Lines().front(), "[OS Clipboard] Clipboard has been cleared.") << "the report is the cleanup's";

    // Another copy's run: refused, with a word, and nothing shredded.
    steps.clear();
    ASSERT_TRUE(testing_support::WriteText(listed, "listed"));
    std::vector<std::string> asked;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        asked.push_back(text);
        // Yes answers the question, so only the other copy's run can stop the shredding.
        return IDYES;
    };
    {
        testing_support::OtherCopysRun other;
        form.btnShredNow->OnClick();
    }
    EXPECT_TRUE(form.LastRunRefused());
    EXPECT_TRUE(testing_support::Exists(listed));
    // Two boxes: the question was still asked, then the refusal was shown.
    ASSERT_EQ(asked.size(), 2u) << "the question, then the refusal";
    EXPECT_NE(asked[1].find("Another copy of Kelvaro is running a cleanup"), std::string::npos) << asked[1];
}
