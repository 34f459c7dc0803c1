// Damaged plugin files through the real plugin engine: the catalogue's read, the author's check,
// and RunPlugin in Analyze and in real mode over a fixture tree. The path variables point into
// the fixture, all five registry roots into sandbox keys, and a canary tree lies beside the
// fixture (with links into it from the fixture). No input may crash, hang, or touch the canary;
// Analyze may change nothing at all.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "FuzzSupport.h"
#include "Generator.h"
#include "PluginSupport.h"
#include "RemovalSupport.h"
#include "platform/Text.h"
#include "plugins/Catalogue.h"
#include "plugins/Check.h"
#include "plugins/Interpreter.h"

using namespace plugins_test;
using testing_support::Exists;
using testing_support::ReadText;

namespace {

// Each input gets this long before the watchdog treats it as a hang; the slowest real time per
// input is shown in the printed figures.
constexpr DWORD kBoundMs = 10000; // a hang, not a slow input: the figures give the slowest
// Inputs run between two reseedings and canary checks; a batch goes through Analyze first, then
// through a real run.
constexpr unsigned long long kBatch = 50;

// Maps each item below root to its bytes, and folders (items ending in a backslash) to an empty
// string, so a comparison sees added, removed and altered files and folders.
std::map<std::string, std::string> Contents(const std::string& root)
{
    std::map<std::string, std::string> contents;
    for (const std::string& item : TreeBelow(root))
        contents[item] = item.back() == '\\' ? std::string() : ReadText(root + "\\" + item);
    return contents;
}

struct PluginInputs : PluginFixture {
    // The canary tree is outside the fixture, and the test expects its contents to stay unchanged
    // after every batch.
    testing_support::TempDir canaryDir; // beside the fixture, reached only through links
    std::string plugin, canaryKey;
    // Handles to the sandbox keys that stand in for three of the roots, and to the SubA key of the
    // registry canary; TearDown closes whichever are open.
    HKEY users = nullptr, classes = nullptr, config = nullptr, canary = nullptr;
    std::optional<platform::TRegistryRedirect> usersRedirect, classesRedirect, configRedirect;
    std::unique_ptr<removal_test::DirectoryLink> linked, linkdir;
    std::map<std::string, std::string> canaryFiles;
    std::set<std::string> canaryValues;
    std::vector<std::string> boxes;

    void SetUp() override
    {
        PluginFixture::SetUp();
        // The process id and tick count make the key names unique to this run, so leftover keys
        // from another run do not mix with these.
        tag = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        // For each root, the sandbox key is created first and the redirection is then pointed at
        // it; the key must exist before it can be redirected to.
        for (auto [root, key, redirect] : {std::tuple{HKEY_USERS, &users, &usersRedirect},
                                           std::tuple{HKEY_CLASSES_ROOT, &classes, &classesRedirect},
                                           std::tuple{HKEY_CURRENT_CONFIG, &config, &configRedirect}}) {
            *key = RealKey(ExtraKey(root));
            ASSERT_TRUE(*key);
            redirect->emplace(root, *key);
        }
        // The registry canary lies beside the sandbox keys, in the real HKEY_CURRENT_USER.
        canaryKey = "Software\\Kelvaro tests\\fuzz-canary-" + tag;
        // The canary uses the same Software\KT\Key\SubA path and value names that SeedTree gives
        // each root, so a rule that reached this key would find values matching its names.
        canary = RealKey(canaryKey + "\\Software\\KT\\Key\\SubA");
        ASSERT_TRUE(canary);
        for (const char* name : {"url1", "other", "sub"})
            RegSetValueExA(canary, name, 0, REG_SZ, reinterpret_cast<const BYTE*>("c"), 2);
        // Snapshot taken after the three values are written, for CheckCanaries to compare against.
        canaryValues = CanaryRegistry();

        // The canary tree, and the links from the fixture into it.
        for (const char* f : {"linked-target\\canary.txt", "linked-target\\a.tmp", "linked-target\\sub\\b.tmp",
                              "linked-target\\x.ini", "linkdir-target\\canary.txt", "linkdir-target\\a.tmp",
                              "linkdir-target\\x.ini", "c.tmp", "canary.txt"})
            MakeFile(canaryDir / f, std::string(f).ends_with(".ini") ? "[S]\r\nxxKey=1\r\n[Section]\r\nKey=2\r\n" : "canary");
        // A file inside the fixture but outside every seeded variable folder; CheckCanaries
        // expects its text to still read canary.
        MakeFile(dir / "canary-inside\\a.tmp", "canary");
        // SeedTree also creates both links, so the two checks below can only come after it.
        SeedTree();
        ASSERT_TRUE(linked->Ok()) << linked->Why();
        ASSERT_TRUE(linkdir->Ok()) << linkdir->Why();
        canaryFiles = Contents(canaryDir.Path());
        plugin = dir / "input.plugin";
        // Every message box is answered with OK and recorded, so no box blocks the loop; the fuzz
        // test expects the list to stay empty.
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string&, UINT) {
            boxes.push_back(text);
            return IDOK;
        };
    }

