#pragma once
// The browsers' SQLite databases: reading one without changing it. Changes go through the run
// (TRun::ChangeRows), so that an Analyze run only counts.

#include <optional>
#include <string>
#include <vector>

namespace browsers {

// The path as SQLite takes it: UTF-8, in the \\?\ form when it is long.
std::string SqlitePath(const std::string& path);

// The first column of every row the query answers, as text; nullopt when the database cannot be
// read (missing, in use, damaged). Opened read-only as an unchanging file: no byte changes.
std::optional<std::vector<std::string>> ReadColumn(const std::string& database, const std::string& query);

} // namespace browsers
