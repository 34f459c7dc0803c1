#pragma once
// The rule language of plugins: a rule text read once into a TRule, root-key names, path
// variables, INI key patterns, and the checks that keep a rule inside the folders it names. The
// interpreter (RunRegistryRule, RunFileRule) and the plugin check work on the same TRule.
//
// A rule text is a run of fields, each written Name + ":" + one blank + value + ";", e.g.
//   Source: %AppData%\Example\Cache; Type: Folder; Action: DeleteAll; Pattern: *.*;
// A folder rule's Pattern may hold several masks, and its Keep field masks whose files stay:
//   Source: %LocalAppData%\Example\*\Cache; Type: Folder; Action: DeleteAllBelow; Pattern: *.log|*.tmp; Keep: *.ini|settings\*;

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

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

// A field that only counts where it is written as a field of its own: at the start of the text
// or after a ";" (blanks between), its name, a colon and one blank. Fields the language gained
// later (Keep) are read so: an older rule that lacks them, or names them inside a value, reads
// nothing. False when the field is not written.
bool ReadWrittenField(std::string_view FieldName, std::string_view RuleText, std::string& value);

// The folders a Source may name by variable, each without a trailing backslash ("" for one this
// PC does not have). ProgramFilesOther is the other program folder of 64-bit Windows
// ("Program Files (x86)" beside "Program Files"): a rule that names %ProgramFiles% runs in both.
struct TPathVariables {
    std::string Windows, ProgramFiles, AppData, Personal, CommonAppData;
    std::string LocalAppData, Temp, SystemDrive, Public, ProgramData, ProgramFilesOther;
};
// %Personal% is the user's profile folder, not the documents folder.
TPathVariables PathVariablesOf(const platform::TComputerInfo& info);
// The variables' names, in the order in which they are replaced.
inline constexpr std::string_view kVariableNames[] = {"%Windows%",      "%ProgramFiles%", "%AppData%",
                                                      "%Personal%",     "%CommonAppData%", "%LocalAppData%",
                                                      "%Temp%",         "%SystemDrive%",  "%Public%",
                                                      "%ProgramData%"};
// Replaces the variables of kVariableNames, in that order, every occurrence, case ignored
// (%ProgramFiles% by the first program folder).
std::string ExpandPathVariables(std::string_view Text, const TPathVariables& folders);
// The Source once per program folder when it names %ProgramFiles% and this PC has two; else once.
std::vector<std::string> ExpandSources(std::string_view Text, const TPathVariables& folders);
// The masks of a Pattern or Keep value: the texts between "|" (no file name holds one), blanks
// around each dropped, empty ones left out.
std::vector<std::string> SplitMasks(std::string_view Text);
// True when a Keep mask keeps the item at `relative` (its path below the rule's folder): a mask
// without a backslash keeps every file and folder of a matching name at any depth; a mask with
// backslashes is matched part for part from the rule's folder down. A kept folder keeps
// everything in it. Masks are read as the directory search reads them (platform/Mask.h).
bool KeptByMasks(std::string_view relative, const std::vector<std::string>& keepMasks);

// "[Section]" + two characters + "Key": the text between the first "[" and the first "]", and
// everything after the two characters that follow that "]". Without a "]" both are empty.
std::string IniSectionOf(std::string_view Pattern);
std::string IniKeyOf(std::string_view Pattern);

// Texts of the fields a rule acts on.
inline constexpr std::string_view kRegistryTypes[] = {"Key", "KeyList", "Value", "ValueList"};
inline constexpr std::string_view kRegistryActions[] = {"Delete", "DeleteMatch", "DeleteTree"};
inline constexpr std::string_view kFileActions[] = {"Delete", "EraseMatch"};
inline constexpr std::string_view kFolderActions[] = {"DeleteAll", "DeleteAllBelow", "DeleteMatch",
                                                      "DeleteMatchWithinSub"};

