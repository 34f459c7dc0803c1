/*
 * Runs the standard Windows dialogs for opening files and browsing for a folder; when ExecuteHook
 * is set, it answers in place of either dialog. TOpenDialog turns its bar-separated filter into
 * the null-separated form the API reads. It hands a 64 KB buffer to GetOpenFileNameA and splits
 * the answer into full paths with SplitSelection. TFolderDialog starts COM for the thread, roots
 * the browser at My Computer, and passes itself through lParam so BrowseCallback can preselect
 * Folder and show the current path. Both keep a TFocusKeeper alive while the dialog is open.
 */
#include "ui/Dialogs.h"

#include <objbase.h>
#include <shlobj.h>

#include "ui/Application.h"

namespace ui {

// ---------------------------------------------------------------------------------------------
// TOpenDialog

std::vector<std::string> TOpenDialog::SplitSelection(const char* buffer)
{
    std::vector<std::string> parts;
    // Each step skips the string just stored plus its terminator, so the empty string between the
    // final two nulls ends the loop; "C:\\d\0a.txt\0b.txt\0\0" gives three parts.
    for (const char* p = buffer; *p; p += parts.back().size() + 1)
        parts.emplace_back(p);
    // One part is already a full path (a single selection); no parts means an empty buffer.
    if (parts.size() <= 1)
        return parts;
    std::string folder = parts.front();
    // The folder comes without a trailing backslash except at a drive root such as "C:\\", so one
    // is added only when missing.
    if (folder.back() != '\\')
        folder += '\\';
    std::vector<std::string> files;
    for (size_t i = 1; i < parts.size(); ++i)
        files.push_back(folder + parts[i]);
    return files;
}

bool TOpenDialog::Execute(HWND owner)
{
    if (ExecuteHook)
        return ExecuteHook(*this);
    // The appended '|' becomes the null that ends the last pattern, and the extra null at the next
    // step ends the list: "Text|*.txt" becomes "Text\0*.txt\0\0".
    std::string filter = Filter + '|';
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    filter += '\0';
    std::vector<char> buffer(1 << 16, '\0'); // room for a large multiple selection
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = DWORD(buffer.size());
    ofn.lpstrTitle = Title.c_str();
    ofn.lpstrInitialDir = InitialDir.empty() ? nullptr : InitialDir.c_str();
    ofn.Flags = Options | OFN_EXPLORER;
    const TFocusKeeper focus;
    if (!GetOpenFileNameA(&ofn))
        return false;
    // Files is replaced only on a confirmed choice; a cancel leaves the previous list in place.
    Files = SplitSelection(buffer.data());
    return !Files.empty();
}

// ---------------------------------------------------------------------------------------------
// TFolderDialog

namespace {

int CALLBACK BrowseCallback(HWND dialog, UINT msg, LPARAM param, LPARAM data)
{
    // data is the lParam set in Execute, so the dialog object outlives every callback.
    auto* self = reinterpret_cast<TFolderDialog*>(data);
    if (msg == BFFM_INITIALIZED && !self->Folder.empty()) {
        SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, LPARAM(self->Folder.c_str()));
    } else if (msg == BFFM_SELCHANGED) {
        char path[MAX_PATH] = "";
        // A selection with no file-system path, such as a virtual folder, shows an empty status
        // line.
        if (!SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(param), path))
            path[0] = '\0';
        SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, LPARAM(path));
    }
    return 0;
}

} // namespace

bool TFolderDialog::Execute(HWND owner)
{
    if (ExecuteHook)
        return ExecuteHook(*this);
    // Only a successful call, whose result is checked below, is balanced by CoUninitialize, so a
    // thread already in another COM mode is left as it was.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PIDLIST_ABSOLUTE root = nullptr;
    SHGetSpecialFolderLocation(owner, CSIDL_DRIVES, &root); // My Computer
    char display[MAX_PATH] = "";
    BROWSEINFOA bi{};
    bi.hwndOwner = owner;
    bi.pidlRoot = root;
    bi.pszDisplayName = display;
    bi.lpszTitle = Title.c_str();
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | BIF_NONEWFOLDERBUTTON;
    bi.lpfn = BrowseCallback;
    bi.lParam = LPARAM(this);
    PIDLIST_ABSOLUTE chosen;
    {
        const TFocusKeeper focus;
        chosen = SHBrowseForFolderA(&bi);
    }
    char path[MAX_PATH] = "";
    // A cancel (null pidl), a folder without a file-system path and an empty path all count as no
    // choice.
    const bool ok = chosen && SHGetPathFromIDListA(chosen, path) && path[0];
    CoTaskMemFree(chosen);
    CoTaskMemFree(root);
    if (SUCCEEDED(com))
        CoUninitialize();
    // On a cancel Folder keeps its previous value, which is also the next preselection.
    if (ok)
        Folder = path;
    return ok;
}

} // namespace ui
