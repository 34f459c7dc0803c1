// The "Internet E-Mail Support" page: adding, editing and removing accounts through the dialog
// (answered by the test), the warnings and the question, and how accounts reach the settings file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/Main.h"
#include "app/AddAccount.h"

namespace {

// One message box as the hook saw it; the defaulted == lets a test compare a whole list of boxes
// in one EXPECT_EQ, with text, caption and flags all counting.
struct TBox {
    std::string text, caption;
    UINT flags;
    bool operator==(const TBox&) const = default;
};

using TRows = std::vector<std::vector<std::string>>;

// Each test gets its own main window; the hook installed in SetUp records every message box, and
// the dialog hook set by Answer counts and fills each Add/Edit dialog instead of showing it.
struct Accounts : ::testing::Test {
    // Members are initialized in declaration order, so this comma expression clears the stored
    // settings before form below is built; the form then starts with no saved accounts.
    bool forgotten = (testing_support::ForgetSettings(), true);
    TMainForm form;
    std::vector<TBox> boxes;
    // The button every message box returns; a test changes it before the question it wants
    // answered differently.
    int answer = IDYES;
    int dialogs = 0;

    void SetUp() override
    {
        // Records the box and returns answer, so no window is shown and tests can check afterwards
        // what was said.
        ui::Application->MessageBoxHook = [this](const std::string& text, const std::string& caption, UINT flags) {
            boxes.push_back({text, caption, flags});
            return answer;
        };
    }
    // Clears the hook so a later test never calls into this fixture after it is destroyed.
    void TearDown() override { ui::Application->MessageBoxHook = nullptr; }

