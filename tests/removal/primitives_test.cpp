// The other removal primitives: lock test, overwrite, path and command-line texts, the hidden
// process, the delete and tree fallbacks (no command interpreter: a name's %, & or ^ is just
// text), and directory removal that never reaches through a link.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "RemovalSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "platform/Links.h"
#include "removal/SafeDelete.h"

using namespace removal_test;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// Every entry name directly in a folder, sorted.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = entry.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

bool IsLinkEntry(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Names that a command interpreter would read as commands or variables.
const char* const kAwkwardNames[] = {"a%PATH%b.txt", "x & y.txt", "c ^ d.txt", "(e) f;g.txt", "%TEMP%"};
// Neighbours that a wrong expansion or split of those names would hit.
const char* const kDecoys[] = {"a.txt", "b.txt", "x", "y.txt", "PATH", "c", "d.txt", "e", "TEMP"};

} // namespace

TEST(IsFileLocked, ByKindOfFile)
{
    TempDir dir;
    TMainForm form;
    const std::string plain = dir / "plain.txt", readOnly = dir / "read-only.txt", held = dir / "held.txt";
    ASSERT_TRUE(WriteText(plain, "p") && WriteText(readOnly, "r") && WriteText(held, "h"));
    ASSERT_TRUE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
    FileHolder holder(held);
    ASSERT_TRUE(holder.Holding());

    EXPECT_FALSE(form.Run().IsFileLocked(dir / "missing.txt"));
    EXPECT_FALSE(form.Run().IsFileLocked(plain));
    EXPECT_FALSE(form.Run().IsFileLocked(dir.Path())) << "a directory is no file";
    EXPECT_EQ(form.Run().IsFileLocked(readOnly), ReadOnlyRefusesWriting()) << "read-only: cannot be opened to write";
    EXPECT_TRUE(form.Run().IsFileLocked(held)) << "held open without sharing by a second process";
    // The test itself leaves the file unlocked: a second look gives the same answer.
    EXPECT_FALSE(form.Run().IsFileLocked(plain));
    SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(OverwriteFile, ZeroesEveryByteAndKeepsLengthAndName)
{
    TempDir dir;
    TMainForm form;
    struct Case {
        const char* what;
        size_t size;
        bool simulate;
        bool oneBox; // chkUseSecureDelete: one pass instead of PassCount
    };
    const Case cases[] = {
        {"0 bytes: nothing to write", 0, false, false},
        {"N bytes over several passes", 123457, false, false},
        {"more than one write's worth, one pass", (3u << 20) + 5, false, true},
        {"Analyze: untouched", 4096, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "index.dat";
        ASSERT_TRUE(MakeFile(path, c.size, 'z'));
        form.Run().SimulateOnly = c.simulate;
        form.chkUseSecureDelete->SetChecked(c.oneBox);
        EXPECT_TRUE(form.Run().OverwriteFile(path));
        const std::string after = ReadText(path);
        EXPECT_EQ(after.size(), c.size);
        EXPECT_EQ(after, std::string(c.size, c.simulate ? 'z' : '\0'));
    }
    form.Run().SimulateOnly = false;

    const std::string held = dir / "held.dat";
    ASSERT_TRUE(MakeFile(held, 100, 'h'));
    {
        FileHolder holder(held);
        ASSERT_TRUE(holder.Holding());
        EXPECT_FALSE(form.Run().OverwriteFile(held));
    }
    EXPECT_EQ(ReadText(held), std::string(100, 'h'));
    EXPECT_FALSE(form.Run().OverwriteFile(dir / "missing.dat"));
}

TEST(PathTexts, StripTrailingBackslash)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},           {"\\", ""},         {"C:\\", "C:"},           {"C:\\a\\", "C:\\a"},
        {"C:\\a", "C:\\a"}, {"C:\\a\\\\", "C:\\a\\"}, {"a b\\c ", "a b\\c "},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TRun::StripTrailingBackslash(in), out) << "[" << in << "]";
}

