// The messenger history cleaners: folders emptied and kept, the lines of files and sub-folders,
// Windows Live's accounts from the registry, empty and missing folders, Analyze.
#include <memory>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "platform/Registry.h"
#include "cleaners/Cleaners.h"

using cleaner_test::CleanerFixture;
using cleaner_test::FileRemovedLines;
using cleaner_test::Tree;

namespace {

// Suffix passed to FileRemovedLines for every messenger file, whose removal line reads "securely
// deleted successfully." rather than the browsers' wording.
const std::string kSecurely = "\" securely deleted successfully.";

// Takes the first list by value so the copy can be extended and returned; a's lines come before
// b's, which matters wherever the result is compared in order.
std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Messengers : CleanerFixture {
    // The lines one removed sub-folder logs. With present false only the closing line is expected,
    // for a folder that went with its parent before its own turn came.
    std::vector<std::string> DirRemovedLines(const std::string& tag, const std::string& path, bool present = true)
    {
        std::vector<std::string> lines;
        if (present)
            lines.push_back("Preparing to remove directory \"" + path + "\"...");
        lines.push_back(tag + " Directory \"" + path + "\" removed successfully.");
        return lines;
    }
};

} // namespace

TEST_F(Messengers, FixedFoldersAreEmptiedAndKept)
{
    struct Case {
        const char* what;
        void (*routine)(TRun&);
        std::string folder; // relative to the fixture root
        std::string tag;
    };
    // Each cleaner with the one fixed folder it empties, relative to the fixture root, and the tag
    // its lines carry.
    const Case cases[] = {
        {"Yahoo!", &cleaners::CleanYahooMessenger, "Program Files\\Yahoo!\\Messenger\\Profiles",
         "[Yahoo! Messenger Chat History]"},
        {"ICQ", &cleaners::CleanICQ, "AppData\\ICQLite\\HistoryDB", "[ICQ Chat History]"},
        {"Trillian", &cleaners::CleanTrillian, "Program Files\\Trillian\\users\\default\\logs",
         "[Trillian Chat History]"},
        {"AIM", &cleaners::CleanAIM, "Profile\\My Documents\\AIMLogger", "[AIM Chat History]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Make returns the full path, which the expected lines need.
        const std::string log = Make(c.folder + "\\chat.log");
        Run(c.routine);
        EXPECT_EQ(Lines(), FileRemovedLines(c.tag, log, kSecurely));
        EXPECT_EQ(Tree(root / c.folder), std::vector<std::string>{}) << "emptied";
        EXPECT_TRUE(testing_support::Exists(root / c.folder)) << "and kept";

        // Unlike the browser cleaners, these log no closing line, so an empty or a missing folder
        // leaves the log empty.
        Run(c.routine); // empty now: nothing logged
        EXPECT_EQ(Lines(), std::vector<std::string>{});
        testing_support::RemoveTree(root / c.folder);
        Run(c.routine); // missing: nothing logged
        EXPECT_EQ(Lines(), std::vector<std::string>{});
    }
}

TEST_F(Messengers, TrillianTwoLevelsDeeperFolderAfterTheShallowerOne)
{
    const std::string logs = root / "Program Files\\Trillian\\users\\default\\logs";
    const std::string tag = "[Trillian Chat History]";
    Make("Program Files\\Trillian\\users\\default\\logs\\ICQ\\kim.log");
    Make("Program Files\\Trillian\\users\\default\\logs\\ICQ\\Query\\kim-2.log");
    Run(&cleaners::CleanTrillian);
    // Every file first, then the folders, the shallower first: it takes the deeper one with it,
    // which is then reported removed without being prepared.
    const std::vector<std::string> lines = Lines();
    // Seven lines: two per file (four), two for ICQ, and only the closing line for ICQ\Query,
    // already gone with ICQ.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(cleaner_test::Pairs(lines, 0, 4),
              cleaner_test::Pairs(Joined(FileRemovedLines(tag, logs + "\\ICQ\\kim.log", kSecurely),
                                         FileRemovedLines(tag, logs + "\\ICQ\\Query\\kim-2.log", kSecurely))));
    // The folder lines are compared in their exact order, shallower first, while the file lines go
    // through Pairs.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
              Joined(DirRemovedLines(tag, logs + "\\ICQ"), DirRemovedLines(tag, logs + "\\ICQ\\Query", false)));
    EXPECT_EQ(Tree(logs), std::vector<std::string>{});
    EXPECT_TRUE(testing_support::Exists(logs));
}

// A scratch key under the sandbox's HKEY_CURRENT_USER stands in for the whole root.
struct WindowsLive : Messengers {
    // The process id keeps the scratch keys of test processes running side by side apart.
    std::string scratchName = "Software\\KelvaroTest\\live-" + std::to_string(GetCurrentProcessId());
    HKEY scratch = platform::CreateKey(HKEY_CURRENT_USER, scratchName, KEY_ALL_ACCESS);
    // Declared after scratch so that scratch is created first; from here on, writes under
    // HKEY_CURRENT_USER (Account's among them) land in the scratch key.
    std::unique_ptr<platform::TRegistryRedirect> redirect =
        std::make_unique<platform::TRegistryRedirect>(HKEY_CURRENT_USER, scratch);
    const std::string tag = "[Windows Live Chat History]";
    const std::string received = root / "Profile\\My Documents\\My Received Files";

