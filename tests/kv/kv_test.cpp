// kv.exe as Kelvaro runs it: a separate process started on files and folders in a temp folder of
// the test's own; each case checks the exit code and exactly what is left on disk afterwards.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// exitCode starts at 0xFFFFFFFF, a value no case expects (they use 0 to 3), so a process that
// never started cannot pass.
struct Result {
    DWORD exitCode = 0xFFFFFFFF;
    std::string out, err;
};

// Reads until ReadFile fails or returns 0 bytes. A pipe fails once every write end is closed, and
// a file returns 0 bytes at its end; Read uses this for files too.
std::string ReadAll(HANDLE pipe)
{
    std::string text;
    char buf[4096];
    DWORD n;
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
        text.append(buf, n);
    return text;
}

// Starts kv.exe (beside this test) with ARGS and waits for it, collecting stdout and stderr.
Result RunKv(const std::string& args)
{
    char exe[MAX_PATH];
    // kv.exe is looked for in the folder of the running test exe. If the path held no backslash,
    // npos + 1 would wrap to 0 and leave just "kv.exe".
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string kv(exe);
    kv = kv.substr(0, kv.find_last_of('\\') + 1) + "kv.exe";
    // Only the exe path is quoted here; callers quote the paths inside args themselves.
    std::string command = "\"" + kv + "\" " + args;

    // Both pipes are created inheritable, with a 64 KiB buffer size passed as a hint.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    Result result;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 16) || !CreatePipe(&errRead, &errWrite, &inherit, 1 << 16)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return result;
    }
    // The read ends are made non-inheritable, so the child gets only the write ends.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    // The child shares this process's stdin.
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi;
    const BOOL started = CreateProcessA(kv.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    // The error is saved at once, because the CloseHandle calls that follow may overwrite it.
    const DWORD startError = GetLastError();
    // The parent's own write ends must be closed now, or ReadAll would never see the pipe end and
    // would block forever.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (!started) {
        ADD_FAILURE() << "cannot start " << kv << ": error " << startError;
    } else {
        // stderr is small (a line per failed item, well within its pipe): read stdout to its end first.
        result.out = ReadAll(outRead);
        // By this point stdout has reached its end, so stderr only needs the rest of what was
        // buffered.
        result.err = ReadAll(errRead);
        // The process is waited on only after both pipes are drained.
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &result.exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    // The read ends are closed on both paths, whether the start failed or not.
    CloseHandle(outRead);
    CloseHandle(errRead);
    return result;
}

