// The floor: the least a Windows program can do to visit every file of a drive. One search per
// directory of the current path (FindFirstFileExA, basic information, large fetch), nothing
// else; prints the seconds it took and the number of files met.
//
//   bench_sweep_floor.exe ROOT
#include <windows.h>

#include <cstdio>
#include <string>

static long long files = 0;

static void Walk(std::string& path)
{
    const size_t length = path.size();
    path += "*";
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileExA(path.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const char* name = entry.cFileName;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                path.resize(length);
                path += name;
                path += '\\';
                Walk(path);
            } else {
                ++files;
            }
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    path.resize(length);
}

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::string root = argv[1];
    if (root.back() != '\\')
        root += '\\';
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    Walk(root);
    QueryPerformanceCounter(&t1);
    std::printf("%.3f %lld\n", double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart), files);
    return 0;
}
