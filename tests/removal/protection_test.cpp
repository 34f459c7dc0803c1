// What no removal takes, decided by path and by the browser profile around it: a table of
// paths in a fixture of Chromium and Firefox profiles (and files of the same names elsewhere),
// the Never remove list, whole trees, the shredder's exception, and the texts of the lines.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

#include "TestSupport.h"
#include "removal/Protection.h"

using removal::TKept;
using removal::TProtection;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// Creates each missing parent folder of path, then writes a small file there, so the fixture can
// list only files and get their folders for free.
void MakeFile(const std::string& path)
{
    // The search starts at index 3 so that a drive prefix such as "C:\" is never passed to
    // CreateDirectoryA; folders that already exist just make the call fail, which is ignored.
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    // An ASSERT in a void helper returns from the helper only, so SetUp goes on to create the
    // remaining files after a failed write.
    ASSERT_TRUE(WriteText(path, "data")) << path;
}

// The profiles as today's browsers lay them out, and namesakes outside them.
const char* const kFixture[] = {
    "Local\\Google\\Chrome\\User Data\\Local State",
    "Local\\Google\\Chrome\\User Data\\Default\\Bookmarks",
    "Local\\Google\\Chrome\\User Data\\Default\\Bookmarks.bak",
    "Local\\Google\\Chrome\\User Data\\Default\\Login Data",
    "Local\\Google\\Chrome\\User Data\\Default\\Login Data-journal",
    "Local\\Google\\Chrome\\User Data\\Default\\Preferences",
    "Local\\Google\\Chrome\\User Data\\Default\\History",
    "Local\\Google\\Chrome\\User Data\\Default\\Extensions\\abcdef\\1.0\\manifest.json",
    "Local\\Google\\Chrome\\User Data\\Default\\Cache\\Cache_Data\\data_0",
    "Roaming\\Opera Software\\Opera Stable\\Local State",
    "Roaming\\Opera Software\\Opera Stable\\Preferences",
    "Roaming\\Opera Software\\Opera Stable\\Bookmarks",
    "Roaming\\Opera Software\\Opera Stable\\Cookies",
    "Config\\chromium\\Local State",
    "Config\\chromium\\Default\\Web Data",
    "Config\\chromium\\Default\\Preferences",
    "Config\\chromium\\Profile 1\\Bookmarks",
    "Roaming\\Mozilla\\Firefox\\profiles.ini",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\places.sqlite",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\places.sqlite-wal",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\logins.json",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\key4.db",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\prefs.js",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\cookies.sqlite",
    "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\extensions\\addon@example.xpi",
    "Elsewhere\\My Firefox profile\\prefs.js",
    "Elsewhere\\My Firefox profile\\times.json",
    "Elsewhere\\My Firefox profile\\cert9.db",
    "Elsewhere\\My Firefox profile\\sessionstore.jsonlz4",
    // Each namesake alone: "Preferences" and "Local State" together would make a profile.
    "Docs\\A\\Preferences",
    "Docs\\B\\Bookmarks",
    "Docs\\C\\Local State",
    "Docs\\D\\prefs.js",
    "Docs\\E\\places.sqlite",
    "Docs\\extensions\\notes.txt",
    "Docs\\Keep\\plan.txt",
    "Docs\\one.txt",
    "Docs\\one.txt.old",
};

// Each test gets a fresh temporary folder holding every file of kFixture, and a TProtection with
// an empty Never remove list.
struct Protection : ::testing::Test {
    TempDir dir;
    TProtection protection;

    void SetUp() override
    {
        for (const char* f : kFixture)
            MakeFile(dir / f);
    }
    // An empty relative path gives the fixture's root folder itself; any other path is joined
    // below it.
    std::string At(const std::string& relative) const { return relative.empty() ? dir.Path() : dir / relative; }
};

} // namespace

