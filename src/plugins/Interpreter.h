#pragma once
// The rule interpreter: runs a plugin's rules through a run's removal contract.

#include <string>

#include <vector>

#include "plugins/Rules.h"
#include "run/Run.h"

namespace plugins {

// Runs the plugin file's registry rules, then its file and folder rules, under its name. False
// when it did not run because the program its Detect names is not on this PC (Analyze says so
// in one line; a cleanup says nothing).
bool RunPlugin(TRun& run, const std::string& pluginPath);
// One rule text (plugins/Rules.h); a rule that would leave the folders it names is refused
// with one line saying why.
void RunRegistryRule(TRun& run, const std::string& ruleText);
void RunFileRule(TRun& run, const std::string& ruleText);
// One file or folder rule over one folder its Source names (no variable, no wildcard left).
void RunFileRuleIn(TRun& run, const std::string& ruleText, const TRule& rule, const TPathVariables& folders);
// Removes what the walk finds with the cleaners' lines, files the user keeps aside
// (cleaners::KeptUserFile, with the folders that hold them); false when a file was left or
// kept, or a cancel stopped it.
bool SweepFolderFiles(TRun& run, const std::string& folder, const std::string& mask, bool removeSubFolders,
                      bool recursive, const TRun::TRemovalTexts& texts);
// The same with several masks (what each finds, together) and Keep masks (KeptByMasks), whose
// items stay with every folder that holds one; false when something was kept.
bool SweepFolderFiles(TRun& run, const std::string& folder, const std::vector<std::string>& masks,
                      const std::vector<std::string>& keep, bool removeSubFolders, bool recursive,
                      const TRun::TRemovalTexts& texts);

} // namespace plugins
