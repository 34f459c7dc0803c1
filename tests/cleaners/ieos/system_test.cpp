// The registry backups, the swap file and the clipboard: what each changes and logs, and that an
// Analyze run logs the same and changes nothing.
#include <shlobj.h>

#include <thread>

#include "IeOsSupport.h"
#include "removal/SafeDelete.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

// Every line CleanRegistryBackups writes starts with this tag. TaggedLines filters the report by
// it, and both the summary and the per-file lines below are built from it.
const std::string kBackupTag = "[Clear Registry Backups]";
// Every run in this file is expected to end with this summary line, including the one that finds
// nothing because it has no Windows folder.
const std::string kBackupSummary = kBackupTag + " Registry backups have been cleared.";

// This is the line logged for each file removed. In an Analyze run the same text follows a
// "[SIMULATED] " prefix.
std::string BackupLine(const std::string& path)
{
    return kBackupTag + " File \"" + path + "\" securely deleted successfully.";
}

// The path is relative to the HKLM root that ScratchRoot gives. The swap tests that expect success
// create it, and its absence is the failure case.
const std::string kMemory = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

} // namespace

// Cabinets go only when they are named rb plus digits with a .cab ending, in any case, and sit
// directly in Sysbckup. So other.cab, rb0.txt, old\rb002.cab and Other\rb003.cab stay. Of the 16
// seeded files, only the 2 cabinets and the 2 _REGISTRY files under a _restore{...}\RP*\snapshot
// folder go. The SPP copy and the top-level _REGISTRY file stay.
TEST(RegistryBackups, CabinetsAndSystemRestoreSnapshotsGoEverythingElseStays)
{
    TempDir dir;
    // The registry checker's cabinets, and a volume's System Restore folder as Windows XP (the
    // registry snapshots of "_restore{GUID}") and Windows 10 (shadow copies, the indexer's and the
    // link tracking's files) leave it.
    MakeTree(dir.Path(), {"Windows\\Sysbckup\\rb000.cab", "Windows\\Sysbckup\\RB001.CAB", "Windows\\Sysbckup\\other.cab",
                          "Windows\\Sysbckup\\rb0.txt", "Windows\\Sysbckup\\old\\rb002.cab",
                          "System Volume Information\\_restore{1}\\RP1\\snapshot\\_REGISTRY_MACHINE_SOFTWARE",
                          "System Volume Information\\_RESTORE{2}\\RP2\\snapshot\\_registry_user_NTUSER_S-1-5-21-1",
                          "System Volume Information\\_restore{1}\\RP1\\A0001.dll",
                          "System Volume Information\\_restore{1}\\RP1\\change.log",
                          "System Volume Information\\{3808876b-c176-4e48-b7ae-04046e6cc752}",
                          "System Volume Information\\{a1b2c3d4-0000-11ef-9aa4-806e6f6e6963}{3808876b-c176-4e48-b7ae-04046e6cc752}",
                          "System Volume Information\\IndexerVolumeGuid", "System Volume Information\\tracking.log",
                          "System Volume Information\\SPP\\OnlineMetadataCache\\_REGISTRY_copy",
                          "System Volume Information\\_REGISTRY_MACHINE_SAM", "Other\\rb003.cab"});
    // The restore folder is found beside the Windows folder set below. Here that is inside dir; in
    // the next test it is on D:.
    const std::string restore = dir / "System Volume Information";
    CaclsRecorder cacls;
    // Ready must hold, or the empty call list checked at the end would prove nothing.
    ASSERT_TRUE(cacls.Ready());
    CleanerForm f;
    // The recorder is attached before the run so it catches every grant and restore of an access
    // list.
    AccessRecorder access(f.form);
    f.form.Run().ComputerInfoEx.SetFolder(CSIDL_WINDOWS, dir / "Windows");
    // The snapshot is taken before the run so the exact set of removed files can be diffed
    // afterwards.
    const auto before = Snapshot(dir.Path());
    cleaners::CleanRegistryBackups(f.form.Run());

    // TaggedLines drops untagged lines such as "Preparing to remove ...", which the next test sees
    // through Lines.
    std::vector<std::string> lines = TaggedLines(f.form, kBackupTag);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), kBackupSummary);
    // With the summary popped, only the per-file lines remain to be counted.
    lines.pop_back();
    const std::vector<std::string> cabinets = {dir / "Windows\\Sysbckup\\rb000.cab", dir / "Windows\\Sysbckup\\RB001.CAB"};
    const std::vector<std::string> snapshots = {
        restore + "\\_restore{1}\\RP1\\snapshot\\_REGISTRY_MACHINE_SOFTWARE",
        restore + "\\_RESTORE{2}\\RP2\\snapshot\\_registry_user_NTUSER_S-1-5-21-1"};
    // There are four lines: two cabinets and two snapshots.
    ASSERT_EQ(lines.size(), 4u);
    // The cabinets first, then the snapshots.
    EXPECT_EQ(Sorted({lines[0], lines[1]}), Sorted({BackupLine(cabinets[0]), BackupLine(cabinets[1])}));
    EXPECT_EQ(Sorted({lines[2], lines[3]}), Sorted({BackupLine(snapshots[0]), BackupLine(snapshots[1])}));
    // Exactly those four files are gone; every folder stays.
    auto expected = before;
    // erase returns 1 only when the path is a Snapshot key. This also checks that the expected
    // paths are spelled as Snapshot records them.
    for (const std::string& gone : {cabinets[0], cabinets[1], snapshots[0], snapshots[1]})
        EXPECT_EQ(expected.erase(gone), 1u) << gone;
    // The whole tree is compared. Any extra removal, or a folder removed once its file is gone,
    // makes this fail.
    EXPECT_EQ(Snapshot(dir.Path()), expected);

    // Opened to the user for the walk, and put back as it was after it; no process started.
    EXPECT_EQ(access.Changes(), (std::vector<std::string>{"grant " + restore, "restore " + restore}));
    EXPECT_EQ(cacls.Calls(), std::vector<std::string>{});
}

