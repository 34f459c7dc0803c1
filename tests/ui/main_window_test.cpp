// The main window: its pages and navigation, Select All, resizing, and the windows it creates.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "TestSupport.h"
#include "app/Main.h"
#include "app/Status.h"

TEST(MainWindow, EachNavigationPanelShowsItsPage)
{
    // The panels as the user sees them, top to bottom, with the page each one shows.
    const struct {
        const char* caption;
        int panelIndex;
        const char* page;
    } kPanels[] = {
        {"Welcome to Kelvaro", 5, "Home"},
        {"Configure Your Settings", 4, "Settings"},
        {"Securely Delete Your Files", 3, "File Shredder"},
        {"Perform Advanced Operations", 2, "Advanced"},
        {"Internet E-Mail Support", 1, "Internet E-Mail Support"},
        {"Configure Additional Plugins", 0, "Additional Plugins"},
    };
    TMainForm form;
    EXPECT_EQ(form.NavigationBar->ActivePanelIndex(), 5);
    EXPECT_EQ(form.Notebook->Page(form.Notebook->PageIndex())->Name, "Home");
    ASSERT_EQ(form.NavigationBar->Panels.size(), std::size(kPanels));
    for (size_t i = 0; i < std::size(kPanels); ++i) {
        const ui::TNavPanel& panel = form.NavigationBar->Panels[i];
        EXPECT_EQ(panel.Caption, kPanels[i].caption);
        EXPECT_EQ(panel.PanelIndex, kPanels[i].panelIndex) << panel.Caption;
        form.NavigationBar->SetActivePanelIndex(panel.PanelIndex);
        const int shown = form.Notebook->PageIndex();
        EXPECT_EQ(form.Notebook->Page(shown)->Name, kPanels[i].page) << panel.Caption;
        for (int p = 0; p < form.Notebook->PageCount(); ++p)
            EXPECT_EQ(form.Notebook->Page(p)->Visible(), p == shown) << panel.Caption << ", page " << p;
    }
}

TEST(MainWindow, SelectAllAndUnselectAllTouchExactlyTheirBoxes)
{
    TMainForm form;
    int asked = 0;
    ui::Application->MessageBoxHook = [&](const std::string&, const std::string&, UINT) { return ++asked, IDYES; };
    auto boxes = form.SelectAllBoxes();
    ASSERT_EQ(boxes.size(), 40u);
    EXPECT_EQ(std::set<ui::TCheckBox*>(boxes.begin(), boxes.end()).size(), 40u);
    // Today's browsers' saved passwords are never among them: the user checks that box alone.
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), form.chkClearBrowserPasswords), 0);
    int bossClicks = 0;
    form.chkEmergencyBossKey->OnClick = [&] { ++bossClicks; };
    form.chkRunStealth->SetChecked(true);

    form.btnUnselectAllClick();
    for (auto* b : boxes)
        EXPECT_FALSE(b->Checked()) << b->Name;
    EXPECT_EQ(bossClicks, 1) << "its click handling runs when its state changes";
    EXPECT_TRUE(form.chkCleanMySystem->Checked());
    EXPECT_TRUE(form.chkRunStealth->Checked());

    form.btnSelectAllClick();
    for (auto* b : boxes)
        EXPECT_TRUE(b->Checked()) << b->Name;
    EXPECT_TRUE(form.chkUseSecureDelete->Checked());
    EXPECT_EQ(bossClicks, 2);
    form.btnSelectAllClick();
    EXPECT_EQ(bossClicks, 2) << "no change, no click";
    EXPECT_FALSE(form.chkCleanOnStartup->Checked());
    EXPECT_FALSE(form.chkScheduledCleaning->Checked());
    EXPECT_EQ(asked, 1) << "asked once, before the time stamps were turned on";
    ui::Application->MessageBoxHook = nullptr;

    // A box of another page that the buttons set is named in their tooltips.
    int elsewhere = 0;
    for (auto* b : boxes) {
        if (b->Parent() == form.btnSelectAll->Parent())
            continue;
        ++elsewhere;
        std::string caption = b->Caption();
        std::erase(caption, '&');
        for (ui::TButton* button : {form.btnSelectAll, form.btnUnselectAll})
            EXPECT_NE(button->Hint().find(caption), std::string::npos) << button->Name << " names " << caption;
    }
    EXPECT_EQ(elsewhere, 1) << "the boss key of the Advanced page";
}

