// The cookie keep list: which hosts it keeps, the cookie files each browser's cleaner leaves or
// rewrites for it (through a run, over fixture folders), its place in the options file, and its
// dialog on the Settings page.
#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BrowserSupport.h"
#include "TestSupport.h"
#include "app/KeepCookies.h"
#include "app/Main.h"
#include "browsers/KeepList.h"
#include "cleaners/Cleaners.h"
#include "run/OptionsFile.h"
#include "ui/Application.h"

using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

using Strings = std::vector<std::string>;

void MakeFile(const std::string& path, const std::string& text)
{
    testing_support::MakeFolders(path.substr(0, path.rfind('\\')));
    ASSERT_TRUE(WriteText(path, text)) << path;
}

// One cookie of an Internet Explorer cookie file: nine lines, the third "host/path".
std::string IECookie(const std::string& name, const std::string& hostPath)
{
    return name + "\nvalue-of-" + name + "\n" + hostPath + "\n1024\n3567587328\n30910409\n1913380064\n30133129\n*\n";
}

Strings Lines(const TRun& run)
{
    Strings lines;
    for (int i = 0; i < run.Lines().Count(); ++i)
        lines.emplace_back(run.Lines().Caption(i));
    return lines;
}

bool HasLine(const TRun& run, const std::string& line)
{
    const Strings lines = Lines(run);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(KeepList, WhichHostsAnEntryKeeps)
{
    const struct {
        Strings keep;
        const char* host;
        bool kept;
    } cases[] = {
        {{"example.com"}, "example.com", true},
        {{"example.com"}, ".example.com", true},
        {{"example.com"}, "mail.example.com", true},
        {{"example.com"}, "a.b.example.com.", true},
        {{"example.com"}, "badexample.com", false},
        {{"example.com"}, "example.com.evil.net", false},
        {{"example.com"}, "com", false},
        {{"mail.example.com"}, "example.com", false},
        {{"mail.example.com"}, ".example.com", false},
        {{"Example.COM"}, "MAIL.example.com", true},
        {{" https://www.Example.com:8443/login?x=1 "}, "www.example.com", true},
        {{"https://www.example.com/"}, "example.com", false},
        {{".example.com"}, "example.com", true},
        {{"*.example.com"}, "shop.example.com", true},
        {{"jane@example.com"}, "example.com", true},
        {{"", "   ", "exa mple.com", "a..b", "example.com:http"}, "example.com", false},
        {{"nothing.org", "example.com"}, "x.example.com", true},
        {{}, "example.com", false},
        {{"example.com"}, "", false},
        {{"example.com"}, ".", false},
    };
    for (const auto& c : cases) {
        std::string keep;
        for (const std::string& k : c.keep)
            keep += "[" + k + "]";
        EXPECT_EQ(browsers::KeepsHost(c.keep, c.host), c.kept) << keep << " " << c.host;
    }
}

TEST(KeepList, EntriesAreNormalisedOrRefused)
{
    const struct {
        const char* entry;
        const char* host; // nullptr: refused
    } cases[] = {
        {"example.com", "example.com"},
        {"  Mail.Example.COM\t", "mail.example.com"},
        {"https://mail.example.com:8080/inbox#top", "mail.example.com"},
        {"http://user:secret@example.com/", "example.com"},
        {".example.com.", "example.com"},
        {"*.example.com", "example.com"},
        {"localhost", "localhost"},
        {"192.168.1.10", "192.168.1.10"},
        {"", nullptr},
        {"   ", nullptr},
        {"exa mple.com", nullptr},
        {"example..com", nullptr},
        {"ex*ample.com", nullptr},
        {"example.com:", nullptr},
        {"example.com:80x", nullptr},
        {"https://", nullptr},
        {"xn--bcher-kva.example", "xn--bcher-kva.example"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> host = browsers::KeptHostEntry(c.entry);
        if (c.host) {
            EXPECT_EQ(host.value_or("(refused)"), c.host) << "\"" << c.entry << "\"";
        } else {
            EXPECT_FALSE(host.has_value()) << "\"" << c.entry << "\" gave " << host.value_or("");
        }
    }
    EXPECT_FALSE(browsers::KeptHostEntry(std::string(64, 'a') + ".com").has_value()) << "a label of 64";
    EXPECT_TRUE(browsers::KeptHostEntry(std::string(63, 'a') + ".com").has_value());
}

TEST(KeepList, ReadsTheHostsOfCookieFiles)
{
    EXPECT_EQ(browsers::IECookieFileHosts(IECookie("SID", "mail.example.com/") + IECookie("PREF", "example.com/path/")),
              (Strings{"mail.example.com", "example.com"}));
    // Windows line ends, and a torn record at the end.
    std::string crlf = IECookie("a", ".Example.com/");
    for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2)
        crlf.insert(at, "\r");
    EXPECT_EQ(browsers::IECookieFileHosts(crlf + "b\nc\n"), Strings{"example.com"});
    EXPECT_EQ(browsers::IECookieFileHosts("not a cookie file"), Strings{});
    EXPECT_EQ(browsers::IECookieNameHost("jane@mail.example[2].txt"), "mail.example");
    EXPECT_EQ(browsers::IECookieNameHost("jane@example.com.txt"), "example.com");
    EXPECT_EQ(browsers::IECookieNameHost("index.dat"), "");

    const std::string text = "# Netscape HTTP Cookie File\n"
                             "\n"
                             ".example.com\tTRUE\t/\tFALSE\t2000000000\tSID\tkept-1\n"
                             "tracker.net\tFALSE\t/\tFALSE\t2000000000\tid\tgone-1\r\n"
                             "#HttpOnly_mail.example.com\tFALSE\t/\tTRUE\t2000000000\tauth\tkept-2\n"
                             "#HttpOnly_ads.net\tFALSE\t/\tTRUE\t2000000000\tauth\tgone-2\n"
                             "badexample.com\tFALSE\t/\tFALSE\t2000000000\tx\tgone-3\n"
                             "example.com torn line\n";
    const browsers::TCookieLines split = browsers::SplitCookieLines({"example.com"}, text);
    EXPECT_EQ(split.Kept, "# Netscape HTTP Cookie File\n"
                          "\n"
                          ".example.com\tTRUE\t/\tFALSE\t2000000000\tSID\tkept-1\n"
                          "#HttpOnly_mail.example.com\tFALSE\t/\tTRUE\t2000000000\tauth\tkept-2\n");
    EXPECT_EQ(split.KeptCookies, 2);
    EXPECT_EQ(split.RemovedCookies, 4);
}

// Internet Explorer's cookie files: a kept site's file stays with its line, whether the file
// tells the site or only its name does; the rest goes, in a cleanup and in an Analyze run alike.
TEST(KeepList, InternetExplorerKeepsTheFilesOfKeptSites)
{
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        TempDir dir;
        const std::string cookies = dir / "Cookies";
        const std::string kept = cookies + "\\jane@example[1].txt", keptByName = cookies + "\\jane@intranet.lan[1].txt",
                          gone = cookies + "\\jane@tracker[2].txt", lookalike = cookies + "\\jane@badexample[1].txt",
                          renamed = cookies + "\\Q1W2E3R4.txt", folder = cookies + "\\old.txt",
                          inFolder = folder + "\\jane@example[3].txt";
        MakeFile(kept, IECookie("SID", "mail.example.com/"));
        MakeFile(keptByName, "damaged");
        MakeFile(gone, IECookie("id", "tracker.net/"));
        MakeFile(lookalike, IECookie("id", "badexample.com/"));
        MakeFile(renamed, IECookie("id", "www.example.com/"));
        MakeFile(inFolder, IECookie("id", "example.com/"));
        TRun run;
        run.ComputerInfoEx.SetFolder(CSIDL_COOKIES, cookies);
        run.Options.SetItems("KeepCookies", {"example.com", "intranet.lan"});
        run.BeginRun(simulate);
        cleaners::CleanIECookies(run);
        run.EndRun();
        const std::string prefix = simulate ? "[SIMULATED] " : "";
        for (const auto& [path, entry] : {std::pair{kept, "example.com"}, {keptByName, "intranet.lan"},
                                          {renamed, "example.com"}, {inFolder, "example.com"}}) {
            EXPECT_TRUE(Exists(path)) << path;
            EXPECT_TRUE(HasLine(run, prefix + "[IE & AOL Cookies] File \"" + path + "\" was kept: it holds cookies of " +
                                         entry + ", which is on the cookie keep list."))
                << path;
        }
        EXPECT_TRUE(Exists(folder)) << "the folder that holds a kept file stays";
        for (const std::string& path : {gone, lookalike}) {
            EXPECT_EQ(Exists(path), simulate) << path;
            EXPECT_TRUE(HasLine(run, prefix + "[IE & AOL Cookies] File \"" + path + "\" has been removed successfully."));
        }
        EXPECT_TRUE(HasLine(run, prefix + "[IE & AOL Cookies] IE & AOL cookies have been cleaned."));
    }
}

