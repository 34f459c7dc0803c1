#pragma once
// The rule language of plugins: a rule text read once into a TRule, root-key names, path
// variables, INI key patterns, and the checks that keep a rule inside the folders it names. The
// interpreter (RunRegistryRule, RunFileRule) and the plugin check work on the same TRule.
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

// What a rule does: its Type and Action together (case counts). None for a pair the language
// does not know, or one of the other section's: such a rule does nothing.
enum class TRuleAct {
    None,
    // [Registry]
    DeleteKey,            // Key, Delete: the key SubKey, with everything below it
    DeleteMatchingKeys,   // KeyList, DeleteMatch: SubKey's sub-keys whose names hold Pattern
    DeleteValue,          // Value, Delete: SubKey's value Pattern
    DeleteMatchingValues, // ValueList, DeleteMatch: SubKey's values whose names hold Pattern
    // [File/Folder]
    DeleteOneFile,        // File, Delete: the file Pattern in Source
    EraseIniKey,          // File, EraseMatch: the key Pattern names in the INI file Source
    DeleteFolder,         // Folder, DeleteAll: Source's files of the mask Pattern, then Source itself
    DeleteFolderContents, // Folder, DeleteAllBelow: Source's files of the mask and its sub-folders
    DeleteMatch,          // Folder, DeleteMatch: Source's files of the mask
    DeleteMatchWithinSub, // Folder, DeleteMatchWithinSub: the files of the mask in Source's whole tree
};

// One rule, read once. The fields are what ReadRuleValue reads (a field the rule lacks reads as
// the rule's first value); the rest is what they say.
struct TRule {
    std::string RootKey, SubKey, Source, Type, Action, Pattern;
    HKEY Root = HKEY_CURRENT_USER; // RootKey's key
    bool RootNamed = false;        // RootKey names one of the five (Root is HKEY_CURRENT_USER otherwise)
    std::string Key;               // SubKey without one leading backslash
    std::string Path;              // Source with its path variables replaced
    TRuleAct Act = TRuleAct::None;

    bool ActsOnFiles() const { return Act >= TRuleAct::DeleteOneFile; }
    bool IsFolderRule() const { return Act >= TRuleAct::DeleteFolder; }
    // DeleteAll and DeleteAllBelow: everything below Source goes.
    bool TakesWholeTree() const { return Act == TRuleAct::DeleteFolder || Act == TRuleAct::DeleteFolderContents; }
};

// A rule of the [Registry] section, and one of the [File/Folder] section (its Source expanded
// with `folders`).
TRule ReadRegistryRule(std::string_view RuleText);
TRule ReadFileRule(std::string_view RuleText, const TPathVariables& folders);

// Why a file or folder rule may not run, "" when it may. A plugin is code from outside, so its
// paths (Path) are held to what they say:
// - every Source is a full path ("C:\..." or "\\server\share\...") without wildcards and without
//   "." or ".." parts; a "File" "Delete" Pattern is a plain file name; a folder mask names no folder;
// - "DeleteAll" and "DeleteAllBelow" never take a drive root, one of the five variable folders
//   themselves, or a folder that holds one of them.
// A rule that does nothing (no file or folder act) is never refused.
std::string RefusalOf(const TRule& rule, const TPathVariables& folders);

// Why the folders of a Source may not be used as they stand on disk, "" when they may: a part of
// the path that is a link (symbolic link, junction) would take the rule out of the tree it names.
// The parts of the five variable folders themselves are the system's and are not looked at; the
// Source's own last part is (for "EraseMatch" that is the INI file, where the system can tell a
// file link from a file).
std::string LinkRefusalOf(const std::string& Source, const TPathVariables& folders);

} // namespace plugins
