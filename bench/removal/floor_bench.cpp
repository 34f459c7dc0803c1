// The floor: the least a Windows program can do to remove a tree. One search per directory of
// the current path, DeleteFileA per file, RemoveDirectoryA per emptied directory; prints the
// seconds it took and the number of files removed.
//
//   bench_removal_floor.exe TREE
#include <windows.h>

#include <cstdio>
#include <string>

static long long files = 0;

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
            else if (DeleteFileA(path.c_str()))
                ++files;
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    path.resize(length);
    RemoveDirectoryA(path.c_str());
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string tree = argv[1];
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    Remove(tree);
    QueryPerformanceCounter(&t1);
    const bool gone = GetFileAttributesA(argv[1]) == INVALID_FILE_ATTRIBUTES;
    std::printf("%.3f %lld %s\n", double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart), files, gone ? "gone" : "left");
    return gone ? 0 : 1;
}
