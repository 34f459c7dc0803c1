// Rows of SQLite databases: the run's primitive that deletes them (or, in Analyze, counts them),
// and a reader.
#include "browsers/Database.h"

#include <windows.h>

#include <sqlite3.h>

#include "platform/LongPath.h"
#include "platform/Text.h"
#include "run/Run.h"

namespace browsers {

std::string SqlitePath(const std::string& path)
{
    std::wstring wide = platform::LongWidePath(path);
    if (wide.empty())
        wide = platform::Widen(path);
    return platform::Narrow(wide, CP_UTF8);
}

} // namespace browsers

namespace {

// One connection, closed with its statements.
class TDatabase {
public:
    ~TDatabase() { Close(); }
    void Close()
    {
        if (db_)
            sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    int Open(const std::string& name, int flags)
    {
        const int rc = sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
        if (db_) {
            sqlite3_extended_result_codes(db_, 1);
            // A browser that is writing holds its lock for moments: wait that long, no longer.
            sqlite3_busy_timeout(db_, 1500);
        }
        return rc;
    }
    sqlite3* Get() const { return db_; }
    std::string Error() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

private:
    sqlite3* db_ = nullptr;
};

class TStatement {
public:
    TStatement(sqlite3* db, const std::string& sql) { rc_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr); }
    ~TStatement() { sqlite3_finalize(stmt_); }
    int Prepared() const { return rc_; }
    int Step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// Runs one statement to its end; SQLITE_OK when it ran.
int Execute(sqlite3* db, const std::string& sql)
{
    TStatement statement(db, sql);
    if (statement.Prepared() != SQLITE_OK)
        return statement.Prepared();
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The first column of the statement's first row as text ("" when none).
std::string FirstText(sqlite3* db, const std::string& sql, int& rc)
{
    TStatement statement(db, sql);
    if ((rc = statement.Prepared()) != SQLITE_OK)
        return {};
    rc = statement.Step();
    std::string text;
    if (rc == SQLITE_ROW) {
        if (const unsigned char* value = sqlite3_column_text(statement.Get(), 0))
            text = reinterpret_cast<const char*>(value);
        rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
        rc = SQLITE_OK;
    }
    return text;
}

bool TableExists(sqlite3* db, std::string_view table)
{
    TStatement statement(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (statement.Prepared() != SQLITE_OK)
        return false;
    sqlite3_bind_text(statement.Get(), 1, table.data(), int(table.size()), SQLITE_TRANSIENT);
    return statement.Step() == SQLITE_ROW;
}

// Whether a companion file ("-wal", "-journal") with something in it lies beside the database.
bool HasCompanion(const std::string& path, const char* suffix)
{
    return platform::FileSizeAt(path + suffix) > 0;
}

// The URI that opens a database read-only. `immutable`: as a file nobody changes meanwhile (no
// lock taken, no companion file made); never with a write-ahead log beside it (a browser running,
// or one that did not close), which is read too and needs its index file. Otherwise the
// connection takes its locks as every reader does.
std::string ReadOnlyUri(const std::string& path, bool immutable)
{
    std::string uri = "file:";
    for (const char c : browsers::SqlitePath(path)) {
        if (c == '?' || c == '#' || c == '%') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(unsigned char)c >> 4];
            uri += kHex[(unsigned char)c & 15];
        } else {
            uri += c;
        }
    }
    return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

bool Busy(int rc)
{
    rc &= 0xff;
    return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
}

bool Damaged(int rc)
{
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// The result for a failed step: in use, damaged, or failed, with SQLite's words.
TRun::TRowsResult Failure(int rc, const TDatabase& db)
{
    TRun::TRowsResult result;
    result.State = Busy(rc) ? TRun::TRowsResult::InUse : Damaged(rc) ? TRun::TRowsResult::Damaged
                                                                      : TRun::TRowsResult::Failed;
    result.Why = db.Get() ? db.Error() : sqlite3_errstr(rc);
    return result;
}

// kept(x): the run's predicate, for the statements' conditions.
void KeptFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* kept = static_cast<const std::function<bool(std::string_view)>*>(sqlite3_user_data(context));
    const unsigned char* text = sqlite3_value_text(values[0]);
    const int size = sqlite3_value_bytes(values[0]);
    const bool keep = text && *kept &&
                      (*kept)(std::string_view(reinterpret_cast<const char*>(text), size_t(size)));
    sqlite3_result_int(context, keep ? 1 : 0);
}

std::string Condition(const TRun::TRowChange& change)
{
    return change.Where.empty() ? std::string() : " WHERE " + change.Where;
}

} // namespace

std::optional<std::vector<std::string>> browsers::ReadColumn(const std::string& database, const std::string& query)
{
    if (platform::FileAttributes(database) == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    TDatabase db;
    if (db.Open(ReadOnlyUri(database, !HasCompanion(database, "-wal")), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI) !=
        SQLITE_OK)
        return std::nullopt;
    TStatement statement(db.Get(), query);
    if (statement.Prepared() != SQLITE_OK)
        return std::nullopt;
    std::vector<std::string> texts;
    int rc;
    while ((rc = statement.Step()) == SQLITE_ROW) {
        const unsigned char* value = sqlite3_column_text(statement.Get(), 0);
        texts.emplace_back(value ? reinterpret_cast<const char*>(value) : "");
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    return texts;
}

TRun::TRowsResult TRun::ChangeRows(const std::string& database, const std::vector<TRowChange>& changes,
                                   const std::function<bool(std::string_view)>& kept)
{
    TRowsResult result;
    const DWORD attributes = platform::FileAttributes(database);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return result; // Missing
    ShowProgress(database);
    // The file is checked as it stands, read-only, before anything may change it: opened for
    // writing, SQLite would first play back (or drop) a journal beside it, and a damaged file is
    // to stay as it was, its companions too. Without a journal or a log beside it nobody is
    // writing it, and it is read as a file that does not change: no lock, no companion file.
    // Analyze counts on this connection.
    const bool immutable =
        !HasCompanion(database, "-wal") && (SimulateOnly || !HasCompanion(database, "-journal"));
    TDatabase db;
    int rc = db.Open(ReadOnlyUri(database, immutable), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    if (rc != SQLITE_OK)
        return Failure(rc, db);
    // A damaged file is left as it is: deleting rows from it could lose what it still holds.
    const std::string check = FirstText(db.Get(), "PRAGMA quick_check", rc);
    if (rc != SQLITE_OK)
        return Failure(rc, db);
    if (check != "ok") {
        result.State = TRowsResult::Damaged;
        result.Why = check;
        return result;
    }
    // The connection that changes the rows holds its locks until it closes and keeps the log's
    // index in its own memory, with no shared-memory file: a browser that has the file open
    // makes it fail as "in use".
    if (!SimulateOnly) {
        db.Close();
        if ((rc = db.Open(browsers::SqlitePath(database), SQLITE_OPEN_READWRITE)) != SQLITE_OK ||
            (rc = Execute(db.Get(), "PRAGMA locking_mode = EXCLUSIVE")) != SQLITE_OK)
            return Failure(rc, db);
    }
    rc = sqlite3_create_function(db.Get(), "kept", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                 const_cast<std::function<bool(std::string_view)>*>(&kept), &KeptFunction, nullptr,
                                 nullptr);
    if (rc != SQLITE_OK)
        return Failure(rc, db);

    if (SimulateOnly) {
        for (const TRowChange& change : changes) {
            if (!change.Counted || !change.Set.empty() || !TableExists(db.Get(), change.Table))
                continue;
            const std::string count =
                FirstText(db.Get(), "SELECT count(*) FROM \"" + std::string(change.Table) + "\"" + Condition(change), rc);
            if (rc != SQLITE_OK)
                return Failure(rc, db);
            result.Rows += std::stoll(count.empty() ? "0" : count);
        }
        result.State = TRowsResult::Done;
        return result;
    }

    // Deleted rows are overwritten with zeros; a rollback journal is emptied, not left beside
    // the file with the old pages in it.
    Execute(db.Get(), "PRAGMA secure_delete = ON");
    const std::string mode = platform::Lower(FirstText(db.Get(), "PRAGMA journal_mode", rc));
    if (rc != SQLITE_OK)
        return Failure(rc, db);
    const bool wal = mode == "wal";
    if (!wal && mode != "memory" && mode != "off")
        Execute(db.Get(), "PRAGMA journal_mode = TRUNCATE");
    if ((rc = Execute(db.Get(), "BEGIN IMMEDIATE")) != SQLITE_OK)
        return Failure(rc, db);
    for (const TRowChange& change : changes) {
        if (!TableExists(db.Get(), change.Table))
            continue;
        const std::string table = "\"" + std::string(change.Table) + "\"";
        rc = Execute(db.Get(), change.Set.empty() ? "DELETE FROM " + table + Condition(change)
                                                  : "UPDATE " + table + " SET " + std::string(change.Set) +
                                                        Condition(change));
        if (rc != SQLITE_OK) {
            TRowsResult failed = Failure(rc, db);
            Execute(db.Get(), "ROLLBACK");
            return failed;
        }
        if (change.Counted && change.Set.empty())
            result.Rows += sqlite3_changes64(db.Get());
    }
    if ((rc = Execute(db.Get(), "COMMIT")) != SQLITE_OK) {
        TRowsResult failed = Failure(rc, db);
        Execute(db.Get(), "ROLLBACK");
        return failed;
    }
    result.State = TRowsResult::Done;
    // With secure erase chosen the file is rebuilt: no free page, no trace of the old layout.
    if (!Options.Checked("radioNormalDelete") && result.Rows > 0)
        Execute(db.Get(), "VACUUM");
    // The log's pages go into the file and the log is emptied: no old page stays beside it.
    if (wal)
        Execute(db.Get(), "PRAGMA wal_checkpoint(TRUNCATE)");
    return result;
}
