// The main window's layout when it grows, the shredder lists' sideways scrolling, and a window
// that never opens off screen.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"

namespace {

int ColumnWidth(ui::TControl* list, int column)
{
    return int(SendMessageA(list->Handle(), LVM_GETCOLUMNWIDTH, column, 0));
}

} // namespace

TEST(Layout, ALargerWindowGivesTheListsAndTextsTheRoom)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    ASSERT_NE(form.Handle(), nullptr);
    struct Before {
        ui::TControl* control;
        int left, width, height;
    };
    std::vector<Before> before;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{
             form.FilesToErase, form.DirectoriesToErase, form.btnAdd, form.btnRemoveAllDir, form.trackEraseLevel,
             form.Plugins, form.PluginInfo, form.btnDownloadMorePlugins, form.btnSelectAll, form.Report, form.btnAnalyze})
        before.push_back({c, c->Left(), c->Width(), c->Height()});
    const int reportColumn = ColumnWidth(form.Report, 0);

    const int dx = 300, dy = 200;
    SetWindowPos(form.Handle(), nullptr, 0, 0, ui::Application->Scale(797 + dx), ui::Application->Scale(677 + dy),
                 SWP_NOMOVE | SWP_NOZORDER);
    auto grew = [&](ui::TControl* c) {
        for (const Before& b : before)
            if (b.control == c)
                return std::tuple{c->Left() - b.left, c->Width() - b.width, c->Height() - b.height};
        return std::tuple{0, 0, 0};
    };
    // Lists and the track bar widen; the buttons beside them keep to the right edge.
    for (ui::TControl* c :
         std::initializer_list<ui::TControl*>{form.FilesToErase, form.trackEraseLevel, form.Plugins, form.PluginInfo})
        EXPECT_NEAR(std::get<1>(grew(c)), dx, 2) << c->Name;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{form.btnAdd, form.btnRemoveAllDir,
                                                                 form.btnDownloadMorePlugins, form.btnAnalyze})
        EXPECT_NEAR(std::get<0>(grew(c)), dx, 2) << c->Name;
    EXPECT_NEAR(std::get<2>(grew(form.DirectoriesToErase)), dy, 2);
    EXPECT_NEAR(std::get<2>(grew(form.Plugins)), dy, 2);
    EXPECT_EQ(std::get<0>(grew(form.btnSelectAll)), 0);
    EXPECT_NEAR(ColumnWidth(form.Report, 0) - reportColumn, ui::Application->Scale(dx), 4)
        << "the status column takes the new width";
    form.Hide();
}

TEST(Layout, TheShredderListsScrollSidewaysToTheirLongestEntry)
{
    TMainForm form;
    form.Show();
    ui::TListBox* list = form.FilesToErase;
    EXPECT_EQ(list->ScrollWidth(), 0);
    const std::string longPath = "C:\\" + std::string(60, 'x') + "\\" + std::string(60, 'y') + "\\file.txt";
    list->Add("C:\\short.txt");
    list->Add(longPath);
    RECT rc;
    GetClientRect(list->Handle(), &rc);
    EXPECT_GT(list->ScrollWidth(), rc.right) << "the long path can be scrolled into view";
    EXPECT_NE(GetWindowLongA(list->Handle(), GWL_STYLE) & WS_HSCROLL, 0);
    list->Delete(1);
    EXPECT_LT(list->ScrollWidth(), rc.right);
    list->Clear();
    EXPECT_EQ(list->ScrollWidth(), 0);
    form.Hide();
}

TEST(Layout, AStoredPlaceOffScreenOpensInsideTheWorkArea)
{
    // A placement stored with a screen that is no longer there: far left and below.
    testing_support::ForgetSettings();
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "NormPos", "-3000,5000,-2203,5677",
                                           options_file::FilePath().c_str()));
    TMainForm form;
    form.Show();
    RECT r;
    GetWindowRect(form.Handle(), &r);
    MONITORINFO mi{sizeof(mi)};
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi));
    EXPECT_GE(r.left, mi.rcWork.left);
    EXPECT_GE(r.top, mi.rcWork.top);
    EXPECT_LE(r.right, mi.rcWork.right);
    EXPECT_LE(r.bottom, mi.rcWork.bottom);
    form.Hide();
    testing_support::ForgetSettings();
}

