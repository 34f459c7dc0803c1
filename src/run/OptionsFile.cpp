// Reading the options file: the stored values, and the options a window would restore from them.
#include "run/OptionsFile.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

using platform::TIniFile;
using Strings = std::vector<std::string>;

namespace options_file {

namespace {

template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};

// A section's values by key, letter case ignored; the first of a key written twice.
std::map<std::string, std::string, CaseLess> SectionValues(const TIniFile& ini, const std::string& section)
{
    std::map<std::string, std::string, CaseLess> values;
    for (auto& [key, value] : ini.ReadSection(section))
        values.emplace(std::move(key), std::move(value));
    return values;
}

} // namespace

bool CaseLess::operator()(const std::string& a, const std::string& b) const
{
    return _stricmp(a.c_str(), b.c_str()) < 0;
}

std::string ListSection(const std::string& key)
{
    return std::string(kSection) + "." + key;
}

std::string LegacyFilePath()
{
    return TIniFile("Kelvaro.ini").Path(); // a bare name: the Windows folder
}

std::string FilePath()
{
    // Under an asInvoker manifest a standard user cannot write the Windows folder (and gets no
    // virtualization there): the options live in the user's own application-data folder.
    char appData[MAX_PATH];
    const std::string legacy = LegacyFilePath();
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

TReader::TReader(const TIniFile& ini) : ini_(ini), values_(SectionValues(ini, kSection)) {}

std::optional<TStoredValue> TReader::Read(const std::string& key, const TStoredValue& current) const
{
    using Result = std::optional<TStoredValue>;
    const auto stored = values_.find(key);
    if (!std::holds_alternative<Strings>(current) && stored == values_.end())
        return std::nullopt;
    return std::visit(
        Overloaded{[&](bool) -> Result {
                       const std::string& text = stored->second;
                       if (_stricmp(text.c_str(), "True") == 0)
                           return true;
                       if (_stricmp(text.c_str(), "False") == 0)
                           return false;
                       return std::nullopt;
                   },
                   [&](int) -> Result { return platform::ParseInteger(stored->second).value_or(0); },
                   [&](const std::string&) -> Result { return stored->second; },
                   [&](const Strings&) -> Result {
                       const auto items = SectionValues(ini_, ListSection(key));
                       const auto countKey = items.find("Count");
                       const int count =
                           countKey == items.end() ? 0 : platform::ParseInteger(countKey->second).value_or(0);
                       // A count the section's own keys cannot carry (the store writes one
                       // per line and the count) is damage: it would make up lines by the
                       // thousand, each one more key to write at every save.
                       if (count <= 0 || count > kMaxStoredLines || size_t(count) > items.size())
                           return std::nullopt;
                       // A missing item is an empty line.
                       Strings lines;
                       for (int i = 0; i < count; ++i) {
                           const auto item = items.find("Item" + std::to_string(i));
                           lines.push_back(item == items.end() ? std::string() : item->second);
                       }
                       return lines;
                   }},
        current);
}

} // namespace options_file

TOptions ReadOptions(const std::string& optionsFilePath)
{
    TOptions options = TOptions::Defaults();
    const TIniFile ini(optionsFilePath);
    const options_file::TReader stored(ini);
    // In the order of the file's rows, as the window restores them: a later radio button of a
    // group wins over an earlier one.
    for (const TOptionRow* row : StoredOptionRows()) {
        const std::string key(row->Key);
        const TStoredValue current = row->IsChecked()  ? TStoredValue(options.Checked(key))
                                     : row->IsNumber() ? TStoredValue(options.Number(key))
                                                       : TStoredValue(options.Items(key));
        const std::optional<TStoredValue> value = stored.Read(row->StoredKey(), current);
        if (!value)
            continue;
        switch (row->Kind) {
        case TOptionKind::Check: options.SetChecked(key, std::get<bool>(*value)); break;
        case TOptionKind::Radio:
            if (std::get<bool>(*value) && !options.Checked(key))
                for (const TOptionRow* other : OptionRows(row->Group))
                    if (other->Kind == TOptionKind::Radio)
                        options.SetChecked(other->Key, false);
            options.SetChecked(key, std::get<bool>(*value));
            break;
        case TOptionKind::Slider: options.SetNumber(key, std::clamp(std::get<int>(*value), row->Min, row->Max)); break;
        case TOptionKind::Number:
            if (const int number = std::get<int>(*value); number >= row->Min && number <= row->Max)
                options.SetNumber(key, number);
            break;
        case TOptionKind::List: options.SetItems(key, std::get<Strings>(*value)); break;
        }
    }
    return options;
}
