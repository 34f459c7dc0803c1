// The "Internet E-Mail Support" page: the list of webmail accounts and its four buttons. Changes
// stay in the list; the settings file gets them when the program ends.
#include <memory>

#include "app/Main.h"
#include "app/AddAccount.h"

namespace {

// The dialog's answer: the test's hook when one is set, else the user's.
int RunDialog(TMainForm& form, TAddAccountForm& dialog)
{
    return form.AddAccountDialogHook ? form.AddAccountDialogHook(dialog) : dialog.ShowModal();
}

std::string SubItem(const ui::TListItem& item, size_t index)
{
    return index < item.SubItems.size() ? item.SubItems[index] : std::string();
}

} // namespace

void TMainForm::ConnectAccountPage()
{
    btnAddAccount->OnClick = [this] { btnAddAccountClick(); };
    btnEditAccount->OnClick = [this] { btnEditAccountClick(); };
    btnRemoveAccount->OnClick = [this] { btnRemoveAccountClick(); };
    btnRemoveAllAccounts->OnClick = [this] { btnRemoveAllAccountsClick(); };
    EmailAccounts->OnDblClick = [this] { btnEditAccountClick(); };
}

void TMainForm::btnAddAccountClick()
{
    auto dialog = std::make_unique<TAddAccountForm>();
    if (RunDialog(*this, *dialog) != IDOK)
        return;
    ui::TListItem& account = EmailAccounts->Add(dialog->Login->Text());
    account.SubItems = {dialog->Provider->Text(), dialog->Password->Text()};
    EmailAccounts->Refresh();
}

void TMainForm::btnEditAccountClick()
{
    const int index = EmailAccounts->ItemIndex();
    if (index < 0) {
        ui::Application->MessageDlg("Please select an e-mail account to edit!", "No Account", MB_OK | MB_ICONWARNING);
        return;
    }
    auto dialog = std::make_unique<TAddAccountForm>();
    dialog->Panel->SetCaption("Edit Account");
    dialog->SetCaption(dialog->Panel->Caption());
    dialog->btnAddAccount->SetCaption(dialog->Caption());
    const ui::TListItem& account = EmailAccounts->Item(index);
    dialog->Login->SetText(account.Caption);
    dialog->Password->SetText(SubItem(account, 1));
    // A provider that is not one of the five (an edited settings file) is offered as it stands,
    // so that OK keeps it.
    const std::string provider = SubItem(account, 0);
    int choice = dialog->Provider->IndexOf(provider);
    if (choice < 0)
        choice = dialog->Provider->AddItem(provider);
    dialog->Provider->SetItemIndex(choice);
    if (RunDialog(*this, *dialog) != IDOK)
        return;
    // The list may have changed while the dialog was open (a scheduled run never edits it, but
    // the row must still be there).
    if (index >= EmailAccounts->Count())
        return;
    ui::TListItem row = EmailAccounts->Item(index);
    row.Caption = dialog->Login->Text();
    row.SubItems.resize(std::max<size_t>(row.SubItems.size(), 2));
    row.SubItems[0] = dialog->Provider->Text();
    row.SubItems[1] = dialog->Password->Text();
    EmailAccounts->SetItem(index, std::move(row));
}

void TMainForm::btnRemoveAccountClick()
{
    const int index = EmailAccounts->ItemIndex();
    if (index < 0) {
        ui::Application->MessageDlg("Please select an e-mail account to use this command!", "No Account",
                                    MB_OK | MB_ICONWARNING);
        return;
    }
    EmailAccounts->Delete(index);
}

void TMainForm::btnRemoveAllAccountsClick()
{
    if (ui::Application->MessageDlg("Are you sure you want to remove all accounts?", "Remove All Accounts",
                                    MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    EmailAccounts->BeginUpdate();
    EmailAccounts->Clear();
    EmailAccounts->EndUpdate();
}
