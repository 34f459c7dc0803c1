#pragma once
// The options of a run as plain values, keyed by the names the options file stores them under
// (the control's name: "chkClearCookies", "radioNormalDelete", "trackEraseLevel",
// "FilesToErase"). The window fills one from its controls as a run starts, kelvaro-cli from the
// options file, a test with what it needs; the engine reads nothing else. A key never set reads
// as unchecked, 0 and an empty list.

#include <map>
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

private:
    std::map<std::string, bool, std::less<>> checks_;
    std::map<std::string, int, std::less<>> numbers_;
    std::map<std::string, std::vector<std::string>, std::less<>> lists_;
};
