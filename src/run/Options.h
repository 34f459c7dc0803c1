#pragma once
// The options of a run as plain values, keyed by the names the options file stores them under
// (the control's name: "chkClearCookies", "radioNormalDelete", "trackEraseLevel",
// "FilesToErase"). The window fills one from its controls as a run starts, kelvaro-cli from the
// options file, a test with what it needs; the engine reads nothing else. A key never set reads
// as unchecked, 0 and an empty list.
//
// The option table (run/Options.def) names every option once: its key, caption, default, page and
// group, kind. The window's layout, the options file's stored keys, Select All, kelvaro-cli's
// listing and the test seeds all take the options from it.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TOptions {
public:
    bool Checked(std::string_view key) const
    {
        auto it = checks_.find(key);
        return it != checks_.end() && it->second;
    }
    int Number(std::string_view key) const
    {
        auto it = numbers_.find(key);
        return it == numbers_.end() ? 0 : it->second;
    }
    const std::vector<std::string>& Items(std::string_view key) const
    {
        static const std::vector<std::string> none;
        auto it = lists_.find(key);
        return it == lists_.end() ? none : it->second;
    }
    void SetChecked(std::string_view key, bool value) { checks_[std::string(key)] = value; }
    void SetNumber(std::string_view key, int value) { numbers_[std::string(key)] = value; }
    void SetItems(std::string_view key, std::vector<std::string> items) { lists_[std::string(key)] = std::move(items); }

    // Every option of the table at its default: what a window shows before any options file.
    static TOptions Defaults();
    bool operator==(const TOptions&) const = default;

private:
    std::map<std::string, bool, std::less<>> checks_;
    std::map<std::string, int, std::less<>> numbers_;
    std::map<std::string, std::vector<std::string>, std::less<>> lists_;
};

// ---------------------------------------------------------------------------------------------
// The option table

enum class TOptionPageId {
#define KELVARO_PAGE(id, index, name) id,
#include "run/OptionTable.inc"
};

enum class TOptionGroupId {
#define KELVARO_GROUP(id, page, caption) id,
#include "run/OptionTable.inc"
};

// What control the window gives the option, and so which value it has: Check and Radio are
// checked or not (TOptions::Checked), Slider and Number are numbers (TOptions::Number), List is
// lines of text (TOptions::Items).
enum class TOptionKind { Check, Radio, Slider, Number, List };

struct TOptionPage {
    TOptionPageId Id;
    int Index;             // the window's notebook page
    std::string_view Name; // "File Shredder"
};

struct TOptionGroup {
    TOptionGroupId Id;
    TOptionPageId Page;
    std::string_view Caption; // the frame's caption as the window shows it; "" for no frame
};

struct TOptionRow {
    std::string_view Key; // the control's name
    TOptionKind Kind;
    TOptionGroupId Group;
    int Stored;   // the place among the options file's stored rows (run/Options.def)
    int Default;  // 1 checked, 0 not; a number's value; 0 for a list (empty)
    int Min, Max; // the values it takes: 0 and 1 for a check box or radio button; 0 for a list
    bool SelectAll; // Select All and Unselect All set it
    bool Cleaner;   // checked, a cleanup removes traces by it
    std::string_view Caption;
    std::string_view Unit; // a number field's, written after it ("minutes"); "" for the others

    // The control's property that holds the value: "Checked", "Position", "Value" or "Items".
    constexpr std::string_view Property() const
    {
        switch (Kind) {
        case TOptionKind::Check:
        case TOptionKind::Radio: return "Checked";
        case TOptionKind::Slider: return "Position";
        case TOptionKind::Number: return "Value";
        case TOptionKind::List: return "Items";
        }
        return "";
    }
    // The key in the options file: "chkClearCookies_Checked"; a list has the section
    // "Settings." + this key of its own.
    std::string StoredKey() const { return std::string(Key) + "_" + std::string(Property()); }
    constexpr bool IsChecked() const { return Kind == TOptionKind::Check || Kind == TOptionKind::Radio; }
    constexpr bool IsNumber() const { return Kind == TOptionKind::Slider || Kind == TOptionKind::Number; }
};

namespace option_table {

// The flags of a check box's row.
enum TOptionFlags : unsigned { SelectAll = 1, Cleaner = 2 };

inline constexpr TOptionPage kPages[] = {
#define KELVARO_PAGE(id, index, name) {TOptionPageId::id, index, name},
#include "run/OptionTable.inc"
};

inline constexpr TOptionGroup kGroups[] = {
#define KELVARO_GROUP(id, page, caption) {TOptionGroupId::id, TOptionPageId::page, caption},
#include "run/OptionTable.inc"
};

inline constexpr TOptionRow kRows[] = {
#define KELVARO_CHECK(key, group, stored, def, flags, caption)                                             \
    {#key, TOptionKind::Check, TOptionGroupId::group, stored, def, 0, 1, ((flags) & SelectAll) != 0, \
     ((flags) & Cleaner) != 0, caption, ""},
#define KELVARO_RADIO(key, group, stored, def, caption) \
    {#key, TOptionKind::Radio, TOptionGroupId::group, stored, def, 0, 1, false, false, caption, ""},
#define KELVARO_SLIDER(key, group, stored, def, min, max, caption) \
    {#key, TOptionKind::Slider, TOptionGroupId::group, stored, def, min, max, false, false, caption, ""},
#define KELVARO_NUMBER(key, group, stored, def, min, max, caption, unit) \
    {#key, TOptionKind::Number, TOptionGroupId::group, stored, def, min, max, false, false, caption, unit},
#define KELVARO_LIST(key, group, stored, caption) \
    {#key, TOptionKind::List, TOptionGroupId::group, stored, 0, 0, 0, false, false, caption, ""},
#include "run/OptionTable.inc"
};

// The option row of key; nullptr for a key the table does not have.
constexpr const TOptionRow* Find(std::string_view key)
{
    for (const TOptionRow& row : kRows)
        if (row.Key == key)
            return &row;
    return nullptr;
}

// The number of stored rows of the options file: the options and the window's own state.
inline constexpr int kStoredCount = 0
#define KELVARO_CHECK(key, group, stored, def, flags, caption) +1
#define KELVARO_RADIO(key, group, stored, def, caption) +1
#define KELVARO_SLIDER(key, group, stored, def, min, max, caption) +1
#define KELVARO_NUMBER(key, group, stored, def, min, max, caption, unit) +1
#define KELVARO_LIST(key, group, stored, caption) +1
#define KELVARO_STORED(control, property, stored) +1
#include "run/OptionTable.inc"
    ;

} // namespace option_table

// The rows of the table, in the order the window shows them.
inline std::span<const TOptionRow> OptionTable()
{
    return option_table::kRows;
}
// The pages and groups the rows name, in the order the window shows them.
inline std::span<const TOptionPage> OptionPages()
{
    return option_table::kPages;
}
inline std::span<const TOptionGroup> OptionGroups()
{
    return option_table::kGroups;
}
// The row of key; throws std::out_of_range for a key the table does not have.
const TOptionRow& OptionRow(std::string_view key);
const TOptionGroup& OptionGroup(TOptionGroupId id);
const TOptionPage& OptionPage(TOptionPageId id);
// The rows of one group, in the table's order.
std::vector<const TOptionRow*> OptionRows(TOptionGroupId group);
// The option rows in the order the options file stores them (Stored).
std::vector<const TOptionRow*> StoredOptionRows();

// The overwrite passes for each file that the secure erase level stands for: 3 to 35.
inline int PassCount(const TOptions& options)
{
    return options.Number("trackEraseLevel") + 3;
}
