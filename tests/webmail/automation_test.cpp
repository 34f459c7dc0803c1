// The webmail automation against the local site, driven through Debian's chromium under Wine.
#include "WebmailSupport.h"

#include <algorithm>

#include "RunKit.h"
#include "run/Report.h"
#include "webmail/Browser.h"
#include "webmail/Webmail.h"

using webmail_test::TSite;

namespace {

const std::string kSuccess = "[Internet E-Mail Support] Deleted all emails from inbox of Yahoo! Mail account \"";
const std::string kFailure =
    "[Internet E-Mail Support] An error has occured while attempting to delete the emails from Yahoo! Mail account \"";
const std::string kNoForm = "[Internet E-Mail Support] Error: no FORM found on page";
std::string Rejected(const std::string& login)
{
    return "[Internet E-Mail Support] Yahoo! Mail did not accept the password of account \"" + login +
           "\": no email was deleted. Check the account on the Internet E-Mail Support page.";
}

struct Automation : ::testing::Test {
    // One site serves the whole suite, created once and deleted at the end. Each test starts from
    // its own Reset query, so counters and modes do not carry over between tests.
    static inline TSite* site = nullptr;
    static void SetUpTestSuite() { site = new TSite; }
    static void TearDownTestSuite()
    {
        delete site;
        site = nullptr;
    }

    // Members are built in declaration order, so this initializer runs ForgetSettings before form
    // is constructed. The form therefore never sees settings left by an earlier test.
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        // Up is checked before every test, so a site that failed to start stops each test here
        // rather than producing misleading failures further on.
        ASSERT_TRUE(site->Up()) << "the local site did not start";
        // This writes the browser and start page into the run's settings file. It has to happen
        // before any test calls CleanYahooMailInbox, which works from those settings.
        UseStartPage(site->Url("/start"));
        // The local site is on a loopback address. Per the Provider test, such an address counts
        // as the provider's only when this flag is set.
        form.Run().WebmailLoopbackAllowed = true;
        // Every message box text is recorded and answered with IDOK, so no box waits for a click
        // and tests can compare the exact texts shown.
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        // Every box from SelectAllBoxes starts unchecked, so each test begins from the same
        // cleared selection.
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
    }
    // The hook captures this. Clearing it stops a later box from writing into the vector of a
    // fixture that no longer exists.
    void TearDown() override { ui::Application->MessageBoxHook = nullptr; }

    static void UseStartPage(const std::string& url, const std::string& browser = KELVARO_CHROMIUM)
    {
        const std::string file = TRun::SettingsFileName();
        WritePrivateProfileStringA("Webmail", "Browser", browser.c_str(), file.c_str());
        WritePrivateProfileStringA("Webmail", "YahooMailStartPage", url.c_str(), file.c_str());
    }
    std::vector<std::string> Lines() const { return testing_support::Lines(form.Run()); }
    // The report lines, without the date and time in front.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const std::string& line : Lines())
            messages.push_back(line.find(" - ") == std::string::npos ? line : line.substr(line.find(" - ") + 3));
        return messages;
    }
};

TEST_F(Automation, AFullInboxIsEmptiedOverSeveralPagesAndSignedOut)
{
    // With 25 messages and 10 per page, the inbox empties in pages of 10, 10 and 5, hence 3 delete
    // clicks below.
    site->Reset("messages=25&pagesize=10");
    webmail::CleanYahooMailInbox(form.Run(), "jane.doe", "secret");
    EXPECT_EQ(Messages(), std::vector<std::string>{kSuccess + "jane.doe\"."});
    const auto stats = site->Stats();
    EXPECT_EQ(stats["messages"], 0);
    EXPECT_EQ(stats["deleted"], 25);
    EXPECT_EQ(stats["deletes"], 3);
    EXPECT_EQ(stats["logins"], std::vector<std::string>{"jane.doe"});
    EXPECT_EQ(stats["passwords_ok"], 1);
    EXPECT_EQ(stats["signouts"], 1);
    EXPECT_FALSE(stats["signed_in"]);
    EXPECT_TRUE(boxes.empty());
    // No browser is left on the run once the cleanup is over.
    EXPECT_EQ(form.Run().WBBrowser, nullptr);
}


TEST_F(Automation, AnEmptyInboxGetsNoDeleteClickOneSignOutAndTheSuccessLine)
{
    site->Reset("messages=0");
    webmail::CleanYahooMailInbox(form.Run(), "empty", "secret");
    EXPECT_EQ(Messages(), std::vector<std::string>{kSuccess + "empty\"."});
    const auto stats = site->Stats();
    EXPECT_EQ(stats["deletes"], 0);
    // An empty inbox is still opened exactly once, so the success line rests on having seen it.
    EXPECT_EQ(stats["inbox"], 1);
    EXPECT_EQ(stats["signouts"], 1);
}

