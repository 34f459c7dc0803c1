#pragma once
// The options file (%AppData%\Kelvaro\Kelvaro.ini, section [Settings]): how its stored values
// read. The window's restore and ReadOptions read through one reader, so that both take the same
// values from a file, damaged ones included.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "platform/IniFile.h"
#include "run/Options.h"

// A stored value: Checked, Enabled; Position, Value, Interval, Tag; Caption; Items.
using TStoredValue = std::variant<bool, int, std::string, std::vector<std::string>>;

namespace options_file {

inline constexpr const char* kSection = "Settings";
// A list longer than this in a file is taken as damage, not as the user's list.
inline constexpr int kMaxStoredLines = 100000;

// Key names as the profile functions compare them: without regard to letter case.
struct CaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
using TKeySet = std::set<std::string, CaseLess>;

// The section of a stored list of its own: "Settings.FilesToErase_Items".
std::string ListSection(const std::string& key);

// The options file: %AppData%\Kelvaro\Kelvaro.ini, a folder every user may write. Every reader and
// writer of the options takes its path from here: older set-ups kept the file in the Windows
// folder, and while the new one does not exist that one is copied to it at the first use (the
// folder is made then). Where the copy cannot be made, the old file's path is given.
std::string FilePath();
// Where older set-ups kept the options file (the Windows folder), read only to carry it over.
std::string LegacyFilePath();

class TReader {
public:
    // Reads the section once (each read of the profile functions goes through the whole file);
    // ini must outlive the reader.
    explicit TReader(const platform::TIniFile& ini);
    // The value stored under key, of the kind that current has; nullopt where the file holds none
    // of that kind, and the value stays as it is: a key that is not there, a check that is neither
    // "True" nor "False" (in any letter case), a list whose count its section cannot carry. A
    // number that is no whole decimal number reads as 0.
    std::optional<TStoredValue> Read(const std::string& key, const TStoredValue& current) const;

private:
    const platform::TIniFile& ini_;
    std::map<std::string, std::string, CaseLess> values_; // the first of a key written twice
};

} // namespace options_file

// The options stored in the file at optionsFilePath, as the window restores them into a window
// that has just been made: every option at its default unless the file holds a value its control
// takes. Checking a radio button unchecks the others of its group; a slider takes the nearest end
// of its range; a number field refuses a number beyond its range and keeps its value. A file
// that is not there gives the defaults.
TOptions ReadOptions(const std::string& optionsFilePath);
