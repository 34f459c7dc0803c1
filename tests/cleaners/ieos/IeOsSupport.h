#pragma once
// Helpers of the Internet Explorer and operating-system cleaner tests: a main window with every
// option off, fixture trees and their snapshots, scratch registry roots, the recorded cacls calls.

#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RemovalSupport.h"
#include "RunKit.h"
#include "TestSupport.h"
#include "app/Main.h"
#include "platform/Registry.h"
#include "run/RunView.h"

namespace ieos_test {

using testing_support::Lines;
using removal_test::RunLines;
using testing_support::Exists;
using testing_support::ReadText;
using testing_support::Snapshot;
using testing_support::TCancelOn;
using testing_support::TempDir;
using testing_support::WriteText;

// A main window that reads no settings from disk, with every option of the Settings page off.
struct CleanerForm {
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    CleanerForm()
    {
        for (ui::TCheckBox* box : form.SelectAllBoxes())
            box->SetChecked(false);
    }
};

// Makes files (content: their own relative path) and folders (a name ending in "\") below root.
inline void MakeTree(const std::string& root, const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        const std::string path = root + "\\" + entry;
        for (size_t at = 0; (at = path.find('\\', at)) != std::string::npos; ++at)
            CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
        if (entry.back() != '\\') {
            ASSERT_TRUE(WriteText(path, entry)) << path;
        }
    }
}


// The lines that begin with a tag, in their order.
inline std::vector<std::string> TaggedLines(const TMainForm& form, const std::string& tag)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(form.Run()))
        if (line.rfind(tag, 0) == 0)
            lines.push_back(line);
    return lines;
}