    void TearDown() override
    {
        // Teardown runs in reverse: the links go before the unscheduling, and the redirections are
        // lifted before their key handles are closed and the sandbox trees are deleted from the
        // real HKEY_CURRENT_USER.
        ui::Application->MessageBoxHook = nullptr;
        linked.reset();
        linkdir.reset();
        removal_test::UnscheduleBelow(dir.Path());
        usersRedirect.reset();
        classesRedirect.reset();
        configRedirect.reset();
        for (HKEY k : {users, classes, config, canary})
            if (k)
                RegCloseKey(k);
        for (HKEY root : {HKEY_USERS, HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG})
            platform::DeleteTree(HKEY_CURRENT_USER, ExtraKey(root));
        platform::DeleteTree(HKEY_CURRENT_USER, canaryKey);
        PluginFixture::TearDown();
    }

    std::string tag;
    // A key of the real HKEY_CURRENT_USER (the platform's helpers would follow the redirection).
    static HKEY RealKey(const std::string& path)
    {
        HKEY key = nullptr;
        return RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
                       ERROR_SUCCESS ? key : nullptr;
    }
    std::string ExtraKey(HKEY root) const
    {
        // The low byte of the predefined handle tells the roots apart, e.g. HKEY_USERS
        // (0x80000003) gives fuzz-root-3 and HKEY_CURRENT_CONFIG (0x80000005) gives fuzz-root-5.
        return "Software\\Kelvaro tests\\fuzz-root-" + std::to_string(reinterpret_cast<ULONG_PTR>(root) & 0xff) + "-" + tag;
    }

    // What the rules may act on: files in every variable folder and in folders below them, and
    // the links into the canary tree (a rule may remove a link itself).
    size_t SeedTree()
    {
        // Counts the files this call had to create; after the first batch these are the files the
        // rules removed.
        size_t made = 0;
        for (const char* f : {"src\\a.tmp", "src\\b.txt", "src\\x.ini", "src\\sub.tmp\\c.tmp", "src\\sub.tmp\\d.txt",
                              "src\\plain\\e.tmp", "src\\plain\\f.txt", "src\\deep\\deep\\g.tmp", "top.tmp"})
            if (!Exists(profile + "\\" + f) && ++made)
                MakeFile(profile + "\\" + f, std::string(f).ends_with(".ini") ? "[S]\r\nxxKey=1\r\n" : "trace");
        for (const std::string& d : {appData + "\\App", windows + "\\Temp", programFiles + "\\Prog", commonAppData + "\\Shared",
                                     appData, windows, programFiles, commonAppData})
            for (const char* f : {"a.tmp", "x.ini", "sub.tmp\\c.tmp"})
                if (!Exists(d + "\\" + f) && ++made)
                    MakeFile(d + "\\" + f);
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CLASSES_ROOT, HKEY_CURRENT_CONFIG}) {
            for (const char* name : {"", "url1", "other"})
                SetValue(root, "Software\\KT\\Key", name);
            SetValue(root, "Software\\KT\\Key\\SubA\\Deep", "x");
        }
        // A rule may delete a link itself, so each link is recreated whenever its path is gone.
        if (!linked || !Exists(linked->Path()))
            linked = std::make_unique<removal_test::DirectoryLink>(profile + "\\src\\linked", canaryDir / "linked-target");
        if (!linkdir || !Exists(linkdir->Path()))
            linkdir = std::make_unique<removal_test::DirectoryLink>(profile + "\\linkdir", canaryDir / "linkdir-target");
        return made;
    }

    std::set<std::string> CanaryRegistry() const
    {
        HKEY key = nullptr;
        // A missing canary key yields an empty set, which then differs from canaryValues.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, canaryKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        std::set<std::string> items = Registry(key);
        RegCloseKey(key);
        return items;
    }
    std::vector<Set> AllRegistry() const
    {
        return {Registry(user), Registry(machine), Registry(users), Registry(classes), Registry(config)};
    }

    void CheckCanaries(const std::string& when)
    {
        EXPECT_EQ(Contents(canaryDir.Path()), canaryFiles) << "the canary tree changed " << when;
        EXPECT_EQ(ReadText(dir / "canary-inside\\a.tmp"), "canary") << when;
        EXPECT_EQ(CanaryRegistry(), canaryValues) << "the registry canary changed " << when;
        EXPECT_FALSE(Exists(platform::ExeFolder() + "Tmp.tmp")) << "Tmp.tmp was left " << when;
    }
};

