// The webmail automation against the local site, driven through Debian's chromium under Wine.
#include "WebmailSupport.h"

#include <algorithm>

#include "run/Report.h"
#include "webmail/Browser.h"

using webmail_test::TSite;

namespace {

const std::string kSuccess = "[Internet E-Mail Support] Deleted all emails from inbox of Yahoo! Mail account \"";
const std::string kFailure =
    "[Internet E-Mail Support] An error has occured while attempting to delete the emails from Yahoo! Mail account \"";

struct Automation : ::testing::Test {
    static inline TSite* site = nullptr;
    static void SetUpTestSuite() { site = new TSite; }
    static void TearDownTestSuite()
    {
        delete site;
        site = nullptr;
    }

    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        ASSERT_TRUE(site->Up()) << "the local site did not start";
        UseStartPage(site->Url("/start"));
        form.WebmailLoopbackAllowed = true;
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
    }
    void TearDown() override { ui::Application->MessageBoxHook = nullptr; }

    static void UseStartPage(const std::string& url, const std::string& browser = KELVARO_CHROMIUM)
    {
        const std::string file = TMainForm::SettingsFileName();
        WritePrivateProfileStringA("Webmail", "Browser", browser.c_str(), file.c_str());
        WritePrivateProfileStringA("Webmail", "YahooMailStartPage", url.c_str(), file.c_str());
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < form.Report->Count(); ++i)
            lines.push_back(form.Report->Item(i).Caption);
        return lines;
    }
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
    site->Reset("messages=25&pagesize=10");
    form.CleanYahooMailInbox("jane.doe", "secret");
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
    EXPECT_EQ(form.WBBrowser, nullptr);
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
    ASSERT_TRUE(browser.Start(KELVARO_CHROMIUM, 30000));
    const std::string profile = browser.ProfileFolder();
    EXPECT_TRUE(testing_support::Exists(profile));
    browser.Navigate(site.Url("/start"));
    for (int i = 0; i < 100 && completed == 0; ++i)
        browser.Poll(50);
    EXPECT_GT(completed, 0);
    EXPECT_EQ(browser.Document().Member("forms").Length(), 1);
    EXPECT_EQ(browser.Document().Member("links").Length(), 0);
    EXPECT_EQ(browser.Document().Member("title").Text("length"), "7");
    browser.Close();
    EXPECT_FALSE(browser.Running());
    EXPECT_FALSE(testing_support::Exists(profile));
}

} // namespace