// Rewriting the dates of every file is off at first and turned on only by the user, who is told
// what it does: a click asks, and No leaves the box unchecked. A stored choice asks nothing.
// Removing the passwords today's browsers saved is off at first and turned on only by the user,
// who is told what it does: a click asks, No leaves it off, Select All leaves it as it is, and a
// stored choice asks nothing.
TEST(MainWindow, TheSavedPasswordsOptionAsksBeforeTheUserTurnsItOn)
{
    testing_support::ForgetSettings();
    std::vector<std::string> asked;
    int answer = IDNO;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT flags) {
        asked.push_back(text);
        EXPECT_EQ(flags & MB_TYPEMASK, UINT(MB_YESNO));
        EXPECT_EQ(flags & MB_DEFMASK, UINT(MB_DEFBUTTON2)) << "No is the default";
        return answer;
    };
    {
        TMainForm form;
        ui::TCheckBox& box = *form.chkClearBrowserPasswords;
        ASSERT_FALSE(box.Checked());
        box.HandleCommand(BN_CLICKED);
        EXPECT_FALSE(box.Checked()) << "No leaves it off";
        ASSERT_EQ(asked.size(), 1u);
        for (const char* says : {"every password", "every profile", "cannot be brought back"})
            EXPECT_NE(asked[0].find(says), std::string::npos) << says << " in: " << asked[0];
        EXPECT_FALSE(form.Run().Options.Checked("chkClearBrowserPasswords"));

        form.chkClearDateTimeStamp->SetChecked(true); // Select All would ask about it
        const size_t before = asked.size();
        form.btnSelectAllClick();
        EXPECT_EQ(asked.size(), before) << "Select All asks nothing about the passwords";
        EXPECT_FALSE(box.Checked());

        answer = IDYES;
        box.HandleCommand(BN_CLICKED);
        EXPECT_TRUE(box.Checked());
        EXPECT_TRUE(form.Run().Options.Checked("chkClearBrowserPasswords")) << "the run sees it";
        EXPECT_EQ(asked.size(), before + 1);
        form.Show();
        form.Hide(); // stored checked
    }
    TMainForm form;
    const size_t before = asked.size();
    form.Show();
    EXPECT_TRUE(form.chkClearBrowserPasswords->Checked()) << "the stored choice";
    EXPECT_EQ(asked.size(), before) << "restoring it asks nothing";
    form.Hide();
    ui::Application->MessageBoxHook = nullptr;
    testing_support::ForgetSettings();
}

TEST(MainWindow, TheTimeStampOptionAsksBeforeTheUserTurnsItOn)
{
    testing_support::ForgetSettings();
    std::vector<std::string> asked;
    int answer = IDNO;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT flags) {
        asked.push_back(text);
        EXPECT_EQ(flags & MB_TYPEMASK, UINT(MB_YESNO));
        return answer;
    };
    {
        TMainForm form;
        ui::TCheckBox& box = *form.chkClearDateTimeStamp;
        ASSERT_FALSE(box.Checked());
        box.HandleCommand(BN_CLICKED); // the user's click
        EXPECT_FALSE(box.Checked()) << "No leaves it off";
        ASSERT_EQ(asked.size(), 1u);
        for (const char* says : {"every file", "every fixed", "Backup", "sorting"})
            EXPECT_NE(asked[0].find(says), std::string::npos) << says << " in: " << asked[0];

        // Select All with No: every other box is checked, this one is not.
        form.btnUnselectAllClick();
        form.btnSelectAllClick();
        EXPECT_EQ(asked.size(), 2u);
        EXPECT_FALSE(box.Checked());
        EXPECT_TRUE(form.chkClearCookies->Checked());

        answer = IDYES;
        box.HandleCommand(BN_CLICKED);
        EXPECT_TRUE(box.Checked());
        EXPECT_EQ(asked.size(), 3u);
        box.HandleCommand(BN_CLICKED); // off again: nothing to ask
        EXPECT_FALSE(box.Checked());
        EXPECT_EQ(asked.size(), 3u);
        box.HandleCommand(BN_CLICKED);
        form.Show();
        form.Hide(); // stored checked
    }
    TMainForm form;
    form.Show();
    EXPECT_TRUE(form.chkClearDateTimeStamp->Checked()) << "the stored choice";
    EXPECT_EQ(asked.size(), 4u) << "restoring it asks nothing";
    form.Hide();
    ui::Application->MessageBoxHook = nullptr;
    testing_support::ForgetSettings();
}

