// A webmail account with a distinctive password, stored and cleaned against the local site with
// the real browser: the password reaches the site, and reaches no file in clear. The browser's
// live profile is searched here, before it is deleted; passwords_test.sh searches the whole
// sandbox and the browser's command lines afterwards. Runs only from passwords_test.sh, which
// gives the password (KELVARO_FUZZ_PASSWORD) and the browser to start (KELVARO_FUZZ_BROWSER).
#include "WebmailSupport.h"

#include "FuzzSupport.h"
#include "SettingsFiles.h"
#include "platform/Protect.h"
#include "webmail/Browser.h"
#include "webmail/Webmail.h"

using webmail_test::TSite;

namespace {

std::string Env(const char* name)
{
    char value[512];
    const DWORD n = GetEnvironmentVariableA(name, value, sizeof value);
    return n > 0 && n < sizeof value ? std::string(value, n) : std::string();
}

// The forms a password could take in a file: as it is, in UTF-16, in hexadecimal, in Base64
// (each of the three alignments inside a longer text), and form-encoded.
std::vector<std::string> Encodings(const std::string& password)
{
    std::vector<std::string> forms = {password};
    std::string wide, hex, upper;
    const char* digits = "0123456789abcdef";
    const char* upperDigits = "0123456789ABCDEF";
    for (unsigned char c : password) {
        wide += std::string{char(c), '\0'};
        hex += {digits[c >> 4], digits[c & 15]};
        upper += {upperDigits[c >> 4], upperDigits[c & 15]};
    }
    forms.insert(forms.end(), {wide, hex, upper});
    for (size_t pad = 0; pad < 3; ++pad) {
        const std::string b64 = platform::Base64Encode(std::string(pad, '\0') + password);
        // Characters that depend on the unknown bytes before and after are left out.
        const size_t skip = pad == 0 ? 0 : pad + 2, keep = (password.size() / 3) * 4;
        if (b64.size() > skip + 8)
            forms.push_back(b64.substr(skip, std::min(keep, b64.size() - skip) - 4));
    }
    std::string form;
    for (unsigned char c : password)
        form += isalnum(c) ? std::string(1, char(c)) : "%" + std::string{upperDigits[c >> 4], upperDigits[c & 15]};
    forms.push_back(form);
    return forms;
}

// Every file below root whose bytes hold one of the forms.
std::vector<std::string> Holding(const std::string& root, const std::vector<std::string>& forms)
{
    std::vector<std::string> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    do {
        const std::string name = fd.cFileName, path = root + "\\" + name;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                for (std::string& f : Holding(path, forms))
                    found.push_back(std::move(f));
            continue;
        }
        const std::string bytes = testing_support::ReadText(path);
        for (const std::string& form : forms)
            if (bytes.find(form) != std::string::npos) {
                found.push_back(path);
                break;
            }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return found;
}

struct Passwords : ::testing::Test {
    const std::string password = Env("KELVARO_FUZZ_PASSWORD"), browser = Env("KELVARO_FUZZ_BROWSER");
    const std::string login = "fuzz.account";
    void SetUp() override
    {
        if (password.size() < 12 || browser.empty())
            GTEST_SKIP() << "run by passwords_test.sh, which gives the password and the browser";
        testing_support::ForgetSettings();
        const std::string file = TRun::SettingsFileName();
        WritePrivateProfileStringA("Webmail", "Browser", browser.c_str(), file.c_str());
    }
};

} // namespace

TEST_F(Passwords, TheStoredAccountIsProtectedAndTheCleaningReachesTheSite)
{
    TSite site;
    ASSERT_TRUE(site.Up()) << "the local site did not start";
    site.Reset("messages=3&pagesize=10&password=" + Encodings(password).back());
    WritePrivateProfileStringA("Webmail", "YahooMailStartPage", site.Url("/start").c_str(),
                               TRun::SettingsFileName().c_str());
    {
        TMainForm form;
        form.LoadSettings();
        form.EmailAccounts->Add(login).SubItems = {"Yahoo! Mail", password};
        form.SaveSettings();
        form.Run().WebmailLoopbackAllowed = true;
        webmail::CleanYahooMailInbox(form.Run(), login, password);
        const auto stats = site.Stats();
        EXPECT_EQ(stats["passwords_ok"], 1) << "the password did not reach the site";
        EXPECT_EQ(stats["messages"], 0);
    }
    // Read back by a new window: the same password, from a file that does not hold it.
    TMainForm again;
    again.LoadSettings();
    ASSERT_EQ(again.EmailAccounts->Count(), 1);
    EXPECT_EQ(again.EmailAccounts->Item(0).SubItems.at(1), password);
    EXPECT_EQ(Holding(platform::ExeFolder().substr(0, platform::ExeFolder().size() - 1), Encodings(password)),
              std::vector<std::string>{});
}

// The automation's own steps (fill the form, submit, wait) with the profile searched while the
// browser still runs: Close deletes it, so only a live look can tell what the browser kept.
TEST_F(Passwords, TheLiveBrowserProfileHoldsNoPassword)
{
    TSite site;
    ASSERT_TRUE(site.Up()) << "the local site did not start";
    site.Reset("messages=1&password=" + Encodings(password).back());
    TMainForm form;
    form.Run().WBBrowser = std::make_unique<webmail::TWebBrowser>();
    ASSERT_TRUE(form.Run().WBBrowser->Start(browser, 60000));
    form.Run().WBBrowser->Navigate(site.Url("/start"));
    // The sign-in form is there once the start page (not the blank one before it) has loaded.
    auto signInShown = [&] {
        try {
            const webmail::json n = form.Run().WBBrowser->Evaluate("document.getElementsByName('passwd').length");
            return n.is_number_integer() && n.get<int>() > 0;
        } catch (const std::exception&) {
            return false;
        }
    };
    for (DWORD start = GetTickCount(); !signInShown() && GetTickCount() - start < 30000;)
        form.Run().WBBrowser->Poll(100);
    ASSERT_TRUE(signInShown());
    ASSERT_TRUE(webmail::FillFormField(form.Run(), "login", login));
    ASSERT_TRUE(webmail::FillFormField(form.Run(), "passwd", password));
    form.Run().WBBrowser->Document().Member("forms").Item(0).Submit();
    // Signed in once the site has had the password (a page event may come from the old page).
    for (DWORD start = GetTickCount(); site.Stats()["passwords_ok"] != 1 && GetTickCount() - start < 30000;)
        form.Run().WBBrowser->Poll(100);
    EXPECT_EQ(site.Stats()["passwords_ok"], 1) << "the password did not reach the site";
    Sleep(2000); // the browser writes its profile lazily
    const std::string profile = form.Run().WBBrowser->ProfileFolder();
    ASSERT_FALSE(profile.empty());
    EXPECT_EQ(Holding(profile, Encodings(password)), std::vector<std::string>{});
    form.Run().WBBrowser->Close();
    EXPECT_FALSE(testing_support::Exists(profile)) << "the profile was left behind";
}
