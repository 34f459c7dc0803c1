#pragma once
// The rule interpreter: runs a plugin's rules through a run's removal contract.

#include <string>

#include "run/Run.h"

namespace plugins {

// Runs the plugin file's registry rules, then its file and folder rules, under its name.
void RunPlugin(TRun& run, const std::string& pluginPath);
// One rule text (plugins/Rules.h); a rule that would leave the folders it names is refused
// with one line saying why.
void RunRegistryRule(TRun& run, const std::string& ruleText);
void RunFileRule(TRun& run, const std::string& ruleText);
// Removes what the walk finds with the cleaners' lines, files the user keeps aside
// (cleaners::KeptUserFile, with the folders that hold them); false when a file was left or
// kept, or a cancel stopped it.
bool SweepFolderFiles(TRun& run, const std::string& folder, const std::string& mask, bool removeSubFolders,
                      bool recursive, const TRun::TRemovalTexts& texts);

} // namespace plugins
