// The registry cleaners: typed and visited addresses, AutoComplete passwords, Explorer's run
// history (values) and the search assistant's history (sub-keys), on a scratch HKEY_CURRENT_USER.
#include "IeOsSupport.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

const std::string kIE = "Software\\Microsoft\\Internet Explorer";
const std::string kExplorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
const std::string kACMru = "Software\\Microsoft\\Search Assistant\\ACMru";

// A value is named by its key path below the scratch root and its value name.
struct Value {
    std::string key, name;
};

// One cleaner's case: what is seeded, which lines are expected, and which values must survive.
struct Row {
    const char* what;
    void (*cleaner)(TRun&);
    std::vector<Value> values;        // seeded, each with some data
    std::vector<std::string> lines;   // expected, as a set, before the summary
    // The summary is always the last line, including when nothing was found.
    std::string summary;
    std::vector<Value> kept;          // values that stay
};

// kRows[3] (run history, six entries) and kRows[4] (find history) are used again by index in later
// tests. The kept values show each cleaner's reach: TypedURLs' unnamed value, the parent key's
// values and RecentDocs all stay.
const Row kRows[] = {
    {"typed URLs", &cleaners::CleanIETypedURLs,
     {{kIE + "\\TypedURLs", "url1"}, {kIE + "\\TypedURLs", "url2"}, {kIE + "\\TypedURLs", ""}, {kIE, "Start Page"}},
     {"[IE Typed URLs] Cleared typed URL \"url1\".", "[IE Typed URLs] Cleared typed URL \"url2\"."},
     "[IE Typed URLs] IE Typed URLs have been cleaned.",
     {{kIE + "\\TypedURLs", ""}, {kIE, "Start Page"}}},
    {"visited URLs: the same values", &cleaners::CleanIEVisitedURLs,
     {{kIE + "\\TypedURLs", "url1"}},
     {"[IE Visited URLs] Cleared visited URL \"url1\"."},
     "[IE Visited URLs] IE Visited URLs have been cleaned.",
     {}},
    {"AutoComplete passwords", &cleaners::CleanIEAutoCompletePasswords,
     {{kIE + "\\IntelliForms\\SPW", "4A1B2C3D"}, {kIE + "\\IntelliForms\\SPW", "9F8E7D6C"}, {kIE + "\\IntelliForms", "AskUser"}},
     {"[IE AutoComplete Passwords] Cleared encrypted password \"4A1B2C3D\".",
      "[IE AutoComplete Passwords] Cleared encrypted password \"9F8E7D6C\"."},
     "[IE AutoComplete Passwords] IE AutoComplete Passwords have been cleaned.",
     {{kIE + "\\IntelliForms", "AskUser"}}},
    // Two entries and the ordering value: three lines. StreamMRU is missing: no line.
    {"run history", &cleaners::CleanRunHistory,
     {{kExplorer + "\\RunMRU", "a"}, {kExplorer + "\\RunMRU", "b"}, {kExplorer + "\\RunMRU", "MRUList"},
      {kExplorer + "\\FindComputerMRU", "a"}, {kExplorer + "\\PrnPortsMRU", "LPT1:"},
      {kExplorer + "\\Doc Find Spec MRU", "MRUList"}, {kExplorer + "\\RecentDocs", "0"}},
     {"[OS Run History] Removed history item \"a\".", "[OS Run History] Removed history item \"b\".",
      "[OS Run History] Removed history item \"MRUList\".", "[OS Run History] Removed history item \"a\".",
      "[OS Run History] Removed history item \"LPT1:\".", "[OS Run History] Removed history item \"MRUList\"."},
     "[OS Run History] OS Run History has been cleaned.",
     {{kExplorer + "\\RecentDocs", "0"}}},
    // Every sub-key with its values; the key's own values stay.
    {"find history", &cleaners::CleanFindHistory,
     {{kACMru + "\\5603", "000"}, {kACMru + "\\5603", "001"}, {kACMru + "\\5647\\Deeper", "x"}, {kACMru, "kept"}},
     {"[OS Find History] Removed history item \"5603\".", "[OS Find History] Removed history item \"5647\"."},
     "[OS Find History] OS Find History has been cleaned.",
     {{kACMru, "kept"}}},
};

