#pragma once
// The two settings files of the sandbox, and a fixture that starts and ends every test without
// them (another test's files would otherwise be restored into the window).

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"
#include "platform/IniFile.h"

namespace settings_test {

// %AppData%\Kelvaro\Kelvaro.ini: the stored options and the placement.
inline std::string OptionsPath()
{
    return options_file::FilePath();
}

// C:\windows\Kelvaro.ini: where older set-ups kept the options.
inline std::string LegacyOptionsPath()
{
    return options_file::LegacyFilePath();
}

// Kelvaro.ini beside the test program: total, plugin marks, accounts.
inline std::string SettingsPath()
{
    return TRun::SettingsFileName();
}

inline void RemoveSettingsFiles()
{
    for (const std::string& path : {OptionsPath(), LegacyOptionsPath(), SettingsPath()}) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(path.c_str());
    }
}

// The key = value lines of one section of an INI file, in file order.
inline std::vector<std::pair<std::string, std::string>> SectionLines(const std::string& path,
                                                                     const std::string& section)
{
    std::vector<std::pair<std::string, std::string>> lines;
    const std::string text = testing_support::ReadText(path);
    bool inside = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = _stricmp(line.c_str(), ("[" + section + "]").c_str()) == 0;
            continue;
        }
        const size_t eq = line.find('=');
        if (inside && eq != std::string::npos)
            lines.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return lines;
}

// Holds a file open for reading only and lets nobody else write it: the file cannot be written,
// as a read-only one cannot (the read-only attribute itself does not stop root under Wine).
class WriteLock {
public:
    explicit WriteLock(const std::string& path)
        : handle_(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr))
    {
    }
    ~WriteLock() { Release(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Release()
    {
        if (Held())
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};

// One raw value of an INI file, "<missing>" when the key is not there.
inline std::string IniValue(const std::string& path, const std::string& section, const std::string& key)
{
    for (const auto& [k, v] : SectionLines(path, section))
        if (k == key)
            return v;
    return "<missing>";
}

class SettingsFilesTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettingsFiles(); }
    void TearDown() override
    {
        ui::Application->MessageBoxHook = nullptr;
        RemoveSettingsFiles();
    }
};

} // namespace settings_test
