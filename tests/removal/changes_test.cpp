// The run's changes besides file removal (registry, INI files, the clipboard, time stamps,
// access lists): in an Analyze run each changes nothing and answers what the real run answers.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "platform/Registry.h"
#include "run/Run.h"

using testing_support::ReadText;
using testing_support::TempDir;
using testing_support::WriteText;

namespace {

// A scratch key of HKEY_CURRENT_USER, onto which HKEY_LOCAL_MACHINE is mapped while it lives.
class ScratchKeys {
public:
    // Only the machine scratch key is created here; the user scratch key appears once a test
    // writes below it, and the destructor deletes both trees.
    ScratchKeys()
    {
        // The process id in the name keeps test processes running side by side apart.
        user_ = "Software\\Kelvaro-test\\changes-" + std::to_string(GetCurrentProcessId());
        machine_ = user_ + "-machine";
        RegCreateKeyExA(HKEY_CURRENT_USER, machine_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machineKey_,
                        nullptr);
        // While redirect_ holds a value, HKEY_LOCAL_MACHINE maps onto machineKey_, so machine
        // writes made by the run land in the scratch key.
        redirect_.emplace(HKEY_LOCAL_MACHINE, machineKey_);
    }
    ~ScratchKeys()
    {
        // The redirect ends first, before the key it points at is closed and its tree deleted.
        redirect_.reset();
        RegCloseKey(machineKey_);
        RegDeleteTreeA(HKEY_CURRENT_USER, user_.c_str());
        RegDeleteTreeA(HKEY_CURRENT_USER, machine_.c_str());
    }
    ScratchKeys(const ScratchKeys&) = delete;
    ScratchKeys& operator=(const ScratchKeys&) = delete;
    // A key below the user's scratch key.
    std::string User(const std::string& path) const { return user_ + "\\" + path; }
    HKEY Machine() const { return machineKey_; }

    // Every key and value below a key, one line each.
    static std::string Export(HKEY root, const std::string& path)
    {
        // Produces a text that differs when a value name, its data or a sub-key changes, so
        // comparing two exports shows any change; a missing key gives a fixed "(no key ...)" line.
        HKEY key = nullptr;
        if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "(no key " + path + ")";
        std::string text = "[" + path + "]\n";
        // Values are enumerated by index until the first failing call, which after the last value
        // ends the loop.
        for (DWORD i = 0;; ++i) {
            char name[256];
            BYTE data[256];
            DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
                break;
            // Data is copied raw with its stored length, so a REG_SZ value keeps its terminating
            // NUL in the text; value types are not listed.
            text += std::string(name, nameSize) + "=" + std::string(reinterpret_cast<char*>(data), dataSize) + "\n";
        }
        // Recurses with the full path from root, so each sub-key gets its own bracketed header
        // line.
        for (const std::string& child : platform::SubKeyNames(key))
            text += Export(root, path + "\\" + child);
        RegCloseKey(key);
        return text;
    }

private:
    std::string user_, machine_;
    HKEY machineKey_ = nullptr;
    std::optional<platform::TRegistryRedirect> redirect_;
};

// On a failed create, ASSERT_EQ returns from this void helper only, not from the calling test.
void SetString(HKEY root, const std::string& key, const std::string& name, const std::string& value)
{
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened, nullptr), 0) << key;
    // The size includes the terminating NUL of the string.
    RegSetValueExA(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(opened);
}

// A message-only window owns the clipboard while it is filled. Once SetClipboardData succeeds, the
// memory belongs to the system and is not freed here.
bool PutTextOnClipboard(const std::string& text)
{
    HWND owner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    if (!owner || !OpenClipboard(owner))
        return false;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    const bool put = SetClipboardData(CF_TEXT, memory) != nullptr;
    CloseClipboard();
    DestroyWindow(owner);
    return put;
}

std::string LastWriteTime(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data))
        return "(none)";
    // The write time is shown as high:low halves in a string, so it compares directly with the
    // earlier state; a missing file reads as "(none)".
    return std::to_string(data.ftLastWriteTime.dwHighDateTime) + ":" + std::to_string(data.ftLastWriteTime.dwLowDateTime);
}

} // namespace

