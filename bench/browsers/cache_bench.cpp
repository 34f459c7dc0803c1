// Where Kelvaro's time goes on a browser cache folder, inside one process (no start, no exit): the
// temporary-files step of today's browsers over a Chromium user-data folder.
//
//   bench_browsers_cache.exe LOCALAPPDATA               the step, timed whole
//   bench_browsers_cache.exe LOCALAPPDATA --phases      the walk, the files through the removal
//                                                       contract and the folder, timed apart
//   bench_browsers_cache.exe LOCALAPPDATA --interleaved the folder's files taken in turn by the
//                                                       floor's safe delete and by Kelvaro's
//                                                       removal contract, so that a change of
//                                                       load on the machine falls on both alike;
//                                                       prints each one's microseconds a file
// LOCALAPPDATA holds Google\Chrome\User Data\Default\Cache.
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "Clock.h"
#include "browsers/Browsers.h"
#include "platform/Links.h"
#include "run/Options.h"
#include "run/Run.h"

using bench::Now;
using bench::Seconds;

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const std::string local = argv[1];
    const bool phases = argc > 2 && std::strcmp(argv[2], "--phases") == 0;
    TRun run(local + "\\bench-log.txt");
    for (const TOptionRow& row : OptionTable())
        if (row.IsChecked())
            run.Options.SetChecked(row.Key, false);
    run.Options.SetChecked("radioNormalDelete", true);
    run.Options.SetChecked("chkChrome", true);
    run.Options.SetChecked("chkClearTemporaryInternetFiles", true);
    run.ComputerInfoEx.SetFolder(CSIDL_LOCAL_APPDATA, local);
    run.ComputerInfoEx.SetFolder(CSIDL_APPDATA, local + "\\none");
    run.BeginRun(false);
    const std::string cache = local + "\\Google\\Chrome\\User Data\\Default\\Cache";
    const LARGE_INTEGER t0 = Now();
    if (argc > 2 && std::strcmp(argv[2], "--interleaved") == 0) {
        run.CollectFoundItems(cache, "*.*");
        const std::vector<std::string> files = run.FoundFiles, dirs = run.FoundDirs;
        double seconds[2] = {};
        int count[2] = {};
        platform::TLinkCheck links;
        for (size_t i = 0; i < files.size(); ++i) {
            const std::string& path = files[i];
            const int way = int(i % 2);
            const LARGE_INTEGER start = Now();
            if (way == 0) {
                // bench_removal_floor.exe --safe's delete
                const platform::THandle file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0,
                                                         nullptr, OPEN_EXISTING,
                                                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
                if (file && !links.LeadsElsewhere(file.Get(), path, [] { return false; })) {
                    FILE_DISPOSITION_INFO disposition{TRUE};
                    SetFileInformationByHandle(file.Get(), FileDispositionInfo, &disposition, sizeof disposition);
                }
            } else {
                run.RemoveFileReported(path, TRun::TRemovalTexts{.Tag = "[Bench]", .Quiet = true});
            }
            seconds[way] += Seconds(start, Now());
            ++count[way];
        }
        std::printf("%.1f %.1f\n", seconds[0] * 1e6 / count[0], seconds[1] * 1e6 / count[1]);
        run.RemoveDirectoryReported(cache, TRun::TRemovalTexts{.Tag = "[Bench]"}, &dirs);
    } else if (!phases) {
        browsers::CleanBrowsers(run);
        std::printf("%.3f\n", Seconds(t0, Now()));
    } else {
        run.CollectFoundItems(cache, "*.*");
        const std::vector<std::string> files = run.FoundFiles, dirs = run.FoundDirs;
        const LARGE_INTEGER t1 = Now();
        for (const std::string& file : files)
            run.RemoveFileReported(file, TRun::TRemovalTexts{.Tag = "[Bench]", .Quiet = true});
        const LARGE_INTEGER t2 = Now();
        run.RemoveDirectoryReported(cache, TRun::TRemovalTexts{.Tag = "[Bench]"}, &dirs);
        const LARGE_INTEGER t3 = Now();
        std::printf("%.3f walk %.3f files %.3f folder %.3f\n", Seconds(t0, t3), Seconds(t0, t1), Seconds(t1, t2),
                    Seconds(t2, t3));
    }
    run.EndRun();
    return GetFileAttributesA(cache.c_str()) == INVALID_FILE_ATTRIBUTES ? 0 : 1;
}
