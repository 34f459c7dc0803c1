// One seeded set of Internet Explorer and Windows traces, through the driver: an Analyze run
// changes nothing at all (files, registry, URL cache), and the real run after it reports the
// same lines without the prefix and removes the traces.
#include <shlobj.h>

#include "IeOsSupport.h"

using namespace ieos_test;

namespace {

// Drive-type probe for the computer info: a root starting with 'D' answers DRIVE_FIXED and every
// other root answers DRIVE_NO_ROOT_DIR. This keeps the recycle-bin cleaner on the seeded
// D:\RECYCLER.
UINT OnlyDriveD(const char* root)
{
    return root[0] == 'D' ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

// The cleaners whose lines name files and folders: the same in both runs.
const char* const kFileTags[] = {"[IE & AOL Cookies]",   "[IE Browser History]", "[IE Temporary Internet Files]",
                                 "[IE Hidden INDEX.DAT]", "[OS Temporary Files]", "[Recycle Bin]",
                                 "[OS Recent Documents]", "[Outlook Email History]"};

// Keeps each line that starts with prefix and, once the prefix is cut off, starts with one of
// kFileTags. Cache-entry lines are dropped because their number depends on what the real WinInet
// cache holds. No tag is a prefix of another, so a line is pushed at most once.
std::vector<std::string> FileLines(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        // rfind with position 0 only looks at the start, so this is a starts-with test.
        if (line.rfind(prefix, 0) != 0)
            continue;
        const std::string rest = line.substr(prefix.size());
        if (rest.find(" Cleared cache entry \"") != std::string::npos)
            continue;
        for (const char* tag : kFileTags)
            if (rest.rfind(tag, 0) == 0)
                result.push_back(rest);
    }
    return result;
}

} // namespace

