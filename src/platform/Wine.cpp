/*
 * Finds Wine's DOS drive for the host root by calling kernel32's wine_get_dos_file_name, and
 * detects Wine by ntdll's wine_get_version export; both exports are looked up at run time.
 */
#include "platform/Wine.h"

#include <windows.h>

namespace platform {

std::string HostRootDrive()
{
    using Fn = char* (__cdecl*)(const char*);
    HMODULE k32 = GetModuleHandleA("kernel32.dll");
    auto fn = k32 ? reinterpret_cast<Fn>(GetProcAddress(k32, "wine_get_dos_file_name")) : nullptr;
    if (!fn)
        return {};
    char* dos = fn("/");
    if (!dos)
        return {};
    // The result is a wide string allocated on the process heap.
    std::wstring w(reinterpret_cast<wchar_t*>(dos));
    HeapFree(GetProcessHeap(), 0, dos);
    std::string s(w.begin(), w.end());
    // Only a result of the form "X:\..." yields its first three characters; anything else gives
    // "".
    if (s.size() >= 3 && s[1] == ':' && s[2] == '\\')
        return s.substr(0, 3);
    return {};
}

bool IsWine()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

} // namespace platform