TEST(MainWindow, DefaultsOfTheOptionBoxes)
{
    testing_support::ForgetSettings();
    TMainForm form;
    for (auto* b : form.SelectAllBoxes()) {
        bool off = b == form.chkClearOutlookHistory || b == form.chkUseSecureDelete || b == form.chkClearDateTimeStamp ||
                   b == form.chkNoLogFile;
        EXPECT_EQ(b->Checked(), !off) << b->Name;
    }
    for (auto* b : {form.chkRunStealth, form.chkCleanOnStartup, form.chkCleanOnShutdown, form.chkAutorun,
                    form.chkLoadToTray, form.chkScheduledCleaning})
        EXPECT_FALSE(b->Checked()) << b->Name;
    EXPECT_TRUE(form.radioNormalDelete->Checked());
    EXPECT_FALSE(form.radioSecureErase->Checked());
    EXPECT_TRUE(form.radioOnceDay->Checked());
    EXPECT_EQ(form.trackEraseLevel->Min(), 0);
    EXPECT_EQ(form.trackEraseLevel->Max(), 32);
    EXPECT_EQ(form.editCleanMinutes->Value(), 30);
    EXPECT_FALSE(form.ScheduleTimer->Enabled());
    EXPECT_EQ(form.Caption(), "Kelvaro");
    EXPECT_FALSE(form.ProgressBar->Visible());
}

