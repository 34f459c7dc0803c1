// The File Shredder page: the pass count and the lists of files and folders to destroy at every
// cleanup. Entries keep the order they were added in; duplicates are allowed.
#include "app/Main.h"

int TMainForm::PassCount() const
{
    return trackEraseLevel->Position() + 3;
}

void TMainForm::trackEraseLevelChange()
{
    lblCurrent->SetCaption("(currently selected " + std::to_string(PassCount()) + " passes for each file)");
}

void TMainForm::btnAddClick()
{
    if (OpenDialog->Execute(Handle()))
        for (const std::string& file : OpenDialog->Files)
            FilesToErase->Add(file);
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
    if (FolderDialog->Execute(Handle()))
        DirectoriesToErase->Add(FolderDialog->Folder);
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
