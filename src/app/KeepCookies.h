#pragma once
// TKeepCookiesForm: the Settings page's editor of the cookie keep list (the sites whose cookies
// every cookie removal leaves). The main window hands it the list and takes it back on OK; the
// list is edited here: a host typed and added, the selected one removed, hosts picked from the
// cookies the browsers of this PC hold now (TPickCookieHostsForm).

#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/Edit.h"

// The hosts found in the browsers' cookies, each with a check box; checked ones are added.
class TPickCookieHostsForm : public ui::TForm {
public:
    explicit TPickCookieHostsForm(const std::vector<std::string>& hosts, ui::TComponent* owner = nullptr);
    ui::TLabel* lblHosts;
    ui::TCheckListBox* Hosts;
    ui::TDefaultButton* btnOK;
    ui::TButton* btnCancel;
    // The checked hosts, in the list's order.
    std::vector<std::string> Picked() const;
    // IDOK or IDCANCEL.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

protected:
    void GetCreateParams(CreateParams& params) override;

private:
    int modalResult_ = 0;
};

class TKeepCookiesForm : public ui::TForm {
public:
    explicit TKeepCookiesForm(ui::TComponent* owner = nullptr);

    ui::TLabel *lblHosts, *lblNewHost;
    ui::TEdit* NewHost;
    ui::TButton *btnAdd, *btnRemove, *btnFromPC;
    ui::TListBox* Hosts;
    ui::TDefaultButton* btnOK;
    ui::TButton* btnCancel;

    // The list as it stands in the dialog.
    std::vector<std::string> Items() const { return Hosts->Items(); }
    void SetItems(const std::vector<std::string>& items);

    // Why `text` cannot be added to `items`, or "" when it can (then `host` is the entry as it is
    // kept: "https://Mail.Example.com:8080/inbox" is "mail.example.com").
    static std::string Problem(const std::string& text, const std::vector<std::string>& items, std::string& host);
    // Add: the edit box's host joins the list (sorted), or the user is told why not and the focus
    // stays in the box. True when it was added.
    bool AddTyped();
    // Remove: the selected host leaves the list; the next one is selected.
    void RemoveSelected();
    // Adds the hosts (those not in the list yet, and only those that name a host).
    void AddHosts(const std::vector<std::string>& hosts);
    // "Add from cookies on this PC...": the hosts FoundHosts gives, offered for picking; the
    // picked ones are added.
    void PickFromPC();
    // What the browsers hold now (set by the main window); the picking dialog's answer (tests).
    std::function<std::vector<std::string>()> FoundHosts;
    std::function<int(TPickCookieHostsForm& dialog)> PickDialogHook;

    // OK and Enter: a host still typed in the box is added first (refused: the dialog stays).
    void Accept();
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    void SetModalResult(int result) { modalResult_ = result; }

protected:
    void GetCreateParams(CreateParams& params) override;

private:
    int modalResult_ = 0;
};