namespace {

// The height of the font a window draws with, in pixels.
int FontHeight(HWND hwnd)
{
    LOGFONTA lf{};
    GetObjectA(HFONT(SendMessageA(hwnd, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return std::abs(lf.lfHeight);
}

// Sends what the system sends when the window moves to a monitor of another DPI, with the place
// it proposes: the client area scaled (the frame here is the same at every DPI).
RECT MoveToDpi(ui::TForm& form, int dpi)
{
    RECT outer, client;
    GetWindowRect(form.Handle(), &outer);
    GetClientRect(form.Handle(), &client);
    const int from = ui::Application->Dpi();
    const int frameX = (outer.right - outer.left) - client.right, frameY = (outer.bottom - outer.top) - client.bottom;
    RECT proposed{outer.left, outer.top, outer.left + MulDiv(client.right, dpi, from) + frameX,
                  outer.top + MulDiv(client.bottom, dpi, from) + frameY};
    SendMessageA(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), LPARAM(&proposed));
    return proposed;
}

} // namespace

TEST(Layout, AMoveToAMonitorOfAnotherDpiLaysTheWindowOutAtItsScale)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    ASSERT_NE(form.Handle(), nullptr);
    const int dpi = ui::Application->Dpi(), higher = dpi * 5 / 4;
    // Above its minimum size, which the frame of another DPI could otherwise decide.
    SetWindowPos(form.Handle(), nullptr, 0, 0, ui::Application->Scale(797 + 60), ui::Application->Scale(677 + 40),
                 SWP_NOMOVE | SWP_NOZORDER);
    struct Before {
        ui::TControl* control;
        int width, height;
    };
    // Controls that keep their size when the window grows: their model must not drift.
    std::vector<Before> fixed;
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{form.btnAdd, form.btnAnalyze, form.btnSelectAll})
        fixed.push_back({c, c->Width(), c->Height()});
    const int fontHeight = FontHeight(form.btnAdd->Handle());
    const int timeColumn = ColumnWidth(form.Report, 1);

    const RECT proposed = MoveToDpi(form, higher);
    EXPECT_EQ(ui::Application->Dpi(), higher);
    RECT now;
    GetWindowRect(form.Handle(), &now);
    EXPECT_EQ(now.right - now.left, proposed.right - proposed.left) << "the place the system proposed";
    EXPECT_EQ(now.bottom - now.top, proposed.bottom - proposed.top);
    // Every window stands where the model puts it at the new scale.
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{form.btnAdd, form.FilesToErase, form.Report,
                                                                 form.btnAnalyze, form.trackEraseLevel, form.Plugins}) {
        SCOPED_TRACE(c->Name);
        RECT rc;
        GetWindowRect(c->Handle(), &rc);
        MapWindowPoints(nullptr, GetParent(c->Handle()), reinterpret_cast<POINT*>(&rc), 2);
        EXPECT_NEAR(rc.left, MulDiv(c->Left(), higher, 96), 1);
        EXPECT_NEAR(rc.top, MulDiv(c->Top(), higher, 96), 1);
        EXPECT_NEAR(rc.right - rc.left, MulDiv(c->Width(), higher, 96), 1);
        EXPECT_NEAR(rc.bottom - rc.top, MulDiv(c->Height(), higher, 96), 1);
    }
    for (const Before& b : fixed) {
        EXPECT_EQ(b.control->Width(), b.width) << b.control->Name;
        EXPECT_EQ(b.control->Height(), b.height) << b.control->Name;
    }
    EXPECT_NEAR(FontHeight(form.btnAdd->Handle()), MulDiv(fontHeight, higher, dpi), 1);
    EXPECT_EQ(HFONT(SendMessageA(form.FilesToErase->Handle(), WM_GETFONT, 0, 0)), ui::Application->Font());
    EXPECT_NEAR(ColumnWidth(form.Report, 1), MulDiv(timeColumn, higher, dpi), 1);

    MoveToDpi(form, dpi); // and back
    EXPECT_EQ(ui::Application->Dpi(), dpi);
    EXPECT_EQ(FontHeight(form.btnAdd->Handle()), fontHeight);
    EXPECT_EQ(ColumnWidth(form.Report, 1), timeColumn);
    for (const Before& b : fixed)
        EXPECT_EQ(b.control->Width(), b.width) << b.control->Name;
    form.Hide();
}