TEST(PathTexts, QuoteArgumentKeepsTheTextAndRefusesWhatItCannotQuote)
{
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\a b\\c.txt", "\"C:\\a b\\c.txt\""},
        {"C:\\%PATH% & ^ | < > (x).txt", "\"C:\\%PATH% & ^ | < > (x).txt\""},
        // A backslash before the closing quote would escape it: doubled, it stays one backslash.
        {"C:\\dir\\", "\"C:\\dir\\\\\""},
        {"C:\\", "\"C:\\\\\""},
        {"\\\\server\\share\\a\\\\", "\"\\\\server\\share\\a\\\\\\\\\""},
        {"", "\"\""},
        {"John Smith:F", "\"John Smith:F\""},
        {"C:\\a\"b", ""},
        {"C:\\a\nb", ""},
        {std::string("C:\\a\tb"), ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(removal::QuoteArgument(in), out) << "[" << in << "]";
}

TEST(PathTexts, BlankMeansOnlyBlanksAndControlCharacters)
{
    EXPECT_TRUE(removal::IsBlank(""));
    EXPECT_TRUE(removal::IsBlank(" \t\r\n "));
    EXPECT_FALSE(removal::IsBlank(" a "));
    EXPECT_FALSE(removal::IsBlank("\xE9"));
}

TEST(RunHiddenAndWait, ExitCodeOrMinusOne)
{
    TMainForm form;
    EXPECT_EQ(form.Run().RunHiddenAndWait("cmd /c exit 7"), 7);
    EXPECT_EQ(form.Run().RunHiddenAndWait("cmd /c exit 0"), 0);
    EXPECT_EQ(form.Run().RunHiddenAndWait("kelvaro-no-such-program-here"), -1);
    EXPECT_EQ(form.Run().RunHiddenAndWait(""), -1);
}

// The "del" fallback: whatever the name holds, it works on that file alone, and it keeps what
// "del" without /F keeps: a read-only file stays. Nothing beside it is touched.
TEST(DeleteFileNormally, FallbackTouchesExactlyThatFileAndKeepsReadOnlyOnes)
{
    TempDir dir;
    TMainForm form;
    for (const char* decoy : kDecoys)
        ASSERT_TRUE(WriteText(dir / decoy, "decoy"));
    const std::string probe = dir / "probe.txt";
    ASSERT_TRUE(WriteText(probe, "p") && SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_FALSE(DeleteFileA(probe.c_str())) << "a read-only file should need the fallback";

    for (const char* name : kAwkwardNames) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        ASSERT_TRUE(WriteText(path, "x"));
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        EXPECT_FALSE(form.Run().DeleteFileNormally(path));
        EXPECT_TRUE(Exists(path));
        ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
        EXPECT_TRUE(form.Run().DeleteFileNormally(path));
        EXPECT_FALSE(Exists(path));
    }
    EXPECT_TRUE(form.Run().DeleteFileNormally(dir / "missing.txt"));
    std::vector<std::string> left(std::begin(kDecoys), std::end(kDecoys));
    left.push_back("probe.txt");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Listing(dir.Path()), left);
    for (const char* decoy : kDecoys)
        EXPECT_EQ(ReadText(dir / decoy), "decoy");
    SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(DeleteFileNormally, AFileHeldOpenStays)
{
    TempDir dir;
    TMainForm form;
    const std::string held = dir / "held & kept.txt";
    ASSERT_TRUE(WriteText(held, "h"));
    FileHolder holder(held);
    ASSERT_TRUE(holder.Holding());
    EXPECT_FALSE(form.Run().DeleteFileNormally(held));
    EXPECT_TRUE(Exists(held));
}

