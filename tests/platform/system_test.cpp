// The system folders and the registry object that every cleaner works through.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <memory>

#include "TestSupport.h"
#include "platform/ComputerInfo.h"
#include "platform/Registry.h"

using platform::TComputerInfo;

namespace {

// The API returns the number of characters it copied, without the terminating null, and that
// number sizes the string; a return of 0 gives an empty string.
std::string WindowsFolder()
{
    char buf[MAX_PATH];
    return std::string(buf, GetWindowsDirectoryA(buf, MAX_PATH));
}

// The current directory is one of the folders that a temp override must never fall back to.
std::string CurrentFolder()
{
    char buf[MAX_PATH];
    return std::string(buf, GetCurrentDirectoryA(MAX_PATH, buf));
}

} // namespace

TEST(ComputerInfo, TempFolderNeverFallsBackToAnUnrelatedFolder)
{
    testing_support::TempDir dir;
    // Each row sets a temp override and says what TempFolder must then give. A root, a bare drive,
    // the Windows folder with or without its backslash, and the current folder all give an empty
    // string, not some other folder. The scratch directory comes back with any trailing backslash
    // removed.
    const struct {
        std::string set, expected;
    } rows[] = {
        {"", ""},
        {"C:\\", ""},
        {"D:", ""},
        {WindowsFolder(), ""},
        {WindowsFolder() + "\\", ""},
        {CurrentFolder(), ""},
        {dir.Path() + "\\", dir.Path()},
        {dir.Path(), dir.Path()},
    };
    // A fresh TComputerInfo for each row keeps one row's override from carrying into the next.
    for (const auto& row : rows) {
        TComputerInfo info;
        info.SetFolder(TComputerInfo::TempFolderId, row.set);
        EXPECT_EQ(info.TempFolder(), row.expected) << "set to \"" << row.set << "\"";
        // The generic Folder lookup under TempFolderId must agree with TempFolder.
        EXPECT_EQ(info.Folder(TComputerInfo::TempFolderId), row.expected);
    }
}