TEST(Layout, TheMailButtonsAndTheNavigationCaptionsFitAtEveryScale)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    ASSERT_NE(form.Handle(), nullptr);
    const int dpi = ui::Application->Dpi();
    ui::TNavBar* nav = form.NavigationBar;
    for (int to : {96, 144, 192}) {
        SCOPED_TRACE(to);
        if (to != ui::Application->Dpi())
            MoveToDpi(form, to);
        ASSERT_EQ(ui::Application->Dpi(), to);

        // "Remove All Accounts" ends within the list above it and stays clear of its neighbour.
        nav->SetActivePanelIndex(1); // Internet E-Mail Support
        RECT list, removeAll, removeOne;
        GetWindowRect(form.EmailAccounts->Handle(), &list);
        GetWindowRect(form.btnRemoveAllAccounts->Handle(), &removeAll);
        GetWindowRect(form.btnRemoveAccount->Handle(), &removeOne);
        EXPECT_LE(removeAll.right, list.right);
        EXPECT_GT(removeAll.left, removeOne.right);

        // Each caption, drawn bold while its panel is the selected one, keeps to one line of its header.
        HDC dc = GetDC(nav->Handle());
        HGDIOBJ old = SelectObject(dc, ui::Application->BoldFont());
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(nav->Handle(), dc);
        RECT client;
        GetClientRect(nav->Handle(), &client);
        for (size_t i = 0; i < nav->Panels.size(); ++i) {
            SCOPED_TRACE(nav->Panels[i].Caption);
            nav->SetActivePanelIndex(nav->Panels[i].PanelIndex);
            const RECT caption = nav->CaptionRect(i);
            EXPECT_LE(caption.bottom - caption.top, tm.tmHeight) << "one line";
            EXPECT_LE(caption.right, client.right);
            EXPECT_GT(caption.right - caption.left, 0);
        }
    }
    MoveToDpi(form, dpi);
    form.Hide();
}

// Shred Now stands at the foot of the File Shredder page, under the lists it works on, in the
// column of their buttons, at every window size; it has an access key and a tooltip.
TEST(Layout, ShredNowStandsUnderTheListsAtTheFootOfThePage)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    ASSERT_NE(form.Handle(), nullptr);
    form.NavigationBar->SetActivePanelIndex(3); // File Shredder
    for (int grow : {0, 200}) {
        SCOPED_TRACE(grow);
        SetWindowPos(form.Handle(), nullptr, 0, 0, ui::Application->Scale(797 + grow),
                     ui::Application->Scale(677 + grow), SWP_NOMOVE | SWP_NOZORDER);
        RECT page, list, column, shred;
        GetWindowRect(form.Notebook->Page(2)->Handle(), &page);
        GetWindowRect(form.DirectoriesToErase->Handle(), &list);
        GetWindowRect(form.btnRemoveAllDir->Handle(), &column);
        GetWindowRect(form.btnShredNow->Handle(), &shred);
        EXPECT_TRUE(IsWindowVisible(form.btnShredNow->Handle()));
        EXPECT_GE(shred.top, list.bottom + ui::Application->Scale(6)) << "clear of the list above it";
        EXPECT_EQ(shred.left, column.left);
        EXPECT_EQ(shred.right, column.right);
        EXPECT_LE(shred.bottom, page.bottom);
        EXPECT_LE(page.bottom - shred.bottom, ui::Application->Scale(20)) << "at the page's foot";
    }
    EXPECT_NE(form.btnShredNow->AccessKey(), 0);
    EXPECT_NE(form.btnShredNow->Hint().find("listed on this page"), std::string::npos);
    EXPECT_NE(form.btnShredNow->Hint().find("Settings page"), std::string::npos);
    form.Hide();
}