namespace {

// A tree with awkward names at every level, read-only and hidden entries, and read-only folders.
void MakeAwkwardTree(const std::string& root)
{
    ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
    std::string level = root;
    for (const char* name : kAwkwardNames) {
        ASSERT_TRUE(WriteText(level + "\\" + name, "x"));
        ASSERT_TRUE(SetFileAttributesA((level + "\\" + name).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        level += std::string("\\dir ") + name;
        ASSERT_TRUE(CreateDirectoryA(level.c_str(), nullptr));
    }
    ASSERT_TRUE(WriteText(level + "\\deepest.txt", "x"));
    ASSERT_TRUE(SetFileAttributesA(level.c_str(), FILE_ATTRIBUTE_READONLY));
}

void MakeDecoys(const std::string& folder)
{
    for (const char* decoy : kDecoys)
        ASSERT_TRUE(WriteText(folder + "\\" + decoy, "decoy"));
    ASSERT_TRUE(CreateDirectoryA((folder + "\\keep").c_str(), nullptr));
    ASSERT_TRUE(WriteText(folder + "\\keep\\inside.txt", "decoy"));
}

void ExpectDecoysIntact(const std::string& folder)
{
    for (const char* decoy : kDecoys)
        EXPECT_EQ(ReadText(folder + "\\" + decoy), "decoy") << decoy;
    EXPECT_EQ(ReadText(folder + "\\keep\\inside.txt"), "decoy");
}

} // namespace

// The "rd" fallback, in-process: the whole tree, by its names alone.
TEST(RemoveTree, RemovesExactlyTheTreeWhateverItsNames)
{
    TempDir dir;
    MakeDecoys(dir.Path());
    for (const char* name : {"tree %PATH% & more", "tree ^ two\\"}) {
        SCOPED_TRACE(name);
        std::string root = dir / name;
        MakeAwkwardTree(TRun::StripTrailingBackslash(root));
        EXPECT_TRUE(removal::RemoveTree(root));
        EXPECT_FALSE(Exists(root));
    }
    EXPECT_TRUE(removal::RemoveTree(dir / "missing")) << "nothing to do";
    ExpectDecoysIntact(dir.Path());
    std::vector<std::string> left(std::begin(kDecoys), std::end(kDecoys));
    left.push_back("keep");
    std::sort(left.begin(), left.end());
    EXPECT_EQ(Listing(dir.Path()), left);
}

TEST(RemoveDirectoryTree, RemovesTheTreeAndLogsOnce)
{
    TempDir dir;
    MakeDecoys(dir.Path());
    TMainForm form;
    struct Case {
        const char* what;
        std::string path;
        bool simulate;
        bool exists;
    };
    const Case cases[] = {
        {"awkward names, read-only and hidden entries", dir / "tree %PATH% & more", false, true},
        {"written with a trailing backslash", dir / "tree ^ two\\", false, true},
        {"Analyze: untouched, nothing logged", dir / "analyzed", true, true},
        {"missing: nothing to do, nothing logged", dir / "missing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.exists)
            MakeAwkwardTree(TRun::StripTrailingBackslash(c.path));
        form.Run().ClearLines();
        form.Run().SimulateOnly = c.simulate;
        EXPECT_TRUE(form.Run().RemoveDirectoryTree(c.path));
        EXPECT_EQ(Exists(c.path), c.simulate);
        std::vector<std::string> expected;
        if (c.exists && !c.simulate)
            expected.push_back("Preparing to remove directory \"" + c.path + "\"...");
        EXPECT_EQ(Lines(form.Run()), expected);
    }
    form.Run().SimulateOnly = false;
    ExpectDecoysIntact(dir.Path());
    EXPECT_TRUE(Exists(dir / "analyzed"));
}

// A file that a removal left (held by another process; read-only, which a plain delete keeps) is
// never taken along by the removal of a folder above it: that folder stays, without a line of its
// own here (its caller logs it). Once the file is gone its folders go too.
TEST(RemoveDirectoryTree, KeepsAFolderThatHoldsALeftFile)
{
    TempDir dir;
    TMainForm form;
    struct Case {
        const char* what;
        bool readOnly;
    };
    for (const Case& c : {Case{"held by another process", false}, Case{"read-only", true}}) {
        SCOPED_TRACE(c.what);
        const std::string tree = dir / (std::string("tree ") + c.what), file = tree + "\\sub\\kept.txt";
        ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr) && CreateDirectoryA((tree + "\\sub").c_str(), nullptr));
        ASSERT_TRUE(WriteText(file, "secret") && WriteText(tree + "\\other.txt", "x"));
        if (c.readOnly)
            ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY));
        {
            std::optional<FileHolder> holder;
            if (!c.readOnly) {
                holder.emplace(file);
                ASSERT_TRUE(holder->Holding());
            }
            form.Run().ClearLines();
            EXPECT_FALSE(form.Run().RemoveFile(file, false, true));
            EXPECT_FALSE(form.Run().RemoveDirectoryTree(tree + "\\sub"));
            EXPECT_FALSE(form.Run().RemoveDirectoryTree(tree + "\\"));
        }
        EXPECT_EQ(ReadText(file), "secret");
        EXPECT_TRUE(Exists(tree + "\\other.txt")) << "the folder was not touched";
        EXPECT_EQ(Lines(form.Run()), std::vector<std::string>{"Preparing to remove \"" + file + "\"..."});

        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        ASSERT_TRUE(DeleteFileA(file.c_str()));
        EXPECT_TRUE(form.Run().RemoveDirectoryTree(tree));
        EXPECT_FALSE(Exists(tree));
    }
}

