// kv: the command-line shredder that Kelvaro's secure erase runs.
//
//   kv [-p N] [-s] [-q] [-x] PATH
//
// A file is overwritten in place over its whole allocated length, pass after pass, each pass
// flushed to the disk; then it is renamed, truncated and deleted. Symbolic links and junctions
// are removed as links: kv never opens, enters or deletes what they point to.

#include <windows.h>

#include "platform/Handle.h"
#include "platform/Links.h"
#include "platform/TreeWalk.h"
#include <ntsecapi.h>  // RtlGenRandom

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

enum Exit { kErased = 0, kUsage = 1, kNotFound = 2, kNotErased = 3 };

const char kHelp[] = R"(kv - securely erase files and folders

usage: kv [-p N] [-s] [-q] [-x] PATH

  -p N    overwrite N times, 1 to 35 (default 3). The passes write the patterns
          00, FF, 55, AA, 92 49 24, 49 24 92, 24 92 49, 6D B6 DB, ... in turn;
          the last pass always writes random data.
  -s      PATH may be a folder: erase every file in it and in its sub-folders,
          then remove the emptied folders. Symbolic links and junctions inside
          are removed as links; what they point to is never opened or deleted.
  -q      quiet: print nothing per item (errors still go to stderr)
  -x      also wipe the name: rename the item several times to random names of
          the same length, then to shorter ones, before deleting it
  -h, /?  this help

Each file loses its read-only, hidden and system attributes and is opened
without sharing. Every pass overwrites its whole allocated length (the size
rounded up to the cluster) in place and is flushed to the disk; the file is
then renamed, truncated to 0 bytes and deleted. A file that another program
has open is reported and left as it is.

Exit codes:
  0  everything was erased
  1  usage error: unknown option, -p out of range, no PATH, a folder without
     -s, wildcards in PATH, or PATH is the root of a drive
  2  PATH not found
  3  some item could not be erased (in use, access denied, a link that
     cannot be removed safely, ...); each one is reported on stderr

What overwriting cannot reach: on SSDs, USB sticks and memory cards, wear
levelling and remapped blocks keep old copies that the file's sectors no
longer point to; a disk's remapped bad sectors; copies that the file system or
Windows keep elsewhere - file system journals, snapshots and Volume Shadow
Copies, System Restore points, the page file and the hibernation file;
compressed, sparse and encrypted (EFS) files, whose data the file system may
write to new clusters; earlier copies left by editors, backups and cloud sync.
For those, wipe the free space or the whole device.
)";

// Patterns of the passes before the last one, which is always random.
struct Pattern {
    unsigned char bytes[3];
    unsigned size;
};
constexpr Pattern kPatterns[] = {
    {{0x00}, 1}, {{0xFF}, 1}, {{0x55}, 1}, {{0xAA}, 1},
    {{0x92, 0x49, 0x24}, 3}, {{0x49, 0x24, 0x92}, 3}, {{0x24, 0x92, 0x49}, 3},
    {{0x6D, 0xB6, 0xDB}, 3}, {{0xB6, 0xDB, 0x6D}, 3}, {{0xDB, 0x6D, 0xB6}, 3},
    {{0x11}, 1}, {{0x22}, 1}, {{0x33}, 1}, {{0x44}, 1}, {{0x66}, 1}, {{0x77}, 1},
    {{0x88}, 1}, {{0x99}, 1}, {{0xBB}, 1}, {{0xCC}, 1}, {{0xDD}, 1}, {{0xEE}, 1},
};
constexpr int kPatternCount = sizeof kPatterns / sizeof kPatterns[0];

// Writes go out 1.5 MiB at a time: a whole number of 4 KiB pages and of 3-byte patterns, so that
// a pattern runs on unbroken from one chunk into the next.
constexpr DWORD kChunk = 3u << 19;