TEST(AnalyzeThenClean, AnalyzeChangesNothingAndTheRealRunMatchesIt)
{
    TempDir dir;
    // There is one seeded trace per folder cleaner. Sysbckup and the System Restore folder feed
    // the registry-backup cleaner, which must take the snapshot file and leave tracking.log.
    MakeTree(dir.Path(), {"Cookies\\a@site.txt", "Cookies\\index.dat", "History\\History.IE5\\MSHist01\\visit.dat",
                          "Cache\\Content.IE5\\AB12\\page.htm", "Temp\\t.tmp", "Temp\\setup\\u.tmp",
                          "Recent\\letter.doc.lnk", "AppData\\Microsoft\\Outlook\\Outlook.nk2",
                          "Windows\\Sysbckup\\rb000.cab", "System Volume Information\\tracking.log",
                          "System Volume Information\\_restore{1}\\RP1\\snapshot\\_REGISTRY_MACHINE_SAM"});
    // D:\RECYCLER is a real folder outside TempDir. It is removed before seeding so the run starts
    // from a known tree, and removed again when the test ends.
    testing_support::RemoveTree("D:\\RECYCLER");
    MakeTree("D:", {"RECYCLER\\INFO2", "RECYCLER\\S-1-5-21-1000\\Dc1.txt", "RECYCLER\\S-1-5-21-1000\\INFO2"});
    // The registry is compared through these two roots' exports. Each value feeds one registry
    // cleaner: typed URLs, AutoComplete passwords, run history with its MRUList, and find history.
    ScratchRoot hkcu(HKEY_CURRENT_USER), hklm(HKEY_LOCAL_MACHINE);
    hkcu.SetString("Software\\Microsoft\\Internet Explorer\\TypedURLs", "url1", "http://example.org/");
    hkcu.SetString("Software\\Microsoft\\Internet Explorer\\IntelliForms\\SPW", "4A1B", "x");
    hkcu.SetString("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU", "a", "notepad\\1");
    hkcu.SetString("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\RunMRU", "MRUList", "a");
    hkcu.SetString("Software\\Microsoft\\Search Assistant\\ACMru\\5603", "000", "secret");
    // Only the swap cleaner's key is created, with no value in it, so any write the Analyze run
    // made under it would show in hklm's export.
    hklm.CreateKey("SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management");
    const std::string url = "http://kelvaro.test/ieos/both-runs.htm";
    // The entry goes into the real URL cache. It must survive Analyze and be gone after the real
    // run.
    ASSERT_TRUE(UrlCache::Add(url));

    CleanerForm f;
    TMainForm& form = f.form;
    auto& info = form.Run().ComputerInfoEx;
    info.SetFolder(CSIDL_COOKIES, dir / "Cookies");
    info.SetFolder(CSIDL_HISTORY, dir / "History");
    info.SetFolder(CSIDL_INTERNET_CACHE, dir / "Cache");
    info.SetFolder(platform::TComputerInfo::TempFolderId, dir / "Temp");
    info.SetFolder(CSIDL_RECENT, dir / "Recent");
    info.SetFolder(CSIDL_APPDATA, dir / "AppData");
    info.SetFolder(CSIDL_WINDOWS, dir / "Windows");
    // Without the probe, the cleaner would see the machine's real drives.
    info.SetDriveTypeProbe(&OnlyDriveD);
    // Every cleaner of both groups is checked, the group box chkIE included, so one run touches
    // all the seeded traces.
    for (ui::TCheckBox* box :
         {form.chkIE, form.chkClearCookies, form.chkClearBrowserHistory, form.chkClearTemporaryInternetFiles,
          form.chkClearHiddenIndexDat, form.chkClearTypedURLs, form.chkClearVisitedURLs, form.chkClearAutoCompleteForms,
          form.chkClearAutoCompletePasswords, form.chkClearTempFiles, form.chkClearRecycleBin,
          form.chkClearRecentDocuments, form.chkClearRunHistory, form.chkClearClipboard, form.chkClearFindHistory,
          form.chkClearOutlookHistory, form.chkClearSystemSwap, form.chkClearRegistryBackups})
        box->SetChecked(true);

    // The tuple holds both file trees and both registry exports, so one equality checks all four
    // together.
    auto state = [&] {
        return std::make_tuple(Snapshot(dir.Path()), Snapshot("D:\\RECYCLER"), hkcu.Export(), hklm.Export());
    };
    const auto before = state();
    form.PerformCleanup(true);
    const std::vector<std::string> analyzed = RunLines(form.Run());
    // Both file trees and both registry exports must be equal to their state before the Analyze
    // run.
    EXPECT_TRUE(state() == before) << "the Analyze run changed something";
    EXPECT_TRUE(UrlCache::Has(url));
    for (const std::string& line : analyzed)
        EXPECT_EQ(line.rfind("[SIMULATED] ", 0), 0u) << line;
    // This floor on the file lines shows that Analyze walked the seeded trees rather than giving
    // only summaries.
    EXPECT_GT(FileLines(analyzed, "[SIMULATED] ").size(), 16u);

    form.PerformCleanup(false);
    const std::vector<std::string> cleaned = Lines(form.Run());
    EXPECT_FALSE(UrlCache::Has(url));
    // Analyze wrote the real run's lines, registry entries, clipboard and swap file included,
    // but for what an earlier cleaner of the same run takes: the visited-address cleaner finds
    // the typed addresses again, which nothing took in Analyze.
    const std::string visited = "[SIMULATED] [IE Visited URLs] Cleared visited URL \"url1\".";
    EXPECT_TRUE(Contains(analyzed, visited));
    std::vector<std::string> expected;
    // The expected Analyze output is the real run's lines, each with the prefix. "Preparing to
    // remove " lines are left out because Analyze prepares nothing for removal.
    for (const std::string& line : RunLines(form.Run()))
        if (!line.starts_with("Preparing to remove "))
            expected.push_back("[SIMULATED] " + line);
    std::vector<std::string> found = analyzed;
    // std::erase drops the one line only Analyze has. After that the two runs must match in
    // content and order.
    std::erase(found, visited);
    EXPECT_EQ(found, expected);
    // Lines that name no file: the registry values, the clipboard, the swap file and the registry
    // backups.
    for (const char* line :
         {"[IE Typed URLs] Cleared typed URL \"url1\".", "[IE AutoComplete Passwords] Cleared encrypted password \"4A1B\".",
          "[OS Run History] Removed history item \"MRUList\".", "[OS Find History] Removed history item \"5603\".",
          "[OS Clipboard] Clipboard has been cleared.",
          "[Clear System SWAP] Your SWAP file will be cleared on next system reboot.",
          "[Clear Registry Backups] Registry backups have been cleared."})
        EXPECT_TRUE(Contains(cleaned, line)) << line;

    // What is left: the emptied folders, the kept recycle files, INDEX.DAT zero-filled in place,
    // and System Restore's files that are no registry snapshot.
    const auto left = Snapshot(dir.Path());
    std::vector<std::string> files;
    // A Snapshot key ending in a backslash is a folder. Files are kept as paths relative to dir,
    // by cutting dir's path and its separator.
    for (const auto& [path, content] : left)
        if (path.back() != '\\')
            files.push_back(path.substr(dir.Path().size() + 1));
    // Cookies\index.dat is not a ".txt" file, so the cookie cleaner leaves it. The INDEX.DAT
    // cleaner clears it in place instead.
    EXPECT_EQ(files, (std::vector<std::string>{"Cookies\\index.dat", "System Volume Information\\tracking.log"}));
    // The seeded content was its own relative name, "Cookies\index.dat", which is 17 characters.
    // It is now 17 zero bytes of the same size.
    EXPECT_EQ(left.at(dir / "Cookies\\index.dat"), std::string(17, '\0'));
    // Both INFO2 files stay with their content and the SID folder stays. Only Dc1.txt is gone.
    EXPECT_EQ(Snapshot("D:\\RECYCLER"), (std::map<std::string, std::string>{
                                            {"D:\\RECYCLER\\INFO2", "RECYCLER\\INFO2"},
                                            {"D:\\RECYCLER\\S-1-5-21-1000\\", ""},
                                            {"D:\\RECYCLER\\S-1-5-21-1000\\INFO2", "RECYCLER\\S-1-5-21-1000\\INFO2"}}));
    // The TypedURLs key remains but holds no value. The ACMru\5603 key goes whole.
    EXPECT_EQ(hkcu.ValueCount("Software\\Microsoft\\Internet Explorer\\TypedURLs"), 0u);
    EXPECT_FALSE(hkcu.HasKey("Software\\Microsoft\\Search Assistant\\ACMru\\5603"));
    testing_support::RemoveTree("D:\\RECYCLER");
}
