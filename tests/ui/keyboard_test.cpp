// The window by keyboard: where the focus goes on page switches, hides and dialogs; the keys of
// the navigation bar, the radio buttons, the shredder lists and the status window; access keys;
// the About box and Help.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "TestSupport.h"
#include "app/About.h"
#include "app/Main.h"
#include "kelvaro/Version.h"
#include "app/Status.h"

namespace {

// A key as the message loop delivers it to the window with the focus (or to hwnd).
void Press(WORD key, HWND hwnd = GetFocus())
{
    MSG msg{hwnd, WM_KEYDOWN, key, 1};
    ui::Application->Deliver(msg);
}

void Type(char ch, HWND hwnd = GetFocus())
{
    MSG msg{hwnd, WM_CHAR, WPARAM((unsigned char)ch), 1};
    ui::Application->Deliver(msg);
}

struct ShownForm : testing::Test {
    void SetUp() override
    {
        testing_support::ForgetSettings();
        form.Show();
        ASSERT_NE(form.Handle(), nullptr);
        SetForegroundWindow(form.Handle());
        ui::Application->ProcessMessages();
    }
    void TearDown() override { form.Hide(); }
    TMainForm form;
};

} // namespace

TEST_F(ShownForm, APageSwitchNeverLeavesTheFocusOnThePageThatWasLeft)
{
    // Focus on a button of Home, then another page by code (as Ctrl+Tab does): the focus moves to
    // the first tab stop of the new page.
    form.btnAnalyze->SetFocus();
    ASSERT_TRUE(form.btnAnalyze->Focused());
    form.NavigationBar->SetActivePanelIndex(4); // Settings
    HWND focus = GetFocus();
    EXPECT_EQ(focus, form.chkClearCookies->Handle());
    EXPECT_TRUE(IsWindowVisible(focus));

    // From the bar itself the focus stays on the bar.
    form.NavigationBar->SetFocus();
    form.NavigationBar->SetActivePanelIndex(5);
    EXPECT_TRUE(form.NavigationBar->Focused());

    // Enter then never clicks the button of the page that was left.
    int analyzeClicks = 0;
    form.btnAnalyze->OnClick = [&] { ++analyzeClicks; };
    form.btnAnalyze->SetFocus();
    form.NavigationBar->SetActivePanelIndex(4);
    Press(VK_RETURN);
    EXPECT_EQ(analyzeClicks, 0);
    form.NavigationBar->SetActivePanelIndex(5);
    form.btnAnalyze->SetFocus();
    Press(VK_RETURN);
    EXPECT_EQ(analyzeClicks, 1) << "Enter on the focused button of the shown page clicks it";
}

TEST_F(ShownForm, AKeyForAHiddenControlNeverHangsTheLoop)
{
    // The focus left on a hidden page's button by a page switch that moved nothing (the window
    // did not hold the focus): a letter typed then once made the dialog keys search forever.
    form.NavigationBar->SetActivePanelIndex(4);
    HWND modes = form.btnModes->Handle();
    ASSERT_FALSE(IsWindowVisible(modes));
    SetFocus(modes);
    Type('q', modes);
    Press('Q', modes);
    HWND focus = GetFocus();
    EXPECT_NE(focus, modes);
    EXPECT_TRUE(focus == nullptr || IsWindowVisible(focus));
}

TEST_F(ShownForm, HidingOrDisablingTheFocusedControlMovesTheFocus)
{
    form.btnQuickClean->SetFocus();
    form.btnQuickClean->SetEnabled(false);
    EXPECT_FALSE(form.btnQuickClean->Focused());
    EXPECT_TRUE(IsWindowEnabled(GetFocus()));
    form.btnQuickClean->SetEnabled(true);
    form.btnModes->SetFocus();
    form.btnModes->Hide();
    EXPECT_FALSE(form.btnModes->Focused());
    EXPECT_TRUE(IsWindowVisible(GetFocus()));
    form.btnModes->Show();
}