TEST(RegistryBackups, TheSystemRestoreFolderOfTheWindowsFoldersDrive)
{
    // This test uses the real D: drive. RemoveTree first clears anything left by an earlier run,
    // so the expected line list is exact.
    const std::string restore = "D:\\System Volume Information";
    const std::string snapshot = restore + "\\_restore{9}\\RP3\\snapshot\\_REGISTRY_MACHINE_SAM";
    testing_support::RemoveTree(restore);
    MakeTree("D:", {"System Volume Information\\_restore{9}\\RP3\\snapshot\\_REGISTRY_MACHINE_SAM",
                    "System Volume Information\\restore.dat"});
    CleanerForm f;
    // Nothing is seeded under this Windows folder. So the snapshot on its drive's restore folder
    // is the only file found.
    f.form.Run().ComputerInfoEx.SetFolder(CSIDL_WINDOWS, "D:\\KelvaroIeosWindows");
    cleaners::CleanRegistryBackups(f.form.Run());
    // Lines returns every line, which shows that the untagged "Preparing to remove" line comes
    // before the removal line.
    EXPECT_EQ(Lines(f.form.Run()), (std::vector<std::string>{"Preparing to remove \"" + snapshot + "\"...",
                                                       BackupLine(snapshot), kBackupSummary}));
    EXPECT_FALSE(Exists(snapshot));
    // restore.dat is not under a snapshot folder, so it stays.
    EXPECT_TRUE(Exists(restore + "\\restore.dat"));
    // EXPECT does not return on failure, so this cleanup still runs when an expectation above
    // fails.
    testing_support::RemoveTree(restore);
}