    // The next dialog is answered by fill, which returns the button pressed.
    void Answer(std::function<int(TAddAccountForm&)> fill)
    {
        // fill is captured by value because the hook outlives this call; each call replaces the
        // previous hook, and dialogs counts the opened dialogs so a test can prove a path opened
        // none.
        form.AddAccountDialogHook = [this, fill](TAddAccountForm& dialog) {
            ++dialogs;
            return fill(dialog);
        };
    }
    void AddRow(const std::string& login, const std::string& provider, const std::string& password)
    {
        // Writes straight into the list, past the dialog and its checks; the sub-items are
        // provider, then password.
        form.EmailAccounts->Add(login).SubItems = {provider, password};
    }
    TRows Rows() const
    {
        TRows rows;
        for (int i = 0; i < form.EmailAccounts->Count(); ++i) {
            const ui::TListItem& item = form.EmailAccounts->Item(i);
            // Each row flattens to {login, provider, password}, the caption first, so the tests'
            // literal tables compare directly.
            std::vector<std::string> row = {item.Caption};
            row.insert(row.end(), item.SubItems.begin(), item.SubItems.end());
            rows.push_back(row);
        }
        return rows;
    }
};

TEST_F(Accounts, TheDialogStartsEmptyWithTheFiveProvidersAndTheFirstChosen)
{
    // Built on its own, outside the main form and its hook, to check the empty Add mode.
    TAddAccountForm dialog;
    EXPECT_EQ(dialog.Caption(), "Add E-Mail Account");
    EXPECT_EQ(dialog.Panel->Caption(), "Add New Account");
    EXPECT_EQ(dialog.btnAddAccount->Caption(), "Add Account");
    EXPECT_EQ(dialog.btnCancel->Caption(), "Cancel");
    EXPECT_EQ(dialog.Label3->Caption(), "Please enter your e-mail login information:");
    EXPECT_EQ(dialog.Label4->Caption(), "Please enter your password:");
    EXPECT_EQ(dialog.Label1->Caption(), "Please choose the Internet e-mail provider for this account:");
    EXPECT_EQ(dialog.Login->Text(), "");
    EXPECT_EQ(dialog.Password->Text(), "");
    EXPECT_TRUE(dialog.Password->PasswordChar);
    EXPECT_FALSE(dialog.Login->PasswordChar);
    EXPECT_EQ(dialog.Provider->Items(),
              (std::vector<std::string>{"Yahoo! Mail", "GMail", "HotMail", "Windows Live!", "AOL"}));
    EXPECT_EQ(dialog.Provider->Text(), "Yahoo! Mail");
}

TEST_F(Accounts, AddAppendsWhatTheDialogHoldsOnOkOnly)
{
    AddRow("first", "AOL", "one");
    Answer([](TAddAccountForm& d) {
        d.Login->SetText("jane@example.org");
        d.Password->SetText("s3cret");
        d.Provider->SetItemIndex(2);
        return IDOK;
    });
    // Provider index 2 picks "HotMail" from the five; the cancelled second dialog must add
    // nothing.
    form.btnAddAccountClick();
    Answer([](TAddAccountForm& d) {
        d.Login->SetText("cancelled");
        return IDCANCEL;
    });
    form.btnAddAccountClick();
    // The same login twice is accepted (one person may keep an account under two providers' names).
    Answer([](TAddAccountForm& d) {
        d.Login->SetText("jane@example.org");
        d.Password->SetText("s3cret");
        // Clicking the button runs the dialog's own checks and sets ModalResult; returning that,
        // not a fixed IDOK, adds a row only if the checks passed. The provider is left alone, so
        // the first one, "Yahoo! Mail", is kept.
        d.btnAddAccount->OnClick();
        return d.ModalResult();
    });
    form.btnAddAccountClick();
    EXPECT_EQ(Rows(), (TRows{{"first", "AOL", "one"},
                            {"jane@example.org", "HotMail", "s3cret"},
                            {"jane@example.org", "Yahoo! Mail", "s3cret"}}));
    EXPECT_EQ(dialogs, 3);
    // No warnings: both logins passed the checks.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Accounts, TheDialogRefusesALoginOrPasswordThatCannotBeUsedAndSaysWhy)
{
    const struct {
        std::string login, password, why; // why: a piece of the warning ("" = accepted)
    } cases[] = {
        {"", "pw", "enter the login"},
        {"not an email address", "pw", "is not a user name or an e-mail address"},
        {std::string(3000, 'a') + "@example.com", "pw", "too long"},
        {"jane@", "pw", "is not a user name"},
        {"jane@example", "pw", "is not a user name"},
        {"@example.com", "pw", "is not a user name"},
        {"jane@example.com", "", "password of the account"},
        {"jane@example.com", std::string(300, 'p'), "password is too long"},
        {"jane.doe+mail@example.co.uk", "pw", ""},
        {"jane_doe", "pw", ""}, // a user name, as some providers' sign-in pages take it
    };
    // Accepted cases add rows that stay in the list, so each case counts against its own before
    // rather than against zero.
    for (const auto& c : cases) {
        // The 3000-character login is cut to 40 characters to keep failure messages readable.
        SCOPED_TRACE(c.login.substr(0, 40) + " / " + c.password.substr(0, 10));
        // Cleared so only this case's warning is counted.
        boxes.clear();
        const int before = form.EmailAccounts->Count();
        Answer([&](TAddAccountForm& d) {
            d.Login->SetText(c.login);
            d.Password->SetText(c.password);
            d.btnAddAccount->OnClick();
            // A refused entry leaves ModalResult other than IDOK; answering IDCANCEL then stands
            // for the user giving up, and the form must add nothing.
            return d.ModalResult() == IDOK ? IDOK : IDCANCEL; // refused: the user gives up
        });
        form.btnAddAccountClick();
        if (c.why.empty()) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(form.EmailAccounts->Count(), before + 1);
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find(c.why), std::string::npos) << boxes[0].text;
            // The warning must be exactly an OK box with the warning icon.
            EXPECT_EQ(boxes[0].flags, UINT(MB_OK | MB_ICONWARNING));
            EXPECT_EQ(form.EmailAccounts->Count(), before) << "no account is added";
        }
    }
}

