// The File Shredder page's handlers: not built yet.
#include "app/Main.h"

int TMainForm::PassCount() const { return trackEraseLevel->Position() + 3; }
void TMainForm::trackEraseLevelChange() {}
void TMainForm::btnAddClick() {}
void TMainForm::btnRemoveClick() {}
void TMainForm::btnRemoveAllClick() {}
void TMainForm::btnAddDirClick() {}
void TMainForm::btnRemoveDirClick() {}
void TMainForm::btnRemoveAllDirClick() {}
