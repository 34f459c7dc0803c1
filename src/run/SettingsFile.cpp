// The settings file beside the program: reading it, and a save that keeps what other copies wrote.
#include "run/SettingsFile.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/IniFile.h"
#include "platform/Protect.h"
#include "platform/Text.h"
#include "run/OptionsFile.h"

using platform::TIniFile;

namespace {

using options_file::kMaxStoredLines;
using KeySet = options_file::TKeySet;

std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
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

// The stored total; a total below zero is damage, as one that is no number is.
Megabytes StoredTotal(const TIniFile& ini)
{
    return std::max<Megabytes>(TSettingsFile::ParseMegabytes(ini.ReadString("Settings", "TotalFree", "0")).value_or(0),
                               0);
}

} // namespace

std::optional<Megabytes> TSettingsFile::ParseMegabytes(const std::string& text, LCID locale)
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

void TSettingsFile::Load(size_t plugins)
{
    const TIniFile ini(path_);
    total_ = StoredTotal(ini);

    marks_.clear();
    for (size_t i = 0; i < plugins; ++i)
        marks_.push_back(ini.ReadInteger("Plugins", "Plugin" + std::to_string(i), 0) != 0);

    accounts_.clear();
    accountsInClear_ = false;
    // A count beyond the bound or no number at all is damage: no account is read, and the section
    // is left as it is at the next save unless accounts are saved.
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
        const std::string login = read("Login" + n), password = read("Password" + n);
        const std::optional<std::string> plain = platform::UnprotectText(password);
        if (!plain && password != "?")
            accountsInClear_ = true;
        accounts_.push_back({login, read("Provider" + n), plain.value_or(password)});
    }
}

bool TSettingsFile::Save(Megabytes& total, const std::vector<bool>& marks, const std::vector<TRun::TAccount>& accounts)
{
    TIniFile ini(path_);
    const std::vector<std::string> settingsKeys = ini.ReadKeys("Settings");
    const bool totalStored = KeySet(settingsKeys.begin(), settingsKeys.end()).contains("TotalFree");
    const Megabytes freed = total - total_;
    if (freed != 0 || !totalStored) {
        const Megabytes now = std::max<Megabytes>(StoredTotal(ini) + freed, 0);
        if (ini.WriteString("Settings", "TotalFree", TRun::FormatMegabytes(now)))
            total = total_ = now;
    }

    if (marks != marks_) {
        bool written = true;
        for (size_t i = 0; i < marks.size(); ++i)
            written = ini.WriteString("Plugins", "Plugin" + std::to_string(i), marks[i] ? "1" : "0") && written;
        if (written)
            marks_ = marks;
    }

    if (accounts != accounts_ || accountsInClear_) {
        bool written = true;
        // Keys of positions beyond the counts stay in the file; the counts bound the reading. A
        // damaged count stays until there are accounts to write; once the count is this copy's
        // own, every later change writes it (a removal too).
        if (!accountsDamaged_ || !accounts.empty()) {
            written = ini.WriteInteger("Accounts", "Total", int(accounts.size()));
            accountsDamaged_ = accountsDamaged_ && !written;
        }
        for (size_t i = 0; i < accounts.size(); ++i) {
            const TRun::TAccount& account = accounts[i];
            const std::string n = std::to_string(i);
            written = ini.WriteString("Accounts", "Login" + n, account.Login) && written;
            // Never in clear: a password that cannot be protected is written empty.
            written = ini.WriteString("Accounts", "Password" + n, platform::ProtectText(account.Password).value_or("")) &&
                      written;
            written = ini.WriteString("Accounts", "Provider" + n, account.Provider) && written;
        }
        if (written) {
            accounts_ = accounts;
            accountsInClear_ = false;
        }
    }
    return !ini.WriteFailed();
}