TEST_F(ShownForm, TheNavigationBarIsATabStopMovedByArrows)
{
    EXPECT_TRUE(form.NavigationBar->IsTabStop());
    form.NavigationBar->SetFocus();
    const struct {
        WORD key;
        int page;
    } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_END, 5}, {VK_DOWN, 5}, {VK_UP, 4}, {VK_HOME, 0}, {VK_UP, 0}};
    for (const auto& s : steps) {
        Press(s.key);
        EXPECT_EQ(form.Notebook->PageIndex(), s.page) << "key " << s.key;
        EXPECT_TRUE(form.NavigationBar->Focused());
    }
    // The page keys walk the shown order and wrap around.
    for (int page : {1, 2, 3, 4, 5, 0}) {
        form.NavigationBar->SelectNext(1);
        EXPECT_EQ(form.Notebook->PageIndex(), page);
    }
    form.NavigationBar->SelectNext(-1);
    EXPECT_EQ(form.Notebook->PageIndex(), 5);
}

namespace {

// Holds Shift down, as the thread's keyboard state, for the keys pressed meanwhile.
struct ShiftHeld {
    ShiftHeld()
    {
        GetKeyboardState(saved);
        BYTE held[256];
        std::copy(std::begin(saved), std::end(saved), held);
        held[VK_SHIFT] = held[VK_LSHIFT] = 0x80;
        SetKeyboardState(held);
    }
    ~ShiftHeld() { SetKeyboardState(saved); }
    BYTE saved[256];
};

// The pixels of a window's client area as it paints itself.
std::vector<DWORD> ClientPicture(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), rc.right, -rc.bottom, 1, 32, BI_RGB};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageA(hwnd, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    std::vector<DWORD> pixels(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + rc.right * rc.bottom);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return pixels;
}

} // namespace

TEST_F(ShownForm, TabAndShiftTabWalkEveryControlOfThePluginsPage)
{
    form.NavigationBar->SetActivePanelIndex(0); // Additional Plugins
    form.PluginInfo->SetFocus();
    ASSERT_TRUE(form.PluginInfo->Focused());

    // Tab leaves the information box and, round the window, comes back to it.
    std::set<HWND> visited;
    for (int i = 0; i < 40 && (i == 0 || !form.PluginInfo->Focused()); ++i) {
        Press(VK_TAB);
        visited.insert(GetFocus());
    }
    EXPECT_TRUE(form.PluginInfo->Focused()) << "the walk comes round";
    EXPECT_GT(visited.size(), 4u) << "Tab left the information box";
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{form.btnSelectAllPlugins, form.btnDeselectAllPlugins,
                                                                 form.btnDownloadMorePlugins, form.Plugins})
        EXPECT_TRUE(visited.count(c->Handle())) << c->Name << " is reached by Tab";

    // Shift+Tab goes back the way it came.
    Press(VK_TAB);
    const HWND afterInfo = GetFocus();
    ASSERT_NE(afterInfo, form.PluginInfo->Handle());
    {
        ShiftHeld shift;
        Press(VK_TAB);
        EXPECT_TRUE(form.PluginInfo->Focused());
        Press(VK_TAB);
        EXPECT_TRUE(form.Plugins->Focused()) << "the list stands before the information box";
    }
    Press(VK_TAB);
    EXPECT_TRUE(form.PluginInfo->Focused());
}

