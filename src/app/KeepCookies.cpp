/*
 * Runs the cookie keep-list editor and the dialog that picks hosts from this PC's cookies.
 * btnKeepCookiesClick fills a TKeepCookiesForm with the main window's list, lets the user edit it,
 * and writes it back only on OK. Inside the editor, Problem is the one check behind typed adds
 * (AddTyped), bulk adds (AddHosts) and the filtering of offered hosts (PickFromPC). PickFromPC
 * opens TPickCookieHostsForm, and the hosts it returns go through AddHosts, which checks them
 * again and re-sorts the list.
 */
#include "app/KeepCookies.h"

#include <algorithm>

#include "app/Main.h"
#include "browsers/KeepList.h"
#include "ui/Application.h"

namespace {

// Both dialogs' GetCreateParams use this style. WS_CLIPCHILDREN only changes painting, not the
// frame, so SizeDialog measures without it.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;

// The outer size of a fixed dialog frame around a client area of width x height.
void SizeDialog(ui::TForm& form, int width, int height)
{
    RECT rc{0, 0, width, height};
    // The rect starts at 0,0 and grows by the caption and border, so right - left and bottom - top
    // are the outer size needed for the wanted client area.
    AdjustWindowRectEx(&rc, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, FALSE, WS_EX_DLGMODALFRAME);
    form.SetSize(rc.right - rc.left, rc.bottom - rc.top);
    form.Position(true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Picking hosts from the cookies on this PC

TPickCookieHostsForm::TPickCookieHostsForm(const std::vector<std::string>& hosts, ui::TComponent* owner)
    : ui::TForm(owner)
{
    Name = "PickCookieHostsForm";
    SetCaption("Add from Cookies on This PC");
    SizeDialog(*this, 360, 330);
    lblHosts = Make<ui::TLabel>(this);
    // An empty list still opens the dialog; the label then says why nothing is offered.
    lblHosts->SetCaption(hosts.empty() ? "No browser of this PC holds cookies now."
                                       : "Check the sites whose cookies should stay:");
    lblHosts->SetBounds(12, 10, 336, 14);
    Hosts = Make<ui::TCheckListBox>(this);
    Hosts->Name = "Hosts";
    Hosts->SetBounds(12, 28, 336, 256);
    for (const std::string& host : hosts)
        Hosts->Add(host);
    btnOK = Make<ui::TDefaultButton>(this);
    btnOK->Name = "btnOK";
    btnOK->SetCaption("Add Checked");
    btnOK->SetBounds(168, 294, 90, 25);
    btnOK->OnClick = [this] { SetModalResult(IDOK); };
    btnCancel = Make<ui::TButton>(this);
    btnCancel->Name = "btnCancel";
    btnCancel->SetCaption("Cancel");
    btnCancel->SetBounds(264, 294, 84, 25);
    btnCancel->OnClick = [this] { SetModalResult(IDCANCEL); };
}

void TPickCookieHostsForm::GetCreateParams(CreateParams& params)
{
    ui::TForm::GetCreateParams(params);
    // The style is replaced whole, not added to. WS_EX_CONTROLPARENT lets Tab move among the child
    // controls.
    params.style = kDialogStyle;
    params.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}

std::vector<std::string> TPickCookieHostsForm::Picked() const
{
    std::vector<std::string> picked;
    // Walks the rows in list order, so picked hosts keep the order they were offered in.
    for (int i = 0; i < Hosts->Count(); ++i)
        if (Hosts->Checked(i))
            picked.push_back(Hosts->Text(i));
    return picked;
}

int TPickCookieHostsForm::ShowModal()
{
    return RunModal(modalResult_, Hosts, [this](HWND focus, WPARAM key) {
        // Escape, or Enter with Cancel focused, gives IDCANCEL. Enter anywhere else, the list
        // included, counts as Add Checked.
        SetModalResult(key == VK_ESCAPE || focus == btnCancel->Handle() ? IDCANCEL : IDOK);
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// The keep list

TKeepCookiesForm::TKeepCookiesForm(ui::TComponent* owner) : ui::TForm(owner)
{
    Name = "KeepCookiesForm";
    SetCaption("Keep Cookies");
    SizeDialog(*this, 440, 318);
    // In the order Tab takes them: the box and Add, the list and what acts on it, OK, Cancel.
    lblNewHost = Make<ui::TLabel>(this);
    lblNewHost->SetCaption("Site whose cookies should stay (such as example.com):");
    lblNewHost->SetBounds(12, 10, 416, 14);
    NewHost = Make<ui::TEdit>(this);
    NewHost->Name = "NewHost";
    NewHost->SetBounds(12, 28, 300, 21);
    btnAdd = Make<ui::TButton>(this);
    btnAdd->Name = "btnAdd";
    btnAdd->SetCaption("Add");
    btnAdd->SetAccessKey('A');
    btnAdd->SetBounds(322, 26, 106, 25);
    btnAdd->OnClick = [this] { AddTyped(); };
    lblHosts = Make<ui::TLabel>(this);
    lblHosts->SetCaption("Cookies of these sites and their sub-domains stay when cookies are cleared:");
    lblHosts->SetBounds(12, 60, 416, 14);
    Hosts = Make<ui::TListBox>(this);
    Hosts->Name = "Hosts";
    Hosts->SetBounds(12, 78, 300, 196);
    // The comma expression runs RemoveSelected only for Delete and reports the key as handled.
    // Other keys return false.
    Hosts->OnKeyDown = [this](WORD key) { return key == VK_DELETE && (RemoveSelected(), true); };
    btnRemove = Make<ui::TButton>(this);
    btnRemove->Name = "btnRemove";
    btnRemove->SetCaption("Remove");
    btnRemove->SetAccessKey('R');
    btnRemove->SetBounds(322, 78, 106, 25);
    btnRemove->OnClick = [this] { RemoveSelected(); };
    btnFromPC = Make<ui::TButton>(this);
    btnFromPC->Name = "btnFromPC";
    btnFromPC->SetCaption("From This PC...");
    btnFromPC->SetAccessKey('F');
    btnFromPC->SetHint("Add from cookies on this PC: pick among the sites whose cookies the browsers hold now");
    btnFromPC->SetBounds(322, 108, 106, 25);
    btnFromPC->OnClick = [this] { PickFromPC(); };
    btnOK = Make<ui::TDefaultButton>(this);
    btnOK->Name = "btnOK";
    btnOK->SetCaption("OK");
    btnOK->SetBounds(254, 284, 84, 25);
    btnOK->OnClick = [this] { Accept(); };
    btnCancel = Make<ui::TButton>(this);
    btnCancel->Name = "btnCancel";
    btnCancel->SetCaption("Cancel");
    btnCancel->SetBounds(344, 284, 84, 25);
    btnCancel->OnClick = [this] { SetModalResult(IDCANCEL); };
}

void TKeepCookiesForm::GetCreateParams(CreateParams& params)
{
    ui::TForm::GetCreateParams(params);
    params.style = kDialogStyle;
    params.exStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
}

void TKeepCookiesForm::SetItems(const std::vector<std::string>& items)
{
    // Takes the items as given, neither sorted nor checked; only AddHosts sorts.
    Hosts->SetItems(items);
}

std::string TKeepCookiesForm::Problem(const std::string& text, const std::vector<std::string>& items,
                                      std::string& host)
{
    host.clear();
    // Text of nothing but spaces and tabs counts as empty.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return "Please type the site whose cookies should stay, such as example.com.";
    const std::optional<std::string> entry = browsers::KeptHostEntry(text);
    if (!entry)
        return "\"" + text + "\" is not the name of a site. Type a host name such as example.com or "
               "mail.example.com: letters, digits, hyphens and dots.";
    for (const std::string& item : items)
        if (const std::optional<std::string> other = browsers::KeptHostEntry(item); other && *other == *entry)
            return "\"" + *entry + "\" is in the list already.";
    // host is filled only on success; it was cleared at the start, so any refusal leaves it empty.
    host = *entry;
    return {};
}

bool TKeepCookiesForm::AddTyped()
{
    std::string host;
    const std::string problem = Problem(NewHost->Text(), Items(), host);
    if (!problem.empty()) {
        ui::Application->MessageDlg(problem, Caption(), MB_OK | MB_ICONWARNING);
        if (NewHost->Handle())
            NewHost->SetFocus();
        return false;
    }
    AddHosts({host});
    Hosts->SetItemIndex(int(std::find(Items().begin(), Items().end(), host) - Items().begin()));
    // The box is emptied so that a later Accept does not try to add the same host again.
    NewHost->SetText("");
    if (NewHost->Handle())
        NewHost->SetFocus();
    return true;
}

void TKeepCookiesForm::AddHosts(const std::vector<std::string>& hosts)
{
    std::vector<std::string> items = Items();
    for (const std::string& text : hosts) {
        std::string host;
        // Each host is checked against the growing list, so duplicates within hosts are dropped
        // too: {"a.com", "A.com"} adds one entry.
        if (Problem(text, items, host).empty())
            items.push_back(host);
    }
    // The whole list is sorted, so existing entries may move as well.
    std::sort(items.begin(), items.end());
    Hosts->SetItems(items);
}

void TKeepCookiesForm::RemoveSelected()
{
    const int index = Hosts->ItemIndex();
    // ItemIndex is -1 when nothing is selected.
    if (index < 0 || index >= Hosts->Count())
        return;
    Hosts->Delete(index);
    // Selects the row that took the removed one's place. Removing row 2 of 3 selects row 1 (the
    // new last). Emptying the list gives -1, so nothing is selected.
    Hosts->SetItemIndex(std::min(index, Hosts->Count() - 1));
}

void TKeepCookiesForm::PickFromPC()
{
    std::vector<std::string> offered;
    if (FoundHosts) {
        ui::Application->Guard([&] { offered = FoundHosts(); });
        // Only hosts Problem would accept are offered, so the picker never shows one already kept
        // or one that names no host. Without FoundHosts the picker opens empty.
        std::erase_if(offered, [&](const std::string& host) {
            std::string entry;
            return !Problem(host, Items(), entry).empty();
        });
    }
    TPickCookieHostsForm dialog(offered, this);
    // When PickDialogHook is set, it answers in place of the modal dialog.
    const int result = PickDialogHook ? PickDialogHook(dialog) : dialog.ShowModal();
    if (result == IDOK)
        AddHosts(dialog.Picked());
}

void TKeepCookiesForm::Accept()
{
    // A host still typed in the box is added first. If it is refused, AddTyped has told the user
    // why and the dialog stays open.
    if (NewHost->Text().find_first_not_of(" \t") != std::string::npos && !AddTyped())
        return;
    SetModalResult(IDOK);
}

int TKeepCookiesForm::ShowModal()
{
    return RunModal(modalResult_, NewHost, [this](HWND focus, WPARAM key) {
        if (key == VK_ESCAPE)
            SetModalResult(IDCANCEL);
        else if (focus == NewHost->Handle())
            AddTyped();
        else if (focus == btnCancel->Handle())
            SetModalResult(IDCANCEL);
        else if (focus == btnAdd->Handle())
            AddTyped();
        else if (focus == btnRemove->Handle())
            RemoveSelected();
        else if (focus == btnFromPC->Handle())
            PickFromPC();
        else
            Accept();
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// The main window's side

void TMainForm::btnKeepCookiesClick()
{
    TKeepCookiesForm dialog(this);
    // The dialog edits its own copy; KeepCookies stays as it was until OK.
    dialog.SetItems(KeepCookies->Items());
    dialog.FoundHosts = [this] { return browsers::CookieHostsOnThisPC(run_); };
    const int result = KeepCookiesDialogHook ? KeepCookiesDialogHook(dialog) : dialog.ShowModal();
    // Cancel, or a list equal item for item, saves nothing. AddHosts sorts, so a list that was
    // only re-sorted still counts as changed.
    if (result != IDOK || dialog.Items() == KeepCookies->Items())
        return;
    // The list is written to the control, then to the options, and the options are saved.
    KeepCookies->SetItems(dialog.Items());
    run_.Options.SetItems(KeepCookies->Name, dialog.Items());
    SaveOptions();
}
