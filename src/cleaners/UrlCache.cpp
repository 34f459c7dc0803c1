/*
 * Checks that the current user's URL cache exists on disk, then loads WinInet and looks up its
 * cache-walking and delete functions by name. When no cache exists, nothing is loaded. First and
 * Next share one search handle and one byte buffer. Each call asks for the entry's size with a
 * null buffer, resizes the buffer, reads the entry into it, and copies out the source URL.
 */
#include "cleaners/UrlCache.h"

#include <shlobj.h>
#include <wininet.h>

#include "platform/LongPath.h"

namespace {

// Where the containers keep their files, by the folders WinInet takes them from.
const struct {
    // A CSIDL given to SHGetFolderPathA; file is appended to the returned path, so it starts with
    // a backslash.
    int folder;
    const char* file;
} kContainers[] = {
    {CSIDL_INTERNET_CACHE, "\\Content.IE5\\index.dat"},
    {CSIDL_COOKIES, "\\index.dat"},
    {CSIDL_HISTORY, "\\History.IE5\\index.dat"},
};
const char kDatabase[] = "\\Microsoft\\Windows\\WebCache\\WebCacheV01.dat";

bool IsFile(int folder, const char* file)
{
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK)
        return false;
    const DWORD attributes = platform::FileAttributes(std::string(path) + file);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Casts through void* so that the FARPROC from GetProcAddress can become any function-pointer
// type; a missing export gives a null T.
template <typename T>
T Function(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

} // namespace

bool TUrlCache::Exists()
{
    // The single database is enough; otherwise all three containers must exist, and any one
    // missing makes the answer false.
    if (IsFile(CSIDL_LOCAL_APPDATA, kDatabase))
        return true;
    for (const auto& container : kContainers)
        if (!IsFile(container.folder, container.file))
            return false;
    return true;
}

TUrlCache::TUrlCache()
{
    if (!Exists())
        return;
    module_ = LoadLibraryA("wininet.dll");
    if (!module_)
        return;
    findFirst_ = Function<TFindFirst>(module_, "FindFirstUrlCacheEntryA");
    findNext_ = Function<TFindNext>(module_, "FindNextUrlCacheEntryA");
    findClose_ = Function<TFindClose>(module_, "FindCloseUrlCache");
    delete_ = Function<TDelete>(module_, "DeleteUrlCacheEntryA");
    // One missing export unloads the library, so Available is false and First and Delete return
    // before any call.
    if (!findFirst_ || !findNext_ || !findClose_ || !delete_) {
        FreeLibrary(module_);
        module_ = nullptr;
    }
}

TUrlCache::~TUrlCache()
{
    // The search is closed before FreeLibrary, because findClose_ points into that library.
    if (search_)
        findClose_(search_);
    // Nothing else of the program loads WinInet: the library goes, and with it the mappings of
    // the INDEX.DAT files.
    if (module_)
        FreeLibrary(module_);
}

std::string TUrlCache::SourceUrl() const
{
    // buffer_ holds the entry header followed by the strings its pointers reach, so the URL is
    // read before buffer_ is reassigned.
    const auto* entry = reinterpret_cast<const INTERNET_CACHE_ENTRY_INFOA*>(buffer_.data());
    return entry->lpszSourceUrlName ? entry->lpszSourceUrlName : "";
}

bool TUrlCache::First(std::string& url)
{
    if (!module_ || search_)
        return false;
    DWORD size = 0;
    // The size probe must fail with ERROR_INSUFFICIENT_BUFFER and a nonzero size; success, any
    // other error (ERROR_NO_MORE_ITEMS included) or size 0 ends the walk.
    if (findFirst_(nullptr, nullptr, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !size)
        return false;
    buffer_.assign(size, 0);
    // This second call opens the search handle that Next and the destructor use.
    search_ = findFirst_(nullptr, buffer_.data(), &size);
    if (!search_)
        return false;
    url = SourceUrl();
    return true;
}

bool TUrlCache::Next(std::string& url)
{
    if (!search_)
        return false;
    DWORD size = 0;
    if (findNext_(search_, nullptr, &size) || GetLastError() != ERROR_INSUFFICIENT_BUFFER || !size)
        return false;
    buffer_.assign(size, 0);
    // A second failure would come back on every retry: the walk ends there.
    if (!findNext_(search_, buffer_.data(), &size))
        return false;
    url = SourceUrl();
    return true;
}

bool TUrlCache::Delete(const std::string& url)
{
    // module_ is checked first: after a failed load, delete_ is null or points into a freed
    // library.
    return module_ && delete_(url.c_str());
}
