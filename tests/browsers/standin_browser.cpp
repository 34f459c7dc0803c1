// A stand-in for a browser, copied under a browser's name (firefox.exe) by the running-browser
// tests: it holds a file open without sharing, as a browser holds its cookie database, and shows
// a top-level window.
//   standin_browser FILE READY-EVENT close|ignore
// "close": WM_CLOSE ends it, as a browser's close button does; "ignore": it stays (a browser
// that asks "Close all tabs?" and gets no answer). It sets READY-EVENT once the file is held and
// the window shown, and ends by itself after a minute whatever happens, so that no test leaves
// it behind.
#include <windows.h>

#include <string>

namespace {

bool closeOnRequest = true;

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CLOSE:
        if (closeOnRequest)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_TIMER: PostQuitMessage(2); return 0;
    }
    return DefWindowProcA(window, msg, wp, lp);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 1;
    closeOnRequest = std::string(argv[3]) != "ignore";
    const HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KelvaroStandInBrowser";
    RegisterClassA(&wc);
    const HWND window = CreateWindowExA(0, wc.lpszClassName, "Stand-in browser", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                                        nullptr, nullptr, wc.hInstance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetTimer(window, 1, 60000, nullptr);
    if (const HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2])) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    CloseHandle(file);
    return 0;
}
