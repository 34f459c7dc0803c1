/*
 * Holds the dialog that adds or edits one mail account, and the panel that shows its caption as a
 * heading. The constructor lays out the fields on that panel. Enter and the default button go
 * through Accept, which lets the dialog close with IDOK only when Problem finds nothing wrong.
 * ShowModal runs the dialog until SetModalResult stores IDOK or IDCANCEL.
 */
#include "app/AddAccount.h"

#include <algorithm>
#include <cctype>

#include "ui/Application.h"

TCaptionPanel::TCaptionPanel(ui::TComponent* owner, ui::TWinControl* parent) : ui::TPanel(owner, parent)
{
    // The heading label is a child of the panel, and SetCaption keeps its text equal to the
    // panel's own caption.
    title_ = Make<ui::TLabel>(this);
    title_->Heading = true;
    title_->SetBounds(12, 6, 420, 22);
}

void TCaptionPanel::SetCaption(const std::string& caption)
{
    ui::TPanel::SetCaption(caption);
    title_->SetCaption(caption);
}

const std::vector<std::string>& TAddAccountForm::ProviderNames()
{
    // A function-local static, built on first use and shared by every dialog. Its order is the
    // order of the combo box, and index 0 is the default choice.
    static const std::vector<std::string> names = {"Yahoo! Mail", "GMail", "HotMail", "Windows Live!", "AOL"};
    return names;
}

TAddAccountForm::TAddAccountForm(ui::TComponent* owner) : ui::TForm(owner)
{
    Name = "AddAccountForm";
    SetCaption("Add E-Mail Account");
    // The outer size that gives a client area of 448 x 194 in a fixed dialog frame.
    RECT rc{0, 0, 448, 194};
    // Turns the wanted client area into an outer window size. The styles here must match those set
    // in GetCreateParams, or the client area would not be 448 x 194.
    AdjustWindowRectEx(&rc, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    SetSize(rc.right - rc.left, rc.bottom - rc.top);
    Position(true);

    Panel = Make<TCaptionPanel>(this);
    Panel->Name = "Panel";
    // The panel covers the whole client area, so every field sits on it rather than on the form.
    Panel->SetBounds(0, 0, 448, 194);
    Panel->SetCaption("Add New Account");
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
        // The Password field is masked; the Login field is not.
        e->PasswordChar = masked;
        e->SetBounds(12, top, 424, 21);
        return e;
    };
    // Each label sits 16 pixels above its field, and each label and field pair starts 26 pixels
    // below the last (34/50, 76/92, 118/134).
    Label3 = label("Label3", "Please enter your e-mail login information:", 34);
    Login = edit("Login", 50, false);
    Label4 = label("Label4", "Please enter your password:", 76);
    Password = edit("Password", 92, true);
    Label1 = label("Label1", "Please choose the Internet e-mail provider for this account:", 118);
    Provider = Make<ui::TComboBox>(Panel);
    Provider->Name = "Provider";
    Provider->SetBounds(12, 134, 240, 150); // the height of the dropped-down list
    Provider->SetItems(ProviderNames());
    Provider->SetItemIndex(0);
    btnAddAccount = Make<ui::TDefaultButton>(Panel);
    btnAddAccount->Name = "btnAddAccount";
    btnAddAccount->SetCaption("Add Account");
    btnAddAccount->SetBounds(256, 162, 90, 25);
    btnAddAccount->OnClick = [this] { Accept(); };
    btnCancel = Make<ui::TButton>(Panel);
    btnCancel->Name = "btnCancel";
    btnCancel->SetCaption("Cancel");
    btnCancel->SetBounds(352, 162, 84, 25);
    btnCancel->OnClick = [this] { SetModalResult(IDCANCEL); };
}

void TAddAccountForm::GetCreateParams(CreateParams& params)
{
    ui::TForm::GetCreateParams(params);
    // Replaces the base styles outright instead of adding to them: a fixed modal frame with no
    // resizing or maximize box.
    params.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    // WS_EX_CONTROLPARENT lets Tab and the arrow keys reach the controls inside the panel.
    params.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}

std::string TAddAccountForm::Problem(const std::string& login, const std::string& password)
{
    constexpr size_t kLongestLogin = 254; // the longest e-mail address there can be
    constexpr size_t kLongestPassword = 256;
    // Checks run in order and the first failure is returned, so each call reports only one
    // problem.
    if (login.empty())
        return "Please enter the login of the account: its user name or e-mail address.";
    if (login.size() > kLongestLogin)
        return "The login is too long: a user name or e-mail address has at most 254 characters.";
    const auto plain = [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-' || c == '+'; };
    const size_t at = login.find('@');
    // With no '@', at is npos and user is the whole login, so a plain user name such as "jane.doe"
    // passes with domainOk already true.
    const std::string user = login.substr(0, at);
    const bool userOk = !user.empty() && std::all_of(user.begin(), user.end(), plain);
    bool domainOk = at == std::string::npos;
    if (!domainOk) {
        const std::string domain = login.substr(at + 1);
        const size_t dot = domain.find('.');
        // The domain needs a dot that is neither first nor last, and no two dots in a row.
        // "example.com" passes; "example", ".com", "example." and "a..com" fail. A second '@'
        // fails the character set.
        domainOk = std::all_of(domain.begin(), domain.end(), [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '-'; }) &&
                   dot != std::string::npos && dot > 0 && domain.back() != '.' && domain.find("..") == std::string::npos;
    }
    if (!userOk || !domainOk)
        return "\"" + login + "\" is not a user name or an e-mail address (such as jane@example.com).";
    if (password.empty())
        return "Please enter the password of the account.";
    if (password.size() > kLongestPassword)
        return "The password is too long: at most 256 characters.";
    return {};
}

void TAddAccountForm::Accept()
{
    const std::string problem = Problem(Login->Text(), Password->Text());
    if (problem.empty()) {
        SetModalResult(IDOK);
        return;
    }
    ui::Application->MessageDlg(problem, Caption(), MB_OK | MB_ICONWARNING);
    // Of the fixed messages, only the two about the password contain the word "password", and they
    // move focus to Password.
    ui::TEdit* field = problem.find("password") != std::string::npos ? Password : Login;
    // Focus can move only once the field has a window handle.
    if (field->Handle())
        field->SetFocus();
}

void TAddAccountForm::SetModalResult(int result)
{
    modalResult_ = result;
}

int TAddAccountForm::ShowModal()
{
    // The callback returns true when it has handled the key and false to let it go on. Enter on
    // any control except Cancel runs Accept. Enter on Cancel, and any other key it receives,
    // cancels.
    return RunModal(modalResult_, Login, [this](HWND focus, WPARAM key) {
        if (Provider->DroppedDown())
            return false; // the open list takes Enter and Esc itself
        if (key == VK_RETURN && focus != btnCancel->Handle())
            Accept();
        else
            SetModalResult(IDCANCEL);
        return true;
    });
}