TEST_F(Accounts, EditShowsTheRowInEditModeAndWritesItBackOnOk)
{
    AddRow("a", "GMail", "pa");
    AddRow("b", "Windows Live!", "pb");
    // Row 1 ("b") is the one the dialog must show and replace.
    form.EmailAccounts->SetItemIndex(1);
    Answer([](TAddAccountForm& d) {
        EXPECT_EQ(d.Panel->Caption(), "Edit Account");
        EXPECT_EQ(d.Caption(), "Edit Account");
        EXPECT_EQ(d.btnAddAccount->Caption(), "Edit Account");
        EXPECT_EQ(d.Login->Text(), "b");
        EXPECT_EQ(d.Password->Text(), "pb");
        EXPECT_EQ(d.Provider->Text(), "Windows Live!");
        d.Login->SetText("b2");
        d.Password->SetText("pb2");
        // Index 0 is "Yahoo! Mail", so the edited row expects that provider.
        d.Provider->SetItemIndex(0);
        return IDOK;
    });
    form.btnEditAccountClick();
    EXPECT_EQ(Rows(), (TRows{{"a", "GMail", "pa"}, {"b2", "Yahoo! Mail", "pb2"}}));

    Answer([](TAddAccountForm& d) {
        d.Login->SetText("never");
        d.Provider->SetItemIndex(4);
        return IDCANCEL;
    });
    // A cancelled edit leaves both rows as they were, though the dialog changed login and
    // provider.
    form.btnEditAccountClick();
    EXPECT_EQ(Rows(), (TRows{{"a", "GMail", "pa"}, {"b2", "Yahoo! Mail", "pb2"}}));
    EXPECT_EQ(dialogs, 2);
}

TEST_F(Accounts, AProviderOutsideTheFiveIsShownAndKept)
{
    AddRow("x", "Mail.example", "px");
    form.EmailAccounts->SetItemIndex(0);
    Answer([](TAddAccountForm& d) {
        // A provider that is not one of the five still shows as the box's text, and since only the
        // password changes it comes back unchanged.
        EXPECT_EQ(d.Provider->Text(), "Mail.example");
        d.Password->SetText("px2");
        return IDOK;
    });
    form.btnEditAccountClick();
    EXPECT_EQ(Rows(), (TRows{{"x", "Mail.example", "px2"}}));
}

TEST_F(Accounts, WithoutASelectionEditAndRemoveWarnAndChangeNothing)
{
    AddRow("a", "GMail", "pa");
    // No ItemIndex is set, so neither button should reach the dialog; answer is OK because both
    // warnings are single-button boxes.
    Answer([](TAddAccountForm&) { return IDOK; });
    answer = IDOK;
    form.btnEditAccountClick();
    form.btnRemoveAccountClick();
    // Both warnings in click order, each compared on text, caption and flags.
    EXPECT_EQ(boxes, (std::vector<TBox>{
                         {"Please select an e-mail account to edit!", "No Account", MB_OK | MB_ICONWARNING},
                         {"Please select an e-mail account to use this command!", "No Account", MB_OK | MB_ICONWARNING}}));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(Rows(), (TRows{{"a", "GMail", "pa"}}));
}

