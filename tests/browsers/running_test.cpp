// A running browser: a stand-in process named like the browser (firefox.exe) holds its cookie
// database open and shows a window. An interactive run asks, and closes it politely or skips it;
// an unattended run skips it; Analyze closes nothing; a browser that will not close is never
// killed. A skipped browser's file is untouched, and its line says nothing was cleaned.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "browsers/Running.h"
#include "platform/ComputerInfo.h"

using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

constexpr const char* kSkipped = "[Mozilla Firefox] Mozilla Firefox is running: nothing of it was cleaned.";
constexpr const char* kClosed = "[Mozilla Firefox] Mozilla Firefox has been closed.";

// The stand-in browser, copied as firefox.exe into a folder of its own and started there; it
// holds `database` open. Ended (by its own handle) when the test is over, whatever happened.
class StandInBrowser {
public:
    StandInBrowser(const std::string& database, bool closesOnRequest)
    {
        const std::string exe = dir_ / "firefox.exe";
        if (!CopyFileA((platform::ExeFolder() + "browser-standin.exe").c_str(), exe.c_str(), FALSE))
            return;
        const std::string event = "Local\\KelvaroStandIn-" + std::to_string(GetCurrentProcessId()) + "-" +
                                  std::to_string(GetTickCount64());
        const HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, event.c_str());
        std::string command =
            "\"" + exe + "\" \"" + database + "\" " + event + (closesOnRequest ? " close" : " ignore");
        STARTUPINFOA si{};
        si.cb = sizeof si;
        if (CreateProcessA(exe.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                           dir_.Path().c_str(), &si, &process_)) {
            CloseHandle(process_.hThread);
            const HANDLE both[] = {ready, process_.hProcess};
            started_ = WaitForMultipleObjects(2, both, FALSE, 20000) == WAIT_OBJECT_0;
        }
        CloseHandle(ready);
    }
    ~StandInBrowser()
    {
        if (process_.hProcess) {
            if (Alive())
                TerminateProcess(process_.hProcess, 9); // the test's own helper, by its handle
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
        }
    }
    StandInBrowser(const StandInBrowser&) = delete;
    StandInBrowser& operator=(const StandInBrowser&) = delete;
    bool Started() const { return started_; }
    bool Alive() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
    DWORD Id() const { return process_.dwProcessId; }

private:
    TempDir dir_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// A run whose host is a user who answers `agree`; interactive unless told otherwise.
class AskingRun : public TRun {
public:
    bool interactive = true;
    bool agree = false;
    std::vector<std::string> asked;
    bool RunUnattended() const override { return !interactive; }
    bool AskCloseBrowser(const std::string& name) override
    {
        asked.push_back(name);
        return agree;
    }
};

std::vector<std::string> Lines(const TRun& run)
{
    std::vector<std::string> lines;
    for (int i = 0; i < run.Lines().Count(); ++i)
        lines.emplace_back(run.Lines().Caption(i));
    return lines;
}

} // namespace

using browsers::TBrowserState;