// Each value's data is "data of " followed by its name, for example "data of url1".
void Seed(const ScratchRoot& hkcu, const Row& row)
{
    for (const Value& v : row.values)
        hkcu.SetString(v.key, v.name, "data of " + v.name);
}

} // namespace

// Each row gets its own scratch root, so no row sees another's values.
TEST(RegistryCleaners, DeleteEachEntryWithItsLineThenTheSummary)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        ScratchRoot hkcu(HKEY_CURRENT_USER);
        Seed(hkcu, row);
        CleanerForm f;
        row.cleaner(f.form.Run());
        std::vector<std::string> lines = Lines(f.form.Run());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), row.summary);
        lines.pop_back();
        EXPECT_EQ(Sorted(lines), Sorted(row.lines));
        for (const Value& v : row.values) {
            // A value counts as kept only if both its key path and its name match an entry in
            // kept.
            const bool kept = std::any_of(row.kept.begin(), row.kept.end(),
                                          [&](const Value& k) { return k.key == v.key && k.name == v.name; });
            EXPECT_EQ(hkcu.HasValue(v.key, v.name), kept) << v.key << " " << v.name;
        }
    }
    // The find history's sub-keys are gone with everything below them.
    ScratchRoot hkcu(HKEY_CURRENT_USER);
    Seed(hkcu, kRows[4]);
    CleanerForm f;
    cleaners::CleanFindHistory(f.form.Run());
    EXPECT_FALSE(hkcu.HasKey(kACMru + "\\5647"));
    EXPECT_TRUE(hkcu.HasKey(kACMru));
}

// The keys are created in the reverse of the order the cleaner visits. The lines, compared
// unsorted, follow the cleaner's fixed order and not the order of creation.
TEST(RegistryCleaners, RunHistoryKeepsTheOrderOfTheSubKeys)
{
    ScratchRoot hkcu(HKEY_CURRENT_USER);
    for (const char* key : {"Doc Find Spec MRU", "StreamMRU", "PrnPortsMRU", "FindComputerMRU", "RunMRU"})
        hkcu.SetString(kExplorer + "\\" + key, std::string("in ") + key, "x");
    CleanerForm f;
    cleaners::CleanRunHistory(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), (std::vector<std::string>{
                                 "[OS Run History] Removed history item \"in RunMRU\".",
                                 "[OS Run History] Removed history item \"in FindComputerMRU\".",
                                 "[OS Run History] Removed history item \"in PrnPortsMRU\".",
                                 "[OS Run History] Removed history item \"in StreamMRU\".",
                                 "[OS Run History] Removed history item \"in Doc Find Spec MRU\".",
                                 "[OS Run History] OS Run History has been cleaned."}));
}

// Both cleaners read TypedURLs, so the second one finds nothing and prints only its summary.
TEST(RegistryCleaners, WhenBothAddressOptionsRunTheSecondFindsNothingLeft)
{
    ScratchRoot hkcu(HKEY_CURRENT_USER);
    hkcu.SetString(kIE + "\\TypedURLs", "url1", "http://example.org/");
    CleanerForm f;
    cleaners::CleanIETypedURLs(f.form.Run());
    cleaners::CleanIEVisitedURLs(f.form.Run());
    EXPECT_EQ(Lines(f.form.Run()), (std::vector<std::string>{"[IE Typed URLs] Cleared typed URL \"url1\".",
                                                       "[IE Typed URLs] IE Typed URLs have been cleaned.",
                                                       "[IE Visited URLs] IE Visited URLs have been cleaned."}));
}

// Nothing is seeded. The absence of even a "Software" key afterwards shows that the cleaners open
// keys without creating them.
TEST(RegistryCleaners, MissingKeysGiveOnlyTheSummary)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        ScratchRoot hkcu(HKEY_CURRENT_USER);
        CleanerForm f;
        row.cleaner(f.form.Run());
        EXPECT_EQ(Lines(f.form.Run()), std::vector<std::string>{row.summary});
        EXPECT_FALSE(hkcu.HasKey("Software")) << "nothing is created";
    }
}

