// The database's floor under Wine: the statements of a file run on a database by the SQLite that
// Kelvaro is built with, in a program that does nothing else; prints the seconds they took.
//
//   bench_browsers_sql.exe DATABASE STATEMENTS
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sqlite3.h>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::ifstream file(argv[2], std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    const std::string statements = text.str();
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, statements.c_str(), nullptr, nullptr, &error);
    sqlite3_close(db);
    QueryPerformanceCounter(&t1);
    if (rc != SQLITE_OK) {
        std::fprintf(stderr, "bench_browsers_sql: %s\n", error ? error : sqlite3_errstr(rc));
        return 1;
    }
    std::printf("%.3f\n", double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart));
    return 0;
}
