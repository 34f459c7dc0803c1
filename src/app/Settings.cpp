// The settings store: the settings file beside the executable (freed-space total, plugin check
// marks, webmail accounts) and the options file in the user's application-data folder (the stored
// properties of the window's controls and the window's placement).
#include "app/Settings.h"

#include <shlobj.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <array>
#include <functional>
#include <stdexcept>
#include <type_traits>

#include "platform/IniFile.h"
#include "platform/Protect.h"
#include "platform/Text.h"

using platform::TIniFile;
using Strings = std::vector<std::string>;

namespace {

// ---------------------------------------------------------------------------------------------
// The stored properties

template <class>
struct ControlOfMember;
template <class C>
struct ControlOfMember<C* TMainForm::*> {
    using type = C;
};
template <auto Member>
using ControlOf = typename ControlOfMember<decltype(Member)>::type;

// A row for the property of the control in Member, read through Get and set through Set (member
// functions, or the same data member for both); option is its row of the option table, if any.
template <auto Member, class V, auto Get, auto Set>
constexpr TStoredProp Prop(const char* property, const TOptionRow* option)
{
    return {property, [](const TMainForm& f) -> ui::TComponent& { return *(f.*Member); },
            [](const TMainForm& f) -> TPropValue { return V(std::invoke(Get, *(f.*Member))); },
            [](TMainForm& f, const TPropValue& v) {
                auto& control = *(f.*Member);
                if constexpr (std::is_member_object_pointer_v<decltype(Set)>)
                    control.*Set = std::get<V>(v);
                else
                    std::invoke(Set, control, std::get<V>(v));
            },
            option};
}

template <auto M>
constexpr TStoredProp Checked(const TOptionRow* option = nullptr)
{
    return Prop<M, bool, &ControlOf<M>::Checked, &ControlOf<M>::SetChecked>("Checked", option);
}
template <auto M>
constexpr TStoredProp Items(const TOptionRow* option = nullptr)
{
    return Prop<M, Strings, &ui::TListBox::Items, &ui::TListBox::SetItems>("Items", option);
}
template <auto M>
constexpr TStoredProp Position(const TOptionRow* option = nullptr)
{
    return Prop<M, int, &ui::TTrackBar::Position, &ui::TTrackBar::SetPosition>("Position", option);
}
// A stored number the field does not take is damage: the field keeps the value it has.
void SetStoredValue(ui::TSpinEdit& edit, int value)
{
    if (!edit.InRange(value))
        throw std::out_of_range("stored value out of range");
    edit.SetValue(value);
}
template <auto M>
constexpr TStoredProp Value(const TOptionRow* option = nullptr)
{
    return Prop<M, int, &ui::TSpinEdit::Value, &SetStoredValue>("Value", option);
}
template <auto M>
constexpr TStoredProp Enabled(const TOptionRow* option = nullptr)
{
    return Prop<M, bool, &ui::TTimer::Enabled, &ui::TTimer::SetEnabled>("Enabled", option);
}
template <auto M>
constexpr TStoredProp Interval(const TOptionRow* option = nullptr)
{
    return Prop<M, int, &ui::TTimer::Interval, &ui::TTimer::SetInterval>("Interval", option);
}
template <auto M>
constexpr TStoredProp Tag(const TOptionRow* option = nullptr)
{
    return Prop<M, int, &ui::TComponent::Tag, &ui::TComponent::Tag>("Tag", option);
}
template <auto M>
constexpr TStoredProp Caption(const TOptionRow* option = nullptr)
{
    return Prop<M, std::string, &ui::TControl::Caption, &ui::TControl::SetCaption>("Caption", option);
}

// The stored rows of the option table, each bound to its control, with their places in the file.
using F = TMainForm;
struct TPlacedProp {
    int Stored;
    TStoredProp Prop;
};
constexpr TPlacedProp kTableProps[] = {
#define KELVARO_CHECK(key, group, stored, def, flags, caption) \
    {stored, Checked<&F::key>(option_table::Find(#key))},
#define KELVARO_RADIO(key, group, stored, def, caption) {stored, Checked<&F::key>(option_table::Find(#key))},
#define KELVARO_SLIDER(key, group, stored, def, min, max, caption) \
    {stored, Position<&F::key>(option_table::Find(#key))},
#define KELVARO_NUMBER(key, group, stored, def, min, max, caption, unit) \
    {stored, Value<&F::key>(option_table::Find(#key))},
#define KELVARO_LIST(key, group, stored, caption) {stored, Items<&F::key>(option_table::Find(#key))},
#define KELVARO_STORED(control, property, stored) {stored, property<&F::control>()},
#include "run/OptionTable.inc"
};
static_assert(std::size(kTableProps) == option_table::kStoredCount);

// In the order of the file: each place taken once.
constexpr auto kStoredProps = [] {
    std::array<TStoredProp, std::size(kTableProps)> props{};
    std::array<bool, std::size(kTableProps)> taken{};
    for (const TPlacedProp& p : kTableProps) {
        if (taken.at(size_t(p.Stored)))
            throw "two stored rows have one place in the file";
        taken.at(size_t(p.Stored)) = true;
        props.at(size_t(p.Stored)) = p.Prop;
    }
    return props;
}();
static_assert(std::size(kStoredProps) == 60);

// ---------------------------------------------------------------------------------------------
// Values in the options file

using options_file::kMaxStoredLines;
using options_file::kSection; // of the options file, and of TotalFree
using KeySet = options_file::TKeySet;
constexpr const char* kFormVersion = "0";

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The profile functions strip one pair of enclosing quotes on reading: a text that has them of
// its own gets one more pair.
std::string QuotedForProfile(const std::string& text)
{
    if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front())
        return '"' + text + '"';
    return text;
}

void WriteValue(TIniFile& ini, const std::string& key, const TPropValue& value)
{
    std::visit(Overloaded{[&](bool b) { ini.WriteString(kSection, key, b ? "True" : "False"); },
                          [&](int i) { ini.WriteInteger(kSection, key, i); },
                          [&](const std::string& s) { ini.WriteString(kSection, key, QuotedForProfile(Trimmed(s))); },
                          [&](const Strings& lines) {
                              const std::string section = options_file::ListSection(key);
                              ini.EraseSection(section);
                              if (lines.empty())
                                  return;
                              ini.WriteInteger(section, "Count", int(lines.size()));
                              for (size_t i = 0; i < lines.size(); ++i)
                                  ini.WriteString(section, "Item" + std::to_string(i), lines[i]);
                          }},
               value);
}

// ---------------------------------------------------------------------------------------------
// The window's placement: NormPos is the normal (restored) rectangle, in workspace pixels.

std::string JoinInts(std::initializer_list<long> values, char separator)
{
    std::string text;
    for (long v : values) {
        if (!text.empty())
            text += separator;
        text += std::to_string(v);
    }
    return text;
}

// Appended to the position keys: "(1024x768)".
std::string Resolution()
{
    return '(' + JoinInts({GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, 'x') + ')';
}

std::optional<RECT> ParseRect(const std::string& text)
{
    long v[4];
    size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t end = i < 3 ? text.find(',', start) : text.size();
        if (end == std::string::npos)
            return std::nullopt;
        std::optional<int> n = platform::ParseInteger(Trimmed(text.substr(start, end - start)));
        if (!n)
            return std::nullopt;
        v[i] = *n;
        start = end + 1;
    }
    return RECT{v[0], v[1], v[2], v[3]};
}

void WritePlacement(TIniFile& ini, const WINDOWPLACEMENT& wp, bool visible)
{
    const std::string res = Resolution();
    const POINT &min = wp.ptMinPosition, &max = wp.ptMaxPosition;
    const std::string minMax = JoinInts({min.x, min.y, max.x, max.y}, ',');
    const RECT& r = wp.rcNormalPosition;
    const std::string norm = JoinInts({r.left, r.top, r.right, r.bottom}, ',');
    ini.WriteInteger(kSection, "Flags", int(wp.flags));
    ini.WriteInteger(kSection, "ShowCmd", int(wp.showCmd));
    ini.WriteInteger(kSection, "PixelsPerInch", ui::Application->Dpi());
    ini.WriteString(kSection, "MinMaxPos", minMax);
    ini.WriteString(kSection, "MinMaxPos" + res, minMax);
    ini.WriteString(kSection, "NormPos", norm);
    ini.WriteString(kSection, "NormPos" + res, norm);
    ini.WriteString(kSection, "Visible", visible ? "True" : "False");
}

// The stored placement, if the file has a usable one. The rectangle stored for this screen
// resolution comes first; a rectangle stored at another DPI keeps its place and scales its size.
std::optional<WINDOWPLACEMENT> ReadPlacement(const TIniFile& ini)
{
    std::optional<RECT> rect = ParseRect(ini.ReadString(kSection, "NormPos" + Resolution(), ""));
    if (!rect)
        rect = ParseRect(ini.ReadString(kSection, "NormPos", ""));
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return std::nullopt;
    const int dpi = ui::Application->Dpi();
    const int storedDpi = ini.ReadInteger(kSection, "PixelsPerInch", dpi);
    if (storedDpi > 0 && storedDpi != dpi) {
        rect->right = rect->left + MulDiv(rect->right - rect->left, dpi, storedDpi);
        rect->bottom = rect->top + MulDiv(rect->bottom - rect->top, dpi, storedDpi);
    }
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.flags = UINT(ini.ReadInteger(kSection, "Flags", 0)) & WPF_RESTORETOMAXIMIZED;
    const int showCmd = ini.ReadInteger(kSection, "ShowCmd", SW_SHOWNORMAL);
    wp.showCmd = showCmd == SW_SHOWMAXIMIZED || showCmd == SW_SHOWMINIMIZED ? UINT(showCmd) : SW_SHOWNORMAL;
    wp.ptMinPosition = wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = *rect;
    return wp;
}

RECT WorkArea()
{
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

// Sign, digits with at most one point, an optional exponent: what the C library reads the same
// way everywhere (no "inf", no hexadecimal).
bool IsPlainNumber(std::string_view s)
{
    size_t i = 0, digits = 0;
    auto digit = [&] { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    for (; digit(); ++i)
        ++digits;
    if (i < s.size() && s[i] == '.')
        for (++i; digit(); ++i)
            ++digits;
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digit())
            return false;
        while (digit())
            ++i;
    }
    return i == s.size();
}

} // namespace

std::span<const TStoredProp> StoredProps()
{
    return kStoredProps;
}

ui::TComponent& OptionControl(const TMainForm& form, const TOptionRow& option)
{
    for (const TStoredProp& prop : kStoredProps)
        if (prop.Option == &option)
            return prop.Control(form);
    throw std::out_of_range("no control for the option \"" + std::string(option.Key) + "\"");
}

TOptions TMainForm::CurrentOptions() const
{
    TOptions options;
    for (const TStoredProp& prop : kStoredProps) {
        if (!prop.Option)
            continue;
        const std::string_view key = prop.Option->Key;
        std::visit(Overloaded{[&](bool b) { options.SetChecked(key, b); },
                              [&](int i) { options.SetNumber(key, i); },
                              [&](const std::string&) {},
                              [&](const Strings& lines) { options.SetItems(key, lines); }},
                   prop.Get(*this));
    }
    return options;
}

// ---------------------------------------------------------------------------------------------
// The settings file beside the executable

std::vector<bool> TMainForm::PluginMarks() const
{
    std::vector<bool> marks;
    for (int i = 0; i < Plugins->Count(); ++i)
        marks.push_back(Plugins->Checked(i));
    return marks;
}

std::vector<std::vector<std::string>> TMainForm::AccountRows() const
{
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < EmailAccounts->Count(); ++i) {
        const ui::TListItem& account = EmailAccounts->Item(i);
        std::vector<std::string> row = {account.Caption};
        row.insert(row.end(), account.SubItems.begin(), account.SubItems.end());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::optional<Megabytes> TMainForm::ParseMegabytes(const std::string& text, LCID locale)
{
    std::string s = Trimmed(text);
    if (const std::string thousands = platform::LocaleText(locale, LOCALE_STHOUSAND); !thousands.empty())
        for (size_t at; (at = s.find(thousands)) != std::string::npos;)
            s.erase(at, thousands.size());
    if (const std::string decimal = platform::LocaleText(locale, LOCALE_SDECIMAL); !decimal.empty() && decimal != ".")
        if (const size_t at = s.find(decimal); at != std::string::npos)
            s.erase(at, decimal.size()).insert(at, 1, '.');
    if (!IsPlainNumber(s))
        return std::nullopt;
    const Megabytes value = std::strtold(s.c_str(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

void TMainForm::LoadSettings()
{
    const TIniFile ini(SettingsFileName());
    // A total below zero is damage, as one that is no number is.
    TotalFreedMB = std::max<Megabytes>(ParseMegabytes(ini.ReadString("Settings", "TotalFree", "0")).value_or(0), 0);
    settingsState_ = {};
    settingsState_.Total = TotalFreedMB;
    SessionFreedMB = 0;
    lblTotalFree->SetCaption(FormatMegabytes(TotalFreedMB) + " MB");
    lblTotalNow->SetCaption(FormatMegabytes(SessionFreedMB) + " MB");

    // A check mark belongs to a position in the list, not to a plugin.
    for (int i = 0; i < Plugins->Count(); ++i)
        Plugins->SetChecked(i, ini.ReadInteger("Plugins", "Plugin" + std::to_string(i), 0) != 0);
    settingsState_.Marks = PluginMarks();

    EmailAccounts->BeginUpdate();
    EmailAccounts->Clear();
    // A count beyond the bound or no number at all is damage: no account is read, and the section
    // is left as it is at the next save unless the user adds accounts.
    const std::string totalText = ini.ReadString("Accounts", "Total", "0");
    int total = platform::ParseInteger(totalText).value_or(-1);
    // So is a count the section's own keys cannot carry (the store writes three per account and
    // the count): it would make up accounts of "?" by the thousand, each written at every save.
    const std::vector<std::string> names = total > 0 ? ini.ReadKeys("Accounts") : std::vector<std::string>();
    accountsDamaged_ = total < 0 || total > kMaxStoredLines || size_t(total) > names.size();
    if (accountsDamaged_)
        total = 0;
    // Each read of the profile functions goes through the whole file: only the keys the section
    // holds are read, a missing one is "?".
    const KeySet keys(names.begin(), names.end());
    auto read = [&](const std::string& key) { return keys.contains(key) ? ini.ReadString("Accounts", key, "?") : "?"; };
    for (int i = 0; i < total; ++i) {
        const std::string n = std::to_string(i);
        ui::TListItem& account = EmailAccounts->Add(read("Login" + n));
        const std::string password = read("Password" + n);
        // A password that does not unprotect is taken as it stands (a plain-text file still loads);
        // the next save protects it.
        const std::optional<std::string> plain = platform::UnprotectText(password);
        if (!plain && password != "?")
            settingsState_.AccountsInClear = true;
        account.SubItems = {read("Provider" + n), plain.value_or(password)};
    }
    EmailAccounts->EndUpdate();
    settingsState_.Accounts = AccountRows();
}

void TMainForm::SaveSettings()
{
    // Another copy (kelvaro-cli beside the window, a window closing while kelvaro-cli runs) may
    // have written the file since this one read it. So this copy adds what it freed to the total
    // that the file holds now, and writes the plugin marks and the accounts only when they changed
    // here: what the other copy wrote stays.
    TIniFile ini(SettingsFileName());
    const std::vector<std::string> settingsKeys = ini.ReadKeys("Settings");
    const bool totalStored = KeySet(settingsKeys.begin(), settingsKeys.end()).contains("TotalFree");
    const Megabytes freed = TotalFreedMB - settingsState_.Total;
    if (freed != 0 || !totalStored) {
        const Megabytes stored =
            std::max<Megabytes>(ParseMegabytes(ini.ReadString("Settings", "TotalFree", "0")).value_or(0), 0);
        const Megabytes total = std::max<Megabytes>(stored + freed, 0);
        if (ini.WriteString("Settings", "TotalFree", FormatMegabytes(total))) {
            TotalFreedMB = settingsState_.Total = total;
            lblTotalFree->SetCaption(FormatMegabytes(TotalFreedMB) + " MB");
        }
    }

    if (const std::vector<bool> marks = PluginMarks(); marks != settingsState_.Marks) {
        bool written = true;
        for (size_t i = 0; i < marks.size(); ++i)
            written = ini.WriteString("Plugins", "Plugin" + std::to_string(i), marks[i] ? "1" : "0") && written;
        if (written)
            settingsState_.Marks = marks;
    }

    if (const std::vector<std::vector<std::string>> rows = AccountRows();
        rows != settingsState_.Accounts || settingsState_.AccountsInClear) {
        bool written = true;
        // Keys of positions beyond the counts stay in the file; the counts bound the reading.
        if (!accountsDamaged_ || !rows.empty())
            written = ini.WriteInteger("Accounts", "Total", int(rows.size()));
        for (size_t i = 0; i < rows.size(); ++i) {
            auto field = [&](size_t k) { return k < rows[i].size() ? rows[i][k] : std::string(); };
            const std::string n = std::to_string(i);
            written = ini.WriteString("Accounts", "Login" + n, field(0)) && written;
            // Never in clear: a password that cannot be protected is written empty.
            written = ini.WriteString("Accounts", "Password" + n, platform::ProtectText(field(2)).value_or("")) &&
                      written;
            written = ini.WriteString("Accounts", "Provider" + n, field(1)) && written;
        }
        if (written) {
            settingsState_.Accounts = rows;
            settingsState_.AccountsInClear = false;
        }
    }
    if (ini.WriteFailed())
        SettingsWriteFailed(ini.Path());
}

// ---------------------------------------------------------------------------------------------
// The options file

std::string TMainForm::LegacyOptionsFilePath()
{
    return TIniFile("Kelvaro.ini").Path(); // a bare name: the Windows folder
}

std::string TMainForm::OptionsFilePath()
{
    // Under an asInvoker manifest a standard user cannot write the Windows folder (and gets no
    // virtualization there): the options live in the user's own application-data folder.
    char appData[MAX_PATH];
    const std::string legacy = LegacyOptionsFilePath();
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, appData)))
        return legacy;
    const std::string folder = std::string(appData) + "\\Kelvaro";
    const std::string path = folder + "\\Kelvaro.ini";
    if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        return path;
    CreateDirectoryA(folder.c_str(), nullptr);
    // An older set-up's options carry over: the file of the Windows folder is copied at the first
    // use, and from then on only the new one is read and written. Where the copy cannot be made
    // the old file is read, so the options are never lost to a default.
    if (GetFileAttributesA(legacy.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (CopyFileA(legacy.c_str(), path.c_str(), TRUE))
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        else if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            return legacy;
    }
    return path;
}

void TMainForm::RestoreOptions()
{
    if (optionsState_.Restoring)
        return;
    if (!optionsState_.Restored) {
        // Clicks on the Advanced page save the options. Until the first restore a save would be
        // skipped anyway, so this is where those boxes start saving. A box whose click handling
        // is wired elsewhere calls SaveOptions itself.
        for (const TStoredProp& prop : kStoredProps)
            if (prop.Option && prop.Option->Kind == TOptionKind::Check &&
                OptionGroup(prop.Option->Group).Page == TOptionPageId::Advanced)
                if (auto& box = static_cast<ui::TCheckBox&>(prop.Control(*this)); !box.OnClick)
                    box.OnClick = [this] { SaveOptions(); };
    }
    if (optionsState_.SaveFailed) {
        // The file holds older values than the window: restoring them would undo the user's
        // changes that could not be saved.
        optionsState_.Restored = true;
        optionsState_.SavedSinceRestore = false;
        return;
    }
    optionsState_.Restoring = true;
    const TIniFile ini(OptionsFilePath());
    try {
        if (std::optional<WINDOWPLACEMENT> placement = ReadPlacement(ini))
            ApplyPlacement(*placement);
    } catch (...) {
    }
    const options_file::TReader reader(ini);
    for (const TStoredProp& prop : kStoredProps) {
        // An error leaves this property as it was; the next one is restored all the same.
        std::optional<TPropValue> before;
        try {
            before = prop.Get(*this);
            if (std::optional<TPropValue> stored = reader.Read(prop.Key(*this), *before))
                prop.Set(*this, *stored);
        } catch (...) {
            try {
                if (before)
                    prop.Set(*this, *before);
            } catch (...) {
            }
        }
    }
    optionsState_.Restoring = false;
    optionsState_.Restored = true;
    optionsState_.SavedSinceRestore = false;
}

void TMainForm::SaveOptions()
{
    // Before the first restore the defaults would overwrite the stored file; during a restore the
    // values not yet restored would.
    if (!optionsState_.Restored || optionsState_.Restoring)
        return;
    TIniFile ini(OptionsFilePath());
    ini.WriteString(kSection, "FormVersion", kFormVersion);
    WritePlacement(ini, WindowPlacement(), Visible());
    for (const TStoredProp& prop : kStoredProps)
        WriteValue(ini, prop.Key(*this), prop.Get(*this));
    optionsState_.SavedSinceRestore = true;
    optionsState_.SaveFailed = ini.WriteFailed();
    if (ini.WriteFailed())
        SettingsWriteFailed(ini.Path());
}

void TMainForm::SaveOptionsOnDestroy()
{
    if (!optionsState_.SavedSinceRestore)
        SaveOptions();
}

WINDOWPLACEMENT TMainForm::WindowPlacement()
{
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (Handle() && GetWindowPlacement(Handle(), &wp)) {
        optionsState_.Placement = wp;
        optionsState_.PlacementKnown = true;
        return wp;
    }
    if (optionsState_.PlacementKnown)
        return optionsState_.Placement;
    // No window yet: the bounds it will be created with, as workspace pixels.
    const RECT work = WorkArea();
    const auto& app = *ui::Application;
    wp.showCmd = SW_SHOWNORMAL;
    wp.ptMinPosition = wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = RECT{app.Scale(Left()) - work.left, app.Scale(Top()) - work.top,
                               app.Scale(Left() + Width()) - work.left, app.Scale(Top() + Height()) - work.top};
    return wp;
}

void TMainForm::ApplyPlacement(WINDOWPLACEMENT wp)
{
    Position(false); // the stored place, not the centre of the screen
    if (Handle()) {
        // Restored while hidden, the window takes its place now and its state at the next showing.
        // At its showing (the options are restored as it shows) a normal window stays hidden
        // until they all are: the showing shows it then, painted once with its restored state.
        if (!Visible() || (wp.showCmd == SW_SHOWNORMAL && !IsWindowVisible(Handle())))
            wp.showCmd = SW_HIDE;
        SetWindowPlacement(Handle(), &wp);
        return;
    }
    optionsState_.Placement = wp;
    optionsState_.PlacementKnown = true;
    const RECT work = WorkArea();
    const RECT& r = wp.rcNormalPosition;
    const int dpi = ui::Application->Dpi();
    SetBounds(MulDiv(r.left + work.left, 96, dpi), MulDiv(r.top + work.top, 96, dpi), MulDiv(r.right - r.left, 96, dpi),
              MulDiv(r.bottom - r.top, 96, dpi));
}

void TMainForm::SettingsWriteFailed(const std::string& path)
{
    if (optionsState_.WriteFailureShown || Running())
        return;
    optionsState_.WriteFailureShown = true;
    Notice("Kelvaro could not save its settings to the file \"" + path +
           "\". The file or its folder may be read-only, or another program may hold the file.\n\nYour settings "
           "stay in effect until Kelvaro is closed, but they will not be there at the next start.");
}
