// The activity log, progress display and freed-space accounting.
#include "run/Report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/Handle.h"
#include "platform/LongPath.h"
#include "platform/Text.h"
#include "run/Run.h"

// ---------------------------------------------------------------------------------------------
// TReportLog

std::string TReportLog::LineOf(std::string_view dateTime, std::string_view message)
{
    std::string line;
    line.reserve(dateTime.size() + message.size() + 5);
    line.append(dateTime).append(" - ").append(message).append("\r\n");
    return line;
}

bool TReportLog::Write(const std::string& bytes)
{
    DWORD written = 0;
    bool ok = WriteFile(file_.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    bytesWritten_ += written;
    return ok;
}

namespace {

// Empties `path` a few megabytes at a time, then deletes it: freeing it all at once holds up the
// file system (and the new log's writes) as long as a delete would.
void EmptyAndDelete(const std::string& path)
{
    if (const platform::THandle file{
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)}) {
        constexpr LONGLONG kStep = 4 << 20;
        LARGE_INTEGER at{};
        for (bool ok = GetFileSizeEx(file.Get(), &at); ok && at.QuadPart > 0; Sleep(2)) {
            at.QuadPart = std::max<LONGLONG>(at.QuadPart - kStep, 0);
            ok = SetFilePointerEx(file.Get(), at, nullptr, FILE_BEGIN) && SetEndOfFile(file.Get());
        }
    }
    DeleteFileA(path.c_str());
}

} // namespace

// The last run's log, when it is long, is moved aside and deleted on a thread of its own: cut
// down in place, a file of a million lines held the message pump for a tenth of a second while
// the file system freed it. The new log is a new file all the same. The thread empties the file
// before it deletes it: under Wine a delete is done by the server that every other call of the
// process waits for, an emptying by the thread itself.
void TReportLog::DiscardOldFile()
{
    if (discarding_.joinable())
        discarding_.join();
    const std::string old = path_ + ".old";
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const bool longLog = GetFileAttributesExA(path_.c_str(), GetFileExInfoStandard, &data) &&
                         (data.nFileSizeHigh != 0 || data.nFileSizeLow >= kLongLog);
    if (longLog ? MoveFileExA(path_.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)
                : GetFileAttributesA(old.c_str()) != INVALID_FILE_ATTRIBUTES) // left by a program ended by force
        discarding_ = std::thread(EmptyAndDelete, old);
}

TReportLog::~TReportLog()
{
    Close();
    if (discarding_.joinable())
        discarding_.join();
}

bool TReportLog::Rewrite(int count, const TLineSource& lineAt)
{
    Close();
    DiscardOldFile();
    file_.Reset(CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_)
        return false;
    std::string all;
    for (int i = 0; i < count; ++i)
        all += lineAt(i);
    if (!Write(all))
        return false;
    linesInFile_ = count;
    return true;
}

