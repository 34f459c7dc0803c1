// Messenger history cleaners: not built yet, each does nothing.
#include "app/Main.h"

void TMainForm::CleanYahooMessenger() {}
void TMainForm::CleanWindowsLiveMessenger() {}
void TMainForm::CleanICQ() {}
void TMainForm::CleanTrillian() {}
void TMainForm::CleanAIM() {}