// xoshiro256**, seeded from the system's random generator: fast enough that a random pass costs
// no more than a fixed one.
class Random {
public:
    Random()
    {
        if (!RtlGenRandom(state_, sizeof state_)) {
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            uint64_t x = uint64_t(now.QuadPart) ^ (uint64_t(GetCurrentProcessId()) << 32);
            for (uint64_t& s : state_) {  // splitmix64
                uint64_t z = (x += 0x9E3779B97F4A7C15ull);
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                s = z ^ (z >> 31);
            }
        }
    }
    uint64_t Next()
    {
        uint64_t* s = state_;
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
    // Fills N bytes, N a multiple of 8.
    void Fill(unsigned char* p, size_t n)
    {
        for (size_t i = 0; i < n; i += 8) {
            const uint64_t v = Next();
            memcpy(p + i, &v, 8);
        }
    }

private:
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t state_[4];
};

// Symbolic links, junctions and mounted folders point at another name: kv removes them as links.
// Other reparse points (compressed, deduplicated or cloud files) hold the item's own data and are
// erased as usual.
using platform::IsLinkEntry;

struct Options {
    int passes = 3;
    bool recurse = false;
    bool quiet = false;
    bool wipeNames = false;
    std::string path;
};

class Shredder {
public:
    Shredder(const Options& options, uint64_t cluster, unsigned char* buffer)
        : options_(options), cluster_(cluster), buffer_(buffer),
          underWine_(GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr)
    {
    }

    // Erases PATH, listed with ATTRS and reparse TAG: a link, a folder (with everything in it) or a
    // file.
    bool Erase(const std::string& path, DWORD attrs, DWORD tag)
    {
        if (IsLinkEntry(attrs, tag))
            return RemoveLink(path, attrs);
        if (attrs & FILE_ATTRIBUTE_DIRECTORY)
            return EraseFolder(path, attrs);
        return EraseFile(path, attrs);
    }

private:
    static constexpr DWORD kBlocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

    bool EraseFile(const std::string& path, DWORD attrs)
    {
        // Under Wine a link to a file shows as a plain file, and its target would be overwritten.
        if (!(attrs & FILE_ATTRIBUTE_REPARSE_POINT) && platform::IsLinkAt(path, attrs))
            return RemoveLink(path, attrs);
        if ((attrs & kBlocking) && !platform::SetAttributes(path, FILE_ATTRIBUTE_NORMAL))
            return Fail(path, GetLastError());
        // No sharing: a file that someone else has open fails here, before anything is written. A
        // plain file is opened as itself (had it become a link since it was listed, the link would
        // open, not its target); one whose data sits behind a reparse point, through its filter.
        const bool plain = !(attrs & FILE_ATTRIBUTE_REPARSE_POINT);
        platform::THandle file(platform::OpenFile(path, GENERIC_WRITE, 0, OPEN_EXISTING,
                                                  FILE_FLAG_WRITE_THROUGH | (plain ? FILE_FLAG_OPEN_REPARSE_POINT : 0)));
        if (!file) {
            const DWORD error = GetLastError();
            if (attrs & kBlocking)
                platform::SetAttributes(path, attrs);  // leave it as it was found
            return Fail(path, error);
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(file.Get(), &info))
            return Fail(path, GetLastError());
        if (plain &&
            ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || platform::HandleLeadsElsewhere(file.Get(), path)))
            return Fail(path, "it became a link or reparse point while kv was at work");
        const uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        const uint64_t allocated = (size + cluster_ - 1) / cluster_ * cluster_;
        const bool ok = Overwrite(file.Get(), allocated);
        const DWORD error = GetLastError();
        file.Reset();
        if (!ok)
            return Fail(path, error);
        // Renamed before it is emptied: stopped at any point, the file is under its own name at
        // its full length, or under a random name; never an emptied file under its own name.
        const std::string renamed = Rename(path, 1);
        if (renamed != path) {
            if (const platform::THandle emptied{
                    platform::OpenFile(renamed, GENERIC_WRITE, 0, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT)})
                SetEndOfFile(emptied.Get());
        }
        if (!platform::DeleteFilePath(renamed))
            return Fail(renamed, GetLastError());  // overwritten and empty, under that name
        Report("erased", path);
        return true;
    }

