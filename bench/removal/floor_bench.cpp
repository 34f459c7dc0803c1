// The floor: the least a Windows program can do to remove a tree. One search per directory of
// the current path, DeleteFileA per file, RemoveDirectoryA per emptied directory; prints the
// seconds it took and the number of files removed.
//
// With --safe each file goes by the delete that never follows a link, and nothing more: opened
// exclusively as itself, the handle's way checked (platform::TLinkCheck, under Wine the name of
// the handle against its folder's), marked for deletion and closed.
//
//   bench_removal_floor.exe [--safe] TREE
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/Links.h"

static long long files = 0;
static bool safe = false;

static bool DeleteSafely(const std::string& path)
{
    static platform::TLinkCheck links;
    const platform::THandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                             nullptr));
    if (!file || links.LeadsElsewhere(file.Get(), path, [] { return false; }))
        return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
}

static void Remove(std::string& path)
{
    const size_t length = path.size();
    path += "\\*";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileExA(path.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const char* name = entry.cFileName;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            path.resize(length + 1);
            path += name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                Remove(path);
            else if (safe ? DeleteSafely(path) : DeleteFileA(path.c_str()))
                ++files;
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    path.resize(length);
    RemoveDirectoryA(path.c_str());
}

int main(int argc, char** argv)
{
    safe = argc > 2 && std::string(argv[1]) == "--safe";
    if (argc < 2 + safe)
        return 2;
    const char* root = argv[1 + safe];
    std::string tree = root;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    Remove(tree);
    QueryPerformanceCounter(&t1);
    const bool gone = GetFileAttributesA(root) == INVALID_FILE_ATTRIBUTES;
    std::printf("%.3f %lld %s\n", double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart), files, gone ? "gone" : "left");
    return gone ? 0 : 1;
}