TEST_F(Automation, AStillOpenSessionIsSignedOutFirst)
{
    site->Reset("messages=3&signedin=1");
    webmail::CleanYahooMailInbox(form.Run(), "jane", "secret");
    EXPECT_EQ(Messages(), std::vector<std::string>{kSuccess + "jane\"."});
    const auto stats = site->Stats();
    EXPECT_EQ(stats["signouts"], 2); // the early one and the last
    EXPECT_EQ(stats["passwords_ok"], 1);
    EXPECT_EQ(stats["messages"], 0);
}

TEST_F(Automation, ASiteThatAlwaysFailsGetsExactlyFiveAttemptsAndOneFailureLine)
{
    // The inbox names the select-all box but has no message form: every click on it fails.
    site->Reset("mode=broken&messages=5");
    // Each of the five attempts signs in again and opens the inbox. The delete never succeeds, so
    // only one failure line follows all of them.
    webmail::CleanYahooMailInbox(form.Run(), "jane", "secret");
    EXPECT_EQ(Messages(), std::vector<std::string>{kFailure + "jane\"! Please try again a bit later."});
    const auto stats = site->Stats();
    EXPECT_EQ(stats["signins"], 5);
    EXPECT_EQ(stats["inbox"], 5);
    EXPECT_EQ(stats["deletes"], 0);
}

TEST_F(Automation, AWrongPasswordIsNoSuccessAndNotTriedAgain)
{
    // The site answers with its sign-in form again: the password was refused. Trying it again
    // could lock the account.
    for (const char* mode : {"wrongpass", "normal"}) {
        SCOPED_TRACE(mode);
        site->Reset(std::string("mode=") + mode + "&messages=5");
        // Lines are cleared per mode so each mode's expectations see only its own run.
        form.Run().ClearLines();
        webmail::CleanYahooMailInbox(form.Run(), "jane", "wrong");
        EXPECT_EQ(Messages(), std::vector<std::string>{Rejected("jane")});
        const auto stats = site->Stats();
        EXPECT_EQ(stats["signins"], 1);
        EXPECT_EQ(stats["passwords_ok"], 0);
        EXPECT_EQ(stats["messages"], 5);
        EXPECT_EQ(stats["deletes"], 0);
    }

    // A sign-in that never answers ends each attempt at the page wait's limit.
    site->Reset("mode=hang&messages=5");
    // Each attempt waits at most 1.5 s for a page, so five attempts take about 7.5 s. The bound
    // below adds 60 s of slack for browser starts and the rest.
    form.Run().WebmailLimits.PageWaitMs = 1500;
    form.Run().ClearLines();
    const DWORD start = GetTickCount();
    webmail::CleanYahooMailInbox(form.Run(), "jane", "secret");
    EXPECT_EQ(Messages(), std::vector<std::string>{kFailure + "jane\"! Please try again a bit later."});
    EXPECT_EQ(site->Stats()["signins"], 5);
    // The DWORD subtraction gives the elapsed time even if the tick count wraps in between.
    EXPECT_LT(GetTickCount() - start, 5 * 1500 + 60000u);
}

