// The option table's look-ups and the options' defaults.
#include "run/Options.h"

#include <algorithm>
#include <stdexcept>

namespace {

using option_table::kGroups;
using option_table::kPages;
using option_table::kRows;

// Runs at compile time through the static_assert below: it compares every pair of rows, so a key
// listed twice stops the build rather than leaving Find to return only the first of the two.
constexpr bool KeysUnique()
{
    for (size_t i = 0; i < std::size(kRows); ++i)
        for (size_t j = i + 1; j < std::size(kRows); ++j)
            if (kRows[i].Key == kRows[j].Key)
                return false;
    return true;
}
static_assert(KeysUnique(), "an option key is in the table twice");

constexpr bool RowsSound()
{
    for (const TOptionRow& row : kRows) {
        // Stored must name a place among the options file's stored rows (0 to kStoredCount - 1),
        // since StoredOptionRows orders the rows by it.
        if (row.Stored < 0 || row.Stored >= option_table::kStoredCount || row.Min > row.Max)
            return false;
        // A list's Default is no value because a list starts empty, so only the other kinds must
        // default inside Min..Max; a slider of range 0..32 with default 40 fails the build.
        if (row.Kind != TOptionKind::List && (row.Default < row.Min || row.Default > row.Max))
            return false;
        // Only check boxes may carry the Select All or Cleaner flags.
        if (row.Kind != TOptionKind::Check && (row.SelectAll || row.Cleaner))
            return false;
    }
    return true;
}
static_assert(RowsSound(), "a row's place in the file, its range or its default is out of bounds");

// Each group in the table's order, each page in the table's order.
constexpr bool InOrder()
{
    // OptionGroup and OptionPage index these arrays by the id's value, so entry i must have id i.
    for (size_t i = 0; i < std::size(kGroups); ++i)
        if (size_t(kGroups[i].Id) != i)
            return false;
    for (size_t i = 0; i < std::size(kPages); ++i)
        if (size_t(kPages[i].Id) != i)
            return false;
    return true;
}
static_assert(InOrder());

} // namespace

TOptions TOptions::Defaults()
{
    TOptions options;
    for (const TOptionRow& row : kRows) {
        // Radio buttons count as checked here too, so a Default of 1 checks them; a list starts
        // with no items.
        if (row.IsChecked())
            options.SetChecked(row.Key, row.Default != 0);
        else if (row.IsNumber())
            options.SetNumber(row.Key, row.Default);
        else
            options.SetItems(row.Key, {});
    }
    return options;
}

const TOptionRow& OptionRow(std::string_view key)
{
    if (const TOptionRow* row = option_table::Find(key))
        return *row;
    // Unlike option_table::Find, an unknown key throws here instead of giving nullptr.
    throw std::out_of_range("no option \"" + std::string(key) + "\"");
}

const TOptionGroup& OptionGroup(TOptionGroupId id)
{
    // No range check: the id's value indexes kGroups directly, which InOrder has proved lines up.
    return kGroups[size_t(id)];
}

const TOptionPage& OptionPage(TOptionPageId id)
{
    return kPages[size_t(id)];
}

std::vector<const TOptionRow*> OptionRows(TOptionGroupId group)
{
    std::vector<const TOptionRow*> rows;
    for (const TOptionRow& row : kRows)
        if (row.Group == group)
            rows.push_back(&row);
    return rows;
}

std::vector<const TOptionRow*> StoredOptionRows()
{
    std::vector<const TOptionRow*> rows;
    for (const TOptionRow& row : kRows)
        rows.push_back(&row);
    // Only the pointers are sorted, so kRows stays in the window's order; rows stored at 5 and 2
    // come out 2, then 5.
    std::sort(rows.begin(), rows.end(), [](const TOptionRow* a, const TOptionRow* b) { return a->Stored < b->Stored; });
    return rows;
}
