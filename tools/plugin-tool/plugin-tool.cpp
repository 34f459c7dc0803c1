// plugin-tool: for plugin authors. Enciphers a plugin's INI text into a .plugin file, deciphers
// one back, and checks either form for what the program would read differently from what the
// author meant.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/Handle.h"
#include "platform/LongPath.h"
#include "platform/Text.h"
#include "plugins/Catalogue.h"
#include "plugins/Check.h"
#include "plugins/Import.h"
#include "plugins/Crypt.h"
#include "plugins/Rules.h"

namespace {

const char kUsage[] =
    "Usage:\n"
    "  plugin-tool encipher IN.ini OUT.plugin   make a plugin file from its INI text\n"
    "  plugin-tool decipher IN.plugin OUT.ini   the INI text of a plugin file\n"
    "  plugin-tool check FILE... [--shipped]    check plugins, plain (.ini) or enciphered (.plugin)\n"
    "  plugin-tool --list [FOLDER]              list the plugins of a folder (default: the Plugins\n"
    "                                           folder beside the program), with their warnings and\n"
    "                                           \"(not installed)\" where the program is not found\n"
    "  plugin-tool import-winapp2 FILE OUTDIR   make plugins of a community rule database file:\n"
    "                                           one per entry that maps rule for rule, written\n"
    "                                           unchecked; every other entry is refused with its reason\n"
    "\n"
    "check names the line and the fix of everything the program would read otherwise than meant, and\n"
    "of every rule it would refuse. --shipped: a plugin that comes with Kelvaro, which may never\n"
    "delete what the user keeps (bookmarks, passwords, settings, extensions). Exit code: 0 clean,\n"
    "1 warnings, 2 errors.\n";

// Reads the whole file through a handle in 64 KiB chunks; it throws only when the file cannot be
// opened, so a read error part-way returns the text read so far.
std::string ReadAll(const std::string& path)
{
    const platform::THandle file(
        platform::OpenFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL));
    if (!file)
        throw plugins::EPluginFileError("Cannot open \"" + path + "\"");
    std::string text;
    char buffer[65536];
    DWORD n = 0;
    // The loop ends at end of file (ReadFile succeeds with n == 0) or on the first failed read.
    while (ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
        text.append(buffer, n);
    return text;
}

// Tells INI text from bytes by looking for any one of three section headers, matched without
// regard to case since the text is lowered first.
bool LooksLikePluginText(const std::string& text)
{
    const std::string lower = platform::Lower(text);
    return lower.find("[information]") != std::string::npos || lower.find("[registry]") != std::string::npos ||
           lower.find("[file/folder]") != std::string::npos;
}

// Checks one file and returns its exit code. The file is deciphered whatever its extension, and
// the choice between raw and deciphered text rests on which of the two looks like plugin text.
int Check(const std::string& path, bool shipped)
{
    const std::string raw = ReadAll(path);
    std::string deciphered(raw.size(), '\0');
    plugins::DecipherBuffer(raw.data(), std::uint32_t(raw.size()), deciphered.data(), std::uint32_t(deciphered.size()),
                            plugins::PluginKey());
    const bool enciphered = platform::Lower(path).ends_with(".plugin");
    std::vector<plugins::TFinding> findings;
    // A .plugin file whose raw bytes are INI text but whose deciphered bytes are not was never
    // enciphered, so it gets this one finding instead of a check of its rules.
    if (enciphered && LooksLikePluginText(raw) && !LooksLikePluginText(deciphered)) {
        findings.push_back({0, true, "the file is plain text: the program deciphers every .plugin file and would find "
                                     "nothing in it; make it with \"plugin-tool encipher\""});
    } else {
        // A .plugin file that reaches this branch is never the case caught above, so it is always
        // checked deciphered. Any other name is checked raw unless only its deciphered form has a
        // section header; so an enciphered file named .ini is still checked as its text.
        const bool plain = enciphered ? !LooksLikePluginText(deciphered) && LooksLikePluginText(raw)
                                      : LooksLikePluginText(raw) || !LooksLikePluginText(deciphered);
        findings = plugins::CheckPluginText(plain ? raw : deciphered, shipped);
    }
    std::fputs(plugins::FormatFindings(path, findings).c_str(), stdout);
    return plugins::ExitCodeOf(findings);
}

int Import(const std::string& file, const std::string& outDir)
{
    // With no slash or backslash, find_last_of gives npos and npos + 1 wraps to 0, so "rules.ini"
    // stays "rules.ini".
    const std::string source = file.substr(file.find_last_of("\\/") + 1);
    const plugins::TImportResult result = plugins::ImportCommunityRules(ReadAll(file), source);
    // The result is not checked: a folder that already exists is fine, and any other failure
    // surfaces as the write error below.
    CreateDirectoryA(outDir.c_str(), nullptr);
    for (const plugins::TImportedPlugin& plugin : result.Plugins) {
        const std::string path = outDir + "\\" + plugin.FileName;
        std::string cipher(plugin.Text.size(), '\0');
        plugins::EncipherBuffer(plugin.Text.data(), std::uint32_t(plugin.Text.size()), cipher.data(),
                                std::uint32_t(cipher.size()), plugins::PluginKey());
        const platform::THandle out(platform::OpenFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
        DWORD written = 0;
        // A short write (written below the size) is treated like a failed open or a failed write.
        if (!out || !WriteFile(out.Get(), cipher.data(), DWORD(cipher.size()), &written, nullptr) || written != cipher.size())
            throw plugins::EPluginFileError("Cannot write \"" + path + "\"");
        std::printf("written: %s (%s)\n", plugin.FileName.c_str(), plugin.Entry.c_str());
    }
    // Each refusal prints its entry and reason, and adds ": detail" only when a detail is present.
    for (const plugins::TImportRefusal& refusal : result.Refusals)
        std::printf("refused: [%s] %s%s\n", refusal.Entry.c_str(), refusal.Reason.c_str(),
                    refusal.Detail.empty() ? "" : (": " + refusal.Detail).c_str());
    std::fputs(result.Summary().c_str(), stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Holds the arguments without the program name; each command needs an exact count, and any
    // other count falls through to the usage text.
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 3 && (args[0] == "encipher" || args[0] == "decipher")) {
            plugins::TransformFile(args[1], args[2], plugins::PluginKey(), args[0] == "encipher");
            return 0;
        }
        if ((args.size() == 1 || args.size() == 2) && args[0] == "--list") {
            const auto entries = args.size() == 2 ? plugins::ListPlugins(args[1]) : plugins::ListPlugins();
            for (const plugins::TCatalogueEntry& entry : entries)
                std::printf("%s\n", plugins::ListLine(entry, false).substr(4).c_str());
            return 0;
        }
        if (args.size() == 3 && args[0] == "import-winapp2")
            return Import(args[1], args[2]);
        if (args.size() >= 2 && args[0] == "check") {
            // --shipped may stand anywhere after "check" and applies to every file. With no files,
            // as in "check --shipped", nothing is checked and the result is 0.
            const bool shipped = std::ranges::find(args, "--shipped") != args.end();
            int code = 0;
            for (size_t i = 1; i < args.size(); ++i)
                if (args[i] != "--shipped")
                    code = std::max(code, Check(args[i], shipped));
            return code;
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin-tool: %s\n", error.what());
        return 2;
    }
    // An explicit request for help goes to stdout and exits 0; any unrecognised command line goes
    // to stderr and exits 2.
    std::fputs(kUsage, args.empty() || args[0] == "-h" || args[0] == "--help" ? stdout : stderr);
    return args.empty() || args[0] == "-h" || args[0] == "--help" ? 0 : 2;
}