// Access lists change only where a removal was refused for want of rights; a folder that goes
// at the first try is granted nothing, and no process is started for it.
TEST(RemoveDirectoryTree, GrantsNothingWhereTheRemovalNeedsNoRights)
{
    TempDir dir;
    TMainForm form;
    std::vector<std::string> changes;
    form.Run().OnAccessChange = [&](const std::string& path, bool granted) {
        changes.push_back((granted ? "grant " : "restore ") + path);
    };
    const std::string tree = dir / "tree";
    MakeAwkwardTree(tree);
    EXPECT_TRUE(form.Run().RemoveDirectoryTree(tree));
    EXPECT_FALSE(Exists(tree));
    EXPECT_EQ(changes, std::vector<std::string>{});
}

// A removal refused for want of rights (here: a program file the process has mapped as an image,
// which the system will not delete) gets one more try with the folder opened to the user and its parent's own
// entry opened too; both lists are put back afterwards, and a folder directly below a drive root
// names that root as "X:\\", never "X:" (the drive's current directory).
TEST(RemoveDirectoryTree, GrantsOnlyWhereRefusedAndPutsTheListsBack)
{
    const std::string tree = "D:\\KelvaroGrantTest", file = tree + "\\mapped.exe";
    testing_support::RemoveTree(tree);
    ASSERT_TRUE(CreateDirectoryA(tree.c_str(), nullptr));
    char self[MAX_PATH] = "";
    ASSERT_GT(GetModuleFileNameA(nullptr, self, MAX_PATH), 0u);
    ASSERT_TRUE(CopyFileA(self, file.c_str(), FALSE));
    const std::vector<unsigned char> treeList = removal::AccessListOf(tree), rootList = removal::AccessListOf("D:\\");
    TMainForm form;
    std::vector<std::string> changes;
    form.Run().OnAccessChange = [&](const std::string& path, bool granted) {
        changes.push_back((granted ? "grant " : "restore ") + path);
    };
    HANDLE handle = CreateFileA(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(handle, nullptr, PAGE_READONLY | SEC_IMAGE, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    const bool deniedHere = !DeleteFileA(file.c_str()) && GetLastError() == ERROR_ACCESS_DENIED;

    const bool removed = form.Run().RemoveDirectoryTree(tree);

    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(handle);
    if (!deniedHere) {
        testing_support::RemoveTree(tree);
        GTEST_SKIP() << "this system deletes a mapped file";
    }
    EXPECT_FALSE(removed);
    EXPECT_EQ(changes, (std::vector<std::string>{"grant " + tree, "grant D:\\", "restore D:\\", "restore " + tree}));
    EXPECT_EQ(removal::AccessListOf(tree), treeList);
    EXPECT_EQ(removal::AccessListOf("D:\\"), rootList);
    EXPECT_TRUE(form.Run().RemoveDirectoryTree(tree));
    EXPECT_FALSE(Exists(tree));
}

// GrantFullAccess remembers the list it changes and RevokeAccess writes exactly that list back;
// a path never granted is left alone, and so is a link.
TEST(GrantFullAccess, RevokePutsTheOriginalListBack)
{
    TempDir dir;
    TMainForm form;
    std::vector<std::string> changes;
    form.Run().OnAccessChange = [&](const std::string& path, bool granted) {
        changes.push_back((granted ? "grant " : "restore ") + path);
    };
    const std::string folder = dir / "folder", file = folder + "\\file.txt", outside = dir / "outside";
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr) && CreateDirectoryA(outside.c_str(), nullptr));
    ASSERT_TRUE(WriteText(file, "x"));
    DirectoryLink link(dir / "link", outside);
    ASSERT_TRUE(link.Ok()) << link.Why();
    const std::vector<unsigned char> folderList = removal::AccessListOf(folder), fileList = removal::AccessListOf(file);
    ASSERT_FALSE(folderList.empty()) << "the access list cannot be read here";

    form.Run().RevokeAccess(folder); // never granted: nothing to put back
    form.Run().GrantFullAccess(folder);
    form.Run().GrantFullAccess(folder); // once: the list kept is the first one
    form.Run().GrantFullAccess(link.Path());
    form.Run().RevokeAccess(folder);
    form.Run().RevokeAccess(link.Path());

    EXPECT_EQ(changes, (std::vector<std::string>{"grant " + folder, "restore " + folder}));
    EXPECT_EQ(removal::AccessListOf(folder), folderList);
    EXPECT_EQ(removal::AccessListOf(file), fileList);
}

