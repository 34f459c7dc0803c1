// The window's side of the settings store: the settings file beside the executable (freed-space
// total, plugin check marks, webmail accounts; read and written by run/SettingsFile.cpp) and the
// options file in the user's application-data folder (the stored properties of the window's
// controls and the window's placement).
#include "app/Settings.h"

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
static_assert(std::size(kStoredProps) == 67);

// ---------------------------------------------------------------------------------------------
// Values in the options file

using options_file::kSection;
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

std::vector<TRun::TAccount> TMainForm::ListedAccounts() const
{
    std::vector<TRun::TAccount> accounts;
    for (int i = 0; i < EmailAccounts->Count(); ++i) {
        const ui::TListItem& account = EmailAccounts->Item(i);
        accounts.push_back({account.Caption, account.SubItems.size() > 0 ? account.SubItems[0] : "",
                            account.SubItems.size() > 1 ? account.SubItems[1] : ""});
    }
    return accounts;
}

void TMainForm::LoadSettings()
{
    settingsFile_.Load(size_t(Plugins->Count()));
    run_.TotalFreedMB = settingsFile_.Total();
    run_.SessionFreedMB = 0;
    lblTotalFree->SetCaption(TRun::FormatMegabytes(run_.TotalFreedMB) + " MB");
    lblTotalNow->SetCaption(TRun::FormatMegabytes(run_.SessionFreedMB) + " MB");

    const std::vector<bool>& marks = settingsFile_.Marks();
    for (int i = 0; i < Plugins->Count(); ++i)
        Plugins->SetChecked(i, marks.at(size_t(i)));
    UncheckUnseenWarnings();

    EmailAccounts->BeginUpdate();
    EmailAccounts->Clear();
    for (const TRun::TAccount& account : settingsFile_.Accounts())
        EmailAccounts->Add(account.Login).SubItems = {account.Provider, account.Password};
    EmailAccounts->EndUpdate();
}

void TMainForm::SaveSettings()
{
    const Megabytes before = run_.TotalFreedMB;
    const bool written = settingsFile_.Save(run_.TotalFreedMB, PluginMarks(), ListedAccounts());
    if (run_.TotalFreedMB != before)
        lblTotalFree->SetCaption(TRun::FormatMegabytes(run_.TotalFreedMB) + " MB");
    if (!written)
        SettingsWriteFailed(settingsFile_.Path());
}

// ---------------------------------------------------------------------------------------------
// The options file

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
    const TIniFile ini(options_file::FilePath());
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
    TIniFile ini(options_file::FilePath());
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
    run_.Notice("Kelvaro could not save its settings to the file \"" + path +
           "\". The file or its folder may be read-only, or another program may hold the file.\n\nYour settings "
           "stay in effect until Kelvaro is closed, but they will not be there at the next start.");
}
