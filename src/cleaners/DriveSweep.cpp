// The whole-drive sweep: one walk of every fixed and network drive with RecurseDir2, whose
// callbacks remove cached thumbnails, ScanDisk temporary files, backups and ScanDisk fragments
// and renew the files' time stamps as each file is met. Nothing is collected on the way.
#include "cleaners/DriveSweep.h"

#include <cmath>
#include <stdexcept>

#include "cleaners/Cleaners.h"
#include "run/Run.h"
#include "cleaners/Folders.h"
#include "platform/Handle.h"
#include "platform/Links.h"
#include "platform/LongPath.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"

namespace cleaners {

// The sweep's own reading of its masks, not the directory search's (platform/Mask.h): a '*'
// stops at the first dot, so that "letter.docx.bak" and "report.old.tmp", which a user may keep,
// are not taken for backups or temporary files on every drive.
bool WildcardMatch(std::string name, std::string mask, bool caseSensitive)
{
    if (!caseSensitive) {
        if (!name.empty())
            CharUpperBuffA(name.data(), DWORD(name.size()));
        if (!mask.empty())
            CharUpperBuffA(mask.data(), DWORD(mask.size()));
    }
    size_t i = 0, j = 0; // position in the mask, in the name
    while (j < name.size() && i < mask.size()) {
        const char m = mask[i];
        if (m == '?') {
            ++i;
            ++j;
        } else if (m == '*') {
            if (++i == mask.size())
                return true;
            if (mask[i] == '*' || mask[i] == '?')
                throw std::invalid_argument("Invalid mask");
            j = name.find(mask[i], j); // the first occurrence, never a later one
            if (j == std::string::npos)
                return false;
        } else if (m == name[j]) {
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return i == mask.size() && j == name.size();
}

namespace {

constexpr long long kMillisecondsPerDay = 86400000;
constexpr long long kDaysFrom1899To1970 = 25569;

// Days since 1 January 1970 of a date in the proleptic Gregorian calendar, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = (long long)yoe + era * 400 + (m <= 2);
}

// Opens a file (never a folder: no backup semantics) as itself, not what a link points to.
HANDLE OpenOwnFile(const std::string& path, DWORD access, DWORD share)
{
    return platform::OpenFile(path, access, share, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
}

bool IsLink(HANDLE file, const std::string& path)
{
    FILE_ATTRIBUTE_TAG_INFO tag{};
    return !GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) ||
           (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || platform::HandleLeadsElsewhere(file, path);
}

bool ToLocalDateTime(const FILETIME& utc, TDateTime& value)
{
    FILETIME local;
    SYSTEMTIME time;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &time))
        return false;
    value = DateTimeFromSystemTime(time);
    return true;
}

bool ToUtcFileTime(TDateTime value, FILETIME& utc)
{
    SYSTEMTIME time;
    FILETIME local;
    return SystemTimeFromDateTime(value, time) && SystemTimeToFileTime(&time, &local) &&
           LocalFileTimeToFileTime(&local, &utc);
}

} // namespace

TDateTime DateTimeFromSystemTime(const SYSTEMTIME& t)
{
    const long long days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDaysFrom1899To1970;
    const long long ms = ((t.wHour * 60LL + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
    return double(days) + double(ms) / double(kMillisecondsPerDay);
}

bool SystemTimeFromDateTime(TDateTime value, SYSTEMTIME& t)
{
    const double total = std::round(value * double(kMillisecondsPerDay));
    if (!std::isfinite(total) || std::fabs(total) > 1e15)
        return false;
    long long ms = (long long)total;
    long long days = ms / kMillisecondsPerDay;
    ms %= kMillisecondsPerDay;
    if (ms < 0) {
        ms += kMillisecondsPerDay;
        --days;
    }
    long long year;
    unsigned month, day;
    CivilFromDays(days - kDaysFrom1899To1970, year, month, day);
    if (year < 1601 || year > 30827)
        return false;
    t.wYear = WORD(year);
    t.wMonth = WORD(month);
    t.wDay = WORD(day);
    t.wDayOfWeek = WORD(((days - kDaysFrom1899To1970) % 7 + 11) % 7); // 1 January 1970 was a Thursday
    t.wHour = WORD(ms / 3600000);
    t.wMinute = WORD(ms / 60000 % 60);
    t.wSecond = WORD(ms / 1000 % 60);
    t.wMilliseconds = WORD(ms % 1000);
    return true;
}

TDateTime Now()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    return DateTimeFromSystemTime(now);
}

bool GetFileTimes(const std::string& fileName, TDateTime& created, TDateTime& modified, TDateTime& accessed)
{
    created = modified = accessed = 0;
    platform::THandle file(OpenOwnFile(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE));
    if (!file)
        return false;
    FILETIME creation, lastAccess, lastWrite;
    if (!GetFileTime(file.Get(), &creation, &lastAccess, &lastWrite))
        return false;
    file.Reset();
    ToLocalDateTime(creation, created);
    ToLocalDateTime(lastWrite, modified);
    ToLocalDateTime(lastAccess, accessed);
    return true;
}

bool SetFileTimes(const std::string& fileName, TDateTime created, TDateTime modified, TDateTime accessed)
{
    const platform::THandle file(OpenOwnFile(fileName, GENERIC_WRITE, FILE_SHARE_READ));
    if (!file)
        return false;
    // A link's own times are not the file's, and what it points to may lie anywhere.
    if (IsLink(file.Get(), fileName))
        return false;
    FILETIME times[3];
    const TDateTime values[3] = {created, accessed, modified};
    const FILETIME* given[3] = {};
    for (int k = 0; k < 3; ++k)
        if (values[k] != 0 && ToUtcFileTime(values[k], times[k]))
            given[k] = &times[k];
    return SetFileTime(file.Get(), given[0], given[1], given[2]);
}

} // namespace cleaners

// ---------------------------------------------------------------------------------------------
// The sweep

namespace {

// The four kinds of file the sweep removes, in the order they are tested; the masks upper case.
struct TSweepKind {
    const char* option;
    const char* mask;
    std::string_view tag;
};
const TSweepKind kSweepKinds[] = {
    {"chkClearThumbnails", "THUMBS.DB", "[Clear Cached Thumbnails]"},
    {"chkClearScanDiskTemp", "*.TMP", "[Clear ScanDisk Temporary Files]"},
    {"chkClearTemporaryBackups", "*.BAK", "[Clear Temporary Backups]"},
    {"chkClearScanDiskFragments", "*.CHK", "[Clear ScanDisk Fragments]"},
};

// The sweep's callbacks do no other pumping when nothing is removed: this bounds the time the
// window waits (and Cancel with it) on a walk that only reads or renews time stamps.
constexpr unsigned long long kPumpIntervalMs = 50;

// One drive's walk with RecurseDir2; its callbacks act on each file and folder as met.
class TDriveSweep {
public:
    explicit TDriveSweep(TRun& run) : run_(run), walker_(*run.RecurseDir2) {}

