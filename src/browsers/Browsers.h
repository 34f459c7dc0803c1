#pragma once
// Today's browsers: the Chromium family (Google Chrome, Microsoft Edge, Brave, Vivaldi, Chromium,
// Opera and Opera GX) and Firefox, every profile of each. The trace kinds are the Settings page's
// boxes, applied to every checked browser; files and folders go through the run's removal,
// database rows through its ChangeRows, so Analyze counts what a cleanup would take.

#include <span>
#include <string>
#include <string_view>
#include <vector>

class TRun;

namespace browsers {

enum class TFamily { Chromium, Firefox };

// One browser: where its user-data folder lies, and what the run knows it by.
struct TBrowser {
    std::string_view Name;   // as the lines name it: "Google Chrome"
    std::string_view Option; // its box in "Supported browsers"
    TFamily Family;
    int Csidl;               // the user-data folder (Firefox: the folder of profiles.ini)
    std::string_view Tail;
    int LocalCsidl;          // the folder that mirrors it for the caches (0: none)
    std::string_view LocalTail;
    const char* Exe;         // its process
};

std::span<const TBrowser> Browsers();

// The cleanup step: for each checked browser that is not running, every checked kind of trace
// in every profile. One line per database, folder or file; a closing line per browser and kind
// that had any.
void CleanBrowsers(TRun& run);

// The hosts that today's browsers hold cookies of now, in every profile of every browser whether
// its box is checked or not (the cookie keep list offers them). Read only: no byte changes.
std::vector<std::string> CookieHostsOfProfiles(const TRun& run);

} // namespace browsers