TEST(ComputerInfo, SystemTempFolderIsARealFolderWithoutTrailingBackslash)
{
    TComputerInfo info;
    const std::string temp = info.TempFolder();
    // The trailing-backslash check and the attribute check then require a bare path to an existing
    // directory.
    ASSERT_FALSE(temp.empty()) << "the sandbox sets TEMP";
    EXPECT_NE(temp.back(), '\\');
    EXPECT_NE(GetFileAttributesA(temp.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(ComputerInfo, FoldersComeWithoutTrailingBackslashAndFollowOverrides)
{
    TComputerInfo info;
    for (int csidl : {CSIDL_WINDOWS, CSIDL_APPDATA, CSIDL_PROFILE, CSIDL_PROGRAM_FILES}) {
        const std::string folder = info.Folder(csidl);
        ASSERT_FALSE(folder.empty()) << csidl;
        EXPECT_NE(folder.back(), '\\') << folder;
    }
    // SameFolder is used rather than string equality, so differences that SameFolder ignores do
    // not fail the comparison.
    EXPECT_TRUE(platform::SameFolder(info.Folder(CSIDL_WINDOWS), WindowsFolder()));
    // An override given with a trailing backslash is stored trimmed, and ClearFolders drops it, so
    // the cookies lookup no longer returns it.
    info.SetFolder(CSIDL_COOKIES, "D:\\fixture\\Cookies\\");
    EXPECT_EQ(info.Folder(CSIDL_COOKIES), "D:\\fixture\\Cookies");
    info.ClearFolders();
    EXPECT_NE(info.Folder(CSIDL_COOKIES), "D:\\fixture\\Cookies");
}

TEST(ComputerInfo, OnlyFixedAndNetworkDrivesAreCleanable)
{
    TComputerInfo info;
    // The probe replaces the real drive-type query. It is read by the first character of the root
    // it is given, and every letter past H reports no root directory.
    info.SetDriveTypeProbe([](const char* root) -> UINT {
        switch (root[0]) {
        case 'C': return DRIVE_FIXED;
        case 'D': return DRIVE_CDROM;
        case 'E': return DRIVE_REMOVABLE;
        case 'F': return DRIVE_REMOTE;
        case 'G': return DRIVE_RAMDISK;
        case 'H': return DRIVE_UNKNOWN;
        default: return DRIVE_NO_ROOT_DIR;
        }
    });
    // Of the six letters given a type, only the fixed C: and the remote F: remain, each as a root
    // with its backslash; CD-ROM, removable, RAM disk and unknown drives are left out.
    EXPECT_EQ(info.CleanableDrives(), (std::vector<std::string>{"C:\\", "F:\\"}));
}

// A scratch key under the sandbox's HKEY_CURRENT_USER stands in for the whole root.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name gives two test processes running at the same time different
        // scratch keys.
        scratchName_ = "Software\\KelvaroTest\\reg-" + std::to_string(GetCurrentProcessId());
        scratch_ = platform::CreateKey(HKEY_CURRENT_USER, scratchName_, KEY_ALL_ACCESS);
        ASSERT_NE(scratch_, nullptr);
        redirect_ = std::make_unique<platform::TRegistryRedirect>(HKEY_LOCAL_MACHINE, scratch_);
    }
    void TearDown() override
    {
        // The redirect is dropped before its target key is closed and its tree deleted, so nothing
        // written under HKEY_LOCAL_MACHINE outlives the test.
        redirect_.reset();
        RegCloseKey(scratch_);
        platform::DeleteTree(HKEY_CURRENT_USER, scratchName_);
    }
    void SetValue(const std::string& key, const std::string& name, const std::string& data)
    {
        HKEY k = platform::CreateKey(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS);
        ASSERT_NE(k, nullptr);
        // An empty name writes the key's default value, and the size counts the terminating null.
        RegSetValueExA(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
        RegCloseKey(k);
    }
    bool KeyExists(const std::string& key)
    {
        // The key is opened for reading only, so a probe never creates the key it asks about.
        HKEY k = platform::OpenKey(HKEY_LOCAL_MACHINE, key, KEY_READ);
        if (k)
            RegCloseKey(k);
        return k != nullptr;
    }

    std::string scratchName_;
    HKEY scratch_ = nullptr;
    std::unique_ptr<platform::TRegistryRedirect> redirect_;
};

TEST_F(RegistryTest, OpeningNeverCreatesTheKey)
{
    platform::TRegIniFile missing(HKEY_LOCAL_MACHINE, "Software\\Nobody\\Here");
    EXPECT_FALSE(missing.Opened());
    EXPECT_TRUE(missing.ReadSection("TypedURLs").empty());
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_FALSE(missing.DeleteKey("TypedURLs", "url1"));
    // Opening the missing key must not have created its parent either.
    EXPECT_FALSE(KeyExists("Software\\Nobody"));
}

TEST_F(RegistryTest, SectionsAreSubKeysAndIdentsAreValues)
{
    SetValue("Software\\App\\TypedURLs", "url1", "http://a/");
    SetValue("Software\\App\\TypedURLs", "url2", "http://b/");
    SetValue("Software\\App\\TypedURLs", "", "default");
    SetValue("Software\\App\\Other\\Deep", "x", "1");
    platform::TRegIniFile reg(HKEY_LOCAL_MACHINE, "Software\\App");
    ASSERT_TRUE(reg.Opened());

    auto names = reg.ReadSection("TypedURLs");
    std::sort(names.begin(), names.end());
    // The default value, written with an empty name, is listed as an empty ident; sorting makes
    // the check independent of enumeration order.
    EXPECT_EQ(names, (std::vector<std::string>{"", "url1", "url2"}));
    EXPECT_EQ(reg.ReadString("TypedURLs", "url2", "?"), "http://b/");
    EXPECT_EQ(reg.ReadString("TypedURLs", "none", "?"), "?");
    EXPECT_TRUE(reg.ReadSection("Missing").empty());

    EXPECT_TRUE(reg.DeleteKey("TypedURLs", "url1"));
    // A second delete of the same value reports false, and reading it then gives the fallback.
    EXPECT_FALSE(reg.DeleteKey("TypedURLs", "url1"));
    EXPECT_EQ(reg.ReadString("TypedURLs", "url1", "gone"), "gone");

    auto sections = reg.ReadSections();
    std::sort(sections.begin(), sections.end());
    // Only direct subkeys are sections, so Deep below Other is not listed.
    EXPECT_EQ(sections, (std::vector<std::string>{"Other", "TypedURLs"}));
    EXPECT_TRUE(reg.EraseSection("Other"));
    EXPECT_FALSE(KeyExists("Software\\App\\Other"));
    EXPECT_TRUE(KeyExists("Software\\App\\TypedURLs"));
    EXPECT_FALSE(reg.EraseSection("")) << "never the key itself";
    EXPECT_TRUE(KeyExists("Software\\App"));
}

TEST_F(RegistryTest, NamesLongerInBytesThanInCharactersAreListed)
{
    // The bytes below are treated as UTF-8, so the test only means something when that is the ANSI
    // code page.
    if (GetACP() != CP_UTF8)
        GTEST_SKIP() << "the program runs with UTF-8 as its code page";
    std::string wide; // 200 characters, 600 bytes
    for (int i = 0; i < 200; ++i)
        wide += "\xE6\x97\xA5";
    // The same long name serves both as a subkey and as a value name inside it, beside a short
    // value "a".
    SetValue("Software\\App\\Sec\\" + wide, wide, "x");
    SetValue("Software\\App\\Sec\\" + wide, "a", "y");
    platform::TRegIniFile sec(HKEY_LOCAL_MACHINE, "Software\\App\\Sec");
    EXPECT_EQ(sec.ReadSections(), std::vector<std::string>{wide});
    auto names = sec.ReadSection(wide);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", wide}));
    platform::TRegIniFile app(HKEY_LOCAL_MACHINE, "Software\\App");
    // Sec can only be erased once its long-named child is gone.
    EXPECT_TRUE(app.EraseSection("Sec")) << "children are deleted first, whatever their names";
    EXPECT_FALSE(KeyExists("Software\\App\\Sec"));
}

TEST_F(RegistryTest, RedirectLastsAsLongAsItsObject)
{
    SetValue("Software\\Redirected", "v", "1");
    EXPECT_TRUE(KeyExists("Software\\Redirected"));
    // After the reset the same path is looked up in the real HKEY_LOCAL_MACHINE; TearDown
    // resetting the pointer again does nothing.
    redirect_.reset();
    EXPECT_FALSE(KeyExists("Software\\Redirected")) << "the real HKEY_LOCAL_MACHINE has no such key";
}
