#pragma once
// Reading the community rule database (one INI section per program: FileKeyN, RegKeyN,
// ExcludeKeyN, Detect/DetectFile, Warning) into plugins. An entry becomes a plugin only when each
// of its keys says exactly what a rule of ours says; anything that would delete more, or that the
// language cannot say, refuses the whole entry with its reason.

#include <string>
#include <string_view>
#include <vector>

namespace plugins {

struct TImportedPlugin {
    std::string Entry;    // the entry's name as the database writes it
    std::string FileName; // a file name made from it, "....plugin", unique within one import
    std::string Text;     // the plugin's plain INI text
};
struct TImportRefusal {
    std::string Entry;
    std::string Reason; // a short reason, the same text for the same kind of refusal ("RegKey ...")
    std::string Detail; // what in the entry it is about
};
struct TImportResult {
    std::vector<TImportedPlugin> Plugins;
    std::vector<TImportRefusal> Refusals;
    // "N entries written, M refused", then one line per reason with its count.
    std::string Summary() const;
};

// `source` names the database file in each plugin's [Information].
TImportResult ImportCommunityRules(std::string_view text, const std::string& source);

} // namespace plugins
