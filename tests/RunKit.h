#pragma once
// What the tests need of a run: its lines, a view that records what the run tells, and a view that
// presses Cancel at a chosen moment. A TRun of its own or a window (which is a run) both serve.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run/Report.h"
#include "run/Run.h"
#include "run/RunView.h"

namespace testing_support {

// The run's lines as the Report list shows them (with "[SIMULATED] " in Analyze).
inline std::vector<std::string> Lines(const TRun& run)
{
    std::vector<std::string> lines;
    for (int i = 0; i < run.Lines().Count(); ++i)
        lines.emplace_back(run.Lines().Caption(i));
    return lines;
}

// A whole run's lines but the summary line that ends it (checked to be there).
inline std::vector<std::string> RunLines(const TRun& run)
{
    std::vector<std::string> lines = Lines(run);
    const bool summary = !lines.empty() && (lines.back().starts_with("[Kelvaro] Cleanup ") ||
                                            lines.back().starts_with("[SIMULATED] [Kelvaro] Analysis "));
    EXPECT_TRUE(summary) << "the run ends with its summary line: " << (lines.empty() ? "no line" : lines.back());
    if (summary)
        lines.pop_back();
    return lines;
}

// A view attached for as long as it lives.
class TAttachedView : public IRunView {
public:
    explicit TAttachedView(TRun& run) : run_(run) { run_.AddRunView(this); }
    ~TAttachedView() override { run_.RemoveRunView(this); }
    TAttachedView(const TAttachedView&) = delete;
    TAttachedView& operator=(const TAttachedView&) = delete;

protected:
    TRun& run_;
};

// Records what the run tells its views, in order.
struct TRunRecorder : TAttachedView {
    using TAttachedView::TAttachedView;
    std::vector<std::string> events;   // "start analyze", "start clean", "end", "end cancelled"
    std::vector<bool> simulated;       // one per run started: was it Analyze
    std::vector<std::string> lines;    // each line's message
    std::vector<std::string> logLines; // each line as Log.txt holds it
    std::vector<std::string> items;    // CurrentItem
    std::vector<std::string> notices;
    std::function<void(const std::string&)> onLine; // called after each line is recorded

    void RunStarted(bool simulate) override
    {
        simulated.push_back(simulate);
        events.push_back(simulate ? "start analyze" : "start clean");
    }
    void LineAdded(const std::string& message, const std::string& dateTime) override
    {
        lines.push_back(message);
        logLines.push_back(TReportLog::LineOf(dateTime, message));
        if (onLine)
            onLine(message);
    }
    void CurrentItem(const std::string& item) override { items.push_back(item); }
    void RunEnded(const TRunSummary& run) override { events.push_back(run.Cancelled ? "end cancelled" : "end"); }
    void Notice(const std::string& text) override { notices.push_back(text); }
};

// Sets CancelRequested as a click on Cancel would while the run works on an item: at the first line
// that holds `text` (any line when text is empty), or, with AtFirstItem, at the first item shown
// (which Item() then tells). `armed` false makes it a view that never cancels.
class TCancelOn : public TAttachedView {
public:
    enum TWhen { AtLine, AtFirstItem };
    TCancelOn(TRun& run, std::string text = {}, TWhen when = AtLine, bool armed = true)
        : TAttachedView(run), text_(std::move(text)), when_(when), armed_(armed)
    {
    }
    void LineAdded(const std::string& message, const std::string&) override
    {
        if (armed_ && when_ == AtLine && message.find(text_) != std::string::npos)
            run_.CancelRequested = true;
    }
    void CurrentItem(const std::string& shown) override
    {
        if (!armed_ || when_ != AtFirstItem)
            return;
        if (item_.empty())
            item_ = shown;
        run_.CancelRequested = true;
    }
    const std::string& Item() const { return item_; }

private:
    std::string text_;
    TWhen when_;
    bool armed_;
    std::string item_;
};

} // namespace testing_support