// Each row seeds its state and takes a snapshot. It then runs the change simulated and then for
// real on one TRun, and checks that both runs give the same answer and that only the real run
// changes anything.
TEST(RunChanges, AnalyzeChangesNothingAndAnswersAsTheRealRun)
{
    struct Row {
        const char* what;
        std::function<void()> seed;            // the state before the change
        std::function<bool(TRun&)> change;     // the primitive
        std::function<std::string()> state;    // what the change would change
        bool answer;                           // in both runs
    };
    ScratchKeys keys;
    TempDir dir;
    const std::string ini = dir / "app.ini", file = dir / "old.txt";
    const std::string values = keys.User("Values"), tree = keys.User("Tree");
    std::string accessChanges; // what GrantFullAccess and RevokeAccess reported
    const Row rows[] = {
        {"a value", [&] { SetString(HKEY_CURRENT_USER, values, "url1", "http://example.org/"); },
         [&](TRun& run) { return run.DeleteRegistryValue(HKEY_CURRENT_USER, values, "url1"); },
         [&] { return ScratchKeys::Export(HKEY_CURRENT_USER, values); }, true},
        {"the default value", [&] { SetString(HKEY_CURRENT_USER, values, "", "default"); },
         [&](TRun& run) { return run.DeleteRegistryValue(HKEY_CURRENT_USER, values, ""); },
         [&] { return ScratchKeys::Export(HKEY_CURRENT_USER, values); }, true},
        {"a value that is not there", [&] { SetString(HKEY_CURRENT_USER, values, "kept", "x"); },
         [&](TRun& run) { return run.DeleteRegistryValue(HKEY_CURRENT_USER, values, "missing"); },
         [&] { return ScratchKeys::Export(HKEY_CURRENT_USER, values); }, false},
        {"a value of a key that is not there (never created)", [] {},
         [&](TRun& run) { return run.DeleteRegistryValue(HKEY_CURRENT_USER, keys.User("Missing"), "url1"); },
         [&] { return ScratchKeys::Export(HKEY_CURRENT_USER, keys.User("Missing")); }, false},
        {"a sub-key with what it holds",
         [&] {
             // The nested sub-key with a value checks that the whole tree below the deleted
             // sub-key goes, while the value on the parent shows that the parent stays.
             SetString(HKEY_CURRENT_USER, tree + "\\5603\\deeper", "000", "secret");
             SetString(HKEY_CURRENT_USER, tree, "kept", "x");
         },
         [&](TRun& run) { return run.DeleteRegistryKey(HKEY_CURRENT_USER, tree, "5603"); },
         [&] { return ScratchKeys::Export(HKEY_CURRENT_USER, tree); }, true},
        {"a sub-key that is not there", [&] { SetString(HKEY_CURRENT_USER, tree, "kept", "x"); },
         [&](TRun& run) { return run.DeleteRegistryKey(HKEY_CURRENT_USER, tree, "none"); },
         [&] { return ScratchKeys::Export(HKEY_CURRENT_USER, tree); }, false},
        {"a machine value",
         [&] { SetString(keys.Machine(), "Memory Management", "Other", "x"); },
         [&](TRun& run) { return run.WriteMachineDword("Memory Management", "ClearPageFileAtShutdown", 1); },
         [&] { return ScratchKeys::Export(keys.Machine(), "Memory Management"); }, true},
        {"a machine value of a key that is not there", [] {},
         [&](TRun& run) { return run.WriteMachineDword("Missing", "ClearPageFileAtShutdown", 1); },
         [&] { return ScratchKeys::Export(keys.Machine(), "Missing"); }, false},
        {"an INI section", [&] { WriteText(ini, "[Personal Info]\r\nname=me\r\n[Other]\r\nkept=1\r\n"); },
         [&](TRun& run) { return run.EraseIniSection(ini, "Personal Info"); }, [&] { return ReadText(ini); }, true},
        {"an INI key", [&] { WriteText(ini, "[Settings]\r\nLastUser=alice\r\nTheme=dark\r\n"); },
         [&](TRun& run) { return run.DeleteIniKey(ini, "Settings", "LastUser"); }, [&] { return ReadText(ini); }, true},
        {"the clipboard", [] { PutTextOnClipboard("a secret"); }, [](TRun& run) { return run.ClearClipboard(); },
         [] { return std::string(IsClipboardFormatAvailable(CF_TEXT) ? "text" : "empty"); }, true},
        {"a file's time stamps",
         [&] {
             // An old time stamp makes the renewal in the real run show up as a changed write
             // time.
             WriteText(file, "old");
             HANDLE h = CreateFileA(file.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             const FILETIME old{0, 0x01A00000}; // 1990
             SetFileTime(h, &old, &old, &old);
             CloseHandle(h);
         },
         [&](TRun& run) { return run.RenewTimeStamps(file); }, [&] { return LastWriteTime(file); }, true},
        {"a folder's access list", [] {},
         [&](TRun& run) {
             // The log records each access change reported; the test requires Analyze to report
             // none, so the string only grows in the real run.
             run.OnAccessChange = [&](const std::string& path, bool granted) {
                 accessChanges += (granted ? "grant " : "restore ") + path + "\n";
             };
             run.GrantFullAccess(dir.Path());
             run.RevokeAccess(dir.Path());
             return true;
         },
         [&] { return accessChanges; }, true},
    };
    // Rows run in order on the same scratch keys, folder and INI file, so each seed overwrites or
    // adds to what earlier rows left behind.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.seed();
        const std::string before = row.state();
        // One TRun serves both runs, switched only by SimulateOnly.
        TRun run;
        run.SimulateOnly = true;
        EXPECT_EQ(row.change(run), row.answer) << "Analyze";
        EXPECT_EQ(row.state(), before) << "Analyze changed it";
        run.SimulateOnly = false;
        EXPECT_EQ(row.change(run), row.answer) << "the real run";
        // A row that answers false must leave its state unchanged in the real run too, and a row
        // that answers true must change it.
        EXPECT_EQ(row.state() != before, row.answer) << "the real run changes what it says it changed, and only that";
    }
}