// Links inside the tree: removed as links at most, never followed. Wine shows a Unix link to a
// folder as a reparse point but cannot remove it (and a RemoveDirectory on it would act on the
// target), so there the links stay and the tree with them; on Windows they go with the tree.
TEST(RemoveDirectoryTree, NeverReachesThroughALink)
{
    TempDir dir;
    const std::string outside = dir / "outside", empty = dir / "outside-empty", tree = dir / "tree";
    for (const std::string& d : {outside, outside + "\\sub", empty, tree, tree + "\\sub"})
        ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
    ASSERT_TRUE(WriteText(outside + "\\canary.txt", "alive") && WriteText(outside + "\\sub\\deep.txt", "alive"));
    ASSERT_TRUE(WriteText(tree + "\\own.txt", "x") && WriteText(tree + "\\sub\\own.txt", "x"));
    DirectoryLink toFull(tree + "\\sub\\link", outside), toEmpty(tree + "\\empty link", empty);
    ASSERT_TRUE(toFull.Ok()) << toFull.Why();
    ASSERT_TRUE(toEmpty.Ok()) << toEmpty.Why();
    DirectoryLink rootLink(dir / "root link", outside);
    ASSERT_TRUE(rootLink.Ok()) << rootLink.Why();

    TMainForm form;
    EXPECT_TRUE(removal::TreeHasLinks(tree));
    EXPECT_FALSE(removal::TreeHasLinks(outside));
    const bool removed = form.Run().RemoveDirectoryTree(tree);
    // The link itself given as the directory: at most the link goes.
    form.Run().RemoveDirectoryTree(rootLink.Path());

    EXPECT_EQ(ReadText(outside + "\\canary.txt"), "alive");
    EXPECT_EQ(ReadText(outside + "\\sub\\deep.txt"), "alive");
    EXPECT_TRUE(Exists(empty)) << "an empty folder behind a link must survive too";
    EXPECT_FALSE(Exists(tree + "\\own.txt"));
    EXPECT_FALSE(Exists(tree + "\\sub\\own.txt"));
    EXPECT_EQ(removed, !Exists(tree));
    if (Exists(tree)) { // only links may be left
        EXPECT_EQ(Listing(tree), (std::vector<std::string>{"empty link", "sub"}));
        EXPECT_EQ(Listing(tree + "\\sub"), std::vector<std::string>{"link"});
        EXPECT_TRUE(IsLinkEntry(tree + "\\empty link") && IsLinkEntry(tree + "\\sub\\link"));
    }
}