inline std::vector<std::string> Sorted(std::vector<std::string> lines)
{
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A scratch key under HKCU\Software\Kelvaro-test that a predefined root (HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE) is mapped onto for this process until destroyed; then it is deleted.
class ScratchRoot {
public:
    explicit ScratchRoot(HKEY root)
    {
        static int counter = 0;
        path_ = "Software\\Kelvaro-test\\ieos-" + std::to_string(GetCurrentProcessId()) + "-" +
                std::to_string(++counter);
        RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        redirect_ = std::make_unique<platform::TRegistryRedirect>(root, key_);
    }
    ~ScratchRoot()
    {
        redirect_.reset();
        RegCloseKey(key_);
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    }
    ScratchRoot(const ScratchRoot&) = delete;
    ScratchRoot& operator=(const ScratchRoot&) = delete;
    HKEY Key() const { return key_; }

    void CreateKey(const std::string& path) const
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(key_, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0) << path;
        RegCloseKey(key);
    }
    void SetString(const std::string& path, const std::string& name, const std::string& value) const
    {
        CreateKey(path);
        ASSERT_EQ(RegSetKeyValueA(key_, path.c_str(), name.c_str(), REG_SZ, value.c_str(), DWORD(value.size() + 1)), 0);
    }
    bool HasValue(const std::string& path, const std::string& name) const
    {
        return RegGetValueA(key_, path.c_str(), name.c_str(), RRF_RT_ANY, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    }
    bool HasKey(const std::string& path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(key_, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    size_t ValueCount(const std::string& path) const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(key_, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return 0;
        DWORD count = 0;
        RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                         nullptr);
        RegCloseKey(key);
        return count;
    }
    // Every key, value name, type and data below the scratch key, one line each.
    std::string Export() const { return Export(key_, ""); }

private:
    static std::string Export(HKEY key, const std::string& path)
    {
        std::string text = "[" + path + "]\n";
        for (DWORD i = 0;; ++i) {
            char name[512];
            BYTE data[4096];
            DWORD nameSize = sizeof name, dataSize = sizeof data, type = 0;
            if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
                break;
            text += std::string(name, nameSize) + "=" + std::to_string(type) + ":" +
                    std::string(reinterpret_cast<char*>(data), dataSize) + "\n";
        }
        for (const std::string& child : platform::SubKeyNames(key)) {
            HKEY sub = nullptr;
            if (RegOpenKeyExA(key, child.c_str(), 0, KEY_READ, &sub) == ERROR_SUCCESS) {
                text += Export(sub, path + "\\" + child);
                RegCloseKey(sub);
            }
        }
        return text;
    }

    std::string path_;
    HKEY key_ = nullptr;
    std::unique_ptr<platform::TRegistryRedirect> redirect_;
};

// While it lives, a "cacls" that the program started by its bare name would be ieos-fake-cacls,
// which records its command lines: a copy named cacls.exe in the current directory, which
// CreateProcess searches before the system folder. The program starts no such process: its
// calls must stay empty.
class CaclsRecorder {
public:
    CaclsRecorder()
    {
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(MAX_PATH, cwd);
        previous_ = cwd;
        copied_ = CopyFileA((platform::ExeFolder() + "ieos-fake-cacls.exe").c_str(), (dir_ / "cacls.exe").c_str(), FALSE);
        SetCurrentDirectoryA(dir_.Path().c_str());
    }
    ~CaclsRecorder() { SetCurrentDirectoryA(previous_.c_str()); }
    CaclsRecorder(const CaclsRecorder&) = delete;
    CaclsRecorder& operator=(const CaclsRecorder&) = delete;
    bool Ready() const { return copied_; }
    // The command lines so far, in order.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        const std::string text = ReadText(dir_ / "cacls.log");
        for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
            calls.push_back(text.substr(at, end - at));
        return calls;
    }

private:
    TempDir dir_;
    std::string previous_;
    bool copied_ = false;
};

// Records the form's access-list changes while it lives: "grant PATH", "restore PATH".
class AccessRecorder {
public:
    explicit AccessRecorder(TMainForm& form) : form_(form)
    {
        form_.Run().OnAccessChange = [this](const std::string& path, bool granted) {
            changes_.push_back((granted ? "grant " : "restore ") + path);
        };
    }
    ~AccessRecorder() { form_.Run().OnAccessChange = nullptr; }
    AccessRecorder(const AccessRecorder&) = delete;
    AccessRecorder& operator=(const AccessRecorder&) = delete;
    const std::vector<std::string>& Changes() const { return changes_; }

private:
    TMainForm& form_;
    std::vector<std::string> changes_;
};

inline bool Contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The current user's URL cache as a browser fills it, through wininet.dll loaded for the call
// only: the program lets go of WinInet after each use, and a test that kept it loaded would hold
// the cache's INDEX.DAT files open itself.
class UrlCache {
public:
    // Adds one entry, as a browser's download would. A browser's cache has every container
    // (content, cookies, history): a look at the whole cache makes those still missing.
    static bool Add(const std::string& url)
    {
        const UrlCache cache;
        const auto create = cache.Function<decltype(&CreateUrlCacheEntryA)>("CreateUrlCacheEntryA");
        const auto commit = cache.Function<decltype(&CommitUrlCacheEntryA)>("CommitUrlCacheEntryA");
        const auto find = cache.Function<decltype(&FindFirstUrlCacheEntryA)>("FindFirstUrlCacheEntryA");
        char file[MAX_PATH] = "";
        if (!create || !commit || !find || !create(url.c_str(), 0, "htm", file, 0) ||
            !WriteText(file, "<html>" + url + "</html>"))
            return false;
        FILETIME never{};
        if (!commit(url.c_str(), file, never, never, NORMAL_CACHE_ENTRY, nullptr, 0, nullptr, nullptr))
            return false;
        DWORD size = 0;
        find(nullptr, nullptr, &size);
        return true;
    }
    static bool Has(const std::string& url)
    {
        const UrlCache cache;
        const auto info = cache.Function<decltype(&GetUrlCacheEntryInfoA)>("GetUrlCacheEntryInfoA");
        DWORD size = 0;
        return info && !info(url.c_str(), nullptr, &size) && GetLastError() == ERROR_INSUFFICIENT_BUFFER;
    }

private:
    UrlCache() : module_(LoadLibraryA("wininet.dll")) {}
    ~UrlCache()
    {
        if (module_)
            FreeLibrary(module_);
    }
    template <typename F>
    F Function(const char* name) const
    {
        return module_ ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name))) : nullptr;
    }
    HMODULE module_;
};

} // namespace ieos_test