TEST(RegistryBackups, AnalyzeListsThemAndChangesNothingAndNothingWithoutAWindowsFolder)
{
    TempDir dir;
    MakeTree(dir.Path(), {"Windows\\Sysbckup\\rb000.cab", "System Volume Information\\tracking.log",
                          "System Volume Information\\_restore{1}\\RP1\\snapshot\\_REGISTRY_MACHINE_SAM"});
    const auto before = Snapshot(dir.Path());
    CaclsRecorder cacls;
    {
        CleanerForm f;
        AccessRecorder access(f.form);
        f.form.Run().ComputerInfoEx.SetFolder(CSIDL_WINDOWS, dir / "Windows");
        f.form.Run().SimulateOnly = true;
        cleaners::CleanRegistryBackups(f.form.Run());
        // The expected order is the cabinet, then the snapshot, then the summary, each with the
        // prefix and no "Preparing" line. tracking.log is never listed.
        EXPECT_EQ(Lines(f.form.Run()),
                  (std::vector<std::string>{
                      "[SIMULATED] " + BackupLine(dir / "Windows\\Sysbckup\\rb000.cab"),
                      "[SIMULATED] " +
                          BackupLine(dir / "System Volume Information\\_restore{1}\\RP1\\snapshot\\_REGISTRY_MACHINE_SAM"),
                      "[SIMULATED] " + kBackupSummary}));
        // The size that would be freed is added up even though nothing is removed.
        EXPECT_GT(f.form.Run().AnalyzeFreedMB, 0);
        EXPECT_EQ(access.Changes(), std::vector<std::string>{}) << "an Analyze run opens no access list";
    }
    {
        CleanerForm f;
        // With an empty Windows folder, neither the cabinets nor a restore folder can be located,
        // yet the summary line is still written.
        f.form.Run().ComputerInfoEx.SetFolder(CSIDL_WINDOWS, "");
        cleaners::CleanRegistryBackups(f.form.Run());
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{kBackupSummary});
    }
    // This single snapshot covers both blocks, so it checks that neither run changed dir.
    EXPECT_EQ(Snapshot(dir.Path()), before);
    // The process check is made once and covers both runs.
    EXPECT_TRUE(cacls.Calls().empty());
}

TEST(SwapFile, MarkedToBeClearedAtShutdown)
{
    // Key() below is the handle that RegGetValueA reads relative to.
    ScratchRoot hklm(HKEY_LOCAL_MACHINE);
    hklm.CreateKey(kMemory);
    CleanerForm f;
    cleaners::ClearSwapAtShutdown(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[Clear System SWAP] Your SWAP file will be cleared on next system reboot."});
    // value and size are preset, so a returned size of 4 shows that a DWORD was stored.
    DWORD type = 0, value = 0, size = sizeof value;
    // RRF_RT_ANY lets a value of the wrong type be read and caught by the type check, instead of
    // failing the call.
    ASSERT_EQ(RegGetValueA(hklm.Key(), kMemory.c_str(), "ClearPageFileAtShutdown", RRF_RT_ANY, &type, &value, &size), 0);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(value, 1u);
}

TEST(SwapFile, AMissingKeyIsNotCreatedAndTheLineSaysSo)
{
    ScratchRoot hklm(HKEY_LOCAL_MACHINE);
    CleanerForm f;
    cleaners::ClearSwapAtShutdown(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()),
              std::vector<std::string>{"[Clear System SWAP] Unable to mark your SWAP file to be cleared on next system reboot."});
    // Even the first path component, SYSTEM, is absent: the missing key is not created even in
    // part.
    EXPECT_FALSE(hklm.HasKey("SYSTEM"));
}

TEST(SwapFile, AnalyzeSaysWhatACleanupWouldDoAndWritesNothing)
{
    // One ScratchRoot serves both blocks. The key is missing in the first and created before the
    // second.
    ScratchRoot hklm(HKEY_LOCAL_MACHINE);
    {
        // No key to mark: Analyze foresees the failure.
        CleanerForm f;
        f.form.Run().SimulateOnly = true;
        cleaners::ClearSwapAtShutdown(f.form.Run());
        // Analyze checks for the key, so its line matches what a real run would log.
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[SIMULATED] [Clear System SWAP] Unable to mark your SWAP file "
                                                          "to be cleared on next system reboot."});
    }
    hklm.CreateKey(kMemory);
    CleanerForm f;
    f.form.Run().SimulateOnly = true;
    cleaners::ClearSwapAtShutdown(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()),
              std::vector<std::string>{"[SIMULATED] [Clear System SWAP] Your SWAP file will be cleared on next system reboot."});
    // Even with the key present, Analyze leaves the value unwritten.
    EXPECT_FALSE(hklm.HasValue(kMemory, "ClearPageFileAtShutdown"));
}