    // Writes every pass over [0, LENGTH) and flushes each one to the disk.
    bool Overwrite(HANDLE file, uint64_t length)
    {
        for (int pass = 0; pass < options_.passes; ++pass) {
            const bool random = pass == options_.passes - 1 || pass >= kPatternCount;
            if (!random) {
                const Pattern& p = kPatterns[pass];
                for (DWORD i = 0; i < kChunk; ++i)
                    buffer_[i] = p.bytes[i % p.size];
            }
            LARGE_INTEGER zero{};
            if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN))
                return false;
            for (uint64_t done = 0; done < length;) {
                const DWORD n = DWORD(length - done < kChunk ? length - done : kChunk);
                if (random)
                    random_.Fill(buffer_, (n + 7) & ~7u);
                DWORD written;
                if (!WriteFile(file, buffer_, n, &written, nullptr))
                    return false;
                if (written != n) {
                    SetLastError(ERROR_WRITE_FAULT);
                    return false;
                }
                done += n;
            }
            if (!FlushFileBuffers(file))
                return false;
        }
        return true;
    }

    // Erases everything inside FOLDER, then removes FOLDER itself; a folder that keeps something
    // (reported) stays, and so do the folders that hold it.
    bool EraseFolder(const std::string& folder, DWORD attrs)
    {
        struct TErase {
            Shredder& shredder;
            std::vector<bool> erased; // one per folder on the current path: all in it erased so far
            bool done = false;        // the start folder's outcome

            platform::TWalkStep Directory(const std::string&, const WIN32_FIND_DATAA&)
            {
                erased.push_back(true);
                return platform::TWalkStep::Enter;
            }
            bool Entry(const std::string& path, const WIN32_FIND_DATAA& entry, bool link)
            {
                const bool ok = link ? shredder.RemoveLink(path, entry.dwFileAttributes)
                                     : shredder.EraseFile(path, entry.dwFileAttributes);
                erased.back() = ok && erased.back();
                return true;
            }
            void Leave(const std::string& path, DWORD attributes, DWORD error)
            {
                bool ok = erased.back();
                erased.pop_back();
                if (error)
                    ok = Fail(path, error);
                else if (ok) // what is left inside has been reported
                    ok = shredder.RemoveEmptied(path, attributes);
                if (erased.empty())
                    done = ok;
                else
                    erased.back() = ok && erased.back();
            }
        };
        TErase erase{*this, {true}};
        platform::WalkTree<char>(folder, "*", attrs, erase);
        return erase.done;
    }

    // Removes a folder emptied by EraseFolder.
    bool RemoveEmptied(const std::string& folder, DWORD attrs)
    {
        if ((attrs & kBlocking) && !platform::SetAttributes(folder, FILE_ATTRIBUTE_NORMAL))
            return Fail(folder, GetLastError());
        const std::string renamed = Rename(folder, 0);
        if (!platform::RemoveDirectoryPath(renamed))
            return Fail(renamed, GetLastError());
        Report("removed", folder);
        return true;
    }

    // A symbolic link or junction goes as a link; what it points to is never touched. Under Wine a
    // Unix symbolic link to a folder shows as a reparse point, but RemoveDirectoryA, DeleteFileA
    // and MoveFileA on it all act on its target (RemoveDirectoryA removes an empty target
    // folder), so there the link is left in place and reported.
    bool RemoveLink(const std::string& path, DWORD attrs)
    {
        if (underWine_)
            return Fail(path, "a link, left in place (under Wine it cannot be removed without touching its target)");
        const bool removed = (attrs & FILE_ATTRIBUTE_DIRECTORY) ? platform::RemoveDirectoryPath(path)
                                                                : platform::DeleteFilePath(path);
        if (!removed)
            return Fail(path, GetLastError());
        Report("link removed", path);
        return true;
    }

    // Renames PATH to random names in its folder and returns the name it ends up with: SAME_LENGTH
    // times at its own length (with -x three times, then at ever shorter lengths down to one
    // character). A rename that fails ends the sequence; the item is deleted under the name it has.
    std::string Rename(const std::string& path, int sameLength)
    {
        const size_t start = path.find_last_of('\\') + 1;
        const std::string folder = path.substr(0, start);
        const size_t length = path.size() - start;
        std::string current = path;
        auto renameTo = [&](size_t n) {
            static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
            for (int attempt = 0; attempt < 8; ++attempt) {
                std::string name = folder;
                for (size_t i = 0; i < n; ++i)
                    name += kChars[random_.Next() % 36];
                if (platform::MovePath(current, name, 0)) {
                    current = name;
                    return true;
                }
                const DWORD error = GetLastError();
                if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS)
                    return false;
            }
            return false;
        };
        if (options_.wipeNames)
            sameLength = 3;
        for (int i = 0; i < sameLength; ++i)
            if (!renameTo(length))
                return current;
        if (options_.wipeNames)
            for (size_t n = length / 2; n > 0; n /= 2)
                if (!renameTo(n))
                    break;
        return current;
    }

    void Report(const char* what, const std::string& path)
    {
        if (!options_.quiet)
            printf("%s: %s\n", what, path.c_str());
    }

    static bool Fail(const std::string& path, const char* why)
    {
        fprintf(stderr, "kv: %s: %s; not erased\n", path.c_str(), why);
        return false;
    }

    static bool Fail(const std::string& path, DWORD error)
    {
        char text[256] = "";
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION)
            strcpy(text, "in use by another program");
        else if (!FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                 sizeof text, nullptr))
            snprintf(text, sizeof text, "error %lu", error);
        text[strcspn(text, "\r\n")] = 0;
        return Fail(path, text);
    }

    const Options& options_;
    const uint64_t cluster_;
    unsigned char* const buffer_;
    const bool underWine_;
    Random random_;
};

