#pragma once
// What the browser tests share: a run whose system folders lie in a temp folder, SQLite databases
// made and read here, and the bytes of files.

#include <gtest/gtest.h>
#include <windows.h>

#include <shlobj.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "run/Options.h"
#include "run/Run.h"

namespace browser_test {

using testing_support::MakeFolders;

// Runs SQL on a database (created when missing); fails the test on an error.
inline void Sql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

// The first column of every row, as text ("<error: ...>" when the query fails).
inline std::vector<std::string> Column(const std::string& path, const std::string& query)
{
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<error: cannot open " + path + ">"};
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        rows.push_back(std::string("<error: ") + sqlite3_errmsg(db) + ">");
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(statement, 0);
            rows.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

inline std::string Count(const std::string& path, const std::string& table, const std::string& where = "")
{
    const auto rows = Column(path, "SELECT count(*) FROM " + table + (where.empty() ? "" : " WHERE " + where));
    return rows.empty() ? "<none>" : rows[0];
}

// True when the text stands anywhere in the file's bytes.
inline bool BytesHold(const std::string& path, const std::string& text)
{
    return testing_support::ReadText(path).find(text) != std::string::npos;
}

// A run that takes nothing but what a test checks: every box unchecked, "Normal delete", its
// system folders below `root`.
struct TTestRun : TRun {
    explicit TTestRun(const std::string& root) : TRun(root + "\\Log.txt")
    {
        for (const TOptionRow& row : OptionTable())
            if (row.IsChecked())
                Options.SetChecked(row.Key, false);
        Options.SetChecked("radioNormalDelete", true);
        ComputerInfoEx.SetFolder(CSIDL_APPDATA, root + "\\AppData\\Roaming");
        ComputerInfoEx.SetFolder(CSIDL_LOCAL_APPDATA, root + "\\AppData\\Local");
        ComputerInfoEx.SetFolder(CSIDL_PROGRAM_FILES, root + "\\Program Files");
    }
    std::vector<std::string> AllLines() const { return testing_support::Lines(*this); }
    std::string Joined() const
    {
        std::string all;
        for (const std::string& line : AllLines())
            all += line + "\n";
        return all;
    }
};

} // namespace browser_test
