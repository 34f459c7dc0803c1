// Faults met during a run of the window's cleanup: a file held open without sharing by another
// process, a read-only file, a file that disappears between the walk and its removal, a folder
// that disappears while the walk is in it. A folder that holds a file that was left stays. The run completes, every file's line tells what became
// of it, the window is enabled again, and nothing outside the cleaned folder is touched.
#include "HardeningSupport.h"

using hardening_test::HardeningFixture;
using testing_support::Exists;

namespace {

struct RunFaults : HardeningFixture {
    ~RunFaults() override { removal_test::UnscheduleBelow(root.Path()); }
};

} // namespace

TEST_F(RunFaults, EachFaultIsReportedAndTheRunGoesOn)
{
    const std::string temp = root / "Temp";
    form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, temp);
    form.chkClearTempFiles->SetChecked(true);
    for (bool secure : {false, true}) {
        const std::string what = secure ? "secure erase" : "normal delete";
        form.radioNormalDelete->SetChecked(!secure);
        form.radioSecureErase->SetChecked(secure);
        const std::vector<std::string> names = {"plain.tmp",  "held.tmp",   "readonly.tmp", "vanish.tmp",
                                                "gone\\x.tmp", "gone\\y.tmp", "gone\\z.tmp",  "deep\\er\\plain.tmp",
                                                "ro\\readonly.tmp"};
        for (const std::string& name : names)
            Make("Temp\\" + name);
        for (const char* readOnly : {"\\readonly.tmp", "\\ro\\readonly.tmp"})
            ASSERT_TRUE(SetFileAttributesA((temp + readOnly).c_str(), FILE_ATTRIBUTE_READONLY));
        removal_test::FileHolder holder(temp + "\\held.tmp");
        ASSERT_TRUE(holder.Holding());

        // The walk's own report of each file is where the other process strikes.
        bool goneRemoved = false;
        auto walk = form.Run().RecurseDir->OnFileFound;
        form.Run().RecurseDir->OnFileFound = [&](TRecurseDir* sender, const std::string& file) {
            walk(sender, file);
            if (file.ends_with("\\vanish.tmp"))
                DeleteFileA(file.c_str());
            if (!goneRemoved && file.starts_with(temp + "\\gone\\")) {
                goneRemoved = true;
                testing_support::RemoveTree(temp + "\\gone");
            }
        };
        form.PerformCleanup(false);
        form.Run().RecurseDir->OnFileFound = walk;

        ASSERT_TRUE(goneRemoved) << what;
        EXPECT_TRUE(form.Enabled()) << what << ": the window stays disabled after the run";
        const std::vector<std::string> lines = Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), "[OS Temporary Files] OS Temporary Files have been cleaned."),
                  lines.end())
            << what << ": the run did not reach its summary";
        for (const std::string& name : names) {
            const std::string path = temp + "\\" + name;
            const std::string line = LineOf(path);
            if (name.starts_with("gone\\") && line.empty()) {
                EXPECT_FALSE(Exists(path)) << what; // the walk never reached it: gone with its folder
                continue;
            }
            ASSERT_NE(line, "") << what << ": no line for " << path;
            const bool saysRemoved = line.find(" File \"" + path + "\"") != std::string::npos &&
                                     line.find("Unable") == std::string::npos;
            EXPECT_EQ(saysRemoved, !Exists(path)) << what << ": " << line;
        }
        EXPECT_TRUE(Exists(temp + "\\held.tmp")) << what << ": a file held open went";
        // A folder that holds a file that was left stays, with its line.
        if (Exists(temp + "\\ro\\readonly.tmp")) {
            EXPECT_NE(LineOf(temp + "\\ro", " Unable to remove directory \""), "") << what;
        }
        EXPECT_FALSE(Exists(temp + "\\plain.tmp")) << what;
        EXPECT_FALSE(Exists(temp + "\\deep\\er\\plain.tmp")) << what;
        ExpectCanariesUntouched(what);
    }
}