// A tree that its caller walked and emptied file by file: its folders go one by one, in the
// walk's order or any other. A folder that holds something new falls back to the walk; one swapped
// for a link since the walk is never removed through, not even when what it leads to is empty.
TEST(RemoveDirectoryTree, AnEmptiedTreeGoesByTheFoldersItsWalkFound)
{
    TempDir dir;
    TMainForm form;
    const std::string tree = dir / "tree", outside = dir / "outside-empty";
    ASSERT_TRUE(CreateDirectoryA(outside.c_str(), nullptr));
    enum Change { None, Reversed, NewFile, SwappedForLink };
    for (Change change : {None, Reversed, NewFile, SwappedForLink}) {
        SCOPED_TRACE(int(change));
        for (const std::string& d : {tree, tree + "\\a", tree + "\\a\\b", tree + "\\a\\b\\c", tree + "\\d"})
            ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
        for (const std::string& f : {tree + "\\top.txt", tree + "\\a\\b\\deep.txt", tree + "\\d\\other.txt"})
            ASSERT_TRUE(WriteText(f, "x"));
        form.Run().CollectFoundItems(tree, "*.*");
        const std::vector<std::string> files = form.Run().FoundFiles;
        std::vector<std::string> dirs = form.Run().FoundDirs;
        ASSERT_EQ(files.size(), 3u);
        ASSERT_EQ(dirs.size(), 4u);
        for (const std::string& file : files)
            ASSERT_TRUE(form.Run().RemoveFile(file, false, true));
        std::optional<DirectoryLink> link;
        if (change == Reversed)
            std::ranges::reverse(dirs);
        if (change == NewFile)
            ASSERT_TRUE(WriteText(tree + "\\a\\b\\c\\new.txt", "x"));
        if (change == SwappedForLink) {
            ASSERT_TRUE(RemoveDirectoryA((tree + "\\a\\b\\c").c_str()));
            link.emplace(tree + "\\a\\b\\c", outside);
            ASSERT_TRUE(link->Ok()) << link->Why();
        }

        const bool removed = form.Run().RemoveDirectoryTree(tree, &dirs);

        EXPECT_TRUE(Exists(outside)) << "an empty folder behind a link must survive";
        EXPECT_EQ(removed, !Exists(tree));
        if (change != SwappedForLink)
            EXPECT_TRUE(removed);
        else if (Exists(tree)) // Wine cannot remove a link to a folder: it stays, with the folders above it
            EXPECT_EQ(Listing(tree + "\\a\\b"), std::vector<std::string>{"c"});
        link.reset();
        removal::RemoveTree(tree);
    }
}

