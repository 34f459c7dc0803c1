// The File Shredder page: the pass count and the lists of files and folders to destroy at every
// cleanup. Entries keep the order they were added in; a path already listed is not added again.
// Also the Never remove list's buttons, whose list the removal primitives honour above the
// shredder lists.
#include <windows.h>

#include <shlobj.h>

#include <utility>

#include "app/Main.h"

namespace {

// Adds path unless the list holds it already (Windows paths: letter case aside).
void AddOnce(ui::TListBox& list, const std::string& path)
{
    for (const std::string& item : list.Items())
        if (item.size() == path.size() && CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, item.data(),
                                                         int(item.size()), path.data(), int(path.size())) == CSTR_EQUAL)
            return;
    list.Add(path);
}

} // namespace

void TMainForm::trackEraseLevelChange()
{
    lblCurrent->SetCaption("(currently selected " + std::to_string(trackEraseLevel->Position() + 3) + " passes for each file)");
}

void TMainForm::radioDeleteMethodClick()
{
    const bool secure = radioSecureErase->Checked();
    for (ui::TControl* c : std::initializer_list<ui::TControl*>{Label19, trackEraseLevel, lblCurrent, Label20, Label28, Label21})
        c->SetEnabled(secure);
}

void TMainForm::btnAddClick()
{
    // The user's documents the first time, then wherever the last file or folder was chosen.
    OpenDialog->InitialDir =
        lastShredderFolder_.empty() ? run_.ComputerInfoEx.Folder(CSIDL_PERSONAL) : lastShredderFolder_;
    if (!OpenDialog->Execute(Handle()))
        return;
    for (const std::string& file : OpenDialog->Files)
        AddOnce(*FilesToErase, file);
    if (!OpenDialog->Files.empty()) {
        const std::string& first = OpenDialog->Files.front();
        lastShredderFolder_ = first.substr(0, first.find_last_of('\\'));
    }
}

void TMainForm::btnRemoveClick()
{
    if (FilesToErase->ItemIndex() >= 0)
        FilesToErase->Delete(FilesToErase->ItemIndex());
}

void TMainForm::btnRemoveAllClick()
{
    FilesToErase->Clear();
}

void TMainForm::btnAddDirClick()
{
    FolderDialog->Folder =
        lastShredderFolder_.empty() ? run_.ComputerInfoEx.Folder(CSIDL_PERSONAL) : lastShredderFolder_;
    if (!FolderDialog->Execute(Handle()))
        return;
    AddOnce(*DirectoriesToErase, FolderDialog->Folder);
    lastShredderFolder_ = FolderDialog->Folder;
}

void TMainForm::btnRemoveDirClick()
{
    if (DirectoriesToErase->ItemIndex() >= 0)
        DirectoriesToErase->Delete(DirectoriesToErase->ItemIndex());
}

void TMainForm::btnRemoveAllDirClick()
{
    DirectoriesToErase->Clear();
}

// ---------------------------------------------------------------------------------------------
// The Never remove list (on the Advanced page): what the user keeps from every cleanup. The
// dialogs are the File Shredder's, under a title of their own; an entry already listed (letter
// case aside) is not added twice (AddOnce). Like every change on that page, a change is saved at once: a run
// started elsewhere (kelvaro-cli, another start) honours it from then on.


void TMainForm::btnNeverRemoveAddFileClick()
{
    const std::string title = std::exchange(OpenDialog->Title, "Files Never to Remove");
    const bool chosen = OpenDialog->Execute(Handle());
    OpenDialog->Title = title;
    if (!chosen)
        return;
    for (const std::string& file : OpenDialog->Files)
        AddOnce(*NeverRemove, file);
    SaveOptions();
}

void TMainForm::btnNeverRemoveAddFolderClick()
{
    const std::string title = std::exchange(FolderDialog->Title, "Folder Never to Remove");
    const bool chosen = FolderDialog->Execute(Handle());
    FolderDialog->Title = title;
    if (!chosen)
        return;
    AddOnce(*NeverRemove, FolderDialog->Folder);
    SaveOptions();
}

void TMainForm::btnNeverRemoveDeleteClick()
{
    if (NeverRemove->ItemIndex() < 0)
        return;
    NeverRemove->Delete(NeverRemove->ItemIndex());
    SaveOptions();
}