// Netscape's and the older Firefox's cookies.txt: written anew with only the kept sites' lines;
// a file of kept sites only stays as it is; one without any goes. Opera's single file stays whole
// while the list names a site. Analyze changes no byte.
TEST(KeepList, CookiesTxtKeepsTheKeptSitesLines)
{
    const std::string mixed = "# Netscape HTTP Cookie File\n"
                              ".example.com\tTRUE\t/\tFALSE\t2000000000\tSID\tkept-value\n"
                              "tracker.net\tFALSE\t/\tFALSE\t2000000000\tid\tgone-value\n";
    const std::string keptOnly = ".example.com\tTRUE\t/\tFALSE\t2000000000\tSID\tkept-value\n";
    const std::string none = "tracker.net\tFALSE\t/\tFALSE\t2000000000\tid\tgone-value\n";
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        TempDir dir;
        const std::string appData = dir / "AppData", programFiles = dir / "Program Files";
        const std::string netscape = appData + "\\Netscape\\Navigator\\Profiles\\jane\\cookies.txt",
                          firefoxMixed = appData + "\\Mozilla\\Firefox\\Profiles\\a.default\\cookies.txt",
                          firefoxKept = appData + "\\Mozilla\\Firefox\\Profiles\\b.work\\cookies.txt",
                          firefoxNone = appData + "\\Mozilla\\Firefox\\Profiles\\c.old\\cookies.txt",
                          opera = programFiles + "\\Opera\\profile\\cookies4.dat";
        MakeFile(netscape, mixed);
        MakeFile(firefoxMixed, mixed);
        MakeFile(firefoxKept, keptOnly);
        MakeFile(firefoxNone, none);
        MakeFile(opera, "binary cookies of every site");
        TRun run;
        run.ComputerInfoEx.SetFolder(CSIDL_APPDATA, appData);
        run.ComputerInfoEx.SetFolder(CSIDL_PROGRAM_FILES, programFiles);
        run.Options.SetItems("KeepCookies", {"example.com"});
        run.BeginRun(simulate);
        cleaners::CleanNetscapeCookies(run);
        cleaners::CleanFirefoxCookies(run);
        cleaners::CleanOperaCookies(run);
        run.EndRun();
        const std::string prefix = simulate ? "[SIMULATED] " : "";
        const std::string cleaned = "\" has been cleaned: 1 cookie removed, 1 cookie of kept sites left in it.";
        EXPECT_TRUE(HasLine(run, prefix + "[Netscape Cookies] File \"" + netscape + cleaned));
        EXPECT_TRUE(HasLine(run, prefix + "[Mozilla Firefox Cookies] File \"" + firefoxMixed + cleaned));
        EXPECT_TRUE(HasLine(run, prefix + "[Mozilla Firefox Cookies] File \"" + firefoxKept +
                                     "\" was kept: it holds only cookies of sites on the cookie keep list."));
        EXPECT_TRUE(HasLine(run, prefix + "[Mozilla Firefox Cookies] File \"" + firefoxNone +
                                     "\" has been removed successfully."));
        EXPECT_TRUE(HasLine(run, prefix + "[Opera Cookies] File \"" + opera +
                                     "\" was kept: it holds the cookies of every site in one file, and the cookie "
                                     "keep list is not empty."));
        EXPECT_EQ(ReadText(netscape), simulate ? mixed : "# Netscape HTTP Cookie File\n" + keptOnly);
        EXPECT_EQ(ReadText(firefoxMixed), simulate ? mixed : "# Netscape HTTP Cookie File\n" + keptOnly);
        EXPECT_EQ(ReadText(firefoxKept), keptOnly);
        EXPECT_EQ(Exists(firefoxNone), simulate);
        EXPECT_TRUE(Exists(opera));
        EXPECT_FALSE(Exists(netscape + ".kelvaro-new"));
        EXPECT_FALSE(Exists(firefoxMixed + ".kelvaro-new"));
    }
}