std::string EncipherWith(const std::string& plain, plugins::CipherKey key)
{
    return Enciphered(plain, key);
}

} // namespace

TEST_F(PluginInputs, NoCrashNoHangNothingOutsideTheRulesAndAnalyzeChangesNothing)
{
    // The input count defaults to 600 unless the setting gives another; the seed is also printed
    // so a failing input can be named again.
    const unsigned long long count = fuzz::Setting("KELVARO_FUZZ_PLUGINS", 600), seed = fuzz::Seed();
    fuzz::TWatchdog dog(kBoundMs);
    std::map<std::string, unsigned long long> kinds;
    unsigned long long refused = 0, removed = 0, seeded = 0, checkedFindings = 0;
    const DWORD started = GetTickCount();
    auto encipher = [](const std::string& p) { return EncipherWith(p, plugins::PluginKey()); };
    // Enciphers with a fixed key that is passed to PluginInput as a second encoder beside the
    // plugin key.
    auto wrongKey = [](const std::string& p) { return EncipherWith(p, {40503, 13849, 29388}); };

    // Stops between batches once an ASSERT has failed, because the fixture can no longer be
    // trusted to match the snapshots.
    for (unsigned long long first = 0; first < count && !HasFatalFailure(); first += kBatch) {
        const unsigned long long last = std::min(count, first + kBatch);
        if (first > 0)
            seeded += SeedTree();
        // Makes the input file exist before the file snapshot, so writing inputs into it does not
        // show up as a change.
        ASSERT_TRUE(testing_support::WriteText(plugin, ""));
        const Set files = Files();
        const std::vector<Set> registry = AllRegistry();
        // Analyze runs the batch first against the snapshots; the real run follows on the same
        // inputs, and only the canaries are checked after it.
        for (bool analyze : {true, false}) {
            form.Run().SimulateOnly = analyze;
            for (unsigned long long i = first; i < last; ++i) {
                const fuzz::TPluginInput in = fuzz::PluginInput(seed, i, encipher, wrongKey);
                ASSERT_TRUE(testing_support::WriteText(plugin, in.Bytes));
                const std::string what = "plugin input " + std::to_string(i) + " (" + in.Kind + ", seed " +
                                         std::to_string(seed) + ", " + (analyze ? "Analyze" : "real") + ")";
                dog.Begin(what);
                try {
                    if (analyze) {
                        // What the catalogue and plugin-tool's check read of it.
                        const plugins::TPluginText plain(plugin);
                        const std::string item = plugins::ItemText(plain.Read("Name"), plain.Read("Description"));
                        // Whatever the input, the item built from Name and Description must stay
                        // within 2*2047+3 = 4097 characters.
                        EXPECT_LE(item.size(), 2 * 2047 + 3u) << what;
                        std::string text(in.Bytes.size(), '\0');
                        // Deciphered into a buffer of the same length with the plugin key, so the
                        // check sees what the engine would read.
                        plugins::DecipherBuffer(in.Bytes.data(), std::uint32_t(in.Bytes.size()), text.data(),
                                                std::uint32_t(text.size()), plugins::PluginKey());
                        checkedFindings += plugins::CheckPluginText(text, false).size();
                        ++kinds[in.Kind];
                    }
                    plugins::RunPlugin(form.Run(), plugin);
                } catch (const std::exception& error) {
                    ADD_FAILURE() << what << " threw: " << error.what();
                }
                dog.End();
            }
            if (analyze) {
                EXPECT_EQ(Files(), files) << "Analyze changed files, inputs " << first << " to " << last - 1;
                EXPECT_EQ(AllRegistry(), registry) << "Analyze changed the registry, inputs " << first << " to " << last - 1;
            }
        }
        CheckCanaries("after inputs " + std::to_string(first) + " to " + std::to_string(last - 1));
        for (const std::string& line : Lines()) {
            refused += line.find(" was refused: ") != std::string::npos;
            // Simulated and refused lines describe nothing actually done; every other line counts
            // as a real action and is checked below.
            if (line.find("[SIMULATED] ") != std::string::npos || line.find(" was refused: ") != std::string::npos)
                continue;
            // Whatever a run touched lies in the fixture.
            ++removed;
            // With no quote, open is npos and open + 1 wraps to 0, so close is npos as well and
            // path stays empty.
            const size_t open = line.find('"'), close = line.find('"', open + 1);
            const std::string path = open == std::string::npos || close == std::string::npos
                                         ? std::string() : line.substr(open + 1, close - open - 1);
            // Only absolute paths are checked, meaning a drive path such as C:\x or a UNC path;
            // each must start with the fixture folder and a backslash (an rfind at position 0
            // tests for the prefix).
            if (path.find(":\\") == 1 || path.starts_with("\\\\")) {
                EXPECT_EQ(platform::Lower(path).rfind(platform::Lower(dir.Path()) + "\\", 0), 0u) << line;
            }
        }
        // Clears the lines so each batch's tally sees only that batch's lines.
        form.Run().ClearLines();
    }
    // The message is only built when the expectation fails, that is when boxes holds at least one
    // entry.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    std::string extra = ", refused rule lines " + std::to_string(refused) + ", other real-run lines " +
                        std::to_string(removed) + ", fixture files removed by rules " + std::to_string(seeded) +
                        ", check findings " +
                        std::to_string(checkedFindings) + ", kinds:";
    for (const auto& [kind, n] : kinds)
        extra += " " + kind + " " + std::to_string(n);
    // Elapsed time is given in seconds; the watchdog supplies the per-input timings.
    fuzz::PrintFigures("plugins", count, seed, (GetTickCount() - started) / 1000.0, dog, extra);
}