TEST(SwapFile, MachineDwordValueIsLittleEndian)
{
    ScratchRoot hklm(HKEY_LOCAL_MACHINE);
    hklm.CreateKey("Test");
    CleanerForm f;
    // Each byte of 0x12345678 differs, so the stored order shows: 78 56 34 12 means little-endian.
    EXPECT_TRUE(cleaners::SetMachineDwordValue(f.form.Run(), "Test", "Value", 0x12345678));
    // The buffer is larger than a DWORD, so a size of 4 comes from the stored value, not from the
    // buffer.
    BYTE data[8] = {};
    DWORD size = sizeof data, type = 0;
    ASSERT_EQ(RegGetValueA(hklm.Key(), "Test", "Value", RRF_RT_ANY, &type, data, &size), 0);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(std::vector<BYTE>(data, data + size), (std::vector<BYTE>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_FALSE(cleaners::SetMachineDwordValue(f.form.Run(), "Missing", "Value", 1));
}

namespace {

// A message-only STATIC window owns the clipboard while the text is put. The function returns true
// only if SetClipboardData accepted the memory.
bool PutTextOnClipboard(const std::string& text)
{
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!owner || !OpenClipboard(owner))
        return false;
    // Emptying the clipboard makes this window its owner, which SetClipboardData needs.
    EmptyClipboard();
    // The extra byte holds the terminating NUL that CF_TEXT requires.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    // On success the system owns the memory, so it is not freed here.
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    DestroyWindow(owner);
    return put;
}

} // namespace

TEST(Clipboard, EmptiedInARealRunOnlyAndTheFailureSaidSo)
{
    // Seeded text makes CF_TEXT availability the signal that the clipboard was or was not emptied.
    ASSERT_TRUE(PutTextOnClipboard("a secret"));
    {
        CleanerForm f;
        f.form.Run().SimulateOnly = true;
        cleaners::ClearClipboard(f.form.Run());
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[SIMULATED] [OS Clipboard] Clipboard has been cleared."});
        // The Analyze run reports a clearing but leaves the text in place.
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    }
    {
        // Another thread holds the clipboard open: it cannot be emptied now.
        HANDLE opened = CreateEventA(nullptr, TRUE, FALSE, nullptr), release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        bool holding = false;
        // The holder thread opens the clipboard with its own window and keeps it open until
        // release is set. This makes the cleaner's attempt fail.
        std::thread holder([&] {
            HWND window = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
            holding = OpenClipboard(window);
            SetEvent(opened);
            // The 10-second wait bounds the hang if the main thread never sets release.
            WaitForSingleObject(release, 10000);
            CloseClipboard();
            DestroyWindow(window);
        });
        // The cleaner runs only after the holder has tried to open the clipboard; holding says
        // whether it succeeded.
        WaitForSingleObject(opened, 10000);
        EXPECT_TRUE(holding);
        CleanerForm f;
        cleaners::ClearClipboard(f.form.Run());
        // The holder is released and joined before the lines are checked, so the clipboard is free
        // for the next block.
        SetEvent(release);
        holder.join();
        CloseHandle(opened);
        CloseHandle(release);
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[OS Clipboard] Unable to clear the clipboard."});
        // The failed attempt changed nothing.
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    }
    {
        CleanerForm f;
        cleaners::ClearClipboard(f.form.Run());
        // With the clipboard free, a real run empties it, and CF_TEXT is then gone.
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{"[OS Clipboard] Clipboard has been cleared."});
        EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    }
}
