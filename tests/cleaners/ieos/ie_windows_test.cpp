// The history cleaner first closes Internet Explorer's windows: by the phrase in the title (in
// its letter case) or by the class "IEFrame"; an Analyze run closes none.
#include <shlobj.h>

#include <set>

#include "IeOsSupport.h"
#include "ui/Application.h"
#include "cleaners/Cleaners.h"

using namespace ieos_test;

namespace {

// Windows that received WM_CLOSE. It is global because the window procedure has no other place to
// record into.
std::set<HWND> closeAsked;

// Shared by both registered classes. Returning 0 on WM_CLOSE keeps DefWindowProcA from destroying
// the window, so each handle stays valid for the count and for DestroyWindow.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wp, LPARAM lp)
{
    if (message == WM_CLOSE) {
        closeAsked.insert(window);
        return 0; // stays open: the test destroys it
    }
    return DefWindowProcA(window, message, wp, lp);
}

void Register(const char* name)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
}

} // namespace

TEST(CloseInternetExplorerWindows, ByTitlePhraseOrFrameClass)
{
    Register("IEFrame");
    Register("KelvaroIeosWindow");
    struct Case {
        const char* cls;
        const char* title;
        bool closed;
    };
    // A title must hold "Microsoft Internet Explorer" in this exact letter case, while the IEFrame
    // class closes any title, even an empty one. A lowercase title, a shortened phrase or "Windows
    // Internet Explorer" in another class is left alone.
    const Case cases[] = {
        {"KelvaroIeosWindow", "Start page - Microsoft Internet Explorer", true},
        {"KelvaroIeosWindow", "Microsoft Internet Explorer", true},
        {"IEFrame", "Any title at all", true},
        {"IEFrame", "", true},
        {"KelvaroIeosWindow", "start page - microsoft internet explorer", false},
        {"KelvaroIeosWindow", "Microsoft Internet Explore", false},
        {"KelvaroIeosWindow", "Windows Internet Explorer", false},
    };
    // The same windows are made again for each run. The Analyze run must ask none of them to
    // close.
    for (bool simulate : {false, true}) {
        SCOPED_TRACE(simulate ? "Analyze" : "real run");
        std::vector<HWND> windows;
        for (const Case& c : cases) {
            HWND window = CreateWindowExA(0, c.cls, c.title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                          GetModuleHandleA(nullptr), nullptr);
            ASSERT_NE(window, nullptr) << c.title;
            windows.push_back(window);
        }
        closeAsked.clear();
        TempDir dir;
        CleanerForm f;
        f.form.Run().ComputerInfoEx.SetFolder(CSIDL_HISTORY, dir.Path());
        f.form.Run().SimulateOnly = simulate;
        cleaners::CleanIEHistory(f.form.Run());
        // Without this pump, the posted WM_CLOSE messages would not reach RecordingProc before the
        // count.
        ui::Application->ProcessMessages(); // posted, not sent: they arrive now
        for (size_t i = 0; i < windows.size(); ++i)
            EXPECT_EQ(closeAsked.count(windows[i]), cases[i].closed && !simulate ? 1u : 0u)
                << cases[i].cls << " \"" << cases[i].title << "\"";
        for (HWND window : windows)
            DestroyWindow(window);
    }
}