// The schedule's minutes field, its arrows and the word after them lie beside the radio button,
// which ends where its caption does: a click on the field reaches the field.
TEST(MainWindow, TheMinutesFieldLiesBesideItsRadioButton)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    form.NavigationBar->SetActivePanelIndex(2); // Advanced
    const HWND radio = form.radioOnceMinutes->Handle(), field = form.editCleanMinutes->Handle(),
               page = GetParent(field);
    ASSERT_NE(radio, nullptr);
    ASSERT_NE(field, nullptr);
    auto rectOf = [page](HWND w) {
        RECT rc;
        GetWindowRect(w, &rc);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT*>(&rc), 2);
        return rc;
    };
    const RECT radioRect = rectOf(radio), fieldRect = rectOf(field);
    EXPECT_LE(radioRect.right, fieldRect.left);
    EXPECT_EQ(form.radioOnceMinutes->Caption().find("  "), std::string::npos) << "no blanks held for the field";

    // The caption fits the button on one line.
    HDC dc = GetDC(radio);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(radio, WM_GETFONT, 0, 0)));
    const std::string caption = form.radioOnceMinutes->Caption();
    SIZE text{};
    GetTextExtentPoint32A(dc, caption.data(), int(caption.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(radio, dc);
    EXPECT_GE(radioRect.right - radioRect.left, GetSystemMetrics(SM_CXMENUCHECK) + text.cx);

    // What a click in the field's middle reaches, and the arrows and the label on its right.
    const POINT middle{(fieldRect.left + fieldRect.right) / 2, (fieldRect.top + fieldRect.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(page, middle, CWP_SKIPINVISIBLE), field);
    HWND arrows = nullptr, word = nullptr;
    for (HWND w = GetWindow(page, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
        char cls[64] = "", title[64] = "";
        GetClassNameA(w, cls, sizeof cls);
        GetWindowTextA(w, title, sizeof title);
        if (_stricmp(cls, UPDOWN_CLASSA) == 0)
            arrows = w;
        if (std::string(title) == "minutes")
            word = w;
    }
    ASSERT_NE(arrows, nullptr);
    EXPECT_TRUE(IsWindowVisible(arrows));
    const RECT arrowsRect = rectOf(arrows);
    EXPECT_LE(radioRect.right, arrowsRect.left);
    const POINT arrowsMiddle{(arrowsRect.left + arrowsRect.right) / 2, (arrowsRect.top + arrowsRect.bottom) / 2};
    EXPECT_EQ(ChildWindowFromPointEx(page, arrowsMiddle, CWP_SKIPINVISIBLE), arrows);
    ASSERT_NE(word, nullptr) << "the word after the field";
    EXPECT_LE(std::max(fieldRect.right, arrowsRect.right), rectOf(word).left);
    form.Hide();
}

TEST(MainWindow, ResizeKeepsTheImageButtonsAndTheMinimumSize)
{
    TMainForm form;
    form.SetSize(1000, 700);
    EXPECT_EQ(form.btnHelp->Left(), 931);
    EXPECT_EQ(form.btnAbout->Left(), 871);
    form.SetSize(500, 400);
    EXPECT_EQ(form.Width(), 797);
    EXPECT_EQ(form.Height(), 677);

    // The same with a real window: the system resizes it, the handler follows.
    form.Show();
    ASSERT_NE(form.Handle(), nullptr);
    SetWindowPos(form.Handle(), nullptr, 0, 0, 1000, 720, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(form.Width(), 1000);
    EXPECT_EQ(form.btnHelp->Left(), 931);
    RECT rc;
    GetWindowRect(form.btnHelp->Handle(), &rc);
    POINT p{rc.left, rc.top};
    ScreenToClient(form.Handle(), &p);
    EXPECT_EQ(p.x, MulDiv(931, ui::Application->Dpi(), 96));
    SetWindowPos(form.Handle(), nullptr, 0, 0, 300, 300, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(form.Handle(), &rc);
    EXPECT_GE(rc.right - rc.left, MulDiv(797, ui::Application->Dpi(), 96));
    EXPECT_GE(rc.bottom - rc.top, MulDiv(677, ui::Application->Dpi(), 96));
    form.Hide();
}

TEST(MainWindow, ShowingCreatesEveryWindowAndTheBrowserStaysOffScreen)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    for (ui::TControl* c : {static_cast<ui::TControl*>(form.Report), static_cast<ui::TControl*>(form.chkClearAIM),
                            static_cast<ui::TControl*>(form.FilesToErase), static_cast<ui::TControl*>(form.Plugins),
                            static_cast<ui::TControl*>(form.editCleanMinutes)}) {
        ASSERT_NE(c->Handle(), nullptr) << c->Name << ": controls of hidden pages get windows too";
    }
    EXPECT_TRUE(IsWindowVisible(form.Report->Handle()));
    EXPECT_FALSE(IsWindowVisible(form.Plugins->Handle()));

    // A check box clicked by the user updates the model first.
    ASSERT_TRUE(form.chkClearAIM->Checked());
    form.NavigationBar->SetActivePanelIndex(4);
    SendMessageA(form.chkClearAIM->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(form.chkClearAIM->Checked());
    EXPECT_EQ(SendMessageA(form.chkClearAIM->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);

    RECT rc;
    GetWindowRect(form.WB->Handle(), &rc);
    EXPECT_LT(rc.right, 0);
    EXPECT_LT(rc.bottom, 0);
    form.SetSize(3000, 3000);
    GetWindowRect(form.WB->Handle(), &rc);
    EXPECT_LT(rc.right, 0);
    form.Hide();
}

// Needs a display. Pages hidden when the window is first shown get their windows later, each by
// the first of: being shown, a window of theirs asked for, an idle moment of the message loop.
TEST(MainWindow, HiddenPagesGetTheirWindowsWhenShownAskedForOrIdle)
{
    auto build = [](ui::TForm& form, std::vector<ui::TPanel*>& pages, std::vector<ui::TButton*>& buttons) {
        form.SetSize(400, 300);
        auto* book = form.Make<ui::TNotebook>(&form);
        book->SetBounds(0, 0, 380, 260);
        book->Anchors = ui::akLeft | ui::akTop | ui::akRight | ui::akBottom;
        for (int i = 0; i < 4; ++i) {
            pages.push_back(book->AddPage("Page " + std::to_string(i)));
            buttons.push_back(form.Make<ui::TButton>(pages.back()));
            buttons.back()->SetBounds(280, 10, 80, 24);
            buttons.back()->Anchors = ui::akTop | ui::akRight;
            buttons.back()->SetHint("Button " + std::to_string(i));
        }
        return book;
    };
    {
        // A window closed before its pages were made leaves nothing waiting behind.
        ui::TForm form(nullptr);
        std::vector<ui::TPanel*> pages;
        std::vector<ui::TButton*> buttons;
        build(form, pages, buttons);
        form.Show();
    }
    EXPECT_FALSE(ui::Application->CreateDeferred());

    ui::TForm form(nullptr);
    std::vector<ui::TPanel*> pages;
    std::vector<ui::TButton*> buttons;
    ui::TNotebook* book = build(form, pages, buttons);
    form.Show();
    ASSERT_TRUE(buttons[0]->HandleAllocated());
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(pages[i]->HandleAllocated());
        EXPECT_FALSE(buttons[i]->HandleAllocated()) << "page " << i << " waits";
    }
    auto hasTip = [&](ui::TControl* c) {
        TOOLINFOA ti{sizeof ti};
        ti.hwnd = form.Handle();
        ti.uId = UINT_PTR(c->Handle());
        return SendMessageA(form.TooltipHandle(), TTM_GETTOOLINFOA, 0, LPARAM(&ti)) != 0;
    };

    // Shown after the window grew: its windows come, at their distance from the right edge.
    form.SetSize(500, 300);
    book->SetPageIndex(1);
    ASSERT_TRUE(buttons[1]->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(buttons[1]->Handle()));
    EXPECT_EQ(buttons[1]->Left(), 380);
    RECT rc;
    GetWindowRect(buttons[1]->Handle(), &rc);
    MapWindowPoints(nullptr, pages[1]->Handle(), reinterpret_cast<POINT*>(&rc), 2);
    EXPECT_EQ(rc.left, ui::Application->Scale(380));
    EXPECT_TRUE(hasTip(buttons[1]));

    // Asked for: made at once, hidden with their page.
    EXPECT_FALSE(buttons[2]->HandleAllocated());
    ASSERT_NE(buttons[2]->Handle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(buttons[2]->Handle()));
    EXPECT_EQ(buttons[2]->Left(), 380);

    // The idle moments make what is left, one page each.
    EXPECT_FALSE(buttons[3]->HandleAllocated());
    EXPECT_TRUE(ui::Application->CreateDeferred());
    EXPECT_TRUE(buttons[3]->HandleAllocated());
    EXPECT_TRUE(hasTip(buttons[3]));
    EXPECT_FALSE(ui::Application->CreateDeferred());
    form.Hide();
}

// Needs a display. A window is painted off screen in bands of rows: what a control draws lands
// where it belongs, across the bands' edges, in a whole paint and in a paint of a strip.
TEST(MainWindow, PaintingInBandsPutsEveryRowInItsPlace)
{
    ui::TForm form(nullptr);
    form.SetSize(400, 900);
    auto* box = form.Make<ui::TPaintBox>(&form);
    box->SetBounds(50, 100, 200, 600); // over several bands of a 400-pixel-wide window
    COLORREF color = RGB(200, 30, 60);
    box->Painter = [&](HDC dc, const RECT& rc) {
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
        // A mark one row high at the box's middle: a band placed one row off moves or loses it.
        RECT mark{rc.left, (rc.top + rc.bottom) / 2, rc.right, (rc.top + rc.bottom) / 2 + 1};
        FillRect(dc, &mark, HBRUSH(GetStockObject(BLACK_BRUSH)));
    };
    form.Show();
    const int x = ui::Application->Scale(60), top = ui::Application->Scale(100), bottom = ui::Application->Scale(700);
    const int middle = (top + bottom) / 2;
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), first = color;
    // The rows that differ from what they should be, top to bottom, in the column at x.
    auto wrongRows = [&](int from, int to, auto expected) {
        std::vector<int> wrong;
        HDC dc = GetDC(form.Handle());
        for (int y = from; y < to; ++y)
            if (GetPixel(dc, x, y) != expected(y))
                wrong.push_back(y);
        ReleaseDC(form.Handle(), dc);
        return wrong;
    };
    EXPECT_EQ(wrongRows(top - 4, bottom + 4,
                        [&](int y) { return y < top || y >= bottom ? white : y == middle ? black : first; }),
              std::vector<int>());

    // A strip that starts off a band's edge.
    color = RGB(20, 160, 90);
    RECT strip{0, middle - 3, ui::Application->Scale(400), middle + 5};
    InvalidateRect(form.Handle(), &strip, FALSE);
    UpdateWindow(form.Handle());
    EXPECT_EQ(wrongRows(top, bottom,
                        [&](int y) {
                            return y == middle ? black : y >= strip.top && y < strip.bottom ? color : first;
                        }),
              std::vector<int>());
    form.Hide();
}

TEST(MainWindow, ARunWithTheWindowShownShowsAndHidesTheStatusWindow)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.chkClearClipboard->SetChecked(true);
    bool statusShown = false, mainDisabled = false;
    form.Run().OnStep = [&](std::string_view) {
        statusShown = IsWindowVisible(form.StatusForm->Handle());
        mainDisabled = !IsWindowEnabled(form.Handle());
    };
    form.PerformCleanup(false);
    EXPECT_TRUE(statusShown);
    EXPECT_TRUE(mainDisabled);
    EXPECT_FALSE(IsWindowVisible(form.StatusForm->Handle()));
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    RECT rc;
    GetClientRect(form.StatusForm->Handle(), &rc);
    EXPECT_EQ(rc.right, MulDiv(496, ui::Application->Dpi(), 96));
    EXPECT_EQ(rc.bottom, MulDiv(174, ui::Application->Dpi(), 96));
    form.Hide();

    // With the main window hidden a run shows no window at all.
    statusShown = true;
    form.PerformCleanup(false);
    EXPECT_FALSE(statusShown);
}