TEST_F(ShownForm, TheReportAndThePluginListMarkAnItemWhenTheyTakeTheFocus)
{
    form.Run().AddReport("first line");
    form.Run().AddReport("second line");
    form.Plugins->Clear();
    form.Plugins->Add("First plugin");
    form.Plugins->Add("Second plugin");
    const struct {
        int panel;
        ui::TControl* list;
    } lists[] = {{5, form.Report}, {0, form.Plugins}};
    for (const auto& l : lists) {
        SCOPED_TRACE(l.list->Name);
        form.NavigationBar->SetActivePanelIndex(l.panel);
        form.NavigationBar->SetFocus();
        LVITEMA none{};
        none.stateMask = LVIS_FOCUSED; // as after the focused item was removed
        SendMessageA(l.list->Handle(), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&none));
        ASSERT_EQ(SendMessageA(l.list->Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), -1);
        l.list->SetFocus();
        ui::Application->ProcessMessages();
        ASSERT_TRUE(l.list->Focused());
        EXPECT_EQ(SendMessageA(l.list->Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 0)
            << "the focus shows on the first item";
        EXPECT_EQ(SendMessageA(l.list->Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED), -1)
            << "the focus mark selects nothing";
    }
    // A selected item takes the mark, not the first one.
    form.NavigationBar->SetFocus();
    LVITEMA item{};
    item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageA(form.Plugins->Handle(), LVM_SETITEMSTATE, WPARAM(-1), LPARAM(&item));
    item.stateMask = item.state = LVIS_SELECTED;
    SendMessageA(form.Plugins->Handle(), LVM_SETITEMSTATE, 1, LPARAM(&item));
    form.Plugins->SetFocus();
    EXPECT_EQ(SendMessageA(form.Plugins->Handle(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED), 1);

    // An empty list has no item to mark: it shows the focus all the same.
    form.Plugins->Clear();
    form.NavigationBar->SetFocus();
    SendMessageA(form.Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    const std::vector<DWORD> unfocused = ClientPicture(form.Plugins->Handle());
    form.Plugins->SetFocus();
    EXPECT_NE(ClientPicture(form.Plugins->Handle()), unfocused);
}

TEST_F(ShownForm, ArrowsSelectRadioButtonsAndDeleteRemovesAShredderEntry)
{
    form.NavigationBar->SetActivePanelIndex(3);
    form.radioNormalDelete->SetFocus();
    Press(VK_RIGHT);
    EXPECT_TRUE(form.radioSecureErase->Checked());
    EXPECT_FALSE(form.radioNormalDelete->Checked());
    EXPECT_TRUE(form.radioSecureErase->Focused());
    Press(VK_DOWN); // wraps to the first
    EXPECT_TRUE(form.radioNormalDelete->Checked());

    for (auto [list, name] : {std::pair{form.FilesToErase, "C:\\a.txt"}, std::pair{form.DirectoriesToErase, "C:\\dir"}}) {
        list->Clear();
        list->Add(name);
        list->Add("C:\\second");
        list->SetItemIndex(0);
        list->SetFocus();
        Press(VK_DELETE);
        ASSERT_EQ(list->Count(), 1) << list->Name;
        EXPECT_EQ(list->Items()[0], "C:\\second");
        Press(VK_DELETE); // nothing selected: nothing removed
        EXPECT_EQ(list->Count(), 1);
    }
}

TEST_F(ShownForm, FocusComesBackAfterTheFileDialog)
{
    form.NavigationBar->SetActivePanelIndex(3);
    form.btnAdd->SetFocus();
    // The dialog takes the activation away while it is open, as the real one does.
    form.OpenDialog->ExecuteHook = [&](ui::TOpenDialog&) {
        HWND other = CreateWindowExA(0, "STATIC", "dialog", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, form.Handle(), nullptr,
                                     nullptr, nullptr);
        SetActiveWindow(other);
        SetFocus(other);
        DestroyWindow(other);
        SetActiveWindow(form.Handle());
        return false;
    };
    form.btnAddClick();
    EXPECT_TRUE(form.btnAdd->Focused());
}

TEST_F(ShownForm, AccessKeysAreUniqueOnEachPageAndLeaveTheCaptions)
{
    int keyed = 0;
    for (int p = 0; p < form.Notebook->PageCount(); ++p) {
        std::set<char> used;
        for (ui::TControl* c : form.Notebook->Page(p)->Controls()) {
            if (!c->AccessKey())
                continue;
            ++keyed;
            EXPECT_TRUE(used.insert(c->AccessKey()).second) << c->Name << " shares its key on page " << p;
            char text[256];
            GetWindowTextA(c->Handle(), text, sizeof text);
            std::string shown = text;
            const size_t amp = shown.find('&');
            ASSERT_NE(amp, std::string::npos) << c->Name;
            EXPECT_EQ(std::toupper((unsigned char)shown[amp + 1]), c->AccessKey()) << c->Name;
            shown.erase(amp, 1);
            EXPECT_EQ(shown, c->Caption());
        }
    }
    EXPECT_GE(keyed, 40);
    EXPECT_EQ(form.btnAnalyze->Caption(), "Analyze");
    EXPECT_NE(form.btnQuickClean->AccessKey(), 0);
}

TEST_F(ShownForm, AltAndTheAccessKeyClicksALetterAloneDoesNot)
{
    form.NavigationBar->SetActivePanelIndex(4); // Settings
    form.btnUnselectAllClick();
    form.chkClearCookies->SetFocus();
    const char key = form.btnSelectAll->AccessKey();
    ASSERT_NE(key, 0);
    int asked = 0; // Select All asks before it turns the time stamps on
    ui::Application->MessageBoxHook = [&](const std::string&, const std::string&, UINT) { return ++asked, IDNO; };
    // The letter alone: a stray key never clicks a button.
    Type(char(std::tolower((unsigned char)key)));
    EXPECT_FALSE(form.chkClearICQ->Checked());
    // Alt+letter clicks it.
    MSG msg{GetFocus(), WM_SYSCHAR, WPARAM((unsigned char)key), LPARAM(1) | (LPARAM(1) << 29)};
    ui::Application->Deliver(msg);
    ui::Application->MessageBoxHook = nullptr;
    EXPECT_TRUE(form.chkClearICQ->Checked());
    EXPECT_EQ(asked, 1);
}

TEST_F(ShownForm, EscapeInTheStatusWindowCancelsAndItStandsOverTheMainWindow)
{
    TStatusForm& status = *form.StatusForm;
    SetWindowPos(form.Handle(), nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    status.Show();
    ui::Application->ProcessMessages();
    RECT main, box;
    GetWindowRect(form.Handle(), &main);
    GetWindowRect(status.Handle(), &box);
    EXPECT_NEAR((box.left + box.right) / 2, (main.left + main.right) / 2, 1);
    EXPECT_NEAR((box.top + box.bottom) / 2, (main.top + main.bottom) / 2, 1);

    form.Run().CancelRequested = false;
    status.btnCancel->SetFocus();
    Press(VK_ESCAPE);
    EXPECT_TRUE(form.Run().CancelRequested);
    EXPECT_FALSE(status.btnCancel->Enabled());
    status.btnCancel->SetEnabled(true);
    status.Hide();
}

TEST(MainWindow, OnShowRunsOnlyWhenTheWindowBecomesVisible)
{
    testing_support::ForgetSettings();
    TMainForm form;
    int shows = 0;
    auto inner = form.OnShow;
    form.OnShow = [&] {
        ++shows;
        inner();
    };
    form.Show();
    form.Show(); // already shown: the options file is not read over the user's changes
    EXPECT_EQ(shows, 1);
    form.Hide();
    form.Show();
    EXPECT_EQ(shows, 2);
    form.Hide();
}

TEST(MainWindow, AboutShowsTheVersionAndHelpSaysWhereItLooked)
{
    const std::string kelvaro = platform::ExeFolder() + "kelvaro.exe";
    ASSERT_TRUE(testing_support::Exists(kelvaro)) << "the program is copied beside the tests";
    EXPECT_EQ(TAboutForm::VersionText(kelvaro), KELVARO_VERSION) << "the project's VERSION reaches the resource";
    EXPECT_NE(TAboutForm::VersionText(kelvaro, "LegalCopyright"), "");
    EXPECT_EQ(TAboutForm::VersionText(platform::ExePath()), "") << "a test has no version resource";

    TMainForm form;
    form.btnAboutClick();
    ASSERT_NE(form.AboutForm, nullptr);
    EXPECT_TRUE(IsWindowVisible(form.AboutForm->Handle()));
    EXPECT_EQ(form.AboutForm->lblName->Caption(), "Kelvaro");
    EXPECT_EQ(form.AboutForm->lblVersion->Caption().rfind("Version ", 0), 0u);
    form.AboutForm->btnOK->SetFocus();
    Press(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(form.AboutForm->Handle()));

    // The help file is looked for beside the program, never in the current directory (which holds
    // one here that must not be taken); F1 does what "?" does.
    testing_support::TempDir elsewhere;
    ASSERT_TRUE(testing_support::WriteText(elsewhere.Path() + "\\Kelvaro.chm", "not the program's"));
    char before[MAX_PATH];
    GetCurrentDirectoryA(sizeof before, before);
    SetCurrentDirectoryA(elsewhere.Path().c_str());
    EXPECT_EQ(TMainForm::HelpFileName(), platform::ExeFolder() + "Kelvaro.chm");
    DeleteFileA(TMainForm::HelpFileName().c_str());
    std::vector<std::string> told;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        told.push_back(text);
        return IDOK;
    };
    form.btnHelpClick();
    EXPECT_TRUE(form.FormKeyDown(VK_F1));
    ui::Application->MessageBoxHook = nullptr;
    SetCurrentDirectoryA(before);
    ASSERT_EQ(told.size(), 2u);
    for (const std::string& text : told)
        EXPECT_NE(text.find("looked for here:\n" + TMainForm::HelpFileName()), std::string::npos) << text;
}
