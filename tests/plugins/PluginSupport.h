#pragma once
// Helpers of the plugin tests: plugin files made from INI text, a user profile of fixture folders
// that the path variables point at, and sandbox registry keys in place of the real roots.

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "platform/Registry.h"
#include "plugins/Crypt.h"

namespace plugins_test {

using Set = std::set<std::string>;

inline std::string Enciphered(const std::string& plain, plugins::CipherKey key = plugins::PluginKey())
{
    std::string cipher(plain.size(), '\0');
    plugins::EncipherBuffer(plain.data(), std::uint32_t(plain.size()), cipher.data(), std::uint32_t(cipher.size()), key);
    return cipher;
}

inline bool WritePlugin(const std::string& path, const std::string& iniText)
{
    return testing_support::WriteText(path, Enciphered(iniText));
}

// Creates every folder on the way to a file and the file itself.
inline void MakeFile(const std::string& path, const std::string& text = "trace")
{
    for (size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    ASSERT_TRUE(testing_support::WriteText(path, text)) << path;
}

// Every file and folder below root, as paths relative to it (folders end in a backslash).
inline Set TreeBelow(const std::string& root, const std::string& relative = "")
{
    Set items;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((root + "\\" + relative + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return items;
    do {
        const std::string name = fd.cFileName;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            items.insert(relative + name + "\\");
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                items.merge(TreeBelow(root, relative + name + "\\"));
        } else {
            items.insert(relative + name);
        }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return items;
}

inline Set Minus(const Set& a, const Set& b)
{
    Set out;
    for (const std::string& s : a)
        if (!b.contains(s))
            out.insert(s);
    return out;
}

// The full name of an open key in the registry's own namespace ("\\REGISTRY\\USER\\S-1-...\\..."),
// as a link's "SymbolicLinkValue" holds it; empty when the system does not tell.
inline std::wstring RegistryKeyName(HKEY key)
{
    using TNtQueryKey = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<TNtQueryKey>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryKey"));
    std::vector<ULONG> buffer(4096);
    ULONG size = 0;
    constexpr int kKeyNameInformation = 3;
    if (!query || query(key, kKeyNameInformation, buffer.data(), ULONG(buffer.size() * sizeof(ULONG)), &size) < 0)
        return {};
    return std::wstring(reinterpret_cast<const wchar_t*>(buffer.data() + 1), buffer[0] / sizeof(wchar_t));
}

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process redirected to two fresh keys of their
// own below HKCU\Software\Kelvaro tests (user, machine), deleted with all they hold at the end.
class TRedirectedRegistry {
public:
    explicit TRedirectedRegistry(const std::string& name)
    {
        const std::string tag = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
        userKey_ = "Software\\Kelvaro tests\\" + name + "-user-" + tag;
        machineKey_ = "Software\\Kelvaro tests\\" + name + "-machine-" + tag;
        user = platform::CreateKey(HKEY_CURRENT_USER, userKey_, KEY_ALL_ACCESS);
        machine = platform::CreateKey(HKEY_CURRENT_USER, machineKey_, KEY_ALL_ACCESS);
        if (user && machine) {
            userRedirect_.emplace(HKEY_CURRENT_USER, user);
            machineRedirect_.emplace(HKEY_LOCAL_MACHINE, machine);
        }
    }
    ~TRedirectedRegistry()
    {
        userRedirect_.reset();
        machineRedirect_.reset();
        for (HKEY key : {user, machine})
            if (key)
                RegCloseKey(key);
        platform::DeleteTree(HKEY_CURRENT_USER, userKey_);
        platform::DeleteTree(HKEY_CURRENT_USER, machineKey_);
    }
    TRedirectedRegistry(const TRedirectedRegistry&) = delete;
    TRedirectedRegistry& operator=(const TRedirectedRegistry&) = delete;
    bool Ok() const { return user && machine; }

    HKEY user = nullptr, machine = nullptr;

private:
    std::string userKey_, machineKey_;
    std::optional<platform::TRegistryRedirect> userRedirect_, machineRedirect_;
};

// A main window whose system folders lie in a temp folder ("Users\Alice" as the profile) and
// whose HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE are sandbox keys of their own.
struct PluginFixture : ::testing::Test {
    testing_support::TempDir dir;
    TMainForm form;
    std::string profile, appData, localAppData, windows, programFiles, commonAppData;
    std::optional<TRedirectedRegistry> registry;
    HKEY user = nullptr, machine = nullptr; // registry's

    void SetUp() override
    {
        profile = dir / "Users\\Alice";
        appData = profile + "\\AppData\\Roaming";
        localAppData = profile + "\\AppData\\Local";
        windows = dir / "Windows";
        programFiles = dir / "Program Files";
        commonAppData = dir / "ProgramData";
        for (const std::string* d : {&profile, &appData, &localAppData, &windows, &programFiles, &commonAppData}) {
            MakeFile(*d + "\\.keep");
            DeleteFileA((*d + "\\.keep").c_str());
        }
        form.radioNormalDelete->SetChecked(true);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_PROFILE, profile);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_APPDATA, appData);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_LOCAL_APPDATA, localAppData);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_WINDOWS, windows);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_PROGRAM_FILES, programFiles);
        form.Run().ComputerInfoEx.SetFolder(CSIDL_COMMON_APPDATA, commonAppData);
        // One program folder, and the other variables' folders in the fixture too: no rule of a
        // test reaches a folder of the sandbox itself.
        form.Run().ComputerInfoEx.SetFolder(CSIDL_PROGRAM_FILESX86, programFiles);
        form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::NativeProgramFilesId, programFiles);
        form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::TempFolderId, localAppData + "\\Temp");
        form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::PublicFolderId, dir / "Users\\Public");
        form.Run().ComputerInfoEx.SetFolder(platform::TComputerInfo::SystemDriveId, dir / "SystemDrive");
        registry.emplace("plugins");
        ASSERT_TRUE(registry->Ok());
        user = registry->user;
        machine = registry->machine;
    }

    void TearDown() override
    {
        registry.reset();
    }

    // A string value in the sandbox root (HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE); "" names the default value.
    void SetValue(HKEY root, const std::string& key, const std::string& name, const std::string& value = "v")
    {
        HKEY k = platform::CreateKey(root, key, KEY_ALL_ACCESS);
        ASSERT_TRUE(k) << key;
        RegSetValueExA(k, name.empty() ? nullptr : name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       DWORD(value.size() + 1));
        RegCloseKey(k);
    }

    // Every key ("path\") and value ("path\\name", "path\\(default)") below a sandbox root.
    static Set Registry(HKEY key, const std::string& prefix = "")
    {
        Set items;
        for (const std::string& value : platform::ValueNames(key))
            items.insert(prefix + "\\" + (value.empty() ? "(default)" : value));
        for (const std::string& sub : platform::SubKeyNames(key)) {
            const std::string path = prefix.empty() ? sub : prefix + "\\" + sub;
            items.insert(path + "\\");
            HKEY child = nullptr;
            if (RegOpenKeyExA(key, sub.c_str(), 0, KEY_READ, &child) == ERROR_SUCCESS) {
                items.merge(Registry(child, path));
                RegCloseKey(child);
            }
        }
        return items;
    }
    Set UserRegistry() const { return Registry(user); }
    Set MachineRegistry() const { return Registry(machine); }
    Set Files() const { return TreeBelow(dir.Path()); }

    std::vector<std::string> Lines() const { return testing_support::Lines(form.Run()); }
};

} // namespace plugins_test