// Export captures the whole scratch tree, so equal text before and after means the Analyze run
// changed nothing.
TEST(RegistryCleaners, AnalyzeHasTheRealRunsLinesAndChangesNothing)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        ScratchRoot hkcu(HKEY_CURRENT_USER);
        Seed(hkcu, row);
        const std::string before = hkcu.Export();
        CleanerForm f;
        f.form.Run().SimulateOnly = true;
        row.cleaner(f.form.Run());
        std::vector<std::string> lines = Lines(f.form.Run());
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "[SIMULATED] " + row.summary);
        lines.pop_back();
        std::vector<std::string> expected;
        for (const std::string& line : row.lines)
            expected.push_back("[SIMULATED] " + line);
        EXPECT_EQ(Sorted(lines), Sorted(expected));
        EXPECT_EQ(hkcu.Export(), before);
    }
}

// BeginRun and EndRun wrap the cleaner and add the final line. The six run-history entries count
// as six items with 0.000 MB in both modes.
TEST(RegistryCleaners, AnAnalyzeRunCountsTheEntriesAsTheCleanupWould)
{
    // A run object of its own, no window: the summary counts every entry as one that would go.
    for (bool simulate : {true, false}) {
        SCOPED_TRACE(simulate ? "Analyze" : "cleanup");
        ScratchRoot hkcu(HKEY_CURRENT_USER);
        Seed(hkcu, kRows[3]); // the run history: six entries
        TRun run;
        run.BeginRun(simulate);
        cleaners::CleanRunHistory(run);
        run.EndRun();
        EXPECT_EQ(Lines(run).back(), simulate ? "[SIMULATED] [Kelvaro] Analysis complete: 0.000 MB found, 6 items would be "
                                                "removed, 0 items would be left."
                                              : "[Kelvaro] Cleanup complete: 0.000 MB freed, 6 items removed, 0 items left.");
        // RunMRU was seeded with a, b and MRUList, which stay only in the Analyze run.
        EXPECT_EQ(hkcu.ValueCount(kExplorer + "\\RunMRU"), simulate ? 3u : 0u);
    }
}

TEST(RegistryCleaners, AnEntryThatCannotBeDeletedIsReportedSo)
{
    // A name that does not survive the trip through the program's code page (a lone surrogate
    // has no form in any of them) names no entry: the delete fails, and the line says so instead
    // of claiming success.
    ScratchRoot hkcu(HKEY_CURRENT_USER);
    // A deletable sub-key sits beside the one that cannot be deleted, so one success and one
    // failure appear in the same run.
    hkcu.SetString(kACMru + "\\5603", "000", "secret");
    {
        HKEY key = nullptr;
        // The key is created with the wide API, the only way to give it the lone surrogate in its
        // name.
        ASSERT_EQ(RegCreateKeyExW(hkcu.Key(), L"Software\\Microsoft\\Search Assistant\\ACMru\\find\xD800", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
        RegCloseKey(key);
    }
    // The expected line takes the name as CP_ACP renders it, so the test holds whichever
    // replacement the code page uses.
    char narrowed[64] = "";
    WideCharToMultiByte(CP_ACP, 0, L"find\xD800", -1, narrowed, sizeof narrowed, nullptr, nullptr);
    CleanerForm f;
    cleaners::CleanFindHistory(f.form.Run());
    EXPECT_EQ(Sorted(Lines(f.form.Run())), Sorted({"[OS Find History] Removed history item \"5603\".",
                                             "[OS Find History] Unable to remove history item \"" + std::string(narrowed) + "\".",
                                             "[OS Find History] OS Find History has been cleaned."}));
    // The summary is still last after a failed deletion.
    EXPECT_EQ(Lines(f.form.Run()).back(), "[OS Find History] OS Find History has been cleaned.");
    EXPECT_FALSE(hkcu.HasKey(kACMru + "\\5603"));

    // Analyze foresees both: the entry that would go and the one that would not.
    hkcu.SetString(kACMru + "\\5603", "000", "secret");
    CleanerForm analyze;
    analyze.form.Run().SimulateOnly = true;
    cleaners::CleanFindHistory(analyze.form.Run());
    EXPECT_EQ(Sorted(Lines(analyze.form.Run())),
              Sorted({"[SIMULATED] [OS Find History] Removed history item \"5603\".",
                      "[SIMULATED] [OS Find History] Unable to remove history item \"" + std::string(narrowed) + "\".",
                      "[SIMULATED] [OS Find History] OS Find History has been cleaned."}));
    // The Analyze run leaves 5603 in place.
    EXPECT_TRUE(hkcu.HasKey(kACMru + "\\5603"));
}
