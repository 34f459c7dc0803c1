#pragma once
// The standard dialogs as components: open files (several at once) and browse for a folder.
// Execute runs the dialog and fills the result members; an ExecuteHook, when set, runs instead of
// the dialog (tests answer the dialog that way).

#include <windows.h>

#include <commdlg.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Component.h"

namespace ui {

class TOpenDialog : public TComponent {
public:
    // options: OFN_* flags; OFN_EXPLORER is always added.
    TOpenDialog(TComponent* owner, std::string title, std::string filter, DWORD options)
        : TComponent(owner), Title(std::move(title)), Filter(std::move(filter)), Options(options)
    {
    }

    std::string Title;
    std::string Filter; // description|pattern pairs: "All Files (*.*)|*.*"
    DWORD Options;
    std::string InitialDir; // the folder the dialog opens in ("": Windows chooses)
    // After a confirmed Execute: the chosen files' full paths, in the dialog's order.
    std::vector<std::string> Files;

    // True when the user confirmed a choice.
    bool Execute(HWND owner);
    std::function<bool(TOpenDialog&)> ExecuteHook;

    // The dialog's answer for a multiple selection: "path\0\0" for one file, or
    // "folder\0name\0name\0\0" for several; full paths in the same order.
    static std::vector<std::string> SplitSelection(const char* buffer);
};

// Browses the folders under My Computer; the status line shows the path of the selected folder,
// and there is no button for a new folder.
class TFolderDialog : public TComponent {
public:
    TFolderDialog(TComponent* owner, std::string title) : TComponent(owner), Title(std::move(title)) {}

    std::string Title;
    // The folder selected when the dialog opens (if any), and after a confirmed Execute the chosen
    // folder's full path.
    std::string Folder;

    bool Execute(HWND owner);
    std::function<bool(TFolderDialog&)> ExecuteHook;
};

} // namespace ui
