// Kelvaro's whole-drive sweep in an Analyze run: PerformCleanup(true) with the five sweep options
// checked and one drive visible to the program (every other letter is hidden from it). Prints
// the seconds it took, the lines it logged and the megabytes it found.
//
//   bench_sweep.exe ROOT           ROOT is a drive root such as S:\ (mapped to a bench folder)
//   bench_sweep.exe ROOT --walk    the walker alone with callbacks that do nothing: what the
//                                  sweep's own work costs is the difference
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/Main.h"
#include "removal/RecurseDir.h"

namespace {

char gLetter = 0;

UINT OnlyTheBenchDrive(const char* root)
{
    return (root[0] & ~0x20) == gLetter ? GetDriveTypeA(root) : DRIVE_NO_ROOT_DIR;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !argv[1][0])
        return 2;
    gLetter = char(argv[1][0] & ~0x20);
    TMainForm form;
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    for (ui::TCheckBox* box : {form.chkClearThumbnails, form.chkClearScanDiskTemp, form.chkClearTemporaryBackups,
                               form.chkClearScanDiskFragments, form.chkClearDateTimeStamp})
        box->SetChecked(true);
    form.Run().ComputerInfoEx.SetDriveTypeProbe(OnlyTheBenchDrive);
    if (form.Run().ComputerInfoEx.CleanableDrives().size() != 1)
        return 3;
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (argc > 2 && std::strcmp(argv[2], "--walk") == 0) {
        TRecurseDir walker;
        walker.Directory = argv[1];
        if (argc > 3)
            walker.Mask = argv[3];
        walker.OnFileFound = [](TRecurseDir*, const std::string&) {};
        walker.OnDirFound = [](TRecurseDir*, const std::string&) {};
        walker.Execute();
    } else {
        form.PerformCleanup(true);
    }
    QueryPerformanceCounter(&t1);
    std::printf("%.3f %d %.6f\n", double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart), form.Report->Count(),
                double(form.Run().AnalyzeFreedMB));
    return 0;
}