// Under Wine a link to a file opens as its target; the handle's name tells. The folder's name is
// kept from one file to the next: a link among plain neighbours must still show, and a file of
// another folder is judged by its own folder.
TEST(HandleLeadsElsewhere, TellsALinkAmongItsNeighbours)
{
    TempDir dir;
    const std::string folder = dir / "folder", outside = dir / "outside", other = dir / "other";
    for (const std::string& d : {folder, outside, other})
        ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
    for (const std::string& f : {folder + "\\a.txt", folder + "\\c.txt", outside + "\\canary.txt", other + "\\a.txt"})
        ASSERT_TRUE(WriteText(f, "x"));
    FileLink link(folder + "\\b.txt", outside + "\\canary.txt");
    ASSERT_TRUE(link.Ok()) << link.Why();

    auto leadsElsewhere = [](const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        const bool elsewhere = platform::HandleLeadsElsewhere(file, path);
        CloseHandle(file);
        return elsewhere;
    };
    const bool wine = platform::UnderWine(); // on Windows the link opens as itself: never elsewhere
    EXPECT_FALSE(leadsElsewhere(folder + "\\a.txt"));
    EXPECT_EQ(leadsElsewhere(folder + "\\b.txt"), wine);
    EXPECT_FALSE(leadsElsewhere(folder + "\\c.txt"));
    EXPECT_FALSE(leadsElsewhere(folder + "\\C.TXT")) << "another case of the same name";
    EXPECT_FALSE(leadsElsewhere(other + "\\a.txt"));
    EXPECT_EQ(leadsElsewhere(folder + "\\b.txt"), wine) << "after another folder's file";
}

// The folder's name vouches for the way to it only while files resolve into it: once a folder
// is swapped for a link, the way is asked again (and on Windows every time).
TEST(TLinkCheck, AsksTheWayAgainWhenTheFolderResolvesElsewhere)
{
    TempDir dir;
    const std::string folder = dir / "folder", other = dir / "other";
    for (const std::string& d : {folder, other})
        ASSERT_TRUE(CreateDirectoryA(d.c_str(), nullptr));
    for (const std::string& f : {folder + "\\a.txt", folder + "\\c.txt", other + "\\c.txt"})
        ASSERT_TRUE(WriteText(f, "x"));

    platform::TLinkCheck check;
    int asked = 0;
    bool wayHasLink = false;
    auto leadsElsewhere = [&](const std::string& path) {
        HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << path;
        const bool elsewhere = check.LeadsElsewhere(file, path, [&] { return ++asked, wayHasLink; });
        CloseHandle(file);
        return elsewhere;
    };
    const bool wine = platform::UnderWine();
    EXPECT_FALSE(leadsElsewhere(folder + "\\a.txt"));
    EXPECT_FALSE(leadsElsewhere(folder + "\\c.txt"));
    EXPECT_EQ(asked, wine ? 1 : 2) << "a kept folder name answers for the way";
    // Below the kept folder too, but for a path that a link below it leads away: that way is asked.
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sub").c_str(), nullptr) && WriteText(folder + "\\sub\\d.txt", "x"));
    EXPECT_FALSE(leadsElsewhere(folder + "\\sub\\d.txt"));
    EXPECT_EQ(asked, wine ? 1 : 3) << "the kept folder's name answers for what lies below it";
    {
        DirectoryLink below(folder + "\\link", other);
        ASSERT_TRUE(below.Ok()) << below.Why();
        wayHasLink = true;
        EXPECT_TRUE(leadsElsewhere(folder + "\\link\\c.txt"));
        EXPECT_EQ(asked, wine ? 2 : 4);
        wayHasLink = false;
    }

    ASSERT_TRUE(MoveFileA(folder.c_str(), (dir / "moved").c_str()));
    DirectoryLink swapped(folder, other);
    ASSERT_TRUE(swapped.Ok()) << swapped.Why();
    wayHasLink = true; // what the caller's check of the way finds now
    EXPECT_TRUE(leadsElsewhere(folder + "\\c.txt"));
    EXPECT_EQ(asked, wine ? 3 : 5);
    EXPECT_TRUE(leadsElsewhere(folder + "\\c.txt")) << "a name refused is not kept";
}
