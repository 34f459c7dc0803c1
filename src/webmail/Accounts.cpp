/*
 * The main form's account page handlers and its connect step do nothing at all.
 */
#include "app/Main.h"
void TMainForm::ConnectAccountPage() {}
void TMainForm::btnAddAccountClick() {}
void TMainForm::btnEditAccountClick() {}
void TMainForm::btnRemoveAccountClick() {}
void TMainForm::btnRemoveAllAccountsClick() {}
