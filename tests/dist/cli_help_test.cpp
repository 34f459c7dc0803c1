// kelvaro-cli --help explains every command that its command line takes, and names none it refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <string>

#include "console/Console.h"

namespace {

// Runs kelvaro-cli with args; gives the exit code and what it wrote to out.
int RunCli(const std::vector<std::string>& args, std::string& out)
{
    // Both streams are temporary files. Only standard output is read back, and standard error is
    // closed unread.
    FILE* o = std::tmpfile();
    FILE* e = std::tmpfile();
    const int code = console::Run(args, o, e);
    std::rewind(o);
    out.clear();
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, o)) > 0;)
        out.append(buffer, n);
    std::fclose(o);
    std::fclose(e);
    return code;
}

} // namespace

TEST(CliHelp, ExplainsEveryCommandAndNamesNoOther)
{
    const std::string usage = console::Usage();
    const std::vector<std::string> names = console::CommandNames();
    ASSERT_GE(names.size(), 5u);
    std::set<std::string> accepted(names.begin(), names.end());
    for (const std::string& name : names) {
        EXPECT_NE(usage.find(name), std::string::npos) << name << " is not in --help";
        // Its Windows spelling too: /clean, /?.
        if (name.starts_with("--"))
            EXPECT_NE(usage.find("/" + name.substr(2)), std::string::npos) << "/" << name.substr(2) << " is not in --help";
    }
    // Finds tokens that follow the text's start, a blank, '(' or ','. A token is a '-' or '--'
    // word with optional hyphenated parts, or the same after '/'. For example "(/clean," yields
    // "/clean".
    const std::regex option(R"((?:^|[\s(,])(--?[a-z?]+(?:-[a-z]+)*|/[a-z?]+(?:-[a-z]+)*))");
    int documented = 0;
    for (std::sregex_iterator it(usage.begin(), usage.end(), option), end; it != end; ++it, ++documented) {
        std::string token = (*it)[1];
        // A slash spelling is looked up in its double-dash form, so /clean is checked as --clean.
        if (token[0] == '/')
            token = "--" + token.substr(1);
        EXPECT_TRUE(accepted.count(token)) << (*it)[1] << " is in --help but the command line refuses it";
    }
    // At least as many tokens as names, since every name was required to appear above.
    EXPECT_GE(documented, int(names.size()));
}

TEST(CliHelp, HelpPrintsTheTextInEverySpelling)
{
    // Help must work whatever the case and whichever prefix (-, -- or /) is used.
    for (const char* spelling : {"--help", "-h", "--?", "/?", "/help", "/HELP", "--Help", "-H"}) {
        std::string out;
        const int code = RunCli({spelling}, out);
        EXPECT_EQ(code, console::ExitCompleted) << spelling;
        EXPECT_EQ(out, console::Usage()) << spelling;
    }
    for (const char* spelling : {"--version", "/VERSION"}) {
        std::string out;
        EXPECT_EQ(RunCli({spelling}, out), console::ExitCompleted) << spelling;
        EXPECT_EQ(out.rfind("kelvaro-cli ", 0), 0u) << out;
    }
    std::string out;
    // /LISTS is not a known command, so it fails with ExitBadArgument rather than being taken for
    // one.
    EXPECT_EQ(RunCli({"/LISTS"}, out), console::ExitBadArgument) << "a word it does not know, in any case";
}
