// Whole-drive sweep: not built yet.
#include "app/Main.h"

void TMainForm::SweepAllDrives() {}
