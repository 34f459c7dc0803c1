// Kelvaro's directory step of the shredder list on one tree: a real cleanup run with nothing
// selected but the tree in DirectoriesToErase (walk with RecurseDir, RemoveFile and two log
// lines per file, then RemoveDirectoryTree). Prints the seconds it took, the files removed and
// the Report lines.
//
//   bench_removal.exe TREE            the run through PerformCleanup
//   bench_removal.exe TREE --phases   the same steps one by one, timed apart
//   bench_removal.exe TREE --calls    the cost of each call made per file, the tree's files
//                                     shared out in turn among the ways of deleting them so that
//                                     a change of load on the machine falls on all alike
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Clock.h"
#include "app/Main.h"
#include "platform/Links.h"
#include "removal/RecurseDir.h"
#include "ui/Application.h"

namespace {

using bench::Now;
using bench::Seconds;

// Per-call costs of one file's removal, in microseconds, over every file of the tree.
void CallCosts(TMainForm& form, const std::string& tree)
{
    form.Run().RecurseDir->Mask = "*.*"; // the plugin list's scan leaves its own mask behind
    form.Run().RecurseDir->Directory = tree;
    form.Run().RecurseDir->Execute();
    form.Run().AddWalkRoot(tree);
    // Each open shares nothing and carries FILE_FLAG_OPEN_REPARSE_POINT, so a link is opened as
    // itself rather than as its target; callers add flags such as FILE_FLAG_DELETE_ON_CLOSE.
    auto open = [](const std::string& p, DWORD access, DWORD flags) {
        return CreateFileA(p.c_str(), access, 0, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | flags, nullptr);
    };
    // One row per timed call: its label, its summed seconds and how many times it ran, so the
    // average is seconds * 1e6 / count.
    struct Cost {
        const char* what;
        double seconds = 0;
        int count = 0;
    } costs[] = {
        {"DeleteFileA (the floor's delete)"},
        {"open with delete-on-close, close"},
        {"lock test open, close, then DeleteFileA"},
        {"FileSizeOf (AddFreedSpace)"},
        {"GetFileAttributesExA (a size without an open)"},
        {"ProcessMessages (walker, ShowProgress)"},
        {"existence test of the deleted file"},
        {"AddReport"},
        {"ShowProgress (pump and the views' current item)"},
        {"AddFreedBytes (the counters and their labels)"},
        {"link test of the file by its path (IsLinkAt)"},
        {"link test of the folders on the way"},
        {"open for attributes (no data)"},
        {"HandleLeadsElsewhere on that open"},
        {"RemoveFile's steps: exclusive open with DELETE"},
        {"  HandleLeadsElsewhere"},
        {"  FileSizeAt (the size by the path)"},
        {"  FileDispositionInfo"},
        {"  CloseHandle (the delete)"},
        {"RemoveFile (whole, plain delete)"},
    };
    // Adds one call's elapsed seconds to the row at index which, so each index must match the row
    // order of costs; for example, 17 is "  FileDispositionInfo".
    auto timed = [&](int which, auto&& call) {
        LARGE_INTEGER t0 = Now();
        call();
        costs[which].seconds += Seconds(t0, Now());
        ++costs[which].count;
    };
    int i = 0;
    // The loop walks a copy of FoundFiles, so calls into the run during the loop cannot change the
    // list being iterated.
    for (const std::string& p : std::vector<std::string>(form.Run().FoundFiles)) {
        // Files are dealt round-robin among five ways of deleting, so a change of load falls on
        // each way alike. Files 0, 5, 10 use DeleteFileA, 1 uses delete-on-close, 2 uses the lock
        // test, 3 uses RemoveFile's steps and 4 uses RemoveFile whole.
        const int way = i++ % 5;
        // The size is read before the delete: way-1 files take FileSizeOf and the other four ways
        // take GetFileAttributesExA, so row 4 gets about four times row 3's count.
        if (way == 1)
            timed(3, [&] { TRun::FileSizeOf(p); });
        else
            timed(4, [&] {
                WIN32_FILE_ATTRIBUTE_DATA data;
                GetFileAttributesExA(p.c_str(), GetFileExInfoStandard, &data);
            });
        // The link tests run while the file still exists, before any way deletes it.
        timed(10, [&] { platform::IsLinkAt(p); });
        {
            // This handle is closed before the delete below, so no handle from this block is still
            // open when the timed deletions start.
            HANDLE h = INVALID_HANDLE_VALUE;
            timed(12, [&] { h = platform::links_detail::OpenAttributes(platform::Widen(p)); });
            timed(13, [&] { platform::HandleLeadsElsewhere(h, p); });
            CloseHandle(h);
        }
        if (way == 0)
            timed(0, [&] { DeleteFileA(p.c_str()); });
        else if (way == 3) {
            // The file goes only when CloseHandle runs after the disposition is set, which is why
            // row 18 is labelled the delete.
            HANDLE h = INVALID_HANDLE_VALUE;
            timed(14, [&] { h = open(p, GENERIC_READ | GENERIC_WRITE | DELETE, 0); });
            timed(15, [&] { platform::HandleLeadsElsewhere(h, p); });
            timed(16, [&] { platform::FileSizeAt(p); });
            FILE_DISPOSITION_INFO disposition{TRUE};
            timed(17, [&] { SetFileInformationByHandle(h, FileDispositionInfo, &disposition, sizeof disposition); });
            timed(18, [&] { CloseHandle(h); });
        } else if (way == 4)
            timed(19, [&] { form.Run().RemoveFile(p, false, true); });
        else if (way == 1)
            timed(1, [&] { CloseHandle(open(p, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_FLAG_DELETE_ON_CLOSE)); });
        else
            timed(2, [&] {
                // The lock test opens the file with no sharing and closes it at once; only then
                // does DeleteFileA run.
                CloseHandle(open(p, GENERIC_READ | GENERIC_WRITE, 0));
                DeleteFileA(p.c_str());
            });
        // The calls a run makes per file are timed for every file after its delete, whichever way
        // was used.
        timed(5, [&] { ui::Application->ProcessMessages(); });
        timed(6, [&] { GetFileAttributesA(p.c_str()); });
        timed(7, [&] { form.Run().AddReport("[Secure Erase] File \"" + p + "\" securely deleted successfully."); });
        timed(8, [&] { form.Run().ShowProgress(p); });
        // The byte count is fixed at 1024, so only the cost of updating the counters and labels is
        // measured.
        timed(9, [&] { form.Run().AddFreedBytes(1024); });
        timed(11, [&] { form.Run().LinkOnTheWay(p); });
    }
    // A row with no timings prints 0 rather than dividing by zero.
    for (const Cost& c : costs)
        std::fprintf(stderr, "    %-48s %7.1f us\n", c.what, c.count ? c.seconds * 1e6 / c.count : 0.0);
    // By now only folders are left, so this times nothing; it clears the tree away.
    form.Run().RemoveDirectoryTree(tree);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string tree = argv[1];
    const bool phases = argc > 2 && std::strcmp(argv[2], "--phases") == 0;
    TMainForm form;
    // Every selection box is unchecked, so the cleanup run does nothing but the tree.
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    // --calls prints to stderr only and exits 0 whether or not the tree is gone.
    if (argc > 2 && std::strcmp(argv[2], "--calls") == 0) {
        CallCosts(form, tree);
        return 0;
    }

    // In the whole run this counts the Report's success lines; in the phase run it counts the
    // files RemoveFile removed.
    long long removed = 0;
    LARGE_INTEGER t0 = Now();
    if (!phases) {
        form.DirectoriesToErase->Add(tree);
        form.PerformCleanup(false);
        for (int i = 0; i < form.Report->Count(); ++i)
            if (form.Report->Item(i).Caption.ends_with("securely deleted successfully."))
                ++removed;
    } else {
        // As the driver's step 46 does it, the window's lists and labels held back as in a run.
        for (ui::TControl* c : {static_cast<ui::TControl*>(form.Report), static_cast<ui::TControl*>(form.lblCurrentItem),
                                static_cast<ui::TControl*>(form.lblTotalNow), static_cast<ui::TControl*>(form.lblTotalFree),
                                static_cast<ui::TControl*>(form.ProgressBar)})
            c->SetDeferred(true);
        // The lists are emptied first, so they hold only this tree's walk.
        form.Run().FoundFiles.clear();
        form.Run().FoundDirs.clear();
        form.Run().RecurseDir->Mask = "*.*";
        form.Run().RecurseDir->Directory = tree;
        form.Run().RecurseDir->Stopped = false;
        form.Run().RecurseDir->Execute();
        LARGE_INTEGER walked = Now();
        for (const std::string& path : std::vector<std::string>(form.Run().FoundFiles)) {
            if (form.Run().RemoveFile(path, false, true)) {
                form.Run().AddReport("[Secure Erase] File \"" + path + "\" securely deleted successfully.");
                ++removed;
            } else {
                // A file that could not be removed is scheduled for deletion at reboot and
                // reported, but it is not counted.
                MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
                form.Run().AddReport("[Secure Erase] Unable to remove file \"" + path +
                               "\". File will be removed on system reboot.");
            }
        }
        LARGE_INTEGER filesDone = Now();
        if (form.Run().RemoveDirectoryTree(tree))
            form.Run().AddReport("[Secure Erase] Directory \"" + tree + "\" removed successfully.");
        else
            form.Run().AddReport("[Secure Erase] Unable to remove directory \"" + tree + "\"!");
        LARGE_INTEGER end = Now();
        // Each phase's per-file figure divides by the number of files the walk found.
        const double n = double(form.Run().FoundFiles.size());
        std::fprintf(stderr, "walk %.3f s (%.1f us/file), files %.3f s (%.1f us/file), tree %.3f s\n",
                     Seconds(t0, walked), Seconds(t0, walked) * 1e6 / n, Seconds(walked, filesDone),
                     Seconds(walked, filesDone) * 1e6 / n, Seconds(filesDone, end));
    }
    // t1 measures from the same t0 in both modes, so the printed seconds cover the walk, the
    // files, the folders and the Report lines.
    LARGE_INTEGER t1 = Now();
    const bool gone = GetFileAttributesA(tree.c_str()) == INVALID_FILE_ATTRIBUTES;
    // Prints the seconds, the files removed, gone or left, and the Report's line count.
    std::printf("%.3f %lld %s %d\n", Seconds(t0, t1), removed, gone ? "gone" : "left", form.Report->Count());
    // The exit code is 0 only if the tree no longer exists.
    return gone ? 0 : 1;
}