// A cookies.txt held open by the running browser is left as it is: neither removed later (that
// would take the kept cookies along) nor said to be cleaned.
TEST(KeepList, ACookiesTxtInUseStaysAsItIs)
{
    TempDir dir;
    const std::string appData = dir / "AppData";
    const std::string path = appData + "\\Mozilla\\Firefox\\Profiles\\a.default\\cookies.txt";
    const std::string text = ".example.com\tTRUE\t/\tFALSE\t2000000000\tSID\tkept\n"
                             "tracker.net\tFALSE\t/\tFALSE\t2000000000\tid\tgone\n";
    MakeFile(path, text);
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    TRun run;
    bool scheduled = false;
    run.ScheduleDeleteHook = [&](const std::string&) { return scheduled = true; };
    run.ComputerInfoEx.SetFolder(CSIDL_APPDATA, appData);
    run.Options.SetItems("KeepCookies", {"example.com"});
    run.BeginRun(false);
    cleaners::CleanFirefoxCookies(run);
    run.EndRun();
    CloseHandle(held);
    EXPECT_EQ(ReadText(path), text);
    EXPECT_FALSE(scheduled);
    EXPECT_FALSE(Exists(path + ".kelvaro-new"));
    EXPECT_TRUE(HasLine(run, "[Mozilla Firefox Cookies] Unable to clean file \"" + path +
                                 "\": it is in use, and it was left as it is."));
}