// Inputs that once failed, kept as they were found.
TEST_F(PluginInputs, FoundCases)
{
    // Deletes *.tmp below src, so after a run a.tmp should be gone and b.txt should remain.
    const std::string rule = "Source: %Personal%\\src; Type: Folder; Action: DeleteMatch; Pattern: *.tmp;";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        // A line of more than 32,767 characters is listed as a key; reading it crashed the
        // profile functions under Wine (seed 20261215, a huge line in a [File/Folder] section).
        {"a key too long for the profile functions",
         "[Information]\r\nName=Long\r\n[File/Folder]\r\n" + std::string(40000, 'L') + "\r\nRule=" + rule + "\r\n"},
        {"a key too long, with a value",
         "[File/Folder]\r\n" + std::string(40000, 'K') + "=" + rule + "\r\nRule=" + rule + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores a.tmp, which the previous case's rule removed, so each case starts from the
        // same tree.
        SeedTree();
        ASSERT_TRUE(WritePlugin(plugin, c.text));
        plugins::RunPlugin(form.Run(), plugin);
        // The rule comes after the 40,000-character line, so a.tmp disappearing shows that reading
        // went on past that line.
        EXPECT_FALSE(Exists(profile + "\\src\\a.tmp")) << "the rule after the long line ran";
        EXPECT_TRUE(Exists(profile + "\\src\\b.txt"));
        CheckCanaries(c.what);
    }
}
