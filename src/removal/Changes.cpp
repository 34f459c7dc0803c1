// The changes a run makes besides removing files: registry values and keys, INI sections and
// keys, a machine-wide value, the clipboard, Protected Storage items, URL cache entries, windows
// asked to close, time stamps. Each is made here or, in an Analyze run, only looked at: whether
// the run is an Analyze run is asked here and by the file removal, and by no cleaner.
#include <windows.h>

#include "cleaners/DriveSweep.h"
#include "cleaners/PStorage.h"
#include "cleaners/UrlCache.h"
#include "platform/Handle.h"
#include "platform/IniFile.h"
#include "platform/LongPath.h"
#include "platform/Registry.h"
#include "run/Run.h"

namespace {

// A registry key opened for the time of one change.
class TOpenKey {
public:
    TOpenKey(HKEY key) : key_(key) {}
    ~TOpenKey()
    {
        if (key_)
            RegCloseKey(key_);
    }
    TOpenKey(const TOpenKey&) = delete;
    TOpenKey& operator=(const TOpenKey&) = delete;
    explicit operator bool() const { return key_ != nullptr; }
    HKEY Get() const { return key_; }

private:
    HKEY key_;
};

bool IsFile(const std::string& path)
{
    const DWORD attributes = platform::FileAttributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool TRun::DeleteRegistryValue(HKEY root, const std::string& key, const std::string& name)
{
    // Opened with the right the delete needs, in both runs: a key the user may not change
    // keeps its values, and Analyze says so too.
    const TOpenKey opened(platform::OpenKey(root, key, KEY_QUERY_VALUE | KEY_SET_VALUE));
    if (!opened)
        return false;
    if (SimulateOnly)
        return RegQueryValueExA(opened.Get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    return RegDeleteValueA(opened.Get(), name.c_str()) == ERROR_SUCCESS;
}

bool TRun::DeleteRegistryKey(HKEY root, const std::string& key, const std::string& subKey)
{
    const TOpenKey parent(platform::OpenKey(root, key, KEY_READ));
    if (!parent)
        return false;
    if (SimulateOnly)
        return bool(TOpenKey(platform::OpenKeyToDelete(parent.Get(), subKey)));
    return platform::DeleteTree(parent.Get(), subKey);
}

bool TRun::WriteMachineDword(const std::string& key, const std::string& name, DWORD value)
{
    const TOpenKey opened(platform::OpenKey(HKEY_LOCAL_MACHINE, key, KEY_WRITE));
    if (!opened)
        return false;
    if (SimulateOnly)
        return true;
    const BYTE data[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return RegSetValueExA(opened.Get(), name.c_str(), 0, REG_DWORD, data, sizeof data) == ERROR_SUCCESS;
}

bool TRun::EraseIniSection(const std::string& file, const std::string& section)
{
    platform::TIniFile ini(file);
    if (SimulateOnly)
        return IsFile(ini.Path());
    return ini.EraseSection(section);
}

bool TRun::DeleteIniKey(const std::string& file, const std::string& section, const std::string& key)
{
    if (SimulateOnly)
        return IsFile(platform::TIniFile(file).Path());
    return WritePrivateProfileStringA(section.c_str(), key.c_str(), nullptr, file.c_str());
}

bool TRun::ClearClipboard()
{
    if (!OpenClipboard(nullptr))
        return false;
    const bool cleared = SimulateOnly || EmptyClipboard();
    CloseClipboard();
    return cleared;
}

bool TRun::RemoveStoredItem(TPStorage& storage, const GUID& type, const GUID& subtype, const std::string& name)
{
    if (SimulateOnly)
        return storage.Connected();
    return storage.RemoveItem(type, subtype, name);
}

bool TRun::ClearUrlCacheEntry(TUrlCache& cache, const std::string& url)
{
    if (SimulateOnly)
        return cache.Available();
    return cache.Delete(url);
}

bool TRun::AskToClose(HWND window)
{
    if (SimulateOnly)
        return IsWindow(window);
    return PostMessageA(window, WM_CLOSE, 0, 0);
}

bool TRun::RenewTimeStamps(const std::string& path)
{
    // Nothing is read in Analyze: the sweep meets every file of every drive, and no line tells
    // of the times.
    if (SimulateOnly)
        return true;
    cleaners::TDateTime created, modified, accessed;
    if (!cleaners::GetFileTimes(path, created, modified, accessed))
        return false;
    const cleaners::TDateTime written = cleaners::Now();
    return cleaners::SetFileTimes(path, created, written, cleaners::Now());
}

bool TRun::ReplaceFileText(const std::string& path, const std::string& text)
{
    const unsigned long long before = FileSizeOf(path);
    const unsigned long long freed = before > text.size() ? before - text.size() : 0;
    if (SimulateOnly) {
        if (!RemoveFile(path, false, false))
            return false;
        AddFreedBytes(freed);
        return true;
    }
    // The new text is on disk before the old file goes: a failure between the two loses nothing
    // that was to stay.
    const std::string fresh = path + ".kelvaro-new";
    {
        platform::THandle file(CreateFileA(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || (!text.empty() && (!WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr) ||
                                        written != text.size())) ||
            !FlushFileBuffers(file.Get())) {
            if (file) {
                file.Reset();
                DeleteFileA(fresh.c_str());
            }
            return false;
        }
    }
    if (!RemoveFile(path, false, false)) {
        DeleteFileA(fresh.c_str());
        return false;
    }
    // Should the rename fail, the kept text stays in the new file beside the old name.
    if (!MoveFileExA(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return false;
    AddFreedBytes(freed);
    return true;
}