// What "Add from cookies on this PC..." offers: the hosts of the IE cookie files, of the
// cookies.txt files and of today's browsers' cookie databases in every profile, each once, sorted.
TEST(KeepList, FindsTheHostsOfTheCookiesOnThisPC)
{
    TempDir dir;
    MakeFile(dir / "Cookies\\jane@example[1].txt", IECookie("a", "www.Example.com/") + IECookie("b", ".example.com/"));
    MakeFile(dir / "Cookies\\Low\\jane@news[1].txt", IECookie("a", "news.net/"));
    MakeFile(dir / "Cookies\\jane@broken[1].txt", "no record");
    MakeFile(dir / "AppData\\Mozilla\\Firefox\\Profiles\\x.default\\cookies.txt",
             "# header\n.shop.org\tTRUE\t/\tFALSE\t0\tn\tv\n#HttpOnly_bank.com\tFALSE\t/\tTRUE\t0\tn\tv\n");
    const std::string chrome = dir / "Local\\Google\\Chrome\\User Data\\Profile 7";
    MakeFile(chrome + "\\Preferences", "{}");
    testing_support::MakeFolders(chrome + "\\Network");
    browser_test::Sql(chrome + "\\Network\\Cookies", "CREATE TABLE cookies(host_key TEXT, name TEXT);"
                                                      "INSERT INTO cookies VALUES('.mail.example.com', 'a'),"
                                                      "('.chrome-only.net', 'b'), ('.chrome-only.net', 'c');");
    const std::string firefox = dir / "AppData\\Mozilla\\Firefox\\Profiles\\x.default";
    MakeFile(firefox + "\\prefs.js", "");
    browser_test::Sql(firefox + "\\cookies.sqlite", "CREATE TABLE moz_cookies(host TEXT, name TEXT);"
                                                     "INSERT INTO moz_cookies VALUES('firefox-only.org', 'a');");
    TRun run;
    run.ComputerInfoEx.SetFolder(CSIDL_COOKIES, dir / "Cookies");
    run.ComputerInfoEx.SetFolder(CSIDL_APPDATA, dir / "AppData");
    run.ComputerInfoEx.SetFolder(CSIDL_LOCAL_APPDATA, dir / "Local");
    EXPECT_EQ(browsers::CookieHostsOnThisPC(run),
              (Strings{"bank.com", "broken", "chrome-only.net", "example.com", "firefox-only.org", "mail.example.com",
                       "news.net", "shop.org", "www.example.com"}));
}

