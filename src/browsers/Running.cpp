/*
 * Scans a snapshot of running processes for any of the browser's executables, compared without
 * regard to letter case; the first match writes the report line and ends the search.
 */
#include "browsers/Running.h"

#include <windows.h>

#include <tlhelp32.h>

#include <string>

#include "platform/Handle.h"
#include "run/Run.h"

browsers::TBrowserState browsers::EnsureClosed(TRun& run, std::string_view browserName,
                                               std::initializer_list<const char*> exeNames)
{
    const platform::THandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    // A snapshot that cannot be taken counts as no browser running.
    if (!snapshot)
        return TBrowserState::NotRunning;
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set first.
    entry.dwSize = sizeof entry;
    for (bool more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry))
        for (const char* exe : exeNames)
            if (lstrcmpiA(entry.szExeFile, exe) == 0) {
                std::string line;
                // For "Opera" the line reads "[Opera] Opera is running: nothing of it was
                // cleaned."
                line.append("[").append(browserName).append("] ").append(browserName);
                run.AddReport(line + " is running: nothing of it was cleaned.");
                run.CountItem(false);
                return TBrowserState::Running;
            }
    return TBrowserState::NotRunning;
}
