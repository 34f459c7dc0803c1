// Hotkeys and desktop actions: not built yet.
#include "app/Main.h"

void TMainForm::RegisterHotKeys() {}
void TMainForm::UnregisterHotKeys() {}
void TMainForm::ToggleMainWindow() {}
void TMainForm::ShutDownComputer() {}