TEST_F(Automation, WithoutEvidenceOfTheInboxNothingIsReportedDeleted)
{
    const struct {
        const char* mode;
        const char* what;
    } cases[] = {
        {"noinbox", "the page after signing in leads to no inbox"},
        {"lost", "the inbox link leads back to the sign-in page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        site->Reset(std::string("mode=") + c.mode + "&messages=5");
        form.Run().ClearLines();
        webmail::CleanYahooMailInbox(form.Run(), "jane", "secret");
        EXPECT_EQ(Messages(), std::vector<std::string>{kFailure + "jane\"! Please try again a bit later."});
        const auto stats = site->Stats();
        EXPECT_EQ(stats["signins"], 5) << "a page that did not show what it should is tried again";
        // The password is accepted on every attempt, yet nothing is deleted, because the inbox was
        // never confirmed.
        EXPECT_EQ(stats["passwords_ok"], 5);
        EXPECT_EQ(stats["messages"], 5);
    }
}

TEST_F(Automation, ASignInPageWithoutAFormShowsTheBoxTwiceAndIsRetried)
{
    site->Reset("mode=noform");
    webmail::CleanYahooMailInbox(form.Run(), "jane", "secret");
    // Five attempts, each showing the no-form box twice, give ten boxes.
    EXPECT_EQ(boxes, std::vector<std::string>(10, "Error: no FORM found on page"));
    EXPECT_EQ(site->Stats()["starts"], 5);
    EXPECT_EQ(Messages(), std::vector<std::string>{kFailure + "jane\"! Please try again a bit later."});
}

TEST_F(Automation, AnEngineRunWithoutAWindowWritesTheNoFormErrorInsteadOfShowingABox)
{
    site->Reset("mode=noform");
    TRun run; // kelvaro-cli's: nobody to show a box to
    run.WebmailLoopbackAllowed = true;
    webmail::CleanYahooMailInbox(run, "jane", "secret");
    // A TRun outside the form has no window, so the hook must stay unused.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(site->Stats()["starts"], 5);
    const std::vector<std::string> lines = testing_support::Lines(run);
    // The ten no-form lines, two per attempt, are followed by the single failure line.
    ASSERT_EQ(lines.size(), 11u);
    for (int i = 0; i < 10; ++i)
        EXPECT_NE(lines[i].find(kNoForm), std::string::npos);
    EXPECT_NE(lines[10].find(kFailure + "jane"), std::string::npos);
}

TEST_F(Automation, ARunNobodyStartedByHandShowsNoBox)
{
    // /clean, the schedule and the session's end run the cleanup unattended: the error is a line.
    site->Reset("mode=noform");
    // The account's subitems hold its provider and password, which is what PerformCleanup reads
    // for webmail accounts.
    form.EmailAccounts->Add("jane").SubItems = {"Yahoo! Mail", "secret"};
    auto webmailLines = [this] {
        std::vector<std::string> lines;
        for (const std::string& message : Messages())
            if (message.starts_with("[Internet E-Mail Support]"))
                lines.push_back(message);
        return lines;
    };
    // An unattended cleanup writes the no-form error as a report line instead of showing a box.
    form.PerformCleanup(false);
    EXPECT_TRUE(boxes.empty());
    std::vector<std::string> expected(10, kNoForm);
    expected.push_back(kFailure + "jane\"! Please try again a bit later.");
    EXPECT_EQ(webmailLines(), expected);

    // A cleanup the user started shows the box, as before.
    site->Reset("mode=noform");
    // A cleanup started by the user shows the same ten errors as boxes, and only the failure line
    // reaches the report.
    form.PerformInteractiveCleanup(false);
    EXPECT_EQ(boxes, std::vector<std::string>(10, "Error: no FORM found on page"));
    EXPECT_EQ(webmailLines(), std::vector<std::string>{kFailure + "jane\"! Please try again a bit later."});
}

TEST_F(Automation, AnalyzeLogsTheSuccessLineAndTheSiteSeesNoRequest)
{
    site->Reset("messages=5");
    form.EmailAccounts->Add("jane").SubItems = {"Yahoo! Mail", "secret"};
    // Passing true runs Analyze. The success line appears with the "[SIMULATED] " prefix, and the
    // browser never reaches the site.
    form.PerformCleanup(true);
    const auto messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), "[SIMULATED] " + kSuccess + "jane\"."), messages.end());
    EXPECT_EQ(site->Stats()["requests"], 0);
}

// The providers that the list offers but Kelvaro does nothing for: each account's line says so,
// in Analyze too, and its inbox counts as left, never as removed.
TEST_F(Automation, OtherProvidersAreLeftAloneAndTheRunSaysSo)
{
    site->Reset("messages=5");
    // The lowercase "yahoo! mail" is absent from the expected lines: only the four listed names
    // get the not-supported line, and it makes no request either.
    for (const char* provider : {"GMail", "HotMail", "Windows Live!", "AOL", "yahoo! mail"})
        form.EmailAccounts->Add(std::string("user of ") + provider).SubItems = {provider, "secret"};
    for (const bool simulate : {true, false}) {
        form.PerformCleanup(simulate);
        const std::string prefix = simulate ? "[SIMULATED] " : "";
        std::vector<std::string> expected;
        for (const char* provider : {"GMail", "HotMail", "Windows Live!", "AOL"})
            expected.push_back(prefix + "[Internet E-Mail Support] " + provider +
                               " is not supported: nothing was done with account \"user of " + provider + "\".");
        std::vector<std::string> webmail;
        for (const std::string& message : Messages())
            if (message.find("[Internet E-Mail Support]") != std::string::npos)
                webmail.push_back(message);
        EXPECT_EQ(webmail, expected) << "simulate " << simulate;
        // The summary is the last report line. Each of the four unsupported accounts counts as an
        // item left.
        const std::string summary = Messages().empty() ? "" : Messages().back();
        EXPECT_NE(summary.find(simulate ? "0 items would be removed, 4 items would be left." : "0 items removed, 4 items left."),
                  std::string::npos)
            << summary;
    }
    EXPECT_EQ(site->Stats()["requests"], 0);
    // The account list itself is left as it was.
    EXPECT_EQ(form.EmailAccounts->Count(), 5);
}

