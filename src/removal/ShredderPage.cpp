// The File Shredder page: the pass count and the lists of files and folders to destroy at every
// cleanup. Entries keep the order they were added in; a path already listed is not added again.
#include <windows.h>

#include <shlobj.h>

#include <algorithm>

#include "app/Main.h"

namespace {

// Adds path unless the list holds it already (Windows paths: letter case aside).
void AddOnce(ui::TListBox& list, const std::string& path)
{
    const auto& items = list.Items();
    if (std::none_of(items.begin(), items.end(),
                     [&](const std::string& item) { return lstrcmpiA(item.c_str(), path.c_str()) == 0; }))
        list.Add(path);
}

} // namespace

int TMainForm::PassCount() const
{
    return trackEraseLevel->Position() + 3;
}

void TMainForm::trackEraseLevelChange()
{
    lblCurrent->SetCaption("(currently selected " + std::to_string(PassCount()) + " passes for each file)");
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
        lastShredderFolder_.empty() ? ComputerInfoEx.Folder(CSIDL_PERSONAL) : lastShredderFolder_;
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
    FolderDialog->Folder = lastShredderFolder_.empty() ? ComputerInfoEx.Folder(CSIDL_PERSONAL) : lastShredderFolder_;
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
