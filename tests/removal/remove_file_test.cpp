// RemoveFile: what it returns, logs, removes and counts, for each kind of file and each setting.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RemovalSupport.h"
#include "TestSupport.h"
#include "app/Main.h"

using namespace removal_test;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::TempDir;

namespace {

enum class Kind { Missing, Blank, Plain, ReadOnly, HeldOpen };

// What is left behind the file's second name (a hard link to the same data) tells a plain
// delete, which only drops one name, from kv's secure erase, which overwrites and truncates the
// data itself before it deletes the name.
enum class Data { None, Kept, Erased };

struct Row {
    const char* what;
    Kind kind;
    bool secureErase = false; // "Secure erase" selected instead of "Normal delete"
    bool forceSecure = false;
    bool simulate = false;
    bool countSize = true;
    int eraseLevel = 0;
    // expected
    bool result = true;
    bool preparingLine = false;
    bool gone = false;
    Data data = Data::None;
    bool sizeCounted = false; // the file's 3000 bytes went to the counter (else 0)
};

const Row kRows[] = {
    {.what = "a missing file: true, nothing logged", .kind = Kind::Missing, .result = true},
    {.what = "a blank path: true, nothing logged", .kind = Kind::Blank, .result = true},
    {.what = "plain delete",
     .kind = Kind::Plain,
     .result = true,
     .preparingLine = true,
     .gone = true,
     .data = Data::Kept,
     .sizeCounted = true},
    {.what = "plain delete without counting the size",
     .kind = Kind::Plain,
     .countSize = false,
     .result = true,
     .preparingLine = true,
     .gone = true,
     .data = Data::Kept},
    {.what = "a file another process holds open is left alone, and frees nothing",
     .kind = Kind::HeldOpen,
     .result = false,
     .preparingLine = true,
     .data = Data::Kept},
    // Locked where the platform refuses to write it; where it does not (Wine run by root), the
    // plain delete keeps it all the same, as "del" does.
    {.what = "a read-only file is left alone, and frees nothing",
     .kind = Kind::ReadOnly,
     .result = false,
     .preparingLine = true,
     .data = Data::Kept},
    {.what = "secure erase through kv",
     .kind = Kind::Plain,
     .secureErase = true,
     .result = true,
     .preparingLine = true,
     .gone = true,
     .data = Data::Erased,
     .sizeCounted = true},
    {.what = "secure erase at the top level: 35 passes",
     .kind = Kind::Plain,
     .secureErase = true,
     .eraseLevel = 32,
     .result = true,
     .preparingLine = true,
     .gone = true,
     .data = Data::Erased,
     .sizeCounted = true},
    {.what = "forced secure erase shreds although Normal delete is selected",
     .kind = Kind::Plain,
     .forceSecure = true,
     .result = true,
     .preparingLine = true,
     .gone = true,
     .data = Data::Erased,
     .sizeCounted = true},
    {.what = "a held file under secure erase is left alone too",
     .kind = Kind::HeldOpen,
     .secureErase = true,
     .result = false,
     .preparingLine = true,
     .data = Data::Kept},
    {.what = "Analyze counts the size and touches nothing",
     .kind = Kind::Plain,
     .simulate = true,
     .result = true,
     .data = Data::Kept,
     .sizeCounted = true},
    {.what = "Analyze of a secure erase touches nothing either",
     .kind = Kind::Plain,
     .secureErase = true,
     .simulate = true,
     .result = true,
     .data = Data::Kept,
     .sizeCounted = true},
    {.what = "Analyze of a held file: true, nothing logged", .kind = Kind::HeldOpen, .simulate = true, .result = true,
     .data = Data::Kept},
};

} // namespace

TEST(RemoveFile, OutcomesByKindOfFileAndSetting)
{
    const std::string content(3000, 'k');
    for (Row row : kRows) {
        SCOPED_TRACE(row.what);
        TempDir dir;
        auto form = std::make_unique<TMainForm>();
        const std::string path = row.kind == Kind::Blank ? std::string(" \t  ") : dir / "trace file.dat";
        const std::string twin = dir / "second name.dat";
        if (row.kind != Kind::Missing && row.kind != Kind::Blank) {
            ASSERT_TRUE(testing_support::WriteText(path, content));
            ASSERT_TRUE(CreateHardLinkA(twin.c_str(), path.c_str(), nullptr));
        }
        if (row.kind == Kind::ReadOnly) {
            ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
        }
        std::optional<FileHolder> holder;
        if (row.kind == Kind::HeldOpen) {
            holder.emplace(path);
            ASSERT_TRUE(holder->Holding());
        }
        form->radioNormalDelete->SetChecked(!row.secureErase);
        form->radioSecureErase->SetChecked(row.secureErase);
        form->trackEraseLevel->SetPosition(row.eraseLevel);
        form->Run().SimulateOnly = row.simulate;

        const bool result = form->Run().RemoveFile(path, row.forceSecure, row.countSize);
        holder.reset();

        EXPECT_EQ(result, row.result);
        std::vector<std::string> expected;
        if (row.preparingLine)
            expected.push_back("Preparing to remove \"" + path + "\"...");
        EXPECT_EQ(Lines(form->Run()), expected);
        if (row.kind != Kind::Missing && row.kind != Kind::Blank) {
            EXPECT_EQ(Exists(path), !row.gone);
        }
        if (row.data == Data::Kept) {
            EXPECT_EQ(ReadText(twin), content) << "the data should be untouched";
        } else if (row.data == Data::Erased) {
            EXPECT_EQ(SizeOf(twin), 0u) << "kv should have overwritten and truncated the data";
        }
        if (row.kind != Kind::HeldOpen || !row.simulate) { // Analyze cannot open a held file to read its size
            const double counted = double(row.simulate ? form->Run().AnalyzeFreedMB : form->Run().SessionFreedMB);
            EXPECT_DOUBLE_EQ(counted, row.sizeCounted ? 3000.0 / 1048576.0 : 0.0);
        }
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// The existence test is of a file: a directory of that name is not one, and is not touched.
TEST(RemoveFile, ADirectoryIsNoFile)
{
    TempDir dir;
    TMainForm form;
    const std::string sub = dir / "folder";
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    EXPECT_TRUE(form.Run().RemoveFile(sub, false, true));
    EXPECT_TRUE(Exists(sub));
    EXPECT_TRUE(Lines(form.Run()).empty());
}
