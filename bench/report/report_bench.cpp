// How many bytes AddReport writes to Log.txt for a run of N lines, against the file's final
// size: a constant ratio (1.0) shows linear cost; a rewrite per line would grow with N.
// Also the time per line, with the Report list holding every line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/Main.h"
#include "run/Report.h"

int main(int argc, char** argv)
{
    std::printf("%10s %14s %14s %8s %12s\n", "lines", "bytes written", "final size", "ratio", "us/line");
    const int runs[] = {1000, 10000, 100000, 1000000};
    const int count = argc > 1 ? std::atoi(argv[1]) : 3; // the million-line run on request
    TMainForm form;
    for (ui::TCheckBox* box : form.SelectAllBoxes())
        box->SetChecked(false);
    for (int r = 0; r < count && r < 4; ++r) {
        const int lines = runs[r];
        form.PerformCleanup(false); // a run that logs nothing: empties the list
        const unsigned long long before = form.Run().ReportLog().BytesWritten();
        LARGE_INTEGER f, t0, t1;
        QueryPerformanceFrequency(&f);
        QueryPerformanceCounter(&t0);
        for (int i = 0; i < lines; ++i)
            form.Run().AddReport("[Benchmark] File \"C:\\Users\\someone\\AppData\\Local\\Temp\\file" + std::to_string(i) +
                           ".tmp\" has been removed successfully.");
        QueryPerformanceCounter(&t1);
        form.Run().ReportLog().Close();
        WIN32_FILE_ATTRIBUTE_DATA fa{};
        GetFileAttributesExA(form.Run().ReportLog().Path().c_str(), GetFileExInfoStandard, &fa);
        const unsigned long long size = (unsigned long long)fa.nFileSizeHigh << 32 | fa.nFileSizeLow;
        const unsigned long long written = form.Run().ReportLog().BytesWritten() - before;
        std::printf("%10d %14llu %14llu %8.3f %12.2f\n", lines, written, size, double(written) / double(size),
                    double(t1.QuadPart - t0.QuadPart) * 1e6 / double(f.QuadPart) / lines);
    }
    return 0;
}
