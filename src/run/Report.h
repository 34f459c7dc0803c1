#pragma once
// Log.txt: after every line it holds exactly the lines of the Report list, but a run of N lines
// costs O(N) bytes written: the first line of a run rewrites the file, every later one appends.
// Turned off, it writes nothing and the file is gone.

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/Handle.h"

class TReportLog {
public:
    explicit TReportLog(std::string path) : path_(std::move(path)) {}
    ~TReportLog();
    TReportLog(const TReportLog&) = delete;
    TReportLog& operator=(const TReportLog&) = delete;

    const std::string& Path() const { return path_; }
    // A log at least this long (bytes) is deleted apart when a run starts a new one.
    static constexpr DWORD kLongLog = 16 << 20;
    // The list was emptied: the next line replaces the whole file.
    void Reset() { inSync_ = false; }
    // Off, no line reaches the file, and turning it off deletes the file an earlier run wrote:
    // false when that file is still there. On again, the next line writes the file anew.
    bool TurnOff();
    void TurnOn()
    {
        off_ = false;
        inSync_ = false;
    }
    // The run's lines: how many there are, and line i as the file holds it ("date - message").
    using TLineSource = std::function<std::string(int index)>;
    // Brings the file up to date with the run's lines after one was appended to them.
    void LineAdded(int count, const TLineSource& lineAt);
    // Lets go of the file between runs.
    void Close();
    // True once after a write failed (the lines are still in the list).
    bool TakeFailure()
    {
        bool f = failed_;
        failed_ = false;
        return f;
    }
    unsigned long long BytesWritten() const { return bytesWritten_; }

    // One line of the file: date/time text, " - ", message, CR LF.
    static std::string LineOf(std::string_view dateTime, std::string_view message);

private:
    bool Append(const std::string& line);
    bool Rewrite(int count, const TLineSource& lineAt);
    void DiscardOldFile();
    bool Write(const std::string& bytes);

    std::string path_;
    std::thread discarding_; // DiscardOldFile
    platform::THandle file_;
    int linesInFile_ = 0;
    bool inSync_ = false;
    bool off_ = false;
    bool failed_ = false;
    unsigned long long bytesWritten_ = 0;
};
