// Other browser cleaners: not built yet, each does nothing.
#include "app/Main.h"

void TMainForm::CleanNetscapeCookies() {}
void TMainForm::CleanNetscapeHistory() {}
void TMainForm::CleanNetscapeTemporaryFiles() {}
void TMainForm::CleanNetscapeTypedURLs() {}
void TMainForm::CleanNetscapeForms() {}
void TMainForm::CleanNetscapePasswords() {}
void TMainForm::CleanOperaCookies() {}
void TMainForm::CleanOperaHistory() {}
void TMainForm::CleanOperaTemporaryFiles() {}
void TMainForm::CleanOperaTypedURLs() {}
void TMainForm::CleanOperaVisitedURLs() {}
void TMainForm::CleanOperaForms() {}
void TMainForm::CleanOperaPasswords() {}
void TMainForm::CleanFirefoxCookies() {}
void TMainForm::CleanFirefoxHistory() {}
void TMainForm::CleanFirefoxTemporaryFiles() {}
void TMainForm::CleanFirefoxTypedURLs() {}
void TMainForm::CleanFirefoxVisitedURLs() {}
void TMainForm::CleanFirefoxForms() {}
void TMainForm::CleanFirefoxPasswords() {}