TEST_F(Accounts, RemoveTakesTheSelectedRowWithoutAsking)
{
    AddRow("a", "GMail", "pa");
    AddRow("b", "AOL", "pb");
    AddRow("c", "HotMail", "pc");
    form.EmailAccounts->SetItemIndex(1);
    // Removes row 1 ("b") and asks no question, unlike Remove All.
    form.btnRemoveAccountClick();
    EXPECT_EQ(Rows(), (TRows{{"a", "GMail", "pa"}, {"c", "HotMail", "pc"}}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Accounts, RemoveAllAsksFirstEvenForAnEmptyList)
{
    const TBox question{"Are you sure you want to remove all accounts?", "Remove All Accounts",
                        MB_YESNO | MB_ICONQUESTION};
    // The question comes even with nothing to remove; the default answer IDYES then clears an
    // empty list.
    form.btnRemoveAllAccountsClick();
    EXPECT_EQ(boxes, std::vector<TBox>{question});

    AddRow("a", "GMail", "pa");
    AddRow("b", "AOL", "pb");
    answer = IDNO;
    // No keeps both rows; the Yes after it clears them, making three questions in all.
    form.btnRemoveAllAccountsClick();
    EXPECT_EQ(form.EmailAccounts->Count(), 2);
    answer = IDYES;
    form.btnRemoveAllAccountsClick();
    EXPECT_EQ(form.EmailAccounts->Count(), 0);
    EXPECT_EQ(boxes.size(), 3u);
}

TEST_F(Accounts, ThePageButtonsRunTheHandlers)
{
    // With no selection, Edit and Remove warn, and Remove All's question is answered No: three
    // boxes. Only the Add button opens a dialog.
    answer = IDNO;
    form.btnEditAccount->OnClick();
    form.btnRemoveAccount->OnClick();
    form.btnRemoveAllAccounts->OnClick();
    Answer([](TAddAccountForm&) { return IDOK; });
    form.btnAddAccount->OnClick();
    EXPECT_EQ(boxes.size(), 3u);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(Accounts, PasswordsReachTheSettingsFileOnlyProtected)
{
    AddRow("jane", "Yahoo! Mail", "pw-Unique-4711");
    AddRow("joe", "Mail.example", "pw-Other-0815");
    // The settings file may hold the provider in plain text but neither password, though both rows
    // come back from it intact.
    form.SaveSettings();
    const std::string file = testing_support::ReadText(TRun::SettingsFileName());
    EXPECT_EQ(file.find("pw-Unique-4711"), std::string::npos);
    EXPECT_EQ(file.find("pw-Other-0815"), std::string::npos);
    EXPECT_NE(file.find("Mail.example"), std::string::npos);
    // A second form reads the file back; Rows() still reads the first form, which kept its own
    // rows.
    TMainForm again;
    EXPECT_EQ(Rows(), (TRows{{"jane", "Yahoo! Mail", "pw-Unique-4711"}, {"joe", "Mail.example", "pw-Other-0815"}}));
    ASSERT_EQ(again.EmailAccounts->Count(), 2);
    EXPECT_EQ(again.EmailAccounts->Item(0).SubItems, (std::vector<std::string>{"Yahoo! Mail", "pw-Unique-4711"}));
    EXPECT_EQ(again.EmailAccounts->Item(1).SubItems, (std::vector<std::string>{"Mail.example", "pw-Other-0815"}));
}

} // namespace

namespace {

// Needs a display (ctest runs under xvfb-run): the dialog's own window and modal loop.
TEST(AccountDialog, TypingReachesTheFieldsAndEnterEscapeAndTheButtonsCloseIt)
{
    // Each input is posted or set before the modal loop runs; the loop dispatches it, and the
    // dialog must close with the expected result.
    const struct {
        const char* what;
        std::function<void(TAddAccountForm&)> input;
        int expected;
    } cases[] = {
        {"typing, then Enter",
         [](TAddAccountForm& d) {
             d.Password->SetText("pw");
             // The characters are posted one WM_CHAR at a time as typing; the password is set
             // directly so Enter passes the checks.
             for (char c : std::string("jo"))
                 PostMessageA(d.Login->Handle(), WM_CHAR, WPARAM(c), 0);
             PostMessageA(d.Login->Handle(), WM_KEYDOWN, VK_RETURN, 0);
         },
         IDOK},
        {"Escape", [](TAddAccountForm& d) { PostMessageA(d.Login->Handle(), WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
        {"Cancel", [](TAddAccountForm& d) { PostMessageA(d.btnCancel->Handle(), BM_CLICK, 0, 0); }, IDCANCEL},
        {"Add Account",
         [](TAddAccountForm& d) {
             d.Login->SetText("jo");
             d.Password->SetText("pw");
             PostMessageA(d.btnAddAccount->Handle(), BM_CLICK, 0, 0);
         },
         IDOK},
        {"Enter without a password: told why, the dialog stays; then Escape",
         [](TAddAccountForm& d) {
             d.Login->SetText("jo");
             // Enter with no password draws one warning and the dialog stays open; the Escape
             // queued after it then closes it with IDCANCEL.
             PostMessageA(d.Login->Handle(), WM_KEYDOWN, VK_RETURN, 0);
             PostMessageA(d.Login->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
         },
         IDCANCEL},
        {"the frame's close box", [](TAddAccountForm& d) { PostMessageA(d.Handle(), WM_CLOSE, 0, 0); }, IDCANCEL},
    };
    std::vector<std::string> warnings;
    // Warnings are recorded and answered OK so they never block the modal loop.
    ui::Application->MessageBoxHook = [&](const std::string& text, const std::string&, UINT) {
        warnings.push_back(text);
        return IDOK;
    };
    for (const auto& c : cases) {
        warnings.clear();
        TAddAccountForm dialog;
        bool timedOut = false;
        // The third callback closes the dialog with IDCANCEL if the input never does, and sets
        // timedOut.
        EXPECT_EQ(testing_support::ShowModalWithInput([&] { return dialog.ShowModal(); }, [&] { c.input(dialog); },
                                                      [&] { dialog.SetModalResult(IDCANCEL); }, timedOut),
                  c.expected)
            << c.what;
        EXPECT_FALSE(timedOut) << c.what << ": the input did not close the dialog";
        // The window must still exist after the modal loop ends, only hidden.
        ASSERT_TRUE(dialog.Handle()) << "no window: run under a display";
        EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
        // Only the typing case checks that the posted characters reached the login field.
        if (c.expected == IDOK && std::string(c.what).find("typing") == 0) {
            EXPECT_EQ(dialog.Login->Text(), "jo");
        }
        // One warning is expected only for the case whose description says "without a password",
        // none for the others.
        EXPECT_EQ(warnings.size(), std::string(c.what).find("without a password") != std::string::npos ? 1u : 0u) << c.what;
        RECT client;
        GetClientRect(dialog.Handle(), &client);
        // The client area is 448 by 194 at 96 dpi, scaled to the display's dpi.
        EXPECT_EQ(client.right, ui::Application->Scale(448)) << c.what;
        EXPECT_EQ(client.bottom, ui::Application->Scale(194)) << c.what;
        // The password field's own window carries ES_PASSWORD, beyond the model's PasswordChar
        // flag.
        EXPECT_TRUE(GetWindowLongA(dialog.Password->Handle(), GWL_STYLE) & ES_PASSWORD);
    }
    ui::Application->MessageBoxHook = nullptr;
}

} // namespace

namespace {

// Needs a display: a double-click on the list's window runs Edit Account (with or without a row).
TEST_F(Accounts, ADoubleClickOnTheListEditsTheSelectedRowOrWarns)
{
    // Showing the form gives the list its window, which the messages below need.
    form.Show();
    ASSERT_TRUE(form.EmailAccounts->Handle()) << "no window: run under a display";
    const LPARAM point = MAKELPARAM(20, 40);
    // Sent at once with the list empty, so the point hits no row and Edit's warning follows.
    SendMessageA(form.EmailAccounts->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select an e-mail account to edit!");

    AddRow("a", "GMail", "pa");
    form.EmailAccounts->SetItemIndex(0);
    Answer([](TAddAccountForm& d) {
        EXPECT_EQ(d.Caption(), "Edit Account");
        d.Login->SetText("a2");
        return IDOK;
    });
    // A user's double-click on the row: down, up, double-click, up.
    RECT row{LVIR_BOUNDS};
    SendMessageA(form.EmailAccounts->Handle(), LVM_GETITEMRECT, 0, LPARAM(&row));
    const LPARAM onRow = MAKELPARAM(row.left + 10, (row.top + row.bottom) / 2);
    // Posted in the order a real double-click produces; only the button-up messages carry no
    // MK_LBUTTON, and ProcessMessages then dispatches them all.
    for (UINT msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP})
        PostMessageA(form.EmailAccounts->Handle(), msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, onRow);
    ui::Application->ProcessMessages();
    // Still one box: the row was selected, so Edit opened the dialog instead of warning again.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(Rows(), (TRows{{"a2", "GMail", "pa"}}));
    form.Hide();
}

} // namespace
