#pragma once
// kelvaro-cli: the cleanup engine without a window, for scripts, scheduled tasks and machines
// without a display. It reads the same two settings files as the window (through the option
// table and the engine's settings file), runs the engine's run object with a console view,
// prints every report line to standard output as it is added, writes Log.txt like the window's
// run, and never shows a window or a message box. It stands on the engine alone: kelvaro-cli
// links no control layer and no window (src/CMakeLists.txt).

#include <cstdio>
#include <string>
#include <vector>

#include "plugins/Catalogue.h"
#include "run/Options.h"
#include "run/Run.h"
#include "run/RunView.h"

namespace console {

// Exit codes.
enum : int {
    ExitCompleted = 0,
    ExitBadArgument = 1,
    ExitUnreadableSettings = 2,
    ExitCancelled = 3,
    ExitOtherCopyRunning = 4,
};

// The console's view of a run: each report line on out, notices on err. The lines are written
// in batches, at most a tenth of a second after they were added: one write per line cost more
// than the removal it told of (a write to a character device is a system call each, under Wine
// a round trip to its server). A notice, and the view's end, write what is waiting first.
class TConsoleRunView : public IRunView {
public:
    TConsoleRunView(FILE* out, FILE* err) : out_(out), err_(err) {}
    ~TConsoleRunView() override { Flush(); }
    TConsoleRunView(const TConsoleRunView&) = delete;
    TConsoleRunView& operator=(const TConsoleRunView&) = delete;
    void LineAdded(const std::string& message, const std::string& dateTime) override;
    void Notice(const std::string& text) override;
    void Flush();

private:
    FILE* out_;
    FILE* err_;
    std::string waiting_;
    unsigned long long lastWrite_ = 0; // GetTickCount64 of the last batch
};

// Every option of the option table with its state, page by page as the window shows them: the
// check boxes and radio buttons, the passes, the shredder lists, the schedule's minutes and the
// Never remove list.
std::string ListOptions(const TOptions& options);
// The plugins with their marks (by position) and the accounts (login and provider, never the
// password).
std::string ListPluginsAndAccounts(const std::vector<plugins::TCatalogueEntry>& plugins, const std::vector<bool>& marks,
                                   const std::vector<TRun::TAccount>& accounts);

// The text of --help, and every spelling of a command or switch that the command line takes.
const char* Usage();
std::vector<std::string> CommandNames();

// The whole program: arguments without the program's name.
int Run(const std::vector<std::string>& args, FILE* out, FILE* err);

} // namespace console
