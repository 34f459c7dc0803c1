#pragma once
// TUrlCache: the current user's WinInet URL cache, walked entry by entry. wininet.dll is loaded
// for the object's life only: while it is loaded, WinInet keeps the cache's INDEX.DAT files
// mapped (and so open) in this process, and a removal of them or of their folders later in the
// run, or in the next run, would fail on the program's own handles.

#include <windows.h>

#include <string>
#include <vector>

class TUrlCache {
public:
    // Loads wininet.dll when the user has a cache (Exists).
    TUrlCache();
    ~TUrlCache();
    TUrlCache(const TUrlCache&) = delete;
    TUrlCache& operator=(const TUrlCache&) = delete;

    // True when the current user has a URL cache: every container's INDEX.DAT (content, cookies,
    // history; up to Windows 7, and under Wine), or the database that holds them all since
    // Windows 8. A walk opens every container and makes one that is missing (its folder, its
    // INDEX.DAT, its cache folders): a user without a cache, or with only the containers that
    // WinInet made on their first use, gets none made by the program.
    static bool Exists();
    // True when there is a cache, and wininet.dll with its cache functions was found.
    bool Available() const { return module_ != nullptr; }
    // Starts the walk (First) or goes on with it (Next): true when an entry was read; `url` is its
    // source URL (empty for an entry without one). Each entry is asked for twice, its size first;
    // the walk ends at the first entry that cannot be read.
    bool First(std::string& url);
    bool Next(std::string& url);
    // Deletes the entry of `url` from the cache; true when WinInet says it is deleted.
    bool Delete(const std::string& url);

private:
    using TFindFirst = HANDLE(WINAPI*)(LPCSTR, void*, LPDWORD);
    using TFindNext = BOOL(WINAPI*)(HANDLE, void*, LPDWORD);
    using TFindClose = BOOL(WINAPI*)(HANDLE);
    using TDelete = BOOL(WINAPI*)(LPCSTR);
    HMODULE module_ = nullptr;
    TFindFirst findFirst_ = nullptr;
    TFindNext findNext_ = nullptr;
    TFindClose findClose_ = nullptr;
    TDelete delete_ = nullptr;
    HANDLE search_ = nullptr;
    std::vector<BYTE> buffer_;
    std::string SourceUrl() const; // of the entry in buffer_
};