// What a rule does: its Type and Action together (case counts). None for a pair the language
// does not know, or one of the other section's: such a rule does nothing.
enum class TRuleAct {
    None,
    // [Registry]
    DeleteKey,            // Key, Delete: SubKey's value Pattern, as Value, Delete
    DeleteKeyTree,        // Key, DeleteTree: the key SubKey itself, with everything below it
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
    std::string Keep;              // the Keep field as written ("" without one)
    HKEY Root = HKEY_CURRENT_USER; // RootKey's key
    bool RootNamed = false;        // RootKey names one of the five (Root is HKEY_CURRENT_USER otherwise)
    std::string Key;               // SubKey without one leading backslash
    std::string Path;              // Source with its path variables replaced
    TRuleAct Act = TRuleAct::None;

    bool ActsOnFiles() const { return Act >= TRuleAct::DeleteOneFile; }
    bool IsFolderRule() const { return Act >= TRuleAct::DeleteFolder; }
    // DeleteAll and DeleteAllBelow: everything below Source goes.
    bool TakesWholeTree() const { return Act == TRuleAct::DeleteFolder || Act == TRuleAct::DeleteFolderContents; }
    // A folder rule's masks (Pattern split at "|"; one mask, as written, when it holds none) and
    // its Keep masks.
    std::vector<std::string> Masks() const;
    std::vector<std::string> KeepMasks() const { return SplitMasks(Keep); }
};

// A rule of the [Registry] section, and one of the [File/Folder] section (its Source expanded
// with `folders`).
TRule ReadRegistryRule(std::string_view RuleText);
TRule ReadFileRule(std::string_view RuleText, const TPathVariables& folders);

// Why a file or folder rule may not run, "" when it may. A plugin is code from outside, so its
// paths (Path) are held to what they say:
// - every Source is a full path ("C:\..." or "\\server\share\...") without "." or ".." parts;
//   wildcards stand only in whole folder parts below the first one under a drive root or a
//   variable folder (each such part finds one level of folders: FoldersMatching); a "File"
//   "Delete" Pattern is a plain file name; a folder mask, and a Keep mask, names no folder above
//   the rule's own;
// - "DeleteAll" and "DeleteAllBelow" never take a drive root, one of the five variable folders
//   themselves, or a folder that holds one of them.
// A rule that does nothing (no file or folder act) is never refused.
std::string RefusalOf(const TRule& rule, const TPathVariables& folders);
// True when a Source holds a wildcard part.
bool HasWildcardPart(std::string_view Source);
// The folders a Source with wildcard parts names on disk now, each part matched as the
// directory search matches it, one level per part; links among them are listed (their rule is
// then refused by LinkRefusalOf). A Source without wildcards is itself.
std::vector<std::string> FoldersMatching(const std::string& Source);

// [Information] Detect: where the program a plugin is for leaves a mark when it is installed,
// several places with "|" between them. True when one of them is there: a registry key
// ("HKEY_CURRENT_USER\Software\Example", or with the short root names HKCU, HKLM, HKU, HKCR,
// HKCC), or a file or folder (path variables and wildcard parts as in a Source, %ProgramFiles%
// both program folders; a wildcard may stand in the last part too).
bool ProgramPresent(std::string_view Detect, const TPathVariables& folders);
// The root key a Detect place names and the key below it; false for a file or folder.
bool RegistryPlace(std::string_view Place, HKEY& root, std::string& key);

// Why a registry rule may not run, "" when it may: "Key" "DeleteTree" takes a key with
// everything below it, so never a root, a key right under one, or one of the keys Windows
// itself is made of (Software\Microsoft, Software\Classes, ...).
std::string RegistryRefusalOf(const TRule& rule);

// Why the folders of a Source may not be used as they stand on disk, "" when they may: a part of
// the path that is a link (symbolic link, junction) would take the rule out of the tree it names.
// The parts of the five variable folders themselves are the system's and are not looked at; the
// Source's own last part is (for "EraseMatch" that is the INI file, where the system can tell a
// file link from a file).
std::string LinkRefusalOf(const std::string& Source, const TPathVariables& folders);

} // namespace plugins
