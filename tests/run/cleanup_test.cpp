// The cleanup driver: which steps run, in which order, gated by which boxes; cancel; the end of
// a run; one run at a time; errors that escape a step.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"
#include "run/Report.h"
#include "run/Status.h"

using testing_support::TempDir;

namespace {

struct Driver : ::testing::Test {
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    std::vector<std::string> steps;

    void SetUp() override
    {
        form.OnStep = [this](std::string_view name) { steps.emplace_back(name); };
        UncheckEverything();
        // Select All asks before it turns the time stamps on: yes.
        ui::Application->MessageBoxHook = [](const std::string&, const std::string&, UINT) { return IDYES; };
    }
    void TearDown() override { ui::Application->MessageBoxHook = nullptr; }
    void UncheckEverything()
    {
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < form.Report->Count(); ++i)
            lines.push_back(form.Report->Item(i).Caption);
        return lines;
    }
    int Count(const std::string& routine) const { return int(std::count(steps.begin(), steps.end(), routine)); }
};

} // namespace

TEST_F(Driver, EveryOptionAndBrowserRunsTheWholeTableInOrder)
{
    form.btnSelectAllClick();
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
        "CleanOperaPasswords", "CleanFirefoxPasswords", "CleanTempFiles", "CleanRecycleBin",
        "CleanRecentDocuments", "CleanRunHistory", "ClearClipboard", "CleanFindHistory", "CleanOutlookHistory",
        "SweepAllDrives", "ClearSwapAtShutdown", "CleanRegistryBackups", "CleanYahooMessenger",
        "CleanWindowsLiveMessenger", "CleanICQ", "CleanTrillian", "CleanAIM"};
    EXPECT_EQ(steps, expected);
}

TEST_F(Driver, GatingByOptionAndBrowser)
{
    struct Case {
        const char* what;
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
        {"three sweep options, one sweep",
         {&TMainForm::chkClearThumbnails, &TMainForm::chkClearScanDiskTemp, &TMainForm::chkClearDateTimeStamp},
         {"SweepAllDrives"}},
        {"system options need no browser",
         {&TMainForm::chkClearClipboard, &TMainForm::chkClearAIM, &TMainForm::chkClearSystemSwap},
         {"ClearClipboard", "ClearSwapAtShutdown", "CleanAIM"}},
    };
    for (const Case& c : cases) {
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
    ASSERT_EQ(form.Report->Count(), 2); // the clipboard's line and the plugin's
    const std::string log = testing_support::ReadText(form.ReportLog().Path());

    form.chkClearClipboard->SetChecked(false);
    form.Plugins->SetChecked(0, false);
    form.SessionFreedMB = 5;
    form.AnalyzeFreedMB = 5;
    form.PerformCleanup(false);
    EXPECT_EQ(form.Report->Count(), 0);
    EXPECT_EQ(form.SessionFreedMB, 0);
    EXPECT_EQ(form.AnalyzeFreedMB, 0);
    EXPECT_EQ(testing_support::ReadText(form.ReportLog().Path()), log);
}

TEST_F(Driver, CancelSkipsEverythingAfterTheRunningStep)
{
    TempDir dir;
    const std::string kept = dir / "kept.txt";
    testing_support::WriteText(kept, "keep me");
    form.btnSelectAllClick();
    form.FilesToErase->Add(kept);
    form.DirectoriesToErase->Add(dir.Path());
    form.EmailAccounts->Add("me").SubItems = {"GMail", "secret"};
    form.Plugins->Add("Plug (in)");
    form.Plugins->SetChecked(0, true);
    form.OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        form.StatusForm->btnCancelClick(); // as the Cancel button does during the first step
        EXPECT_FALSE(form.StatusForm->btnCancel->Enabled());
    };
    form.PerformCleanup(false);
    EXPECT_EQ(steps, std::vector<std::string>{"CleanIECookies"});
    EXPECT_TRUE(testing_support::Exists(kept));
    EXPECT_EQ(Lines(), std::vector<std::string>{"The scan was cancelled by the user!"});
    // The end of the run, after a cancel too.
    EXPECT_TRUE(form.Enabled());
    EXPECT_TRUE(form.StatusForm->btnCancel->Enabled());
    EXPECT_FALSE(form.ProgressBar->Visible());
    EXPECT_EQ(form.lblCurrentItem->Caption(), "Cleanup performed successfully.");
    EXPECT_EQ(form.StatusForm->lblCurrentItem->Caption(), "Cleanup performed successfully.");

    // The next run starts afresh.
    steps.clear();
    form.OnStep = [&](std::string_view name) { steps.emplace_back(name); };
    UncheckEverything();
    form.chkClearClipboard->SetChecked(true);
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
    form.PerformCleanup(false);
    EXPECT_FALSE(form.CancelRequested);
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearClipboard", "CleanGMailInbox", "RunPlugin"}));
}

