#pragma once
// What the hardening tests share: a main window over a fixture folder (tests/cleaners), a canary
// tree outside everything cleaned, and the check that each file's line tells what became of it.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ProfileFixture.h"
#include "RemovalSupport.h"
#include "removal/RecurseDir.h"

namespace hardening_test {

inline bool UnderWine()
{
    return GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
}

inline FILETIME LastWrite(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

inline bool operator==(const FILETIME& a, const FILETIME& b)
{
    return CompareFileTime(&a, &b) == 0;
}

struct HardeningFixture : cleaner_test::CleanerFixture {
    // Outside every folder a cleaner is pointed at: a file and a folder with a file in it, whose
    // names are those the cleaned folders hold too.
    const std::string outside = root / "Outside";
    std::map<std::string, std::pair<std::string, FILETIME>> canaries; // path -> text, time

    HardeningFixture()
    {
        form.Plugins->Clear();
        for (const char* name : {"Outside\\canary.tmp", "Outside\\dir\\trace.tmp", "Outside\\dir\\a.tmp",
                                 "Outside\\dir\\b.tmp", "Outside\\dir\\c.tmp"}) {
            const std::string path = Make(name, std::string("canary ") + name);
            canaries[path] = {testing_support::ReadText(path), LastWrite(path)};
        }
    }

    // Every canary is there with its text and time, and nothing was added beside them.
    void ExpectCanariesUntouched(const std::string& what)
    {
        for (const auto& [path, before] : canaries) {
            EXPECT_EQ(testing_support::ReadText(path), before.first) << what << ": " << path;
            EXPECT_TRUE(LastWrite(path) == before.second) << what << ": the time of " << path << " changed";
        }
        EXPECT_EQ(cleaner_test::Tree(outside),
                  (std::vector<std::string>{"canary.tmp", "dir\\", "dir\\a.tmp", "dir\\b.tmp", "dir\\c.tmp",
                                            "dir\\trace.tmp"}))
            << what;
    }

    // The line that names `path` after `first` (" File \"" or " Unable to remove file \""), or "".
    std::string LineOf(const std::string& path, const std::string& first = "") const
    {
        for (const std::string& line : Lines())
            if (line.find(first + path + "\"") != std::string::npos && line.find("Preparing") != 0)
                return line;
        return {};
    }
};

} // namespace hardening_test