    void Sweep(const std::string& root)
    {
        walker_.OnFileFound = [this](TRecurseDir*, const std::string& f) { FileFound(f); };
        walker_.OnDirFound = [this](TRecurseDir*, const std::string& d) { DirFound(d); };
        walker_.Mask = "*.*";
        walker_.Directory = root;
        walker_.Stopped = run_.CancelRequested;
        pumpTick_ = GetTickCount64();
        walker_.Execute();
        walker_.OnFileFound = nullptr;
        walker_.OnDirFound = nullptr;
    }

private:
    // Lets messages through at a bounded interval.
    void Pump() { run_.ProcessMessagesEvery(kPumpIntervalMs, pumpTick_); }

    void FileFound(const std::string& fileName)
    {
        Pump();
        walker_.Stopped = run_.CancelRequested;
        const size_t slash = removal::LastBackslash(fileName);
        std::string name = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
        if (!name.empty())
            CharUpperBuffA(name.data(), DWORD(name.size())); // once here, not once per test
        bool removed = false;
        for (const TSweepKind& kind : kSweepKinds) {
            if (run_.CancelRequested)
                return;
            if (run_.Options.Checked(kind.option) && cleaners::WildcardMatch(name, kind.mask, true))
                removed = run_.RemoveFileReported(fileName, {.Tag = kind.tag}) || removed;
        }
        // A removed file has no times left to renew.
        if (!removed && !run_.CancelRequested && run_.Options.Checked("chkClearDateTimeStamp"))
            run_.RenewTimeStamps(fileName);
    }

    void DirFound(const std::string& dirName)
    {
        if (dirName == walker_.Directory)
            run_.AddWalkRoot(dirName);
        Pump();
        walker_.Stopped = run_.CancelRequested;
        // The file-time routines open files only, so a folder keeps its times.
        if (!run_.CancelRequested && run_.Options.Checked("chkClearDateTimeStamp"))
            run_.RenewTimeStamps(dirName);
    }

    TRun& run_;
    TRecurseDir& walker_;
    unsigned long long pumpTick_ = 0; // when the sweep last let messages through
};

} // namespace

void cleaners::SweepAllDrives(TRun& run)
{
    for (const std::string& root : run.ComputerInfoEx.CleanableDrives()) {
        if (run.CancelRequested)
            return;
        SweepDrive(run, root);
    }
}

void cleaners::SweepDrive(TRun& run, const std::string& root)
{
    TDriveSweep(run).Sweep(root);
}