// Several cases rely on names alone rather than on files that exist: "BOOKMARKS.BAK" differs in
// case from the created file, "Login Data Old" is never created, and "Extensions\" ends in a
// separator.
TEST_F(Protection, KeepsTheBrowsersFilesOnlyInTheirProfiles)
{
    const struct {
        const char* path; // relative to the fixture
        // When set, this is the item WhyKept must report, which for a file inside Extensions is
        // the Extensions folder, not the file.
        const char* item; // the kept item it names, relative; nullptr: the path may go
        // Only a substring of TKept::What is checked, so the full reason texts can change without
        // touching this table.
        const char* what; // a piece of the reason
    } cases[] = {
        // Chromium below "User Data": the files, their companions, and everything in Extensions.
        {"Local\\Google\\Chrome\\User Data\\Local State", "Local\\Google\\Chrome\\User Data\\Local State", "key to"},
        {"Local\\Google\\Chrome\\User Data\\Default\\Bookmarks", "Local\\Google\\Chrome\\User Data\\Default\\Bookmarks",
         "bookmarks"},
        {"Local\\Google\\Chrome\\User Data\\Default\\BOOKMARKS.BAK",
         "Local\\Google\\Chrome\\User Data\\Default\\BOOKMARKS.BAK", "bookmarks"},
        {"Local\\Google\\Chrome\\User Data\\Default\\Login Data-journal",
         "Local\\Google\\Chrome\\User Data\\Default\\Login Data-journal", "passwords"},
        {"Local\\Google\\Chrome\\User Data\\Default\\Extensions\\abcdef\\1.0\\manifest.json",
         "Local\\Google\\Chrome\\User Data\\Default\\Extensions", "add-ons"},
        {"Local\\Google\\Chrome\\User Data\\Default\\Extensions\\", "Local\\Google\\Chrome\\User Data\\Default\\Extensions",
         "add-ons"},
        {"Local\\Google\\Chrome\\User Data\\Default\\History", nullptr, nullptr},
        {"Local\\Google\\Chrome\\User Data\\Default\\Cache\\Cache_Data\\data_0", nullptr, nullptr},
        {"Local\\Google\\Chrome\\User Data\\Default\\Login Data Old", nullptr, nullptr},
        // A user-data folder of another name: known by Local State and Preferences around the item.
        {"Roaming\\Opera Software\\Opera Stable\\Local State", "Roaming\\Opera Software\\Opera Stable\\Local State",
         "key to"},
        {"Roaming\\Opera Software\\Opera Stable\\Bookmarks", "Roaming\\Opera Software\\Opera Stable\\Bookmarks",
         "bookmarks"},
        {"Roaming\\Opera Software\\Opera Stable\\Cookies", nullptr, nullptr},
        {"Config\\chromium\\Default\\Web Data", "Config\\chromium\\Default\\Web Data", "payment cards"},
        {"Config\\chromium\\Local State", "Config\\chromium\\Local State", "key to"},
        {"Config\\chromium\\Profile 1\\Bookmarks", "Config\\chromium\\Profile 1\\Bookmarks", "bookmarks"},
        // Mozilla: below "Mozilla", and a profile anywhere that has prefs.js or times.json.
        {"Roaming\\Mozilla\\Firefox\\profiles.ini", "Roaming\\Mozilla\\Firefox\\profiles.ini", "profiles"},
        {"Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\places.sqlite-wal",
         "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\places.sqlite-wal", "bookmarks and history"},
        {"Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\key4.db",
         "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\key4.db", "key to"},
        {"Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\prefs.js",
         "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\prefs.js", "settings"},
        {"Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\extensions\\addon@example.xpi",
         "Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\extensions", "add-ons"},
        {"Roaming\\Mozilla\\Firefox\\Profiles\\ab12.default-release\\cookies.sqlite", nullptr, nullptr},
        {"Elsewhere\\My Firefox profile\\cert9.db", "Elsewhere\\My Firefox profile\\cert9.db", "certificate"},
        {"Elsewhere\\My Firefox profile\\prefs.js", "Elsewhere\\My Firefox profile\\prefs.js", "settings"},
        {"Elsewhere\\My Firefox profile\\sessionstore.jsonlz4", nullptr, nullptr},
        // The same names outside every profile go as any other file.
        {"Docs\\A\\Preferences", nullptr, nullptr},
        {"Docs\\B\\Bookmarks", nullptr, nullptr},
        {"Docs\\C\\Local State", nullptr, nullptr},
        {"Docs\\D\\prefs.js", nullptr, nullptr},
        {"Docs\\E\\places.sqlite", nullptr, nullptr},
        {"Docs\\extensions\\notes.txt", nullptr, nullptr},
        {"Docs\\extensions", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<TKept> kept = protection.WhyKept(At(c.path));
        if (!c.item) {
            // gtest builds the message only when the check fails, which is when kept holds a
            // value, so dereferencing kept here is reached only with a value present.
            EXPECT_FALSE(kept) << c.path << " is kept: " << kept->Item << " " << kept->What;
            continue;
        }
        ASSERT_TRUE(kept) << c.path << " may go";
        // Compared without regard to case because the expected item may be spelled in a different
        // case than the files on disk, as in "BOOKMARKS.BAK".
        EXPECT_TRUE(_stricmp(kept->Item.c_str(), At(c.item).c_str()) == 0) << c.path << ": " << kept->Item;
        EXPECT_NE(kept->What.find(c.what), std::string::npos) << c.path << ": " << kept->What;
    }
}

TEST_F(Protection, TheNeverRemoveListKeepsItsFilesAndFoldersAboveTheShredder)
{
    // The two blank entries are dropped and the trailing backslash is stripped, while the casing
    // given ("docs\KEEP") is kept, as the next line checks.
    protection.SetNeverRemove({"", "  ", At("docs\\KEEP\\"), At("Docs\\one.txt")});
    EXPECT_EQ(protection.NeverRemove(), (std::vector<std::string>{At("docs\\KEEP"), At("Docs\\one.txt")}));
    const struct {
        const char* path;
        const char* item;
    } cases[] = {
        {"Docs\\Keep", "docs\\KEEP"},
        {"Docs\\Keep\\plan.txt", "docs\\KEEP"},
        {"DOCS\\keep\\later\\new.txt", "docs\\KEEP"},
        {"Docs\\one.txt", "Docs\\one.txt"},
        {"Docs\\one.txt.old", nullptr},
        {"Docs\\Keeper.txt", nullptr},
        {"Docs", nullptr},
    };
    // The shredder's lists lift the built-in list, never the user's own.
    for (bool shredder : {false, true}) {
        // TUserListOnly is scoped: while it exists only the user's list keeps anything, and when
        // it is destroyed the built-in rules apply again.
        std::optional<TProtection::TUserListOnly> listed;
        // emplace keeps the guard alive for the whole inner loop; the optional is destroyed at the
        // end of each pass, which lifts the guard before the next pass.
        if (shredder)
            listed.emplace(protection);
        for (const auto& c : cases) {
            // "Docs\Keeper.txt" shares the prefix "Docs\Keep" but must not match, so a listed
            // folder covers only paths that continue with a separator after its name; "Docs"
            // itself lies above the entry and is not kept by WhyKept.
            const std::optional<TKept> kept = protection.WhyKept(At(c.path));
            if (!c.item) {
                EXPECT_FALSE(kept) << c.path;
                continue;
            }
            ASSERT_TRUE(kept) << c.path;
            // Item is compared exactly: it carries the list's own spelling, "docs\KEEP", even when
            // the path asked about is "DOCS\keep\...".
            EXPECT_EQ(kept->Item, At(c.item));
            EXPECT_EQ(kept->What, TProtection::kOnTheList);
        }
        // The Chrome bookmarks are protected only by the built-in rules, so they are kept in the
        // first pass and may go in the second.
        EXPECT_EQ(protection.WhyKept(At("Local\\Google\\Chrome\\User Data\\Default\\Bookmarks")).has_value(), !shredder);
    }
    EXPECT_TRUE(protection.WhyKept(At("Local\\Google\\Chrome\\User Data\\Default\\Bookmarks")))
        << "the built-in list is back when the shredder's lists are done";
}

// WhyKeptTree answers for a whole folder, which is kept when anything below it is kept. "Cache"
// holds only cache data, "Elsewhere" holds a profile recognised by its prefs.js, and "Docs" holds
// the listed plan.txt.
TEST_F(Protection, AFolderThatHoldsAKeptItemIsKept)
{
    // Lists a single file, so "Docs\Keep" and "Docs" are kept only because they contain that file.
    protection.SetNeverRemove({At("Docs\\Keep\\plan.txt")});
    const struct {
        const char* folder;
        bool kept;
    } cases[] = {
        {"Local\\Google\\Chrome\\User Data", true},
        {"Local\\Google\\Chrome", true},
        {"Local\\Google\\Chrome\\User Data\\Default\\Cache", false},
        {"Roaming\\Mozilla\\Firefox\\Profiles", true},
        {"Elsewhere", true},
        {"Docs\\extensions", false},
        {"Docs\\Keep", true},
        {"Docs", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(protection.WhyKeptTree(At(c.folder)).has_value(), c.kept) << c.folder;

    // Under the shredder's guard the Chrome tree is no longer kept, but "Docs" still is, because
    // the user's list still applies.
    const TProtection::TUserListOnly listed(protection);
    EXPECT_FALSE(protection.WhyKeptTree(At("Local\\Google\\Chrome\\User Data")));
    EXPECT_TRUE(protection.WhyKeptTree(At("Docs")));
}

// KeptText chooses its wording from where the path lies relative to Item: the item itself gives
// "it " + What, a folder above it quotes Item with "it holds", and a path inside it quotes Item
// with "it lies in".
TEST(ProtectionTexts, SayWhatIsKeptAndWhere)
{
    const TKept bookmarks{"C:\\P\\Default\\Bookmarks", "holds the browser's bookmarks"};
    EXPECT_EQ(removal::KeptText("C:\\P\\Default\\Bookmarks", bookmarks), "it holds the browser's bookmarks");
    EXPECT_EQ(removal::KeptText("C:\\P", bookmarks),
              "it holds \"C:\\P\\Default\\Bookmarks\", which holds the browser's bookmarks");
    const TKept listed{"D:\\Keep", std::string(TProtection::kOnTheList)};
    EXPECT_EQ(removal::KeptText("D:\\Keep\\a.txt", listed), "it lies in \"D:\\Keep\", which is on the Never remove list");
    // The case differs and there is a trailing backslash, yet this path still counts as the listed
    // item itself, so the matching ignores both.
    EXPECT_EQ(removal::KeptText("d:\\keep\\", listed), "it is on the Never remove list");
}
