// The list view's lines: kept exactly across the store's blocks, read back as items, and shown
// by the window through LVN_GETDISPINFO.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"

namespace {

// The text of a row's column as the window gives it, into a buffer of the given size.
std::string WindowText(HWND list, int row, int column, int size = 1024)
{
    std::vector<char> buffer(size_t(size), '#');
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = buffer.data();
    item.cchTextMax = size;
    SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), LPARAM(&item));
    return item.pszText;
}

} // namespace

TEST(LineStore, KeepsEveryCaptionAndTextExactlyAcrossBlocks)
{
    // Captions of every length (empty, short, longer than a whole block), and texts that repeat
    // for a while, change, and come back.
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < 30000; ++i)
        lines.emplace_back("line " + std::to_string(i) + std::string(size_t(i % 61), char('a' + i % 26)),
                           i % 1000 < 500 ? "12/16/2026 2:22:" + std::to_string(i / 1000) : "other");
    lines.insert(lines.begin() + 10, {"", "empty caption"});
    lines.insert(lines.begin() + 20000, {std::string(300 * 1024, 'L'), "long"});
    lines.insert(lines.begin() + 20001, {"after the long one", ""});

    platform::TLineStore store;
    for (int round = 0; round < 2; ++round) {
        for (const auto& [caption, text] : lines)
            store.Add(caption, text);
        ASSERT_EQ(store.Count(), int(lines.size()));
        for (int i = 0; i < store.Count(); ++i) {
            ASSERT_EQ(store.Caption(i), lines[size_t(i)].first) << "line " << i << ", round " << round;
            ASSERT_EQ(store.Text(i), lines[size_t(i)].second) << "line " << i << ", round " << round;
        }
        store.Clear(); // a new run starts empty
        EXPECT_EQ(store.Count(), 0);
    }
}

TEST(ListView, LinesFollowTheItemsAndTheWindowShowsThem)
{
    testing_support::ForgetSettings();
    TMainForm form;
    form.Show();
    ui::TListView& list = *form.Report;
    list.ShowLines(nullptr); // its own lines, not the run's
    list.Clear();
    list.Add("an item").SubItems = {"first", "second"};
    list.AddLine("a line", "12/16/2026 2:22:45 AM");
    list.AddLine("the next line", "12/16/2026 2:22:45 AM");

    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Caption(0), "an item");
    EXPECT_EQ(list.SubItem(0, 1), "second");
    EXPECT_EQ(list.SubItem(0, 2), "");
    EXPECT_EQ(list.Caption(2), "the next line");
    EXPECT_EQ(list.SubItem(2, 0), "12/16/2026 2:22:45 AM");
    EXPECT_EQ(list.SubItem(2, 1), "");
    const ui::TListItem line = list.Item(1);
    EXPECT_EQ(line.Caption, "a line");
    EXPECT_EQ(line.SubItems, std::vector<std::string>{"12/16/2026 2:22:45 AM"});

    // During a run the window learns of new lines at a sync; a buffer too small gets a cut text.
    list.SetDeferred(true);
    for (int i = 0; i < 500; ++i)
        list.AddLine("deferred " + std::to_string(i), "12/16/2026 2:22:46 AM");
    EXPECT_EQ(SendMessageA(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 3);
    list.SyncWindow();
    list.SetDeferred(false);
    ASSERT_EQ(SendMessageA(list.Handle(), LVM_GETITEMCOUNT, 0, 0), 503);
    EXPECT_EQ(WindowText(list.Handle(), 0, 0), "an item");
    EXPECT_EQ(WindowText(list.Handle(), 0, 1), "first");
    EXPECT_EQ(WindowText(list.Handle(), 1, 0), "a line");
    EXPECT_EQ(WindowText(list.Handle(), 1, 1), "12/16/2026 2:22:45 AM");
    EXPECT_EQ(WindowText(list.Handle(), 502, 0), "deferred 499");
    EXPECT_EQ(WindowText(list.Handle(), 502, 1), "12/16/2026 2:22:46 AM");
    EXPECT_EQ(WindowText(list.Handle(), 502, 0, 6), "defer");
    form.Hide();
}
