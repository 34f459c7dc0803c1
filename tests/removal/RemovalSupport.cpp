/*
 * Test helpers for file removal: a second copy of the test executable that holds a file open
 * without sharing, symbolic links to files and directories, and reading and pruning the registry
 * list of deletions scheduled for the next start. FileHolder and HoldFileMain work as a pair
 * through two named manual-reset events and the parent's process id. Under Wine, links are made
 * and removed by Unix ln and unlink started from /bin, and the results are polled with Eventually
 * because no handle is left to wait on. ScheduledDeletions and UnscheduleBelow both parse through
 * ReadPending. UnscheduleBelow writes the kept entries back in the same pair layout.
 */
#include "RemovalSupport.h"

#include <cstdlib>

namespace removal_test {

namespace {

// Key under HKEY_LOCAL_MACHINE that holds the pending rename list; ReadPending opens it for
// reading and UnscheduleBelow opens it for writing.
constexpr char kSessionManager[] = "System\\CurrentControlSet\\Control\\Session Manager";
constexpr char kPending[] = "PendingFileRenameOperations";

// Wine is recognised by the wine_get_version export in ntdll; on Windows the lookup gives null.
bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

// The Unix path of a Windows path under Wine, or "" when it lies outside the sandbox: a test
// never makes or removes a link anywhere else.
std::string SandboxUnixPath(const std::string& path)
{
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    // Looked up at run time so the same binary still runs on Windows, where the export is absent
    // and the function returns an empty string.
    auto toUnix = reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    // An unset or empty sandbox variable means that no path counts as inside the sandbox.
    const char* sandbox = getenv("KELVARO_SANDBOX");
    if (!toUnix || !sandbox || !*sandbox)
        return {};
    std::wstring wide(path.size(), L'\0');
    // The buffer is first sized to the byte count, then shrunk to the count MultiByteToWideChar
    // reports; a failed conversion reports 0 and leaves an empty string.
    wide.resize(size_t(MultiByteToWideChar(CP_ACP, 0, path.data(), int(path.size()), wide.data(), int(wide.size()))));
    char* unixPath = toUnix(wide.c_str());
    if (!unixPath)
        return {};
    std::string result(unixPath);
    // The result is copied before the buffer goes back to the process heap, which is where this
    // code expects it to have been allocated.
    HeapFree(GetProcessHeap(), 0, unixPath);
    // The trailing slash stops a sibling from passing the prefix test, and a path holding /../ is
    // refused. Example: with root /tmp/s, /tmp/s/a passes, while /tmp/sx/a and /tmp/s/../b both
    // give "".
    const std::string root = std::string(sandbox) + "/";
    if (result.rfind(root, 0) != 0 || result.find("/../") != std::string::npos)
        return {};
    return result;
}

// Starts a Unix program from /bin (Wine runs it by its \\?\unix\ name). Wine gives no handle to
// wait on for a Unix process, so the caller polls for the effect.
bool StartUnix(const std::string& program, const std::vector<std::string>& args)
{
    // Each argument is wrapped in double quotes so that a path with spaces stays one argument.
    std::string line = "\"\\\\?\\unix\\bin\\" + program + "\"";
    for (const std::string& a : args)
        line += " \"" + a + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // line.data() is passed because CreateProcessA needs a writable command line.
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    // Nothing waits on the process, so both handles are closed at once; null or invalid handles
    // are skipped.
    for (HANDLE h : {process.hThread, process.hProcess})
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    return true;
}

// Waits up to five seconds for a condition to hold.
template <class Condition>
bool Eventually(Condition condition)
{
    // 250 polls 20 ms apart make the five seconds. The final call of condition decides the result,
    // so a condition that turns true during the last sleep still counts.
    for (int i = 0; i < 250 && !condition(); ++i)
        Sleep(20);
    return condition();
}

bool IsDirectoryLink(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    // Both attributes are required, so a plain directory at the path does not count as a link.
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A missing key or value, or an empty value, gives an empty vector; otherwise the count is made
// even so callers can step through it in pairs.
std::vector<std::string> ReadPending()
{
    std::vector<std::string> parts;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return parts;
    DWORD type = 0, size = 0;
    // This first call passes no buffer and only learns the size in bytes.
    if (RegQueryValueExA(key, kPending, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
        std::string data(size, '\0');
        if (RegQueryValueExA(key, kPending, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
            ERROR_SUCCESS) {
            // The string is cut to the size the second call reports, which can be smaller than the
            // size from the first call.
            data.resize(size);
            // Pairs of (source, destination); an empty destination means "delete", so the list
            // holds empty strings and is split on every NUL, not read up to the first empty one.
            while (!data.empty() && data.back() == '\0')
                data.pop_back();
            // Example: "a\0\0b\0c\0\0" is trimmed to "a\0\0b\0c", and the loop yields "a", "",
            // "b", "c". The <= test also turns an all-NUL value into one empty part.
            size_t start = 0;
            while (start <= data.size()) {
                size_t end = data.find('\0', start);
                if (end == std::string::npos)
                    end = data.size();
                parts.push_back(data.substr(start, end - start));
                start = end + 1;
            }
            // Trimming also drops the empty destination of a final delete pair. For example,
            // "x\0\0" leaves the single part "x", and its empty destination is restored here.
            if (parts.size() % 2)
                parts.push_back({});
        }
    }
    RegCloseKey(key);
    return parts;
}

std::string StripNtPrefix(const std::string& name)
{
    return name.rfind("\\??\\", 0) == 0 ? name.substr(4) : name;
}

} // namespace

// Child side of FileHolder. Exit code 2 means too few arguments, 3 means the file could not be
// opened, and 4 means an event or the parent could not be opened.
int HoldFileMain(int argc, char** argv)
{
    // --hold-file PATH EVENT-NAME PARENT-PID
    if (argc < 5)
        return 2;
    // Share mode 0 makes every other open of the file fail while this handle lives.
    HANDLE file = CreateFileA(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 3;
    const std::string name = argv[3];
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, (name + "-ready").c_str());
    HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, (name + "-release").c_str());
    // Waiting on the parent lets the child end if the test process dies without signaling release.
    HANDLE parent = OpenProcess(SYNCHRONIZE, FALSE, DWORD(strtoul(argv[4], nullptr, 10)));
    if (!ready || !release || !parent)
        return 4;
    // Signaled only once the file is open, so ready tells the parent the file is held.
    SetEvent(ready);
    // Until released, or until the test process is gone, whichever comes first.
    HANDLE waits[] = {release, parent};
    // The wait lasts at most 120 seconds; the file is closed whichever way it ends.
    WaitForMultipleObjects(2, waits, FALSE, 120000);
    CloseHandle(file);
    return 0;
}

FileHolder::FileHolder(const std::string& path)
{
    // The process id and a per-process counter give each live holder its own pair of event names.
    static int counter = 0;
    const std::string name =
        "kelvaro-removal-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    // Both events are manual-reset and unsignaled, and they exist before the child starts so that
    // its OpenEventA finds them.
    ready_ = CreateEventA(nullptr, TRUE, FALSE, (name + "-ready").c_str());
    release_ = CreateEventA(nullptr, TRUE, FALSE, (name + "-release").c_str());
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // Arguments follow the order in which HoldFileMain reads argv: the flag, the path, the event
    // base name, then this process id.
    std::string line = std::string("\"") + exe + "\" " + kHoldArgument + " \"" + path + "\" " + name + " " +
                       std::to_string(GetCurrentProcessId());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    if (!ready_ || !release_ ||
        !CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        return;
    // Waiting on the child as well ends the wait if the child exits early, for example when it
    // cannot open the file; holding_ is true only when ready fired first.
    HANDLE waits[] = {ready_, process_.hProcess};
    holding_ = WaitForMultipleObjects(2, waits, FALSE, 30000) == WAIT_OBJECT_0;
}

// Signals release, waits up to 30 seconds for the child to close the file and exit, then closes
// the handles; members that the constructor left null are skipped.
FileHolder::~FileHolder()
{
    if (release_)
        SetEvent(release_);
    if (process_.hProcess) {
        WaitForSingleObject(process_.hProcess, 30000);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    for (HANDLE h : {ready_, release_})
        if (h)
            CloseHandle(h);
}

// Makes a symbolic link: Windows' own, or under Wine a Unix link made from the Linux side (Wine
// makes none). Sets unixLink for the removal, or why when it could not be started.
static void MakeLink(const std::string& link, const std::string& target, DWORD flags, std::string& unixLink,
                     std::string& why)
{
    // The result of CreateSymbolicLinkA is not checked here; the constructors learn of failure by
    // polling for the link.
    if (!UnderWine()) {
        constexpr DWORD kUnprivileged = 0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
        CreateSymbolicLinkA(link.c_str(), target.c_str(), flags | kUnprivileged);
        return;
    }
    unixLink = SandboxUnixPath(link);
    const std::string unixTarget = SandboxUnixPath(target);
    if (unixLink.empty() || unixTarget.empty())
        why = "the link or its target lies outside the sandbox";
    else if (!StartUnix("ln", {"-s", unixTarget, unixLink}))
        why = "ln could not be started";
}

DirectoryLink::DirectoryLink(std::string link, const std::string& target) : link_(std::move(link))
{
    MakeLink(link_, target, SYMBOLIC_LINK_FLAG_DIRECTORY, unixLink_, why_);
    if (!why_.empty())
        return;
    // Polls because under Wine the link comes from a separate process that has not finished when
    // StartUnix returns.
    Eventually([&] { return IsDirectoryLink(link_); });
    ok_ = IsDirectoryLink(link_);
    if (!ok_)
        why_ = "no link to a directory appeared at " + link_;
}

std::string UnixPathInSandbox(const std::string& path)
{
    return SandboxUnixPath(path);
}

bool StartUnixProgram(const std::string& program, const std::vector<std::string>& args)
{
    return StartUnix(program, args);
}

FileLink::FileLink(std::string link, const std::string& target) : link_(std::move(link))
{
    MakeLink(link_, target, 0, unixLink_, why_);
    if (!why_.empty())
        return;
    // Only existence is checked, because under Wine a Unix file link shows as a plain file rather
    // than a reparse point.
    Eventually([&] { return testing_support::Exists(link_); });
    ok_ = testing_support::Exists(link_);
    if (!ok_)
        why_ = "no link appeared at " + link_;
}

// Under Wine with no Unix path, nothing is removed at all.
FileLink::~FileLink()
{
    // The link only: under Wine DeleteFileA on a Unix link deletes its target.
    if (!unixLink_.empty()) {
        // Waits for the link to disappear, because unlink runs in its own process.
        if (StartUnix("unlink", {unixLink_}))
            Eventually([&] { return !testing_support::Exists(link_); });
    } else if (!UnderWine()) {
        DeleteFileA(link_.c_str());
    }
}

DirectoryLink::~DirectoryLink()
{
    // The link only: under Wine RemoveDirectoryA on a Unix link would act on its target.
    if (!unixLink_.empty()) {
        if (StartUnix("unlink", {unixLink_}))
            Eventually([&] { return !testing_support::Exists(link_); });
    }
    else if (!UnderWine())
        RemoveDirectoryA(link_.c_str());
}

bool ReadOnlyRefusesWriting()
{
    // Computed once per process: a probe file is made read-only and then opened for writing, and
    // the answer is whether that open fails.
    static const bool refuses = [] {
        testing_support::TempDir dir;
        const std::string probe = dir / "read-only probe";
        testing_support::WriteText(probe, "p");
        SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        // Read-only is cleared again, leaving the probe an ordinary file.
        SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        return file == INVALID_HANDLE_VALUE;
    }();
    return refuses;
}

bool MakeFile(const std::string& path, size_t size, char fill)
{
    return testing_support::WriteText(path, std::string(size, fill));
}

unsigned long long SizeOf(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return 0;
    // Joins the two 32-bit halves; for example, high 1 and low 5 give 4294967301. A path that
    // cannot be queried reads as 0, the same as an empty file.
    return (unsigned long long)data.nFileSizeHigh << 32 | data.nFileSizeLow;
}

std::vector<std::string> ScheduledDeletions()
{
    std::vector<std::string> files;
    const std::vector<std::string> parts = ReadPending();
    // Collects the sources of pairs whose destination is empty, since an empty destination marks a
    // deletion.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        if (parts[i + 1].empty())
            files.push_back(StripNtPrefix(parts[i]));
    return files;
}

void UnscheduleBelow(const std::string& folder)
{
    const std::vector<std::string> parts = ReadPending();
    std::string kept;
    bool changed = false;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        // A plain string-prefix match on the stripped source, so folder must be given as a Win32
        // path.
        if (StripNtPrefix(parts[i]).rfind(folder, 0) == 0) {
            changed = true;
            continue;
        }
        // Kept pairs go back exactly as stored, prefix included, each string ending in its own NUL
        // so that empty destinations survive.
        kept.append(parts[i]).push_back('\0');
        kept.append(parts[i + 1]).push_back('\0');
    }
    if (!changed)
        return;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    // When nothing is kept, the value is deleted instead of being written with nothing in it.
    if (kept.empty()) {
        RegDeleteValueA(key, kPending);
    } else {
        // This extra NUL ends the REG_MULTI_SZ list, after the last string's own terminator.
        kept.push_back('\0');
        RegSetValueExA(key, kPending, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kept.data()), DWORD(kept.size()));
    }
    RegCloseKey(key);
}

} // namespace removal_test
