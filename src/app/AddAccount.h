#pragma once
// TAddAccountForm: the dialog that adds or edits one webmail account. The main window fills and
// reads its controls (webmail/Accounts.cpp); the dialog itself only checks them before it closes
// with OK.

#include "ui/Controls.h"
#include "ui/Edit.h"

// A panel that shows its caption as a heading (the dialog's caption panel).
class TCaptionPanel : public ui::TPanel {
public:
    TCaptionPanel(ui::TComponent* owner, ui::TWinControl* parent);
    void SetCaption(const std::string& caption) override;

private:
    ui::TLabel* title_;
};

class TAddAccountForm : public ui::TForm {
public:
    explicit TAddAccountForm(ui::TComponent* owner = nullptr);

    TCaptionPanel* Panel;
    ui::TLabel *Label3, *Label4, *Label1;
    ui::TEdit *Login, *Password;
    ui::TComboBox* Provider;
    ui::TDefaultButton* btnAddAccount;
    ui::TButton* btnCancel;

    // The provider names in the order the dialog offers them.
    static const std::vector<std::string>& ProviderNames();

    // Why the login and password cannot be used, or "" when they can: a login is a user name or an
    // e-mail address of at most 254 characters, without spaces; a password is not empty.
    static std::string Problem(const std::string& login, const std::string& password);
    // The default button and Enter: closes with OK when the fields pass Problem, else tells the
    // user why and puts the focus on the field to mend.
    void Accept();

    // Shows the dialog over the main window until a button or the frame closes it: IDOK or IDCANCEL.
    int ShowModal();
    // Closes a modal showing with this result.
    void SetModalResult(int result);
    int ModalResult() const { return modalResult_; }

protected:
    void GetCreateParams(CreateParams& params) override;

private:
    int modalResult_ = 0;
};
