// Settings store: not built yet.
#include "app/Main.h"

void TMainForm::LoadSettings() {}
void TMainForm::SaveSettings() {}
void TMainForm::RestoreOptions() {}
void TMainForm::SaveOptions() {}
