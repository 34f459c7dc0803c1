// Stands in for a screen reader or an automation client in the end-to-end tests: as soon as the
// main window is shown it reads the text of every window of it, again and again, and checks that
// every page of the window's notebook gets its controls in time, without any input.
//
//   pagewatch TITLE PAGES DEADLINE_MS
//
// TITLE is the main window's title, PAGES the notebook's page count. The clock starts when the
// shown window first answers a message (it has been painted and its thread waits for messages).
// Prints, for each page, how many windows it holds at the end and when the last page got its
// first one. Exit code 0: every page has windows within DEADLINE_MS; 1: one has none then;
// 2: no such window within a minute.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool IsClass(HWND hwnd, const char* name)
{
    char cls[64];
    return GetClassNameA(hwnd, cls, sizeof cls) && std::strcmp(cls, name) == 0;
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    return children;
}

// The window whose children are exactly `pages` containers: the notebook.
HWND FindNotebook(HWND root, size_t pages)
{
    for (HWND c : ChildrenOf(root)) {
        const std::vector<HWND> children = ChildrenOf(c);
        bool allPages = children.size() == pages;
        for (HWND p : children)
            allPages = allPages && IsClass(p, "KelvaroContainer");
        if (allPages)
            return c;
        if (HWND inner = FindNotebook(c, pages))
            return inner;
    }
    return nullptr;
}

// What a screen reader does: the text of the window and of every window in it, each a message
// that the window's thread must answer.
BOOL CALLBACK ReadText(HWND hwnd, LPARAM)
{
    char text[256];
    DWORD_PTR result = 0;
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, LPARAM(text), SMTO_NORMAL, 2000, &result);
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    const char* title = argv[1];
    const size_t pages = size_t(std::atoi(argv[2]));
    const DWORD deadline = DWORD(std::atoi(argv[3]));

    HWND main = nullptr;
    for (int i = 0; i < 6000 && !main; ++i) {
        HWND w = FindWindowA("KelvaroForm", title);
        if (w && IsWindowVisible(w))
            main = w;
        else
            Sleep(10);
    }
    if (!main) {
        std::printf("no window \"%s\"\n", title);
        return 2;
    }
    DWORD_PTR result = 0;
    SendMessageTimeoutA(main, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &result);
    const DWORD start = GetTickCount();

    HWND notebook = nullptr;
    DWORD allAt = 0;
    bool all = false;
    while (!all && GetTickCount() - start <= deadline) {
        ReadText(main, 0);
        EnumChildWindows(main, ReadText, 0);
        if (!notebook)
            notebook = FindNotebook(main, pages);
        if (notebook) {
            all = true;
            for (HWND page : ChildrenOf(notebook))
                all = all && GetWindow(page, GW_CHILD) != nullptr;
            if (all)
                allAt = GetTickCount() - start;
        }
        Sleep(20);
    }
    if (!notebook) {
        std::printf("no notebook of %u pages\n", unsigned(pages));
        return 1;
    }
    int index = 0;
    for (HWND page : ChildrenOf(notebook))
        std::printf("page %d: %u windows\n", index++, unsigned(ChildrenOf(page).size()));
    if (all)
        std::printf("every page had its windows %lu ms after the first paint\n", (unsigned long)allAt);
    else
        std::printf("not every page had its windows %lu ms after the first paint\n", (unsigned long)deadline);
    return all ? 0 : 1;
}