// Removes what a case left behind (plain deletes; the tests make no links).
void RemoveTree(const std::string& path)
{
    // Each child's attributes are cleared before it is removed, so read-only files and folders
    // also go. Folders are emptied first, and the folder itself goes last. On a missing path only
    // the final two calls run, and they fail quietly.
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..")
                continue;
            const std::string child = path + "\\" + name;
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(child);
            else
                DeleteFileA(child.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
}

// Relative paths of everything under ROOT, folders ending in '\', sorted.
void List(const std::string& root, const std::string& prefix, std::vector<std::string>& out)
{
    WIN32_FIND_DATAA found;
    // prefix carries the relative path down the tree, so d\sub\b is listed as "d\", "d\sub\" and
    // "d\sub\b".
    HANDLE search = FindFirstFileA((root + "\\" + prefix + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.push_back(prefix + name + "\\");
            List(root, prefix + name + "\\", out);
        } else {
            out.push_back(prefix + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

std::vector<std::string> List(const std::string& root)
{
    std::vector<std::string> out;
    List(root, "", out);
    // Sorted because FindFirstFile gives no defined order; the expected left lists are written in
    // this sorted order.
    std::sort(out.begin(), out.end());
    return out;
}

// Returns "<cannot open>" on failure, a text no Item content uses, so a comparison against it
// fails visibly.
std::string Read(const std::string& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<cannot open>";
    std::string text = ReadAll(file);
    CloseHandle(file);
    return text;
}

// One item of a case's tree: a folder when CONTENT is null.
struct Item {
    const char* path;
    const char* content;
    // An attrs value of 0 leaves the item as it was created.
    DWORD attrs = 0;
};

class Kv : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { RemoveTree(root_); }

    // A new, empty case folder in the temp folder (the previous one goes).
    void Fresh()
    {
        // The previous case's folder goes first.
        if (!root_.empty())
            RemoveTree(root_);
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The counter grows across every Fresh call in this process, and the process id keeps
        // parallel runs apart, so each case gets a folder name of its own.
        static int counter;
        root_ = std::string(temp) + "kv-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        // Clears any leftover with the same name before creating the folder.
        RemoveTree(root_);
        // A failed ASSERT here returns only from Fresh, and gtest then records the failure.
        ASSERT_TRUE(CreateDirectoryA(root_.c_str(), nullptr)) << root_;
    }

    void Make(const std::vector<Item>& tree)
    {
        // Items are made in list order, so a folder must come before its children in the tree.
        for (const Item& item : tree) {
            const std::string path = At(item.path);
            if (!item.content) {
                ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr)) << path;
                continue;
            }
            // CREATE_NEW fails if the path already exists, which would stop Make at the ASSERT
            // below.
            HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
            DWORD written;
            // strlen of "" is 0, which makes an empty file.
            WriteFile(file, item.content, DWORD(strlen(item.content)), &written, nullptr);
            CloseHandle(file);
        }
        // Attributes last, children before their folders: a read-only folder still takes children.
        for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
            if (it->attrs) {
                ASSERT_TRUE(SetFileAttributesA(At(it->path).c_str(), it->attrs)) << it->path;
            }
        }
    }

    // An empty relative path names the case folder itself.
    std::string At(const std::string& relative) const { return relative.empty() ? root_ : root_ + "\\" + relative; }

    std::string root_;
};

// From the table, -p accepts 1 to 35, since -p35 exits 0 while -p 0 and -p 36 exit 1.
struct Case {
    const char* name;
    std::vector<Item> tree;
    const char* options;
    const char* target;  // relative to the case folder; null: no path at all
    DWORD exitCode;
    // left must be sorted the way List sorts it.
    std::vector<std::string> left;  // everything left in the case folder afterwards, untouched
};

// Exit codes: 0 erased, 1 usage error, 2 not found, 3 something not erased.
const Case kCases[] = {
    {"a file", {{"a.txt", "secret"}, {"keep.txt", "other"}}, "-p 1 -q", "a.txt", 0, {"keep.txt"}},
    {"an empty file", {{"empty", ""}}, "-q", "empty", 0, {}},
    {"a name with spaces", {{"my secret file.doc", "x"}}, "-p 2 -q", "my secret file.doc", 0, {}},
    {"read-only, hidden and system", {{"r.txt", "secret", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM}},
     "-p 2 -q", "r.txt", 0, {}},
    {"-s on a file", {{"a.txt", "secret"}}, "-p 1 -s -q", "a.txt", 0, {}},
    {"a folder with sub-folders",
     {{"d", nullptr}, {"d\\a", "1"}, {"d\\sub", nullptr}, {"d\\sub\\b", "2", FILE_ATTRIBUTE_READONLY},
      {"d\\sub\\deeper", nullptr}, {"d\\sub\\deeper\\c", "3"}, {"d\\empty", nullptr, FILE_ATTRIBUTE_READONLY},
      {"other", nullptr}, {"other\\keep", "k"}},
     "-p 2 -s -q", "d", 0, {"other\\", "other\\keep"}},
    {"a folder given with a trailing backslash", {{"d", nullptr}, {"d\\a", "1"}}, "-p 1 -s -q", "d\\", 0, {}},
    {"combined flags and -pN", {{"d", nullptr}, {"d\\a", "1"}, {"d\\b", "2"}}, "-p35 -sqx", "d", 0, {}},
    {"-x on a file leaves no renamed copy", {{"a-rather-long-secret-name.txt", "s"}, {"b", "k"}}, "-p 1 -x -q",
     "a-rather-long-secret-name.txt", 0, {"b"}},
    {"-x on a folder", {{"d", nullptr}, {"d\\x.txt", "1"}, {"d\\sub", nullptr}, {"d\\sub\\y", "2"}}, "-p 1 -s -x -q",
     "d", 0, {}},
    {"a folder without -s", {{"d", nullptr}, {"d\\a", "1"}}, "-p 1 -q", "d", 1, {"d\\", "d\\a"}},
    {"-p 0", {{"a", "s"}}, "-p 0 -q", "a", 1, {"a"}},
    {"-p 36", {{"a", "s"}}, "-p 36 -q", "a", 1, {"a"}},
    {"-p without a number", {{"a", "s"}}, "-q -p x", "a", 1, {"a"}},
    {"an unknown option", {{"a", "s"}}, "-p 1 -z", "a", 1, {"a"}},
    {"no path", {{"a", "s"}}, "-p 3 -s -q", nullptr, 1, {"a"}},
    {"wildcards", {{"a.txt", "s"}, {"b.txt", "t"}}, "-p 1 -s -q", "*.txt", 1, {"a.txt", "b.txt"}},
    {"a missing file", {{"a", "s"}}, "-p 1 -q", "missing.txt", 2, {"a"}},
    {"a missing folder", {}, "-p 1 -s -q", "missing\\sub", 2, {}},
};

TEST_F(Kv, ErasesWhatItIsGivenAndNothingElse)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a new, empty folder.
        Fresh();
        Make(c.tree);
        std::string args = c.options;
        // The target is quoted so names with spaces reach kv as one argument; a null target adds
        // no path at all.
        if (c.target)
            args += " \"" + At(c.target) + "\"";
        const Result r = RunKv(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << "kv " << args << "\n" << r.err;
        // The whole remaining tree must match, so anything extra left behind, such as a renamed
        // copy, fails the case.
        EXPECT_EQ(List(root_), c.left);
        for (const Item& item : c.tree) {  // what is left is as it was
            // Only files that are meant to remain are read back and compared with what was
            // written.
            if (item.content && std::find(c.left.begin(), c.left.end(), item.path) != c.left.end()) {
                EXPECT_EQ(Read(At(item.path)), item.content) << item.path << " was changed";
            }
        }
    }
}