namespace {

struct KeepCookiesPage : ::testing::Test {
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    Strings told;
    KeepCookiesPage()
    {
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            told.push_back(text);
            return IDOK;
        };
        form.RestoreOptions(); // no file: the defaults; saves go through from now on
    }
    ~KeepCookiesPage() override
    {
        ui::Application->MessageBoxHook = nullptr;
        testing_support::ForgetSettings();
    }
};

} // namespace

// The list goes to the options file as [Settings.KeepCookies_Items] Count, Item0..., and comes
// back from it to the window and to the engine (kelvaro-cli reads it with ReadOptions).
TEST_F(KeepCookiesPage, TheListGoesThroughTheOptionsFile)
{
    form.KeepCookies->SetItems({"example.com", "mail.other.org"});
    form.SaveOptions();
    const platform::TIniFile ini(options_file::FilePath());
    EXPECT_EQ(ini.ReadInteger("Settings.KeepCookies_Items", "Count", 0), 2);
    EXPECT_EQ(ini.ReadString("Settings.KeepCookies_Items", "Item0", ""), "example.com");
    EXPECT_EQ(ini.ReadString("Settings.KeepCookies_Items", "Item1", ""), "mail.other.org");
    EXPECT_EQ(ReadOptions(options_file::FilePath()).Items("KeepCookies"), (Strings{"example.com", "mail.other.org"}));
    TMainForm again;
    again.RestoreOptions();
    EXPECT_EQ(again.KeepCookies->Items(), (Strings{"example.com", "mail.other.org"}));
    EXPECT_EQ(again.CurrentOptions().Items("KeepCookies"), (Strings{"example.com", "mail.other.org"}));
    EXPECT_FALSE(again.KeepCookies->Visible()) << "the page shows the Keep... button, not the list";
}

// The dialog: a typed host is added as it is kept (sorted), a malformed or repeated one is
// refused with a reason and the box keeps it; Remove takes the selected host; the hosts picked
// from this PC's cookies join the list; OK hands the list to the window, which stores it.
TEST_F(KeepCookiesPage, TheDialogEditsTheList)
{
    form.KeepCookies->SetItems({"zeta.net"});
    int dialogs = 0;
    form.KeepCookiesDialogHook = [&](TKeepCookiesForm& dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.Items(), Strings{"zeta.net"});
        dialog.NewHost->SetText("https://Mail.Example.com/inbox");
        EXPECT_TRUE(dialog.AddTyped());
        EXPECT_EQ(dialog.NewHost->Text(), "");
        for (const char* bad : {"exa mple.com", "", "MAIL.example.com"}) {
            dialog.NewHost->SetText(bad);
            EXPECT_FALSE(dialog.AddTyped()) << bad;
            EXPECT_EQ(dialog.NewHost->Text(), bad);
        }
        EXPECT_EQ(told.size(), 3u);
        dialog.NewHost->SetText("");
        EXPECT_EQ(dialog.Items(), (Strings{"mail.example.com", "zeta.net"}));
        dialog.Hosts->SetItemIndex(1);
        dialog.RemoveSelected();
        EXPECT_EQ(dialog.Items(), Strings{"mail.example.com"});
        // From this PC: a host already listed is not offered again.
        dialog.FoundHosts = [] { return Strings{"bank.com", "mail.example.com", "news.net"}; };
        dialog.PickDialogHook = [](TPickCookieHostsForm& pick) {
            EXPECT_EQ(pick.Hosts->Count(), 2);
            EXPECT_EQ(pick.Hosts->Text(0), "bank.com");
            pick.Hosts->SetChecked(0, true);
            return IDOK;
        };
        dialog.PickFromPC();
        EXPECT_EQ(dialog.Items(), (Strings{"bank.com", "mail.example.com"}));
        // Typed but not yet added: OK adds it.
        dialog.NewHost->SetText("shop.org");
        dialog.Accept();
        EXPECT_EQ(dialog.ModalResult(), IDOK);
        return IDOK;
    };
    form.btnKeepCookiesClick();
    EXPECT_EQ(dialogs, 1);
    const Strings expected{"bank.com", "mail.example.com", "shop.org"};
    EXPECT_EQ(form.KeepCookies->Items(), expected);
    EXPECT_EQ(form.Run().Options.Items("KeepCookies"), expected) << "the run's options follow at once";
    EXPECT_EQ(ReadOptions(options_file::FilePath()).Items("KeepCookies"), expected) << "stored at once";

    // Cancel changes nothing.
    form.KeepCookiesDialogHook = [](TKeepCookiesForm& dialog) {
        dialog.RemoveSelected();
        dialog.Hosts->SetItemIndex(0);
        dialog.RemoveSelected();
        return IDCANCEL;
    };
    form.btnKeepCookiesClick();
    EXPECT_EQ(form.KeepCookies->Items(), expected);
}

