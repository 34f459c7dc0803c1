/*
 * Builds the add-account dialog, a captioned panel with login and password edits, a provider list
 * and two buttons, and runs it modally with a message loop of its own. The buttons and the Enter
 * and Escape keys only set modalResult_. The loop in ShowModal stops once that is nonzero or the
 * window is gone or hidden, and any ending but OK reports IDCANCEL.
 */
#include "webmail/AddAccount.h"

TCaptionPanel::TCaptionPanel(ui::TComponent* owner, ui::TWinControl* parent) : ui::TPanel(owner, parent)
{
    title_ = Make<ui::TLabel>(this);
    title_->Heading = true;
    title_->SetBounds(12, 6, 420, 22);
}

void TCaptionPanel::SetCaption(const std::string& caption)
{
    // The panel's own caption and the heading label are kept in step.
    ui::TPanel::SetCaption(caption);
    title_->SetCaption(caption);
}

const std::vector<std::string>& TAddAccountForm::ProviderNames()
{
    static const std::vector<std::string> names = {"Yahoo! Mail", "GMail", "HotMail", "Windows Live!", "AOL"};
    return names;
}

TAddAccountForm::TAddAccountForm(ui::TComponent* owner) : ui::TForm(owner)
{
    Name = "AddAccountForm";
    SetCaption("Add E-Mail Account");
    // The outer size that gives a client area of 448 x 194 in a fixed dialog frame.
    RECT rc{0, 0, 448, 194};
    AdjustWindowRectEx(&rc, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    SetSize(rc.right - rc.left, rc.bottom - rc.top);
    Position(true);

    Panel = Make<TCaptionPanel>(this);
    Panel->Name = "Panel";
    Panel->SetBounds(0, 0, 448, 194);
    Panel->SetCaption("Add New Account");
    // The label and edit rows all start at 12 and are 424 wide, which leaves 12 pixels on each
    // side of the 448-pixel panel.
    auto label = [this](const char* name, const char* caption, int top) {
        auto* l = Make<ui::TLabel>(Panel);
        l->Name = name;
        l->SetCaption(caption);
        l->SetBounds(12, top, 424, 14);
        return l;
    };
    auto edit = [this](const char* name, int top, bool masked) {
        auto* e = Make<ui::TEdit>(Panel);
        e->Name = name;
        e->PasswordChar = masked;
        e->SetBounds(12, top, 424, 21);
        return e;
    };
    Label3 = label("Label3", "Please enter your e-mail login information:", 34);
    Login = edit("Login", 50, false);
    Label4 = label("Label4", "Please enter your password:", 76);
    Password = edit("Password", 92, true);
    Label1 = label("Label1", "Please choose the Internet e-mail provider for this account:", 118);
    Provider = Make<ui::TComboBox>(Panel);
    Provider->Name = "Provider";
    Provider->SetBounds(12, 134, 240, 150); // the height of the dropped-down list
    Provider->SetItems(ProviderNames());
    // The first provider is preselected, so the list never starts out empty.
    Provider->SetItemIndex(0);
    btnAddAccount = Make<ui::TDefaultButton>(Panel);
    btnAddAccount->Name = "btnAddAccount";
    btnAddAccount->SetCaption("Add Account");
    btnAddAccount->SetBounds(256, 162, 90, 25);
    btnAddAccount->OnClick = [this] { SetModalResult(IDOK); };
    btnCancel = Make<ui::TButton>(Panel);
    btnCancel->Name = "btnCancel";
    btnCancel->SetCaption("Cancel");
    btnCancel->SetBounds(352, 162, 84, 25);
    btnCancel->OnClick = [this] { SetModalResult(IDCANCEL); };
}

void TAddAccountForm::GetCreateParams(CreateParams& params)
{
    ui::TForm::GetCreateParams(params);
    // The style is replaced rather than added to, so the dialog gets no resize border and no
    // minimize or maximize box. WS_EX_CONTROLPARENT lets Tab reach the controls inside the panel.
    params.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    params.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}

void TAddAccountForm::SetModalResult(int result)
{
    // This does not close anything itself; it only ends the loop in ShowModal.
    modalResult_ = result;
}

int TAddAccountForm::ShowModal()
{
    // Clearing it stops a result left over from an earlier run from ending the loop at once.
    modalResult_ = 0;
    ui::TForm* main = ui::Application->MainForm();
    // The main form is disabled only when it exists and is not this dialog itself.
    HWND owner = main && main != this ? main->Handle() : nullptr;
    Show();
    // If the window could not be made, the dialog reports Cancel and nothing has been disabled.
    if (!Handle())
        return IDCANCEL;
    if (owner)
        EnableWindow(owner, FALSE);
    Login->SetFocus();
    MSG msg;
    // Once the dialog is destroyed or hidden from elsewhere, the loop ends with a result of 0,
    // which is returned as IDCANCEL.
    while (modalResult_ == 0 && Handle() && IsWindowVisible(Handle())) {
        // GetMessageA gives 0 on WM_QUIT and -1 on failure.
        if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(int(msg.wParam)); // the program is ending: leave the quit for the main loop
            break;
        }
        const bool ours = msg.hwnd == Handle() || IsChild(Handle(), msg.hwnd);
        // While the provider list is dropped down, Enter and Escape go to the combo box, so they
        // close the list and not the dialog.
        if (ours && msg.message == WM_KEYDOWN && !Provider->DroppedDown()) {
            if (msg.wParam == VK_RETURN) {
                // Enter on the Cancel button means cancel; anywhere else, such as in the password
                // edit, it means OK.
                SetModalResult(msg.hwnd == btnCancel->Handle() ? IDCANCEL : IDOK);
                continue;
            }
            if (msg.wParam == VK_ESCAPE) {
                SetModalResult(IDCANCEL);
                continue;
            }
        }
        ui::Application->Deliver(msg); // the one message body: focus repair, dialog keys
    }
    // The owner comes back before the dialog goes, so that it gets the activation.
    if (owner)
        EnableWindow(owner, TRUE);
    Hide();
    return modalResult_ == IDOK ? IDOK : IDCANCEL;
}
