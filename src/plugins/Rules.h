#pragma once
// The rule language of plugins, as free functions: reading a field out of a rule text, root-key
// names, path variables, INI key patterns, and the checks that keep a rule inside the folders it
// names. The main window's RunRegistryRule and RunFileRule act on what these return.
//
// A rule text is a run of fields, each written Name + ":" + one blank + value + ";", e.g.
//   Source: %AppData%\Example\Cache; Type: Folder; Action: DeleteAll; Pattern: *.*;

#include <windows.h>

#include <string>
#include <string_view>

namespace platform {
class TComputerInfo;
}

namespace plugins {

// The value of one field. The first occurrence of the name anywhere in the text counts (ASCII
// case ignored), also inside an earlier field's value; the value runs from the second character
// after the next colon to the next semicolon. Without a semicolon the value is empty; a missing
// field reads the first field's value.
std::string ReadRuleValue(std::string_view FieldName, std::string_view RuleText);

// "HKEY_LOCAL_MACHINE" and the other four root names, case ignored; anything else is
// HKEY_CURRENT_USER.
HKEY RootKeyFromName(std::string_view Name);

// The five folders a Source may name by variable, each without a trailing backslash.
struct TPathVariables {
    std::string Windows, ProgramFiles, AppData, Personal, CommonAppData;
};
// %Personal% is the user's profile folder, not the documents folder.
TPathVariables PathVariablesOf(const platform::TComputerInfo& info);
// Replaces %Windows%, %ProgramFiles%, %AppData%, %Personal% and %CommonAppData%, in that order,
// every occurrence, case ignored.
std::string ExpandPathVariables(std::string_view Text, const TPathVariables& folders);

// "[Section]" + two characters + "Key": the text between the first "[" and the first "]", and
// everything after the two characters that follow that "]". Without a "]" both are empty.
std::string IniSectionOf(std::string_view Pattern);
std::string IniKeyOf(std::string_view Pattern);

// Texts of the fields a rule acts on.
inline constexpr std::string_view kRegistryTypes[] = {"Key", "KeyList", "Value", "ValueList"};
inline constexpr std::string_view kRegistryActions[] = {"Delete", "DeleteMatch"};
inline constexpr std::string_view kFileActions[] = {"Delete", "EraseMatch"};
inline constexpr std::string_view kFolderActions[] = {"DeleteAll", "DeleteAllBelow", "DeleteMatch",
                                                      "DeleteMatchWithinSub"};

// Why a file or folder rule may not run, "" when it may. Source is already expanded. A plugin
// is code from outside, so its paths are held to what they say:
// - every Source is a full path ("C:\..." or "\\server\share\...") without wildcards and without
//   "." or ".." parts; a "File" "Delete" Pattern is a plain file name; a folder mask names no folder;
// - "DeleteAll" and "DeleteAllBelow" never take a drive root, one of the five variable folders
//   themselves, or a folder that holds one of them.
// Type/Action pairs the language does not know are never refused: they do nothing anyway.
std::string RefusalOf(std::string_view Type, std::string_view Action, const std::string& Source,
                      std::string_view Pattern, const TPathVariables& folders);

// Why the folders of a Source may not be used as they stand on disk, "" when they may: a part of
// the path that is a link (symbolic link, junction) would take the rule out of the tree it names.
// The parts of the five variable folders themselves are the system's and are not looked at; the
// Source's own last part is (for "EraseMatch" that is the INI file, where the system can tell a
// file link from a file).
std::string LinkRefusalOf(const std::string& Source, const TPathVariables& folders);

} // namespace plugins