struct RunningBrowser : ::testing::Test {
    TempDir profile;
    const std::string database = profile / "cookies.sqlite";
    RunningBrowser() { WriteText(database, "SQLite format 3 - the stand-in's cookies"); }
    // Checks the cleaner's side: the database can be removed once the browser let go of it.
    bool DatabaseFree() const
    {
        const HANDLE h = CreateFileA(database.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                                     0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(h);
        return true;
    }
    static TBrowserState Check(TRun& run)
    {
        return browsers::EnsureClosed(run, "Mozilla Firefox", {"firefox.exe"});
    }
};

TEST_F(RunningBrowser, NotRunningIsNoLineAndNoQuestion)
{
    AskingRun run;
    run.BeginRun(false);
    EXPECT_EQ(Check(run), TBrowserState::NotRunning);
    EXPECT_TRUE(run.asked.empty());
    EXPECT_TRUE(Lines(run).empty());
    EXPECT_TRUE(browsers::BrowserProcesses({"firefox.exe"}).empty());
}

// Unattended (a schedule, /clean, kelvaro-cli without --close-browsers): nobody is asked, the
// browser stays, its file is untouched, and the line says so.
TEST_F(RunningBrowser, AnUnattendedRunSkipsIt)
{
    auto browser_ = std::make_unique<StandInBrowser>(database, true);
    StandInBrowser& browser = *browser_;
    ASSERT_TRUE(browser.Started());
    const std::vector<DWORD> found = browsers::BrowserProcesses({"FIREFOX.EXE", "chrome.exe"});
    EXPECT_NE(std::find(found.begin(), found.end(), browser.Id()), found.end()) << "found by name, any letter case";
    AskingRun run;
    run.interactive = false;
    run.agree = true;
    run.BeginRun(false);
    EXPECT_EQ(Check(run), TBrowserState::Running);
    EXPECT_TRUE(run.asked.empty());
    Sleep(300); // a close that was asked for would have begun
    EXPECT_TRUE(browser.Alive());
    EXPECT_FALSE(DatabaseFree());
    EXPECT_EQ(Lines(run), std::vector<std::string>{kSkipped});
    browser_.reset(); // the stand-in holds the file without sharing: read once it has ended
    EXPECT_EQ(ReadText(database), "SQLite format 3 - the stand-in's cookies");
}

// Interactive, the user agrees: the browser is asked to close, closes, and its files are free to
// clean.
TEST_F(RunningBrowser, AnInteractiveRunClosesItWhenTheUserAgrees)
{
    StandInBrowser browser(database, true);
    ASSERT_TRUE(browser.Started());
    AskingRun run;
    run.agree = true;
    run.BeginRun(false);
    EXPECT_EQ(Check(run), TBrowserState::Closed);
    EXPECT_EQ(run.asked, std::vector<std::string>{"Mozilla Firefox"});
    EXPECT_FALSE(browser.Alive());
    EXPECT_TRUE(DatabaseFree());
    EXPECT_EQ(Lines(run), std::vector<std::string>{kClosed});
    EXPECT_TRUE(run.RemoveFile(database, false, true)) << "closed, then cleaned";
    EXPECT_FALSE(Exists(database));
}

// Interactive, the user says no: nothing is closed and the browser is skipped with its line.
TEST_F(RunningBrowser, AnInteractiveRunSkipsItWhenTheUserRefuses)
{
    StandInBrowser browser(database, true);
    ASSERT_TRUE(browser.Started());
    AskingRun run;
    run.agree = false;
    run.BeginRun(false);
    EXPECT_EQ(Check(run), TBrowserState::Running);
    EXPECT_EQ(run.asked.size(), 1u);
    Sleep(300);
    EXPECT_TRUE(browser.Alive());
    EXPECT_EQ(Lines(run), std::vector<std::string>{kSkipped});
}

// A browser that does not close when asked (a question of its own on screen) is waited for a
// bounded time, never killed, and counts as running.
TEST_F(RunningBrowser, ABrowserThatStaysIsNeverKilled)
{
    StandInBrowser browser(database, false);
    ASSERT_TRUE(browser.Started());
    AskingRun run;
    run.agree = true;
    run.BrowserCloseWaitMs = 1500;
    run.BeginRun(false);
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(Check(run), TBrowserState::Running);
    EXPECT_LT(GetTickCount64() - start, 10000u);
    EXPECT_TRUE(browser.Alive());
    EXPECT_FALSE(DatabaseFree());
    EXPECT_EQ(Lines(run), std::vector<std::string>{kSkipped});
}

// kelvaro-cli --close-browsers: an unattended run closes it without asking.
TEST_F(RunningBrowser, AnUnattendedRunClosesItWhenToldTo)
{
    StandInBrowser browser(database, true);
    ASSERT_TRUE(browser.Started());
    AskingRun run;
    run.interactive = false;
    run.CloseBrowsersUnattended = true;
    run.BeginRun(false);
    EXPECT_EQ(Check(run), TBrowserState::Closed);
    EXPECT_TRUE(run.asked.empty());
    EXPECT_FALSE(browser.Alive());
    EXPECT_EQ(Lines(run), std::vector<std::string>{kClosed});
}

// Analyze closes nothing and asks nobody; its line says what a cleanup would do.
TEST_F(RunningBrowser, AnalyzeClosesNothing)
{
    StandInBrowser browser(database, true);
    ASSERT_TRUE(browser.Started());
    for (bool interactive : {true, false}) {
        AskingRun run;
        run.interactive = interactive;
        run.agree = true;
        run.BeginRun(true);
        EXPECT_EQ(Check(run), TBrowserState::Running);
        EXPECT_TRUE(run.asked.empty());
        EXPECT_EQ(Lines(run), std::vector<std::string>{
                                  std::string("[SIMULATED] [Mozilla Firefox] Mozilla Firefox is running: a cleanup ") +
                                  (interactive ? "would ask to close it, or skip it" : "would skip it") +
                                  "; nothing of it was counted."});
    }
    Sleep(300);
    EXPECT_TRUE(browser.Alive());
}
