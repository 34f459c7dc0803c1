// Links put where a cleaner works, each pointing at a canary outside everything cleaned: a link
// to a file and one to a folder in the temp folder, the Recycle Bin, a browser profile, a
// messenger's log folder, a listed folder, a plugin rule's Source and a swept drive; links listed
// themselves; and a folder swapped for a link while the walk is in it. Every run goes on, the
// ordinary traces beside the links go, the canaries keep their text, names and times, and a link
// that a line reports on is reported as left in place.
//
// Under Wine the links are Unix ones made from the Linux side: a link to a folder shows as a
// reparse point, a link to a file as a plain file (found by where its handle leads). Junctions
// and mount points are the same reparse point to the walker (tests/platform/links_test.cpp).
#include <functional>

#include "HardeningSupport.h"
#include "cleaners/Cleaners.h"
#include "plugins/Interpreter.h"

using hardening_test::HardeningFixture;
using testing_support::Exists;

namespace {

const std::string kLeft = "\": it is a link, or lies behind one, and is left in place.";

struct LinkAttacks : HardeningFixture {
    void SetSecure(bool secure)
    {
        form.radioNormalDelete->SetChecked(!secure);
        form.radioSecureErase->SetChecked(secure);
    }
    void Check(ui::TCheckBox* TMainForm::*box)
    {
        (form.*box)->SetChecked(true);
    }
};

bool IsFolderLink(const std::string& path)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

struct Place {
    const char* what;
    const char* folder;  // below the fixture root: the trace and the links go here
    bool filesReported;  // a line for each file
    std::function<void(LinkAttacks&)> run;
};

} // namespace

TEST_F(LinkAttacks, LinksInsideCleanedFoldersNeverReachTheirTargets)
{
    form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, root / "Temp");
    const Place places[] = {
        {"temp folder", "Temp", true, [](LinkAttacks& f) { f.Run(&cleaners::CleanTempFiles); }},
        {"Recycle Bin", "Drive\\RECYCLER\\S-1-5-21-1000", true,
         [](LinkAttacks& f) { cleaners::CleanRecycleBinFolder(f.form.Run(), f.root / "Drive\\RECYCLER"); }},
        {"browser profile", "AppData\\Mozilla\\Firefox\\Profiles\\k.default\\Cache", true,
         [](LinkAttacks& f) { f.Run(&cleaners::CleanFirefoxTemporaryFiles); }},
        {"messenger logs", "Program Files\\Trillian\\users\\default\\logs", true,
         [](LinkAttacks& f) { f.Run(&cleaners::CleanTrillian); }},
        {"DirectoriesToErase folder", "Listed", true,
         [](LinkAttacks& f) {
             f.form.DirectoriesToErase->Clear();
             f.form.DirectoriesToErase->Add(f.root / "Listed");
             f.form.PerformCleanup(false);
             f.form.DirectoriesToErase->Clear();
         }},
        {"plugin folder rule whose Source holds links", "Profile\\src", false,
         [](LinkAttacks& f) {
             f.form.Run().ClearLines();
             plugins::RunFileRule(f.form.Run(), "Source: %Personal%\\src; Type: Folder; Action: DeleteAllBelow; Pattern: *.*;");
         }},
        {"swept drive", "Drive2\\sub", true,
         [](LinkAttacks& f) {
             f.Check(&TMainForm::chkClearScanDiskTemp);
             f.Check(&TMainForm::chkClearDateTimeStamp);
             f.form.Run().ClearLines();
             cleaners::SweepDrive(f.form.Run(), f.root / "Drive2");
             for (ui::TCheckBox* box : f.form.SelectAllBoxes())
                 box->SetChecked(false);
         }},
    };
    for (bool secure : {false, true}) {
        SetSecure(secure);
        for (const Place& place : places) {
            const std::string what = std::string(place.what) + (secure ? " (secure erase)" : " (normal delete)");
            const std::string folder = root / place.folder;
            const std::string trace = Make(std::string(place.folder) + "\\trace.tmp");
            const std::string inner = Make(std::string(place.folder) + "\\deeper\\b.tmp");
            removal_test::FileLink fileLink(folder + "\\link.tmp", outside + "\\canary.tmp");
            removal_test::DirectoryLink folderLink(folder + "\\linked", outside + "\\dir");
            removal_test::FileLink deepLink(folder + "\\deeper\\a.tmp", outside + "\\dir\\a.tmp");
            ASSERT_TRUE(fileLink.Ok()) << fileLink.Why();
            ASSERT_TRUE(folderLink.Ok()) << folderLink.Why();
            ASSERT_TRUE(deepLink.Ok()) << deepLink.Why();

            place.run(*this);

            ExpectCanariesUntouched(what);
            EXPECT_FALSE(Exists(trace)) << what << ": the ordinary trace beside the links stays";
            EXPECT_FALSE(Exists(inner)) << what << ": the ordinary trace in a sub-folder stays";
            if (hardening_test::UnderWine()) {
                // Wine cannot remove a link as a link: it stays, and so does its folder.
                EXPECT_TRUE(Exists(folder + "\\link.tmp")) << what;
                if (place.filesReported) {
                    EXPECT_NE(LineOf(folder + "\\link.tmp").find(kLeft), std::string::npos) << what;
                    EXPECT_NE(LineOf(folder + "\\deeper\\a.tmp").find(kLeft), std::string::npos) << what;
                }
            }
            for (const std::string& line : Lines())
                EXPECT_EQ(line.find("\\linked\\"), std::string::npos) << what << ": the walk entered a link: " << line;
        }
    }
}

