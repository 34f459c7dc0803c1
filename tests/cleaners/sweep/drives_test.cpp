// The sweep over drive letters of every type. Runs only in the sandbox that drives_test.sh makes:
// KELVARO_SWEEP_LETTERS names its letters (E fixed, F network, G CD-ROM, H removable, each
// mapped to a fixture folder); every other letter is hidden from the program, so nothing else is
// ever walked. Analyze changes nothing on any of them; Yes cleans the fixed and network ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../ProfileFixture.h"
#include "run/RunView.h"
#include "ui/Application.h"

namespace {

std::string gLetters;

// The drive types Wine gives the fixture letters; no drive at all for any other letter.
UINT FixtureDrivesOnly(const char* root)
{
    return gLetters.find(root[0]) != std::string::npos ? GetDriveTypeA(root) : DRIVE_NO_ROOT_DIR;
}

const char* const kSeeded[] = {"Thumbs.db", "deep\\a\\b\\THUMBS.DB", "report.tmp", "report.old.tmp", "notes.txt"};

struct Snapshot {
    std::vector<std::string> tree;
    std::map<std::string, unsigned long long> written;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const std::string& root)
{
    Snapshot s{cleaner_test::Tree(root), {}};
    for (const std::string& entry : s.tree) {
        WIN32_FILE_ATTRIBUTE_DATA d{};
        GetFileAttributesExA((root + entry).c_str(), GetFileExInfoStandard, &d);
        s.written[entry] = (unsigned long long)d.ftLastWriteTime.dwHighDateTime << 32 | d.ftLastWriteTime.dwLowDateTime;
    }
    return s;
}

} // namespace

TEST(SweepDrives, FixedAndNetworkSweptAnalyzeChangesNothingYesCleans)
{
    const char* letters = std::getenv("KELVARO_SWEEP_LETTERS");
    if (!letters || std::string(letters) != "EFGH")
        GTEST_SKIP() << "runs in the sandbox of drives_test.sh only";
    gLetters = letters;
    ASSERT_EQ(GetDriveTypeA("E:\\"), UINT(DRIVE_FIXED));
    ASSERT_EQ(GetDriveTypeA("F:\\"), UINT(DRIVE_REMOTE));
    ASSERT_EQ(GetDriveTypeA("G:\\"), UINT(DRIVE_CDROM));
    ASSERT_EQ(GetDriveTypeA("H:\\"), UINT(DRIVE_REMOVABLE));
    for (const char* root : {"E:\\", "F:\\", "G:\\", "H:\\"})
        for (const char* f : kSeeded)
            ASSERT_TRUE(testing_support::Exists(std::string(root) + f)) << root << f << " (seeded by the script)";

    testing_support::ForgetSettings();
    TMainForm form;
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    form.Run().ComputerInfoEx.SetDriveTypeProbe(FixtureDrivesOnly);
    EXPECT_EQ(form.Run().ComputerInfoEx.CleanableDrives(), (std::vector<std::string>{"E:\\", "F:\\"}));
    for (ui::TCheckBox* box : {form.chkClearThumbnails, form.chkClearScanDiskTemp, form.chkClearDateTimeStamp})
        box->SetChecked(true);
    testing_support::TRunRecorder runs(form.Run());
    std::vector<std::string> prompts;
    int answer = IDNO;
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        prompts.push_back(text);
        return answer;
    };

    std::map<std::string, Snapshot> before;
    for (const char* root : {"E:\\", "F:\\", "G:\\", "H:\\"})
        before[root] = Take(root);

    // Analyze, answered No: reported and counted, nothing removed or stamped anywhere.
    form.btnAnalyzeClick();
    for (const auto& [root, snapshot] : before)
        EXPECT_EQ(Take(root), snapshot) << root;
    EXPECT_EQ(form.Run().AnalyzeFreedMB, 6 * 5 / 1048576.0L) << "three files of five bytes on each of E: and F:";
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].find(" " + TRun::FormatMegabytes(form.Run().AnalyzeFreedMB) + " MB of disk space."),
              std::string::npos);
    std::vector<std::string> lines;
    for (int i = 0; i < form.Report->Count(); ++i)
        lines.push_back(form.Report->Item(i).Caption);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_TRUE(lines.back().starts_with("[SIMULATED] [Kelvaro] Analysis complete: ")) << lines.back();
    lines.pop_back(); // the summary
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.starts_with("[SIMULATED] [Clear ")) << line;
        EXPECT_TRUE(line.find("\"E:\\") != std::string::npos || line.find("\"F:\\") != std::string::npos) << line;
    }

    // Analyze again, answered Yes: one real run cleans E: and F: and renews their time stamps;
    // the CD-ROM and the removable drive are not visited.
    answer = IDYES;
    form.btnAnalyzeClick();
    EXPECT_EQ(runs.simulated, (std::vector<bool>{true, true, false}));
    for (const char* root : {"E:\\", "F:\\"}) {
        SCOPED_TRACE(root);
        const std::string r = root;
        EXPECT_EQ(cleaner_test::Tree(r), (std::vector<std::string>{"deep\\", "deep\\a\\", "deep\\a\\b\\",
                                                                     "notes.txt", "report.old.tmp"}));
        EXPECT_NE(Take(r).written.at("notes.txt"), before[r].written.at("notes.txt")) << "stamped";
    }
    for (const char* root : {"G:\\", "H:\\"})
        EXPECT_EQ(Take(root), before[root]) << root;
    int removedLines = 0;
    for (int i = 0; i < form.Report->Count(); ++i) {
        const std::string line = form.Report->Item(i).Caption;
        EXPECT_FALSE(line.starts_with("[SIMULATED] ")) << line;
        removedLines += line.ends_with("\" has been removed successfully.");
    }
    EXPECT_EQ(removedLines, 6);

    ui::Application->MessageBoxHook = nullptr;
}