TEST_F(Driver, OneRunAtATime)
{
    form.chkClearClipboard->SetChecked(true);
    form.chkClearAIM->SetChecked(true);
    form.Plugins->Add("P (d)");
    form.Plugins->SetChecked(0, true);
    bool enabledInside = true;
    form.OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        enabledInside = form.Enabled();
        form.PerformCleanup(false); // a timer tick or hotkey arriving during the run
        form.PerformCleanup(true);
    };
    form.PerformCleanup(false);
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearClipboard", "CleanAIM", "RunPlugin"}));
    EXPECT_FALSE(enabledInside);
    EXPECT_FALSE(form.SimulateOnly);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[OS Clipboard] Clipboard has been cleared.",
                                                 "[P (d)] This plugin has been activated and the data was cleaned."}));
    EXPECT_FALSE(form.Running());
}

TEST_F(Driver, AnErrorInAStepIsLoggedAndTheRunGoesOn)
{
    form.chkClearClipboard->SetChecked(true);
    form.chkClearAIM->SetChecked(true);
    form.OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        if (name == "ClearClipboard")
            throw std::runtime_error("clipboard is busy");
    };
    form.PerformCleanup(false);
    EXPECT_EQ(steps, (std::vector<std::string>{"ClearClipboard", "CleanAIM"}));
    ASSERT_EQ(form.Report->Count(), 1);
    EXPECT_NE(form.Report->Item(0).Caption.find("clipboard is busy"), std::string::npos);
    EXPECT_NE(form.Report->Item(0).Caption.find("ClearClipboard"), std::string::npos);
    EXPECT_TRUE(form.Enabled());
    EXPECT_FALSE(form.Running());
}

TEST_F(Driver, WebmailProvidersMatchExactly)
{
    const char* accounts[][2] = {{"a", "Yahoo! Mail"}, {"b", "yahoo! mail"}, {"c", "GMail"},
                                 {"d", "Unknown"},     {"e", "AOL"},         {"f", "Windows Live!"},
                                 {"g", "HotMail"},     {"h", "Hotmail"}};
    for (auto& a : accounts)
        form.EmailAccounts->Add(a[0]).SubItems = {a[1], "pw"};
    form.PerformCleanup(false);
    EXPECT_EQ(steps, (std::vector<std::string>{"CleanYahooMailInbox", "CleanGMailInbox", "CleanAOLMailInbox",
                                               "CleanWindowsLiveMailInbox", "CleanHotMailInbox"}));
    // Only the "Yahoo! Mail" account gets a line (the sandbox has no browser: the failure line).
    ASSERT_EQ(form.Report->Count(), 1) << "an unknown provider is skipped without a line";
    EXPECT_NE(form.Report->Item(0).Caption.find("Yahoo! Mail account \"a\""), std::string::npos);
}

TEST_F(Driver, CheckedPluginsRunAndAreReportedAlsoInAnalyze)
{
    form.Plugins->Add("Alpha (first)");
    form.Plugins->Add("Beta (second)");
    form.Plugins->Add("Gamma (third)");
    form.Plugins->SetChecked(0, true);
    form.Plugins->SetChecked(2, true);
    form.PerformCleanup(true);
    EXPECT_EQ(Count("RunPlugin"), 2);
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "[SIMULATED] [Alpha (first)] This plugin has been activated and the data was cleaned.",
                           "[SIMULATED] [Gamma (third)] This plugin has been activated and the data was cleaned."}));
    EXPECT_TRUE(form.SimulateOnly) << "the flag keeps its value after the run";
}

TEST_F(Driver, APluginThatStoppedWithAnErrorIsNotReportedAsCleaned)
{
    form.Plugins->Add("Alpha (first)");
    form.Plugins->Add("Beta (second)");
    form.Plugins->SetChecked(0, true);
    form.Plugins->SetChecked(1, true);
    form.OnStep = [&](std::string_view name) {
        steps.emplace_back(name);
        if (name == "RunPlugin" && Count("RunPlugin") == 1) // the first plugin of each run
            throw std::runtime_error("cannot read the plugin");
    };
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Analyze" : "real run");
        steps.clear();
        form.PerformCleanup(simulate);
        const std::string prefix = simulate ? "[SIMULATED] " : "";
        EXPECT_EQ(Lines(), (std::vector<std::string>{
                               prefix + "[Kelvaro] RunPlugin stopped with an error: cannot read the plugin",
                               prefix + "[Beta (second)] This plugin has been activated and the data was cleaned."}));
    }
}

TEST_F(Driver, ListedFileThatIsGoneIsReportedNotFound)
{
    // Never "securely deleted": nothing was, in this run or in an Analyze of it.
    TempDir dir;
    const std::string missing = dir / "never-there.txt";
    form.FilesToErase->Add(missing);
    for (bool simulate : {true, false}) {
        form.PerformCleanup(simulate);
        EXPECT_EQ(Lines(), std::vector<std::string>{std::string(simulate ? "[SIMULATED] " : "") +
                                                    "[Secure Erase] File \"" + missing + "\" was not found."});
    }
    EXPECT_EQ(form.FilesToErase->Count(), 1) << "entries stay in the list";
}