// kv opens without sharing: a file someone else has open is left alone, even when that holder
// would let others read and write it.
TEST_F(Kv, LeavesAFileThatAnotherProgramHasOpen)
{
    const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    struct {
        const char* name;
        DWORD holderShares;
        const char* options;
        const char* target;
        std::vector<std::string> left;
    } cases[] = {
        {"the file, held without sharing", 0, "-p 1 -q", "d\\locked.txt", {"d\\", "d\\locked.txt", "d\\other.txt"}},
        {"the file, held by a reader that shares all", kShareAll, "-p 1 -q", "d\\locked.txt",
         {"d\\", "d\\locked.txt", "d\\other.txt"}},
        {"its folder, held without sharing", 0, "-p 1 -s -q", "d", {"d\\", "d\\locked.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // locked.txt is read-only, so the attribute check after the run also shows whether kv put
        // its attributes back.
        Make({{"d", nullptr}, {"d\\locked.txt", "still here", FILE_ATTRIBUTE_READONLY}, {"d\\other.txt", "x"}});
        // The holder opens the file for reading with the row's share mode; even kShareAll must
        // still leave the file in place.
        HANDLE held = CreateFileA(At("d\\locked.txt").c_str(), GENERIC_READ, c.holderShares, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const Result r = RunKv(std::string(c.options) + " \"" + At(c.target) + "\"");
        // The handle stays open until kv has exited.
        CloseHandle(held);
        // Every row expects exit code 3 and locked.txt named on stderr. In the folder row,
        // other.txt goes while d and locked.txt stay.
        EXPECT_EQ(r.exitCode, 3u);
        EXPECT_NE(r.err.find("locked.txt"), std::string::npos) << r.err;
        EXPECT_EQ(List(root_), c.left);
        EXPECT_EQ(Read(At("d\\locked.txt")), "still here");
        EXPECT_TRUE(GetFileAttributesA(At("d\\locked.txt").c_str()) & FILE_ATTRIBUTE_READONLY)
            << "its attributes were not put back";
    }
}

TEST_F(Kv, ReportsEachItemUnlessQuiet)
{
    const std::vector<Item> tree = {{"d", nullptr}, {"d\\a", "1"}, {"d\\sub", nullptr}, {"d\\sub\\b", "2"}};
    Make(tree);
    Result r = RunKv("-p 1 -s \"" + At("d") + "\"");
    EXPECT_EQ(r.exitCode, 0u) << r.err;
    for (const char* line : {"erased: d\\a", "erased: d\\sub\\b", "removed: d\\sub", "removed: d"}) {
        std::string expected = line;
        // The case folder is inserted after the first space, so "erased: d\a" becomes "erased:
        // <case folder>\d\a", and it must end in CRLF.
        expected.insert(expected.find(' ') + 1, root_ + "\\");
        EXPECT_NE(r.out.find(expected + "\r\n"), std::string::npos) << expected << " not in:\n" << r.out;
    }
    EXPECT_EQ(r.err, "");

    // The tree is made again because the first run erased it.
    Make(tree);
    r = RunKv("-p 1 -s -q \"" + At("d") + "\"");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(List(root_), std::vector<std::string>{});

    // With no -p at all, a missing path still exits 2.
    r = RunKv("-q \"" + At("missing") + "\"");
    EXPECT_EQ(r.exitCode, 2u);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("missing"), std::string::npos) << "errors still go to stderr with -q";
}

TEST(KvHelp, ListsTheOptionsAndExitCodes)
{
    struct {
        const char* args;
        DWORD exitCode;
    } cases[] = {{"-h", 0}, {"/?", 0}, {"", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunKv(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        for (const char* text : {"-p N", "-s ", "-q ", "-x ", "Exit codes", "0  everything", "1  usage",
                                 "2  PATH not found", "3  some item", "wear", "Shadow"})
            EXPECT_NE(r.out.find(text), std::string::npos) << text;
    }
}

TEST(KvSafety, RefusesTheRootOfADrive)
{
    // Without -s a folder is refused anyway: the message tells the two refusals apart.
    const Result r = RunKv("-p 1 -q C:\\");
    // An exit of 1 alone would not tell the two refusals apart, so the stderr text is also
    // checked.
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_NE(r.err.find("root of a drive"), std::string::npos) << r.err;
}

// Watches the case folder while kv runs: without -x a file is renamed once to a random name of
// the same length; with -x three times, then to ever shorter names, before it is deleted.
TEST_F(Kv, RenamesBeforeDeleting)
{
    const std::string name = "a-secret-name.txt";  // 17 characters
    struct {
        const char* options;
        std::vector<size_t> lengths;
    } cases[] = {
        {"-p 1 -q", {17}},
        {"-p 1 -q -x", {17, 17, 17, 8, 4, 2, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        Fresh();
        Make({{name.c_str(), "secret"}});
        // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and OVERLAPPED makes the watch
        // asynchronous. The folder is shared fully so kv can rename and delete inside it.
        HANDLE dir = CreateFileA(root_.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        ASSERT_NE(dir, INVALID_HANDLE_VALUE);
        // FILE_NOTIFY_INFORMATION records must be DWORD-aligned, and static keeps the 64 KiB off
        // the stack.
        alignas(DWORD) static char buf[65536];
        OVERLAPPED ov{};
        // A manual-reset event, reset by watch before each new read.
        ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        // Watches only file-name changes, in this folder alone and not in sub-folders.
        auto watch = [&] {
            ResetEvent(ov.hEvent);
            return ReadDirectoryChangesW(dir, buf, sizeof buf, FALSE, FILE_NOTIFY_CHANGE_FILE_NAME, nullptr, &ov, nullptr);
        };
        // The watch is armed before kv starts so its first rename is caught; changes made between
        // reads are buffered while the handle stays open.
        ASSERT_TRUE(watch());
        const Result r = RunKv(std::string(c.options) + " \"" + At(name) + "\"");
        EXPECT_EQ(r.exitCode, 0u) << r.err;

        std::vector<std::string> newNames;
        bool removed = false;
        // Each batch gets up to 5 s to arrive, and the loop ends at the first delete or at a
        // timeout.
        while (!removed && WaitForSingleObject(ov.hEvent, 5000) == WAIT_OBJECT_0) {
            DWORD got = 0;
            // A result of 0 bytes means the changes did not fit in the buffer and were dropped.
            if (!GetOverlappedResult(dir, &ov, &got, FALSE) || got == 0)
                break;
            for (char* p = buf;;) {
                auto* n = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(p);
                char text[MAX_PATH];
                // FileNameLength is in bytes, so it is halved to get the WCHAR count; the names
                // are relative to the watched folder.
                const int len = WideCharToMultiByte(CP_ACP, 0, n->FileName, int(n->FileNameLength / 2), text, sizeof text,
                                                    nullptr, nullptr);
                // Only the new name of each rename is kept; the old-name records are ignored.
                if (n->Action == FILE_ACTION_RENAMED_NEW_NAME)
                    newNames.emplace_back(text, len);
                if (n->Action == FILE_ACTION_REMOVED)
                    removed = true;
                // A NextEntryOffset of 0 marks the last record in the buffer.
                if (!n->NextEntryOffset)
                    break;
                p += n->NextEntryOffset;
            }
            if (!removed) {
                // The watch is rearmed only while the delete has not yet been seen.
                ASSERT_TRUE(watch());
            }
        }
        // The pending read is cancelled before its handle and event are closed.
        CancelIo(dir);
        CloseHandle(ov.hEvent);
        CloseHandle(dir);

        EXPECT_TRUE(removed) << "no delete seen";
        std::vector<size_t> lengths;
        for (const std::string& n : newNames)
            lengths.push_back(n.size());
        // The lengths are compared in the order the renames happened.
        EXPECT_EQ(lengths, c.lengths);
        for (size_t i = 0; i < newNames.size(); ++i) {
            EXPECT_EQ(newNames[i].find("secret"), std::string::npos) << newNames[i];
            if (i > 0) {
                // Each new name must differ from the one before it.
                EXPECT_NE(newNames[i], newNames[i - 1]);
            }
        }
        // After the delete, nothing at all may remain in the case folder.
        EXPECT_EQ(List(root_), std::vector<std::string>{});
    }
}

}  // namespace