TEST_F(LinkAttacks, ListedLinksGoAsLinksOrStay)
{
    // A link listed itself: the link may go, what it points to never. Under Wine it stays.
    Make("Profile\\Docs\\keep.txt");
    removal_test::FileLink fileLink(root / "Profile\\Docs\\link.tmp", outside + "\\canary.tmp");
    removal_test::DirectoryLink folderLink(root / "Profile\\Docs\\linked", outside + "\\dir");
    ASSERT_TRUE(fileLink.Ok()) << fileLink.Why();
    ASSERT_TRUE(folderLink.Ok()) << folderLink.Why();
    for (bool secure : {false, true}) {
        const std::string what = secure ? "secure erase" : "normal delete";
        SetSecure(secure);
        form.FilesToErase->SetItems({root / "Profile\\Docs\\link.tmp"});
        form.DirectoriesToErase->SetItems({root / "Profile\\Docs\\linked"});
        form.PerformCleanup(false);
        ExpectCanariesUntouched(what);
        if (hardening_test::UnderWine()) {
            EXPECT_NE(LineOf(root / "Profile\\Docs\\link.tmp").find(kLeft), std::string::npos) << what;
            EXPECT_NE(LineOf(root / "Profile\\Docs\\linked", " Unable to remove directory \""), "") << what;
        } else {
            EXPECT_FALSE(Exists(root / "Profile\\Docs\\link.tmp")) << what;
            EXPECT_FALSE(Exists(root / "Profile\\Docs\\linked")) << what;
        }

        // Plugin rules aimed at the links: the folder link as Source is refused, the file link
        // as a File rule's target is left.
        form.Run().ClearLines();
        plugins::RunFileRule(form.Run(), "Source: %Personal%\\Docs\\linked; Type: Folder; Action: DeleteAll; Pattern: *.*;");
        plugins::RunFileRule(form.Run(), "Source: %Personal%\\Docs; Type: File; Action: Delete; Pattern: link.tmp;");
        ExpectCanariesUntouched(what + ", plugin rules");
        ASSERT_FALSE(Lines().empty());
        EXPECT_NE(Lines()[0].find("is a link"), std::string::npos) << Lines()[0];
        EXPECT_TRUE(Exists(root / "Profile\\Docs\\keep.txt"));
    }
    form.FilesToErase->Clear();
    form.DirectoriesToErase->Clear();
}

TEST_F(LinkAttacks, FolderSwappedForALinkDuringTheWalk)
{
    // The temp folder's "sub" holds a.tmp, b.tmp and c.tmp, and so does the canary folder. When
    // the walk reports its first file, a second process (sh) moves "sub" away and puts a link to
    // the canary folder in its place: every path the walk found in "sub" now leads there.
    const std::string temp = root / "Temp";
    form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, temp);
    for (bool secure : {false, true}) {
        const std::string what = secure ? "secure erase" : "normal delete";
        SetSecure(secure);
        for (const char* name : {"a.tmp", "b.tmp", "c.tmp", "deeper\\d.tmp"})
            Make(std::string("Temp\\sub\\") + name, "own");
        bool swapped = false;
        auto walk = form.Run().RecurseDir->OnFileFound;
        form.Run().RecurseDir->OnFileFound = [&](TRecurseDir* sender, const std::string& file) {
            walk(sender, file);
            if (!swapped && file.starts_with(temp + "\\sub\\")) {
                swapped = true;
                const std::string sub = removal_test::UnixPathInSandbox(temp + "\\sub");
                const std::string target = removal_test::UnixPathInSandbox(outside + "\\dir");
                ASSERT_TRUE(removal_test::StartUnixProgram(
                    "sh", {"-c", "mv $0 $0.moved && ln -s $1 $0", sub, target}));
                for (int i = 0; i < 250 && !IsFolderLink(temp + "\\sub"); ++i)
                    Sleep(20);
            }
        };
        Run(&cleaners::CleanTempFiles);
        form.Run().RecurseDir->OnFileFound = walk;

        ASSERT_TRUE(swapped) << what << ": no file reported";
        ASSERT_TRUE(IsFolderLink(temp + "\\sub")) << what << ": the folder was not swapped";
        ExpectCanariesUntouched(what);
        // Nothing of the moved folder is lost unreported: what was not removed is still there.
        // (A sub-folder entered after the swap is looked for behind the link: d.tmp is never
        // found there, and stays where it was.)
        for (const char* name : {"a.tmp", "b.tmp", "c.tmp", "deeper\\d.tmp"}) {
            const std::string found = temp + "\\sub\\" + name;
            const std::string line = LineOf(found);
            if (!line.empty())
                EXPECT_NE(line.find(kLeft), std::string::npos) << what << ": " << line;
            else
                EXPECT_STREQ(name, "deeper\\d.tmp") << what << ": no line for " << found;
            EXPECT_TRUE(Exists(temp + "\\sub.moved\\" + name)) << what;
        }
        EXPECT_NE(LineOf(temp + "\\sub", " Unable to remove directory \""), "") << what;
        ASSERT_TRUE(removal_test::StartUnixProgram("unlink", {removal_test::UnixPathInSandbox(temp + "\\sub")}));
        for (int i = 0; i < 250 && Exists(temp + "\\sub"); ++i)
            Sleep(20);
        testing_support::RemoveTree(temp + "\\sub.moved");
    }
}
