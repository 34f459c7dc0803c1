// kelvaro-cli's console without a window: it lists and runs what the window stored (the options
// file, the settings file beside the program, the plugin catalogue), writes Log.txt, adds a
// cleanup's freed space to the stored total, and leaves everything alone while another copy's
// run goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "console/Console.h"
#include "platform/ComputerInfo.h"
#include "platform/Protect.h"
#include "plugins/Catalogue.h"
#include "plugins/Crypt.h"
#include "run/OptionsFile.h"

using testing_support::Exists;
using testing_support::ReadText;
using testing_support::WriteText;

namespace {

// What one console::Run call returned and wrote: its exit code and the full text it put on
// standard output and standard error.
struct TCliResult {
    int Code;
    std::string Out, Err;
};

// Reads the whole temporary file from its start and then closes it, so the FILE must not be used
// after this call.
std::string Contents(FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[4096];
    // Reads in 4096-byte blocks until fread returns 0, so output of any length is kept.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

// Runs the console on two tmpfile streams instead of the process's own, so each test sees exactly
// what one run printed.
TCliResult RunCli(const std::vector<std::string>& args)
{
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    const int code = console::Run(args, out, err);
    return {code, Contents(out), Contents(err)};
}

// Keeps only the pieces that end with `end`. For example "a\nb\n" gives {"a", "b"}, "a\nb" gives
// {"a"} and an empty text gives nothing.
std::vector<std::string> SplitLines(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    for (size_t start = 0, at; (at = text.find(end, start)) != std::string::npos; start = at + end.size())
        lines.push_back(text.substr(start, at - start));
    return lines;
}

// Log.txt beside the program, each line without its date.
std::vector<std::string> LogMessages()
{
    std::vector<std::string> messages;
    // Log.txt lines end in CRLF, and each message is what follows the first " - ", the separator
    // after the date.
    for (const std::string& line : SplitLines(ReadText(platform::ExeFolder() + "Log.txt"), "\r\n"))
        messages.push_back(line.substr(line.find(" - ") + 3));
    return messages;
}

std::string SettingsPath()
{
    return TRun::SettingsFileName();
}

// Reads one key from the settings file beside the program. "<missing>" comes back when the section
// or key is absent, and longer values are cut to 255 characters.
std::string Setting(const char* section, const char* key)
{
    char value[256];
    GetPrivateProfileStringA(section, key, "<missing>", value, sizeof value, SettingsPath().c_str());
    return value;
}

bool WritePlugin(const std::string& path, const std::string& iniText)
{
    // The cipher buffer has the plain text's length, so the file holds exactly as many bytes as
    // the text.
    std::string cipher(iniText.size(), '\0');
    plugins::EncipherBuffer(iniText.data(), std::uint32_t(iniText.size()), cipher.data(), std::uint32_t(cipher.size()),
                            plugins::PluginKey());
    return WriteText(path, cipher);
}

struct Console : ::testing::Test {
    testing_support::TempDir dir;

    // Runs both before and after each test, so no test sees settings or plugins left by another.
    void SetUp() override { Forget(); }
    void TearDown() override { Forget(); }
    static void Forget()
    {
        testing_support::ForgetSettings();
        testing_support::RemoveTree(plugins::PluginFolder());
    }

    // The options file as the window stores it: every check box off, plain delete, the files of
    // the File Shredder's list.
    static void StoreOptions(const std::vector<std::string>& files)
    {
        std::string text = "[Settings]\r\n";
        // Only check-box rows are written, each one False, so every check box in the table reads
        // as off.
        for (const TOptionRow& row : OptionTable())
            if (row.Kind == TOptionKind::Check)
                text += row.StoredKey() + "=False\r\n";
        text += "radioNormalDelete_Checked=True\r\nradioSecureErase_Checked=False\r\n";
        // The list is stored as Count plus Item0 to ItemN-1, so StoreOptions({}) writes Count=0.
        text += "[Settings.FilesToErase_Items]\r\nCount=" + std::to_string(files.size()) + "\r\n";
        for (size_t i = 0; i < files.size(); ++i)
            text += "Item" + std::to_string(i) + "=" + files[i] + "\r\n";
        ASSERT_TRUE(WriteText(options_file::FilePath(), text));
    }
};

} // namespace

TEST_F(Console, ListsThePluginsWithTheirMarksAndTheAccountsWithoutPasswords)
{
    const std::string folder = plugins::PluginFolder();
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    ASSERT_TRUE(WritePlugin(folder + "\\alpha.plugin", "[Information]\r\nName=Alpha\r\nDescription=first\r\n"));
    ASSERT_TRUE(WritePlugin(folder + "\\beta.plugin", "[Information]\r\nName=Beta\r\nDescription=second\r\n"));
    const std::string broken = folder + "\\broken.plugin";
    // This plugin's own text never reaches the list, because the file is held open without sharing
    // while the console and ListPlugins read it.
    ASSERT_TRUE(WritePlugin(broken, "[Information]\r\nName=Broken\r\n"));
    // Plugin1=1 marks the second catalogue place. Password0 is stored protected and Password1 in
    // clear text, and neither may appear in the output.
    ASSERT_TRUE(WriteText(SettingsPath(), "[Plugins]\r\nPlugin0=0\r\nPlugin1=1\r\nPlugin2=0\r\n[Accounts]\r\nTotal=2\r\n"
                                          "Login0=jane@example.org\r\nPassword0=" +
                                              platform::ProtectText("protected one").value() +
                                              "\r\nProvider0=GMail\r\nLogin1=joe@example.org\r\n"
                                              "Password1=written in clear\r\nProvider1=AOL\r\n"));
    StoreOptions({});

    // Held open without sharing: the list says why it cannot be read, in its place.
    HANDLE holder = CreateFileA(broken.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const TCliResult cli = RunCli({"--list"});
    // ListPlugins runs while the file is still held, so its entries match what the console saw,
    // read error included.
    const std::vector<plugins::TCatalogueEntry> listed = plugins::ListPlugins();
    CloseHandle(holder);

    EXPECT_EQ(cli.Code, console::ExitCompleted);
    EXPECT_EQ(cli.Err, "");
    ASSERT_EQ(listed.size(), 3u);
    std::set<std::string> texts;
    for (const plugins::TCatalogueEntry& plugin : listed)
        texts.insert(plugin.Text.starts_with("broken.plugin (") ? "broken" : plugin.Text);
    EXPECT_EQ(texts, (std::set<std::string>{"Alpha (first)", "Beta (second)", "broken"}));
    for (const plugins::TCatalogueEntry& plugin : listed)
        if (plugin.Path == broken)
            EXPECT_EQ(plugin.Text.rfind("broken.plugin (Cannot open the plugin file \"" + broken + "\": ", 0), 0u)
                << plugin.Text;
    // The mark belongs to the second place, whichever plugin stands there.
    const std::string expected = "Plugins:\n  [ ] " + listed[0].Text + "\n  [x] " + listed[1].Text + "\n  [ ] " +
                                 listed[2].Text + "\nE-mail accounts:\n  jane@example.org (GMail)\n"
                                 "  joe@example.org (AOL)\n";
    // Only the tail is compared, because the options part printed first is checked on its own.
    ASSERT_GE(cli.Out.size(), expected.size());
    EXPECT_EQ(cli.Out.substr(cli.Out.size() - expected.size()), expected);
    EXPECT_EQ(cli.Out.rfind("Settings:\n", 0), 0u) << "the options come first";
    for (const char* password : {"protected one", "written in clear"})
        EXPECT_EQ(cli.Out.find(password), std::string::npos) << password;
    // As the window at its close, the console leaves no password in clear in the file.
    const std::string file = ReadText(SettingsPath());
    EXPECT_EQ(file.find("written in clear"), std::string::npos) << file;
    // Unprotecting the stored value gives back the clear text, so the password was protected and
    // not dropped.
    EXPECT_EQ(platform::UnprotectText(Setting("Accounts", "Password1")), "written in clear");
    // The plugin mark survives the rewrite of the settings file.
    EXPECT_EQ(Setting("Plugins", "Plugin1"), "1");
}

TEST_F(Console, AnalyzeAndCleanRunTheStoredOptionsAndTheCleanAddsToTheStoredTotal)
{
    const std::string trace = dir / "trace.txt", gone = dir / "gone already.txt";
    ASSERT_TRUE(WriteText(trace, std::string(1000, 'x')));
    // The second file is never created. It still gets its own output line, but the totals count
    // one item.
    StoreOptions({trace, gone});
    // TotalFree starts at 2.5 MB, so the clean's addition can be checked against a known sum.
    ASSERT_TRUE(WriteText(SettingsPath(), "[Settings]\r\nTotalFree=" + TRun::FormatMegabytes(2.5L) + "\r\n"));
    // 1000 bytes are 1000 / 1048576 MB, about 0.000954, formatted the way TRun formats sizes.
    const std::string size = TRun::FormatMegabytes(1000 / 1048576.0L);

    TCliResult cli = RunCli({"--analyze"});
    EXPECT_EQ(cli.Code, console::ExitCompleted);
    EXPECT_TRUE(Exists(trace)) << "Analyze changes nothing";
    // Every printed line is also in Log.txt, in the same order.
    EXPECT_EQ(SplitLines(cli.Out, "\n"), LogMessages());
    for (const std::string& line : SplitLines(cli.Out, "\n"))
        EXPECT_EQ(line.rfind("[SIMULATED] ", 0), 0u) << line;
    EXPECT_NE(cli.Out.find(gone), std::string::npos) << "the list's second file has its line";
    EXPECT_EQ(SplitLines(cli.Out, "\n").back(), "[SIMULATED] [Kelvaro] Analysis complete: " + size +
                                                     " MB found, 1 item would be removed, 0 items would be left.");
    EXPECT_EQ(cli.Err, "Found " + size + " MB of privacy traces.\n");
    // Analyze leaves the stored total at 2.5.
    EXPECT_EQ(Setting("Settings", "TotalFree"), TRun::FormatMegabytes(2.5L));

    // The slash spelling in capitals runs the same command as --clean.
    cli = RunCli({"/CLEAN"});
    EXPECT_EQ(cli.Code, console::ExitCompleted);
    EXPECT_FALSE(Exists(trace));
    EXPECT_EQ(SplitLines(cli.Out, "\n"), LogMessages());
    EXPECT_EQ(SplitLines(cli.Out, "\n").back(),
              "[Kelvaro] Cleanup complete: " + size + " MB freed, 1 item removed, 0 items left.");
    EXPECT_EQ(cli.Err, "Freed " + size + " MB.\n");
    // 2.5 + 1000 / 1048576, about 2.500954 MB.
    EXPECT_EQ(Setting("Settings", "TotalFree"), TRun::FormatMegabytes(2.5L + 1000 / 1048576.0L));
}

// kelvaro-cli has no window: when Log.txt cannot be written, it sends the user to what it printed.
TEST_F(Console, ALogThatCannotBeWrittenSendsTheUserToWhatItPrinted)
{
    const std::string log = platform::ExeFolder() + "Log.txt";
    // Any earlier Log.txt is deleted first, because CreateDirectoryA fails where a file already
    // has the name.
    DeleteFileA(log.c_str());
    ASSERT_TRUE(CreateDirectoryA(log.c_str(), nullptr)); // a folder stands where Log.txt goes
    // The destructor removes the folder even when an assertion below ends the test early.
    struct TFolder {
        std::string path;
        ~TFolder() { RemoveDirectoryA(path.c_str()); }
    } folder{log};
    const std::string trace = dir / "trace.txt";
    ASSERT_TRUE(WriteText(trace, "x"));
    StoreOptions({trace});

    const TCliResult cli = RunCli({"--analyze"});
    EXPECT_EQ(cli.Code, console::ExitCompleted);
    EXPECT_NE(cli.Out.find(trace), std::string::npos) << "every line still reaches standard output";
    EXPECT_NE(cli.Err.find("could not write its log file:\n" + log), std::string::npos) << cli.Err;
    EXPECT_NE(cli.Err.find("Every line of the cleanup went to standard output."), std::string::npos) << cli.Err;
    // There is no window to send the user to, so no home-page text appears.
    EXPECT_EQ(cli.Err.find("Home page"), std::string::npos) << cli.Err;
}

// The marks belong to the catalogue's places: only the plugin at a checked place runs.
TEST_F(Console, ACleanRunsTheCheckedPluginsOnly)
{
    const std::string folder = plugins::PluginFolder();
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    for (const char* name : {"one", "two"}) {
        ASSERT_TRUE(WriteText(dir / (std::string(name) + ".txt"), name));
        // Each plugin deletes only its own name.txt in the temporary folder, so the surviving file
        // tells which plugin ran.
        ASSERT_TRUE(WritePlugin(folder + "\\" + name + ".plugin",
                                "[Information]\r\nName=" + std::string(name) + "\r\n[File/Folder]\r\nF=Source: " +
                                    dir.Path() + "; Type: File; Action: Delete; Pattern: " + name + ".txt;\r\n"));
    }
    const std::vector<plugins::TCatalogueEntry> listed = plugins::ListPlugins();
    ASSERT_EQ(listed.size(), 2u);
    // Only place 1 is checked, and which plugin stands there depends on the order ListPlugins
    // returned.
    ASSERT_TRUE(WriteText(SettingsPath(), "[Plugins]\r\nPlugin0=0\r\nPlugin1=1\r\n"));
    StoreOptions({});
    const TCliResult cli = RunCli({"--clean"});
    EXPECT_EQ(cli.Code, console::ExitCompleted);
    // The listed text starts with the plugin's Name, which tells whether place 1 holds one or two.
    const std::string checked = listed[1].Text.starts_with("one") ? "one" : "two";
    const std::string unchecked = checked == "one" ? "two" : "one";
    EXPECT_FALSE(Exists(dir / (checked + ".txt"))) << cli.Out;
    EXPECT_TRUE(Exists(dir / (unchecked + ".txt"))) << cli.Out;
}

TEST_F(Console, AnotherCopysRunLeavesEverythingAsItIs)
{
    const std::string trace = dir / "trace.txt";
    ASSERT_TRUE(WriteText(trace, "secret"));
    StoreOptions({trace});
    // The other copy's run is held for the whole test and released when `other` goes out of scope.
    const testing_support::OtherCopysRun other;
    // Both commands refuse in the same way: ExitOtherCopyRunning, nothing on standard output and
    // one line on standard error.
    for (const char* command : {"--clean", "--analyze"}) {
        const TCliResult cli = RunCli({command});
        EXPECT_EQ(cli.Code, console::ExitOtherCopyRunning) << command;
        EXPECT_EQ(cli.Out, "") << command;
        EXPECT_EQ(cli.Err, "kelvaro-cli: another copy of Kelvaro is running a cleanup; nothing was done\n") << command;
    }
    // The file listed for erasing is still there after both commands.
    EXPECT_TRUE(Exists(trace));
}
