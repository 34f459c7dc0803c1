// The whole-drive sweep: one walk of every fixed and network drive with RecurseDir2, whose
// callbacks remove cached thumbnails, ScanDisk temporary files, backups and ScanDisk fragments
// and renew the files' time stamps as each file is met. Nothing is collected on the way.
#include "cleaners/DriveSweep.h"

#include <cmath>

#include "app/Main.h"
#include "cleaners/Folders.h"
#include "platform/Handle.h"
#include "platform/Links.h"
#include "platform/LongPath.h"
#include "platform/Mask.h"
#include "removal/RecurseDir.h"
#include "removal/SafeDelete.h"
#include "ui/Application.h"

namespace cleaners {

bool WildcardMatch(std::string_view name, std::string_view mask, bool caseSensitive)
{
    return platform::MatchesMask(name, mask, caseSensitive);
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

// The four kinds of file the sweep removes, in the order they are tested.
struct TSweepKind {
    ui::TCheckBox* TMainForm::*option;
    const char* mask;
    std::string_view tag;
};
const TSweepKind kSweepKinds[] = {
    {&TMainForm::chkClearThumbnails, "Thumbs.db", "[Clear Cached Thumbnails]"},
    {&TMainForm::chkClearScanDiskTemp, "*.tmp", "[Clear ScanDisk Temporary Files]"},
    {&TMainForm::chkClearTemporaryBackups, "*.bak", "[Clear Temporary Backups]"},
    {&TMainForm::chkClearScanDiskFragments, "*.chk", "[Clear ScanDisk Fragments]"},
};

// The sweep's callbacks do no other pumping when nothing is removed: this bounds the time the
// window waits (and Cancel with it) on a walk that only reads or renews time stamps.
constexpr unsigned long long kPumpIntervalMs = 50;

// Gives the last-write and last-access times the current time; the creation time is written
// back as read. Nothing is written when the times cannot be read.
void RenewTimeStamps(const std::string& path)
{
    cleaners::TDateTime created, modified, accessed;
    if (!cleaners::GetFileTimes(path, created, modified, accessed))
        return;
    const cleaners::TDateTime written = cleaners::Now();
    cleaners::SetFileTimes(path, created, written, cleaners::Now());
}

} // namespace

void TMainForm::SweepAllDrives()
{
    for (const std::string& root : ComputerInfoEx.CleanableDrives()) {
        if (CancelRequested)
            return;
        SweepDrive(root);
    }
}

void TMainForm::SweepDrive(const std::string& root)
{
    RecurseDir2->OnFileFound = [this](TRecurseDir*, const std::string& f) { RecurseDir2FileFound(f); };
    RecurseDir2->OnDirFound = [this](TRecurseDir*, const std::string& d) { RecurseDir2DirFound(d); };
    RecurseDir2->Mask = "*.*";
    RecurseDir2->Directory = root;
    RecurseDir2->Stopped = CancelRequested;
    sweepPumpTick_ = GetTickCount64();
    RecurseDir2->Execute();
}

void TMainForm::SweepPump()
{
    ui::Application->ProcessMessagesEvery(kPumpIntervalMs, sweepPumpTick_);
}

void TMainForm::RecurseDir2FileFound(const std::string& fileName)
{
    SweepPump();
    RecurseDir2->Stopped = CancelRequested;
    const size_t slash = removal::LastBackslash(fileName);
    const std::string_view name = std::string_view(fileName).substr(slash == std::string::npos ? 0 : slash + 1);
    bool removed = false;
    for (const TSweepKind& kind : kSweepKinds) {
        if (CancelRequested)
            return;
        if ((this->*kind.option)->Checked() && cleaners::WildcardMatch(name, kind.mask, false))
            removed = RemoveFileReported(fileName, {.Tag = kind.tag}) || removed;
    }
    // A removed file has no times left to renew.
    if (!removed && !CancelRequested && !SimulateOnly && chkClearDateTimeStamp->Checked())
        RenewTimeStamps(fileName);
}

void TMainForm::RecurseDir2DirFound(const std::string& dirName)
{
    if (dirName == RecurseDir2->Directory)
        AddWalkRoot(dirName);
    SweepPump();
    RecurseDir2->Stopped = CancelRequested;
    // The file-time routines open files only, so a folder keeps its times.
    if (!SimulateOnly && !CancelRequested && chkClearDateTimeStamp->Checked())
        RenewTimeStamps(dirName);
}