int Usage(const char* problem)
{
    fprintf(stderr, "kv: %s (kv -h for help)\n", problem);
    return kUsage;
}

// Reads the command line into OPTIONS; returns -1 to go on, or the exit code.
int Parse(int argc, char** argv, Options& options)
{
    if (argc < 2) {
        fputs(kHelp, stdout);
        return kUsage;
    }
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if ((arg[0] != '-' && arg[0] != '/') || !arg[1]) {
            if (!options.path.empty())
                return Usage("give one PATH");
            options.path = arg;
            continue;
        }
        for (const char* c = arg + 1; *c; ++c) {
            if (*c == 'p') {  // -p N or -pN
                const char* n = c[1] ? c + 1 : (i + 1 < argc ? argv[++i] : "");
                char* end;
                const long passes = strtol(n, &end, 10);
                if (!*n || *end || passes < 1 || passes > 35)
                    return Usage("-p takes a number of passes from 1 to 35");
                options.passes = int(passes);
                break;
            }
            switch (*c) {
            case 'h': case '?': fputs(kHelp, stdout); return kErased;
            case 's': options.recurse = true; break;
            case 'q': options.quiet = true; break;
            case 'x': options.wipeNames = true; break;
            default: return Usage((std::string("unknown option -") + *c).c_str());
            }
        }
    }
    if (options.path.empty())
        return Usage("no PATH given");
    return -1;
}

int Run(int argc, char** argv)
{
    Options options;
    const int parsed = Parse(argc, argv, options);
    if (parsed >= 0)
        return parsed;

    // A quoted folder with a trailing backslash, "C:\dir\", arrives as C:\dir" (the backslash
    // escapes the quote); no Windows name holds a quote.
    if (options.path.back() == '"')
        options.path.pop_back();
    char volume[MAX_PATH];
    std::string path = platform::FullPath(options.path);
    if (path.empty())
        return Usage("PATH is not a valid path");
    while (path.size() > 3 && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    if (!GetVolumePathNameA(path.c_str(), volume, sizeof volume))
        strcpy(volume, "");
    if (_stricmp(volume, path.c_str()) == 0 || _stricmp(volume, (path + '\\').c_str()) == 0)
        return Usage("PATH is the root of a drive");

    if (path.find_first_of("*?") != std::string::npos)
        return Usage("PATH may not hold wildcards");

    WIN32_FIND_DATAA found;  // the item itself, with its reparse tag
    bool wide = false;
    if (!platform::FindFirst(path, found, 0, wide)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME ||
            error == ERROR_BAD_NETPATH || error == ERROR_INVALID_DRIVE) {
            fprintf(stderr, "kv: %s: not found\n", path.c_str());
            return kNotFound;
        }
        fprintf(stderr, "kv: %s: cannot read its attributes (error %lu)\n", path.c_str(), error);
        return kNotErased;
    }
    const DWORD attrs = found.dwFileAttributes;
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && !IsLinkEntry(attrs, found.dwReserved0) && !options.recurse)
        return Usage("PATH is a folder: add -s to erase it and everything in it");

    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters, clusters;
    uint64_t cluster = 4096;
    if (GetDiskFreeSpaceA(volume, &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        sectorsPerCluster && bytesPerSector)
        cluster = uint64_t(sectorsPerCluster) * bytesPerSector;

    auto* buffer = static_cast<unsigned char*>(VirtualAlloc(nullptr, kChunk, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!buffer) {
        fputs("kv: out of memory\n", stderr);
        return kNotErased;
    }
    Shredder shredder(options, cluster, buffer);
    const bool ok = shredder.Erase(path, attrs, found.dwReserved0);
    VirtualFree(buffer, 0, MEM_RELEASE);
    return ok ? kErased : kNotErased;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        fprintf(stderr, "kv: %s\n", e.what());
    } catch (...) {
        fputs("kv: unexpected error\n", stderr);
    }
    return kNotErased;
}
