// Every file, whatever its name or depth: names the legacy code pages cannot hold and paths
// longer than MAX_PATH are walked, removed (plainly and by the shredder) and logged by their real
// names, and no file is removed without its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "RemovalSupport.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "removal/RecurseDir.h"
#include "run/Report.h"

using namespace removal_test;
using testing_support::TempDir;

namespace {

// The \\?\ form, for the test's own set-up of paths beyond MAX_PATH.
std::wstring Wide(const std::string& utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring w(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), w.data(), n);
    return L"\\\\?\\" + w;
}

bool MakeDir(const std::string& path)
{
    return CreateDirectoryW(Wide(path).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool MakeText(const std::string& path)
{
    HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    WriteFile(h, "secret", 6, &n, nullptr);
    CloseHandle(h);
    return n == 6;
}

bool ExistsW(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

const char* const kNames[] = {"日本語.txt", "naïve.txt", "Ελληνικά.txt", "smile 😀.txt", "plain.txt"};

struct Names : ::testing::Test {
    TempDir dir;
    std::string tree;
    std::string deepFile;
    std::vector<std::string> files;

    void SetUp() override
    {
        ASSERT_EQ(GetACP(), UINT(CP_UTF8)) << "the test exe's manifest asks for UTF-8";
        tree = dir / "tree";
        ASSERT_TRUE(MakeDir(tree));
        files.clear();
        for (const char* name : kNames) {
            files.push_back(tree + "\\" + name);
            ASSERT_TRUE(MakeText(files.back()));
        }
        // 30 folders deep: far beyond MAX_PATH.
        std::string deep = tree;
        for (int i = 0; i < 30; ++i) {
            deep += "\\folder" + std::to_string(i);
            ASSERT_TRUE(MakeDir(deep));
        }
        deepFile = deep + "\\deep.txt";
        ASSERT_TRUE(MakeText(deepFile));
        ASSERT_GT(deepFile.size(), 300u);
        files.push_back(deepFile);
    }
};

} // namespace

TEST_F(Names, TheWalkerReportsRealNamesAtAnyDepth)
{
    TMainForm form;
    std::set<std::string> found;
    form.Run().RecurseDir->OnFileFound = [&](TRecurseDir*, const std::string& path) { found.insert(path); };
    form.Run().RecurseDir->Directory = tree;
    form.Run().RecurseDir->Mask = "*.*";
    EXPECT_TRUE(form.Run().RecurseDir->Execute());
    EXPECT_EQ(found, std::set<std::string>(files.begin(), files.end()));
}

TEST_F(Names, AListedFolderLosesEveryFileEachWithItsLine)
{
    for (bool secure : {false, true}) {
        SCOPED_TRACE(secure ? "secure erase" : "normal delete");
        if (secure)
            SetUp(); // a second tree, same names
        TMainForm form;
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
        (secure ? form.radioSecureErase : form.radioNormalDelete)->SetChecked(true);
        form.DirectoriesToErase->Add(tree);
        form.FilesToErase->Add(files[0]);
        form.PerformCleanup(false);

        const std::vector<std::string> lines = Lines(form.Run());
        auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
        EXPECT_TRUE(has("[Secure Erase] File \"" + files[0] + "\" securely deleted successfully."));
        for (const std::string& file : files)
            EXPECT_FALSE(ExistsW(file)) << file;
        // Every file of the folder has its own line, the deep one too, before the folder goes.
        for (size_t i = 1; i < files.size(); ++i)
            EXPECT_TRUE(has("[Secure Erase] File \"" + files[i] + "\" securely deleted successfully.")) << files[i];
        EXPECT_TRUE(has("[Secure Erase] Directory \"" + tree + "\" removed successfully."));
        EXPECT_FALSE(ExistsW(tree));
        for (const std::string& line : lines) {
            EXPECT_EQ(line.find('?'), std::string::npos) << "a name lost on the way: " << line;
            if (HasFailure())
                std::printf("%s\n", line.c_str());
        }
        // Log.txt carries the same names.
        const std::string log = testing_support::ReadText(form.Run().ReportLog().Path());
        EXPECT_NE(log.find(files[0]), std::string::npos);
    }
}

TEST(NameSubstitutes, ANameWithSubstitutesIsNeverReportedRemoved)
{
    // Where the code page cannot hold a name, the system hands back "?" in its place: no file of
    // that name exists, and its removal must not be reported as done.
    TempDir dir;
    TMainForm form;
    const std::string substituted = dir / "???.txt";
    EXPECT_FALSE(form.Run().RemoveFile(substituted, false, true));
}