TEST_F(Automation, WithoutABrowserOrOffTheProviderEachAccountFailsAtOnce)
{
    site->Reset("messages=5");
    const struct {
        const char* browser;
        std::string startPage;
        bool loopback;
    } cases[] = {
        {"", site->Url("/start"), true},                        // none configured, none installed here
        {"C:\\Missing\\chrome.exe", site->Url("/start"), true}, // configured but not there
        {KELVARO_CHROMIUM, site->Url("/start"), false},        // a start page off the provider's hosts
        {KELVARO_CHROMIUM, "http://login.yahoo.com/", false},   // the provider, but not over HTTPS
    };
    for (const auto& c : cases) {
        // Each case writes its own browser and start page before the run.
        UseStartPage(c.startPage, c.browser);
        form.Run().WebmailLoopbackAllowed = c.loopback;
        form.Run().ClearLines();
        webmail::CleanYahooMailInbox(form.Run(), "jane", "secret");
        EXPECT_EQ(Messages(), std::vector<std::string>{kFailure + "jane\"! Please try again a bit later."})
            << c.browser << " " << c.startPage;
    }
    // Every case fails before the browser loads anything, so the site never sees a request.
    EXPECT_EQ(site->Stats()["requests"], 0);
}

TEST_F(Automation, ThePasswordStaysOutOfTheLogAndNoProfileIsLeft)
{
    site->Reset("messages=2");
    const std::string password = "pw-Zq7!\"<script>";
    // The site is told the same password, percent-encoded for the query, so it can check what the
    // browser typed.
    site->Reset("messages=2&password=pw-Zq7%21%22%3Cscript%3E");
    webmail::CleanYahooMailInbox(form.Run(), "jane", password);
    EXPECT_EQ(site->Stats()["passwords_ok"], 1); // typed exactly, quotes and all
    for (const std::string& line : Lines())
        EXPECT_EQ(line.find(password), std::string::npos);
    EXPECT_EQ(testing_support::ReadText(form.Run().ReportLog().Path()).find(password), std::string::npos);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    WIN32_FIND_DATAA fd;
    // Browser profile folders are created in the temp folder under this prefix. Finding any after
    // the run means one was left behind.
    HANDLE h = FindFirstFileA((std::string(temp) + "Kelvaro-browser-*").c_str(), &fd);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE) << fd.cFileName;
    if (h != INVALID_HANDLE_VALUE)
        FindClose(h);
}

} // namespace

namespace {

TEST(Browser, StartsHeadlessLoadsAPageAndLeavesNothingBehind)
{
    TSite site;
    site.Reset("messages=0");
    webmail::TWebBrowser browser;
    int completed = 0;
    browser.OnDocumentComplete = [&] { ++completed; };
    // Start waits up to 30 s for the browser. A browser that does not start ends the test here.
    ASSERT_TRUE(browser.Start(KELVARO_CHROMIUM, 30000));
    // The count is reset after Start because the first completed document is the blank startup
    // page.
    completed = 0; // the blank page it starts with
    const std::string profile = browser.ProfileFolder();
    EXPECT_TRUE(testing_support::Exists(profile));
    browser.Navigate(site.Url("/start"));
    // The loop polls up to 100 times at 50 ms each, about 5 s in all, for the start page to
    // complete.
    for (int i = 0; i < 100 && completed == 0; ++i)
        browser.Poll(50);
    EXPECT_GT(completed, 0);
    EXPECT_EQ(browser.Document().Member("forms").Length(), 1);
    EXPECT_EQ(browser.Document().Member("links").Length(), 0);
    // Text returns the value as a string, so the title's length is compared as "7".
    EXPECT_EQ(browser.Document().Member("title").Text("length"), "7");
    const int port = browser.DevToolsPort();
    // While the browser runs, its DevTools HTTP endpoint answers on this port. After Close it must
    // not.
    ASSERT_TRUE(webmail::HttpGet(port, "/json/version", 5000).has_value());
    browser.Close();
    EXPECT_FALSE(browser.Running());
    EXPECT_FALSE(webmail::HttpGet(port, "/json/version", 2000).has_value()) << "the browser is still there";
    // Close also deletes the profile folder that Start created.
    EXPECT_FALSE(testing_support::Exists(profile));
}

} // namespace
