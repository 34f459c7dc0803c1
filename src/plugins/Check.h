#pragma once
// The check of a plugin's plain text for its authors (plugin-tool check): every place where the
// program would read something other than what the author meant, or would refuse a rule.

#include <string>
#include <string_view>
#include <vector>

#include "plugins/Rules.h"

namespace plugins {

struct TFinding {
    int Line;   // 1-based line of the text; 0 for the file as a whole
    bool Error; // false: a warning
    std::string Text;
};

// Shipped: the plugin comes with Kelvaro, and a rule that would delete what the user keeps
// (bookmarks, saved passwords and the key to them, settings, autofill, extensions) is an error
// rather than a warning.
std::vector<TFinding> CheckPluginText(std::string_view text, bool shipped);

// "name(line): error: text" lines, and the exit code: 0 clean, 1 warnings only, 2 errors.
std::string FormatFindings(const std::string& name, const std::vector<TFinding>& findings);
int ExitCodeOf(const std::vector<TFinding>& findings);

// What the check expands the path variables to: a typical Windows 10/11 machine.
const TPathVariables& TypicalFolders();

// The user's own data a file or folder rule must leave alone: the item the rule would delete,
// "" when none.
std::string KeptItemOf(const TRule& rule);

} // namespace plugins
