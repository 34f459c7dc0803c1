/*
 * Under Wine only, this checks that the platform helper reports no drive on the host root, then
 * maps each existing drive letter's root to its Unix path through Wine's kernel32 export and
 * requires that path to be other than "/" and to start with the folder named by the sandbox
 * environment variable.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/Wine.h"

// Every drive letter of the prefix the tests run in must stay inside the sandbox.
TEST(Sandbox, NoDriveReachesTheHostRoot)
{
    ASSERT_TRUE(platform::IsWine()) << "the tests are meant to run under Wine";
    EXPECT_EQ(platform::HostRootDrive(), "") << "a drive letter maps the host's /";

    using ToUnix = char* (__cdecl*)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    ASSERT_NE(toUnix, nullptr);
    const char* sandbox = getenv("KELVARO_SANDBOX");
    ASSERT_NE(sandbox, nullptr);

    DWORD drives = GetLogicalDrives();
    for (int i = 0; i < 26; ++i) {
        // Bit i of the mask stands for letter 'A'+i, so bit 2 set means C: exists.
        if (!(drives & (1u << i)))
            continue;
        wchar_t root[] = {wchar_t(L'A' + i), L':', L'\\', 0};
        char* unixPath = toUnix(root);
        ASSERT_NE(unixPath, nullptr);
        std::string path(unixPath);
        HeapFree(GetProcessHeap(), 0, unixPath);
        EXPECT_NE(path, "/") << char('A' + i) << ": is the host's root";
        // rfind starting at position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(path.rfind(sandbox, 0), 0u) << char('A' + i) << ": maps " << path << ", outside " << sandbox;
    }
}