// Needs a display: the dialog's own modal loop. Enter in the host box adds the host and the
// dialog stays; Enter elsewhere is OK; Escape cancels wherever the focus is.
TEST_F(KeepCookiesPage, EnterAndEscapeInTheDialog)
{
    const struct {
        const char* what;
        std::function<void(TKeepCookiesForm&)> input;
        int expected;
        Strings items;
    } cases[] = {
        {"a host and Enter, then Escape",
         [](TKeepCookiesForm& d) {
             d.NewHost->SetText("example.org");
             PostMessageA(d.NewHost->Handle(), WM_KEYDOWN, VK_RETURN, 0);
             PostMessageA(d.NewHost->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
         },
         IDCANCEL, Strings{"example.org", "zeta.net"}},
        {"Enter on the list",
         [](TKeepCookiesForm& d) { PostMessageA(d.Hosts->Handle(), WM_KEYDOWN, VK_RETURN, 0); }, IDOK,
         Strings{"zeta.net"}},
        {"Escape on the list",
         [](TKeepCookiesForm& d) { PostMessageA(d.Hosts->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL,
         Strings{"zeta.net"}},
    };
    for (const auto& c : cases) {
        TKeepCookiesForm dialog;
        dialog.SetItems({"zeta.net"});
        bool timedOut = false;
        EXPECT_EQ(testing_support::ShowModalWithInput([&] { return dialog.ShowModal(); }, [&] { c.input(dialog); },
                                                      [&] { dialog.SetModalResult(IDCANCEL); }, timedOut),
                  c.expected)
            << c.what;
        EXPECT_FALSE(timedOut) << c.what << ": the keys did not close the dialog";
        ASSERT_TRUE(dialog.Handle()) << "no window: run under a display";
        EXPECT_FALSE(IsWindowVisible(dialog.Handle())) << c.what;
        EXPECT_EQ(dialog.Items(), c.items) << c.what;
    }
    EXPECT_TRUE(told.empty());
}

// The button sits on the row of "Clear cookies", inside the frame, without covering the box.
TEST_F(KeepCookiesPage, TheButtonStandsBesideClearCookies)
{
    const ui::TControl& box = *form.chkClearCookies;
    const ui::TControl& button = *form.btnKeepCookies;
    EXPECT_EQ(button.Parent(), box.Parent());
    EXPECT_GE(button.Left(), box.Left() + box.Width());
    EXPECT_LT(std::abs((button.Top() + button.Height() / 2) - (box.Top() + box.Height() / 2)), 3);
    EXPECT_FALSE(button.Hint().empty());
    EXPECT_EQ(button.Caption(), "Keep...");
}
