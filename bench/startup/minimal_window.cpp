// The floor of a start: the least a Windows program does to show a window of Kelvaro's size. It
// registers a class, creates and shows one 797x677 window, paints it and idles in its message
// loop. With KELVARO_IDLE_EVENT set it signals that event as kelvaro.exe does: the first time the
// window is shown and nothing, not even a paint, waits in its queue.
#include <windows.h>

static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        FillRect(dc, &ps.rcPaint, HBRUSH(COLOR_BTNFACE + 1));
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    WNDCLASSEXA wc{sizeof wc};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)); // IDC_ARROW
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = "MinimalWindow";
    if (!RegisterClassExA(&wc))
        return 1;
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, "Minimal", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 797,
                                677, nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 1;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    char name[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("KELVARO_IDLE_EVENT", name, sizeof name);
    HANDLE idle = n > 0 && n < sizeof name ? OpenEventA(EVENT_MODIFY_STATE, FALSE, name) : nullptr;
    MSG msg;
    for (;;) {
        if (idle && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) {
            SetEvent(idle);
            CloseHandle(idle);
            idle = nullptr;
        }
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0)
            break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