    ~WindowsLive() override
    {
        // The redirect goes first, so the DeleteTree below reaches the real HKEY_CURRENT_USER that
        // holds the scratch key; the handle is closed before its key is deleted.
        redirect.reset();
        RegCloseKey(scratch);
        platform::DeleteTree(HKEY_CURRENT_USER, scratchName);
    }
    void Account(const std::string& name, const char* logPath)
    {
        HKEY key = platform::CreateKey(HKEY_CURRENT_USER,
                                       "Software\\Microsoft\\MSNMessenger\\PerPassportSettings\\" + name,
                                       KEY_ALL_ACCESS);
        ASSERT_NE(key, nullptr);
        // A null logPath writes no MessageLogPath value; an empty string writes one holding only
        // the terminator.
        if (logPath)
            RegSetValueExA(key, "MessageLogPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(logPath),
                           DWORD(strlen(logPath) + 1));
        RegCloseKey(key);
    }
};

TEST_F(WindowsLive, NoAccountsKeyChangesNothing)
{
    // The members cannot assert, so the key they made is checked here.
    ASSERT_NE(scratch, nullptr);
    Make("Profile\\My Documents\\My Received Files\\photo.jpg");
    // Without a PerPassportSettings key no account is found: nothing is logged and the received
    // files stay.
    Run(&cleaners::CleanWindowsLiveMessenger);
    EXPECT_EQ(Lines(), std::vector<std::string>{});
    EXPECT_EQ(Tree(received), std::vector<std::string>{"photo.jpg"});
}

TEST_F(WindowsLive, MessageLogFolderLosesOnlyXmlLogsAndXlsSheets)
{
    ASSERT_NE(scratch, nullptr);
    const std::string logs = root / "Logs";
    // Only top-level .xml and .xls files go: the .xsl stays, Old's .xml stays because the walk
    // does not go down, and Sheet.XLS shows the extension is matched in any letter case.
    Make("Logs\\Contact.xml");
    Make("Logs\\Style.xsl");
    Make("Logs\\Old\\Contact-2005.xml");
    Make("Logs\\Sheet.XLS");
    Make("Profile\\My Documents\\My Received Files\\photo.jpg");
    Account("kim@example.com", logs.c_str());
    Run(&cleaners::CleanWindowsLiveMessenger);
    EXPECT_EQ(Lines(), Joined(FileRemovedLines(tag, logs + "\\Contact.xml", kSecurely),
                              FileRemovedLines(tag, logs + "\\Sheet.XLS", kSecurely)))
        << "the .xml walk first, then the .xls walk";
    EXPECT_EQ(Tree(logs), (std::vector<std::string>{"Old\\", "Old\\Contact-2005.xml", "Style.xsl"}));
    EXPECT_EQ(Tree(received), std::vector<std::string>{"photo.jpg"}) << "an account with logs leaves it";
}

TEST_F(WindowsLive, TwoAccountsWithoutLogFolderEmptyReceivedFilesTwice)
{
    ASSERT_NE(scratch, nullptr);
    const std::string photo = Make("Profile\\My Documents\\My Received Files\\photo.jpg");
    Make("Profile\\My Documents\\My Received Files\\Album\\cat.png");
    // Neither account gives a usable log folder, one lacking the value and one with it empty, so
    // each leads to a pass over My Received Files.
    Account("a@example.com", nullptr);
    Account("b@example.com", "");
    Run(&cleaners::CleanWindowsLiveMessenger);
    // The first pass empties it; the second finds nothing and logs nothing.
    const std::vector<std::string> lines = Lines();
    // Six lines: two per file (four) and two for the Album folder, all from the first pass.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(cleaner_test::Pairs(lines, 0, 4),
              cleaner_test::Pairs(Joined(FileRemovedLines(tag, photo, kSecurely),
                                         FileRemovedLines(tag, received + "\\Album\\cat.png", kSecurely))));
    EXPECT_EQ(cleaner_test::Pairs(lines, 4), cleaner_test::Pairs(DirRemovedLines(tag, received + "\\Album")));
    EXPECT_EQ(Tree(received), std::vector<std::string>{});
    // The folder itself is kept, as with the fixed folders.
    EXPECT_TRUE(testing_support::Exists(received));
}

TEST_F(Messengers, AnalyzeReportsAndChangesNothing)
{
    const std::string logs = root / "Program Files\\Trillian\\users\\default\\logs";
    // 3000 bytes, so the freed size checked below is 3000 / 1048576, about 0.00286 MB.
    Make("Program Files\\Trillian\\users\\default\\logs\\ICQ\\kim.log", std::string(3000, 'x'));
    form.chkClearTrillian->SetChecked(true);
    const std::vector<std::string> before = Tree(root.Path());
    form.PerformCleanup(true);
    EXPECT_EQ(Tree(root.Path()), before);
    // In Analyze each expected line carries the "[SIMULATED] " prefix, the file and directory
    // lines appear without a "Preparing" line, and the tree is unchanged.
    EXPECT_EQ(RunLines(), (std::vector<std::string>{
                           "[SIMULATED] [Trillian Chat History] File \"" + logs + "\\ICQ\\kim.log" + kSecurely,
                           "[SIMULATED] [Trillian Chat History] Directory \"" + logs + "\\ICQ\" removed successfully."}));
    EXPECT_DOUBLE_EQ(double(form.Run().AnalyzeFreedMB), 3000.0 / 1048576.0);
}
