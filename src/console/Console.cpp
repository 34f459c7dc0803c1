#include "console/Console.h"

#include <windows.h>

#include <atomic>
#include <span>

#include "kelvaro/Version.h"
#include "run/OptionsFile.h"
#include "platform/Handle.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "run/Report.h"
#include "run/RunLock.h"
#include "run/SettingsFile.h"

namespace console {

namespace {

constexpr const char* kUsage =
    "Usage: kelvaro-cli COMMAND\n"
    "\n"
    "Runs Kelvaro's cleanup without a window, with the options and lists that Kelvaro's window\n"
    "stored (the options file %AppData%\\Kelvaro\\Kelvaro.ini, the settings file Kelvaro.ini beside\n"
    "the program).\n"
    "\n"
    "Commands:\n"
    "  --analyze   Find what a cleanup would remove and how much space it takes; change nothing.\n"
    "              Every line starts with \"[SIMULATED] \".\n"
    "  --clean     Run one cleanup with the stored options: removes the selected traces, the\n"
    "              File Shredder's files and folders, the checked plugins' items and the webmail\n"
    "              inboxes.\n"
    "  --list      Show every stored option with its state, the shredder lists, the Never remove\n"
    "              list, the plugins with their check marks and the webmail accounts (never a\n"
    "              password).\n"
    "  --help      Show this text (also -h, --? and /?).\n"
    "  --version   Show the version.\n"
    "\n"
    "With --clean and --analyze:\n"
    "  --close-browsers  A browser found running is asked to close (as its close button would\n"
    "              ask it) and given a few seconds to do so; without it, a running browser is\n"
    "              skipped with a line saying that nothing of it was cleaned. A browser is never\n"
    "              killed. --analyze closes nothing: it says what --clean would do.\n"
    "\n"
    "Each command may also be written with a slash, as Windows programs take them: /analyze,\n"
    "/clean, /list, /help, /version, /close-browsers, and in capitals or small letters alike.\n"
    "Give one command.\n"
    "\n"
    "--analyze and --clean print each report line to standard output as it is added (the same\n"
    "lines as Log.txt, which they write beside the program unless the option \"Keep no log file\n"
    "(Log.txt)\" is checked), and one summary line with the megabytes found or freed to standard\n"
    "error. Ctrl+C cancels the run after the current file.\n"
    "\n"
    "Exit codes: 0 the command completed; 1 a bad argument; 2 a settings file that exists but\n"
    "cannot be read; 3 the run was cancelled; 4 another copy of Kelvaro is running a cleanup.\n";

enum class Command { None, Analyze, Clean, List, Help, Version };

// Every spelling that the command line takes (a leading "/" stands for "--").
const struct {
    const char* name;
    Command command;
} kCommandNames[] = {
    {"--analyze", Command::Analyze}, {"--clean", Command::Clean}, {"--list", Command::List},
    {"--help", Command::Help},       {"-h", Command::Help},       {"--?", Command::Help},
    {"--version", Command::Version},
};

// The switch that lets an unattended run close a running browser (TRun::CloseBrowsersUnattended).
constexpr const char* kCloseBrowsers = "--close-browsers";

// The run that Ctrl+C cancels; set only while a run goes.
std::atomic<TRun*> runningRun = nullptr;

BOOL WINAPI CtrlHandler(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    if (TRun* run = runningRun.load()) {
        run->CancelRequested = true; // read between files on the run's thread
        return TRUE;
    }
    return FALSE;
}

constexpr const char* kOtherCopyRunning = "kelvaro-cli: another copy of Kelvaro is running a cleanup; nothing was done\n";

// What the window had stored, as the window would read it: the options, the plugin catalogue
// with its marks, the accounts.
struct TStored {
    TOptions Options;
    std::vector<plugins::TCatalogueEntry> Plugins;
    TSettingsFile Settings;
};

// The check marks as the window shows them: a plugin with a warning the user has not seen there
// is unchecked.
std::vector<bool> StoredMarks(const TStored& stored)
{
    const platform::TIniFile settings(TRun::SettingsFileName());
    return plugins::EffectiveMarks(stored.Plugins, stored.Settings.Marks(), [&](const std::string& key) {
        return settings.ReadString(plugins::kWarningsSection, key, "") == "1";
    });
}

// One run under the lock that keeps every other Kelvaro process's run out; false when another
// one holds it (the view is told, as the window tells its user). A real run's freed space is
// added to the stored total as it ends.
bool RunOnce(TRun& run, TStored& stored, IRunView& view, bool simulate)
{
    const TRunLock lock;
    if (!lock.Held()) {
        view.Notice("Another copy of Kelvaro is running a cleanup. Try again when it has finished.");
        return false;
    }
    run.Options = stored.Options;
    run.Accounts = stored.Settings.Accounts();
    run.PluginsToRun.clear();
    const std::vector<bool> marks = StoredMarks(stored);
    for (size_t i = 0; i < stored.Plugins.size(); ++i)
        if (marks.at(i))
            run.PluginsToRun.push_back({stored.Plugins[i].Text, stored.Plugins[i].Path});
    run.BeginRun(simulate);
    run.RunCleanupSteps();
    run.EndRun();
    // A file that cannot be written keeps the freed space in the run's total: the save at the end
    // of the program tries again.
    if (!simulate)
        stored.Settings.Save(run.TotalFreedMB, stored.Settings.Marks(), stored.Settings.Accounts());
    if (run.ReportLog().TakeFailure())
        view.Notice("Kelvaro could not write its log file:\n" + run.ReportLog().Path() +
                    "\n\nEvery line of the cleanup went to standard output.");
    return true;
}

// --analyze and --clean: the run with the console's view, Ctrl+C its cancel.
int RunCleanup(TRun& run, TStored& stored, bool simulate, FILE* out, FILE* err)
{
    if (TRunLock::HeldElsewhere()) {
        fputs(kOtherCopyRunning, err);
        return ExitOtherCopyRunning;
    }
    TConsoleRunView view(out, err);
    run.AddRunView(&view);
    runningRun = &run;
    SetConsoleCtrlHandler(CtrlHandler, TRUE);
    const bool ran = RunOnce(run, stored, view, simulate);
    SetConsoleCtrlHandler(CtrlHandler, FALSE);
    runningRun = nullptr;
    run.RemoveRunView(&view);
    view.Flush(); // the run's lines before its summary on err
    if (!ran) {
        fputs(kOtherCopyRunning, err);
        return ExitOtherCopyRunning;
    }
    const bool cancelled = run.CancelRequested;
    if (simulate)
        fprintf(err, "Found %s MB of privacy traces.\n", TRun::FormatMegabytes(run.AnalyzeFreedMB).c_str());
    else
        fprintf(err, "Freed %s MB.%s\n", TRun::FormatMegabytes(run.RunFreedMB).c_str(),
                cancelled ? " The cleanup was cancelled." : "");
    return cancelled ? ExitCancelled : ExitCompleted;
}

// True for a file that exists but cannot be opened for reading.
bool Unreadable(const std::string& path)
{
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return false;
    const platform::THandle file(CreateFileA(path.c_str(), GENERIC_READ,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return !file;
}

void ListLines(std::string& text, const char* heading, const std::vector<std::string>& lines)
{
    text += std::string(heading) + (lines.empty() ? " (none)\n" : "\n");
    for (const std::string& line : lines)
        text += "  " + line + "\n";
}

} // namespace

void TConsoleRunView::LineAdded(const std::string& message, const std::string&)
{
    constexpr unsigned kBatchMs = 100;
    constexpr size_t kBatchBytes = 64 << 10;
    waiting_.append(message).push_back('\n');
    if (waiting_.size() >= kBatchBytes || GetTickCount64() - lastWrite_ >= kBatchMs)
        Flush();
}

void TConsoleRunView::Flush()
{
    lastWrite_ = GetTickCount64();
    if (waiting_.empty())
        return;
    fwrite(waiting_.data(), 1, waiting_.size(), out_);
    fflush(out_);
    waiting_.clear();
}

void TConsoleRunView::Notice(const std::string& text)
{
    Flush();
    fprintf(err_, "kelvaro-cli: %s\n", text.c_str());
    fflush(err_);
}

const char* Usage()
{
    return kUsage;
}

std::vector<std::string> CommandNames()
{
    std::vector<std::string> names;
    for (const auto& n : kCommandNames)
        names.push_back(n.name);
    names.push_back(kCloseBrowsers);
    return names;
}

std::string ListOptions(const TOptions& options)
{
    std::string text;
    const std::span<const TOptionRow> rows = OptionTable();
    for (const TOptionPage& page : OptionPages()) {
        text += std::string(page.Name) + ":\n";
        for (size_t i = 0; i < rows.size(); ++i) {
            const TOptionRow& row = rows[i];
            if (OptionGroup(row.Group).Page != page.Id)
                continue;
            const std::string caption(row.Caption);
            switch (row.Kind) {
            case TOptionKind::Check:
                text += std::string(options.Checked(row.Key) ? "  [x] " : "  [ ] ") + caption + "\n";
                break;
            case TOptionKind::Radio:
                text += std::string(options.Checked(row.Key) ? "  (*) " : "  ( ) ") + caption;
                // The window reads on into the number field and its unit after this button.
                if (i + 1 < rows.size() && rows[i + 1].Kind == TOptionKind::Number && rows[i + 1].Group == row.Group)
                    text += " " + std::to_string(options.Number(rows[i + 1].Key)) + " " + std::string(rows[i + 1].Unit);
                text += "\n";
                break;
            case TOptionKind::Slider: // the secure erase level, listed as the passes it stands for
                text += "  " + caption + ": " + std::to_string(PassCount(options)) + "\n";
                break;
            case TOptionKind::Number:
                text += "  " + caption + ": " + std::to_string(options.Number(row.Key)) + "\n";
                break;
            case TOptionKind::List: ListLines(text, ("  " + caption + ":").c_str(), options.Items(row.Key)); break;
            }
        }
    }
    return text;
}

std::string ListPluginsAndAccounts(const std::vector<plugins::TCatalogueEntry>& plugins, const std::vector<bool>& marks,
                                   const std::vector<TRun::TAccount>& accounts)
{
    std::string text;
    text += "Plugins:";
    text += plugins.empty() ? " (none)\n" : "\n";
    for (size_t i = 0; i < plugins.size(); ++i)
        text += "  " + plugins::ListLine(plugins[i], i < marks.size() && marks[i]) + "\n";
    text += "E-mail accounts:";
    text += accounts.empty() ? " (none)\n" : "\n";
    // Login and provider only: the password stays in the protected settings.
    for (const TRun::TAccount& account : accounts)
        text += "  " + account.Login + " (" + account.Provider + ")\n";
    return text;
}

int Run(const std::vector<std::string>& args, FILE* out, FILE* err)
{
    Command command = Command::None;
    bool closeBrowsers = false;
    for (const std::string& arg : args) {
        std::string a = platform::Lower(arg); // in either case: /LIST, --Clean
        if (a.size() > 1 && a[0] == '/')
            a = "--" + a.substr(1); // /clean, /help as Windows users write them
        if (a == kCloseBrowsers) {
            closeBrowsers = true;
            continue;
        }
        Command c = Command::None;
        for (const auto& n : kCommandNames)
            if (a == n.name)
                c = n.command;
        if (c == Command::None) {
            fprintf(err, "kelvaro-cli: unknown argument \"%s\" (kelvaro-cli --help lists the commands)\n", arg.c_str());
            return ExitBadArgument;
        }
        if (command != Command::None && command != c) {
            fprintf(err, "kelvaro-cli: \"%s\" cannot go with an earlier command; give one command\n", arg.c_str());
            return ExitBadArgument;
        }
        command = c;
    }
    switch (command) {
    case Command::None:
        fputs("kelvaro-cli: no command given\n\n", err);
        fputs(kUsage, err);
        return ExitBadArgument;
    case Command::Help:
        fputs(kUsage, out);
        return ExitCompleted;
    case Command::Version:
        fprintf(out, "kelvaro-cli %s\n", KELVARO_VERSION);
        return ExitCompleted;
    default: break;
    }

    for (const std::string& path : {options_file::FilePath(), TRun::SettingsFileName()}) {
        if (Unreadable(path)) {
            fprintf(err, "kelvaro-cli: cannot read the settings file \"%s\"\n", path.c_str());
            return ExitUnreadableSettings;
        }
    }

    TStored stored{.Options = ReadOptions(options_file::FilePath()), .Plugins = plugins::ListPlugins()};
    stored.Settings.Load(stored.Plugins.size());
    TRun run;
    run.TotalFreedMB = stored.Settings.Total();
    run.CloseBrowsersUnattended = closeBrowsers;
    int code = ExitCompleted;
    if (command == Command::List) {
        const std::string text = ListOptions(stored.Options) +
                                 ListPluginsAndAccounts(stored.Plugins, StoredMarks(stored), stored.Settings.Accounts());
        fputs(text.c_str(), out);
    } else {
        code = RunCleanup(run, stored, command == Command::Analyze, out, err);
    }
    // As the window does when it closes: the file gets what it lacks (a total it does not hold
    // yet, a password that was read in clear, protected now); what another copy wrote stays.
    stored.Settings.Save(run.TotalFreedMB, stored.Settings.Marks(), stored.Settings.Accounts());
    return code;
}

} // namespace console
