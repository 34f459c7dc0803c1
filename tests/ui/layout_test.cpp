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
    ASSERT_TRUE(WritePrivateProfileStringA("Settings", "NormPos", "-3000,5000,-2203,5677", TMainForm::OptionsFileName));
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
