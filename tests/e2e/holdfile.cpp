// Stands in for another program in the end-to-end tests, until a stop file appears (or a minute
// has passed):
//   holdfile FILE STOPFILE           holds FILE open without sharing
//   holdfile --mutex NAME STOPFILE   owns the named mutex (another copy's cleanup run)
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const bool mutex = std::strcmp(argv[1], "--mutex") == 0;
    if (mutex && argc < 4)
        return 2;
    HANDLE h = mutex ? CreateMutexA(nullptr, TRUE, argv[2])
                     : CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == nullptr || h == INVALID_HANDLE_VALUE)
        return 1;
    std::printf("holding\n");
    std::fflush(stdout);
    const char* stop = argv[mutex ? 3 : 2];
    for (int i = 0; i < 600 && GetFileAttributesA(stop) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    if (mutex)
        ReleaseMutex(h);
    CloseHandle(h);
    return 0;
}
