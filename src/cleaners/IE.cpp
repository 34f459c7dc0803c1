// Internet Explorer cleaners: not built yet, each does nothing.
#include "app/Main.h"

void TMainForm::CleanIECookies() {}
void TMainForm::CleanIEHistory() {}
void TMainForm::CleanIETemporaryFiles() {}
void TMainForm::CleanIEIndexDat() {}
void TMainForm::CleanIETypedURLs() {}
void TMainForm::CleanIEVisitedURLs() {}
void TMainForm::CleanIEAutoCompleteForms() {}
void TMainForm::CleanIEAutoCompletePasswords() {}