bool TReportLog::Append(const std::string& line)
{
    if (!file_) {
        // Between runs the file is closed; it still holds the list's lines.
        file_.Reset(CreateFileA(path_.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_)
            return false;
    }
    if (!Write(line))
        return false;
    ++linesInFile_;
    return true;
}

bool TReportLog::TurnOff()
{
    off_ = true;
    inSync_ = false;
    Close();
    DiscardOldFile(); // a long one is moved aside and goes on its own thread
    return DeleteFileA(path_.c_str()) || GetFileAttributesA(path_.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void TReportLog::LineAdded(int count, const TLineSource& lineAt)
{
    if (off_)
        return;
    bool ok = inSync_ && linesInFile_ == count - 1 && Append(lineAt(count - 1));
    if (!ok)
        ok = Rewrite(count, lineAt); // first line of a run, or the file fell behind
    inSync_ = ok;
    if (!ok) {
        failed_ = true;
        Close();
    }
}

void TReportLog::Close()
{
    file_.Reset();
}

// ---------------------------------------------------------------------------------------------
// Report lines

namespace {

// The local date and time as the user's short date and long time formats write them. The text
// is made anew only when the second changes: a run adds many lines a second.
const std::string& DateTimeText()
{
    static SYSTEMTIME last{};
    static std::string text;
    SYSTEMTIME now;
    GetLocalTime(&now);
    if (!text.empty() && now.wSecond == last.wSecond && now.wMinute == last.wMinute && now.wHour == last.wHour &&
        now.wDay == last.wDay && now.wMonth == last.wMonth && now.wYear == last.wYear)
        return text;
    last = now;
    char date[128] = "", time[128] = "";
    GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &now, nullptr, date, sizeof date);
    GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &now, nullptr, time, sizeof time);
    text = std::string(date) + " " + time;
    return text;
}

} // namespace

void TRun::AddReport(const std::string& message)
{
    const std::string caption = SimulateOnly ? "[SIMULATED] " + message : message;
    const std::string& dateTime = DateTimeText();
    lines_.Add(caption, dateTime);
    reportLog_->LineAdded(lines_.Count(), [this](int i) { return TReportLog::LineOf(lines_.Text(i), lines_.Caption(i)); });
    for (IRunView* view : runViews_)
        view->LineAdded(caption, dateTime);
}

// ---------------------------------------------------------------------------------------------
// Progress

void TRun::ShowProgress(const std::string& item)
{
    ProcessMessagesEvery(kProgressPumpMs, progressPumpTick_);
    for (IRunView* view : runViews_)
        view->CurrentItem(item);
}

// ---------------------------------------------------------------------------------------------
// Freed space

unsigned long long TRun::FileSizeOf(const std::string& path)
{
    // A link counts as itself (nothing), never as what it points to: the removal takes the link.
    const platform::THandle file(platform::OpenFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
    if (!file)
        return 0;
    LARGE_INTEGER size{};
    const bool ok = GetFileSizeEx(file.Get(), &size);
    return ok && size.QuadPart > 0 ? (unsigned long long)size.QuadPart : 0;
}

void TRun::AddFreedSpace(const std::string& path)
{
    AddFreedBytes(FileSizeOf(path));
}

void TRun::AddFreedBytes(unsigned long long size)
{
    const Megabytes mb = Megabytes(size) / 1048576.0L;
    if (SimulateOnly) {
        AnalyzeFreedMB += mb;
    } else {
        RunFreedMB += mb;
        SessionFreedMB += mb;
        TotalFreedMB += mb;
    }
    for (IRunView* view : runViews_)
        view->FreedSpaceChanged(SimulateOnly, SessionFreedMB, TotalFreedMB, AnalyzeFreedMB);
}

namespace {

std::string Items(int count, const char* what)
{
    return std::to_string(count) + (count == 1 ? " item " : " items ") + what;
}

} // namespace

std::string TRun::SummaryLine(const TRunSummary& run)
{
    const char* outcome = run.Cancelled ? "cancelled" : "complete";
    if (run.Simulate)
        return std::string("[Kelvaro] Analysis ") + outcome + ": " + FormatMegabytes(run.Space) + " MB found, " +
               Items(run.Removed, "would be removed") + ", " + Items(run.Left, "would be left") + ".";
    return std::string("[Kelvaro] Cleanup ") + outcome + ": " + FormatMegabytes(run.Space) + " MB freed, " +
           Items(run.Removed, "removed") + ", " + Items(run.Left, "left") + ".";
}

std::string TRun::OutcomeText(const TRunSummary& run)
{
    if (run.Simulate)
        return run.Cancelled ? "Analysis cancelled: nothing was removed." : "Analysis complete: nothing was removed.";
    if (run.Cancelled)
        return "Cleanup cancelled: " + Items(run.Removed, "removed") + ", " + Items(run.Left, "left") + ".";
    if (run.Left > 0)
        return "Cleanup completed: " + Items(run.Left, "left") + ".";
    return "Cleanup performed successfully.";
}

void TRun::AddRunView(IRunView* view)
{
    runViews_.push_back(view);
}

void TRun::RemoveRunView(IRunView* view)
{
    std::erase(runViews_, view);
}

void TRun::Notice(const std::string& text)
{
    for (IRunView* view : runViews_)
        view->Notice(text);
}

namespace {

// "3;0" -> 3, "3;2;0" -> 32, "3" -> 30: the NUMBERFMT form of the locale's digit grouping.
UINT GroupingOf(const std::string& grouping)
{
    UINT value = 0;
    for (char c : grouping)
        if (c >= '0' && c <= '9')
            value = value * 10 + UINT(c - '0');
    if (grouping.size() >= 2 && grouping.compare(grouping.size() - 2, 2, ";0") == 0)
        value /= 10;
    else
        value *= 10;
    return value;
}

} // namespace

std::string TRun::FormatMegabytes(Megabytes value, LCID locale)
{
    // 18 significant digits, then three decimals.
    char digits[96];
    snprintf(digits, sizeof digits, "%.17Le", value);
    Megabytes rounded = strtold(digits, nullptr);
    snprintf(digits, sizeof digits, "%.3Lf", rounded);

    const std::string decimal = platform::LocaleText(locale, LOCALE_SDECIMAL, ".");
    const std::string thousand = platform::LocaleText(locale, LOCALE_STHOUSAND, ",");
    NUMBERFMTA fmt{};
    fmt.NumDigits = 3;
    fmt.LeadingZero = UINT(std::atoi(platform::LocaleText(locale, LOCALE_ILZERO, "1").c_str()));
    fmt.Grouping = GroupingOf(platform::LocaleText(locale, LOCALE_SGROUPING, "3;0"));
    fmt.lpDecimalSep = const_cast<char*>(decimal.c_str());
    fmt.lpThousandSep = const_cast<char*>(thousand.c_str());
    fmt.NegativeOrder = 1; // a leading minus sign
    char out[128];
    if (GetNumberFormatA(locale, 0, digits, &fmt, out, sizeof out) > 0)
        return out;
    return digits;
}
