// Operating-system cleaners: not built yet, each does nothing.
#include "app/Main.h"

void TMainForm::CleanTempFiles() {}
void TMainForm::CleanRecycleBin() {}
void TMainForm::CleanRecentDocuments() {}
void TMainForm::CleanRunHistory() {}
void TMainForm::ClearClipboard() {}
void TMainForm::CleanFindHistory() {}
void TMainForm::CleanOutlookHistory() {}
void TMainForm::ClearSwapAtShutdown() {}
void TMainForm::CleanRegistryBackups() {}
