// The main window's controls: names, captions, defaults and places of every control. The options' controls
// take their names, captions, defaults, ranges and frames from the option table (run/Options.def).
#include <algorithm>
#include <cctype>
#include <climits>
#include <map>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "app/Artwork.h"
#include "app/Main.h"
#include "removal/RecurseDir.h"
#include "run/Options.h"

using namespace ui;

namespace {

// Page sizes derive from these constants: kPageWidth = 781 - 216 = 565, and kPageHeight = 639 - 88
// - 29 = 522.
constexpr int kClientWidth = 781; // the client area of a 797 x 677 window
constexpr int kClientHeight = 639;
constexpr int kBannerHeight = 88;
constexpr int kFooterHeight = 29;
constexpr int kNavWidth = 216;
constexpr int kPageWidth = kClientWidth - kNavWidth;
constexpr int kPageHeight = kClientHeight - kBannerHeight - kFooterHeight;
// The vertical pitch of the check-box rows in checks() and in the frame heights. The boxes
// themselves are 17 high, so adjacent rows have 1 pixel between them.
constexpr int kRow = 18; // height of one check-box row

// One notebook page. `name` must match the option table's page of the same index (PagesAgree).
// heading and description become the two labels at the page's top, and icon is drawn at 48 x 48
// beside them.
struct PageDef {
    std::string_view name;
    const char* heading;
    const char* description;
    art::Icon icon;
};

// The array index is the notebook page index, from 0 Home to 5 Additional Plugins. BuildWindow
// adds the pages in this order, and it gives index 4, the mail page, a taller description label.
constexpr PageDef kPages[] = {
    {"Home", "Welcome",
     "Kelvaro removes the traces that browsing, messaging and daily work leave on this computer. Press Analyze to see "
     "how much space they take, or Perform Cleanup to remove them now.",
     art::Icon::Home},
    {"Settings", "Configure Your Settings",
     "Choose which traces every cleanup removes, and for which browsers. Every cleanup uses these choices.",
     art::Icon::Settings},
    {"File Shredder", "Securely Delete Your Files",
     "List files and folders to destroy at every cleanup, or at once with Shred Now, and choose how every file the "
     "program removes is deleted: plainly, or overwritten several times first.",
     art::Icon::Shredder},
    {"Advanced", "Perform Advanced Operations",
     "Set the system-wide hotkeys, what happens when Windows starts and shuts down, a schedule for cleaning, and the "
     "files and folders that no cleanup may remove.",
     art::Icon::Advanced},
    {"Internet E-Mail Support", "Internet E-Mail Support",
     "In this page you can list the Yahoo! Mail accounts whose inbox every cleanup empties. Accounts of other "
     "providers stay in the list but are left alone. Use this feature with care, as the emails that are "
     "automatically deleted may not be always recoverable!",
     art::Icon::Mail},
    {"Additional Plugins", "Configure Additional Plugins",
     "Plugins teach Kelvaro about further programs whose traces it can remove. Check the ones to run with every "
     "cleanup.",
     art::Icon::Plugins},
};

// One panel of the navigation bar. panelIndex is the bar's index, and the page shown for it is 5 -
// panelIndex. Example: "P5" has panelIndex 1, so it shows page 4, the mail page.
struct NavDef {
    const char* name;
    int panelIndex;
    const char* caption;
    const char* hint;
    const char* description;
    const char* remember;
    art::Icon icon;
};

// In the order the bar shows them; the page shown for panel index i is 5 - i.
const NavDef kNavPanels[] = {
    {"P0", 5, "Welcome to Kelvaro", "Welcome to Kelvaro",
     "The home page shows what the last cleanup did, line by line, and how much disk space Kelvaro has freed.",
     "Analyze shows what would be removed without touching anything.", art::Icon::Home},
    {"P1", 4, "Configure Your Settings", "Configure Your Settings",
     "Choose the kinds of traces to remove and the browsers you use.",
     "Unchecked options are left alone by every cleanup.", art::Icon::Settings},
    {"P2", 3, "Securely Delete Your Files", "Securely Delete Your Files",
     "Files and folders listed here are destroyed at every cleanup, or at once by Shred Now. Secure erase "
     "overwrites a file before it is deleted.",
     "What is shredded cannot be recovered. The lists stay until you remove their entries.", art::Icon::Shredder},
    {"P3", 2, "Perform Advanced Operations", "Perform Advanced Operations",
     "Hotkeys, start-up and shut-down cleaning, scheduled cleaning, and what is never removed.",
     "The hotkeys work in every program while Kelvaro runs.", art::Icon::Advanced},
    {"P5", 1, "Internet E-Mail Support", "",
     "Internet e-mail support allows you to automatically delete all your inbox e-mail from Yahoo! Mail accounts.",
     "Use this feature with caution! You may lose important e-mails if you use this feature with the inappropiate "
     "email accounts, as the program automatically deletes all your inbox emails!",
     art::Icon::Mail},
    {"P4", 0, "Configure Additional Plugins", "Configure Messenger Plugins",
     "Plugins remove the traces of further programs: registry entries, settings and files.",
     "Only checked plugins run during a cleanup.", art::Icon::Plugins},
};

// The window's member for each check box of the option table.
constexpr std::pair<std::string_view, TCheckBox* TMainForm::*> kCheckBoxes[] = {
#define KELVARO_CHECK(key, group, stored, def, flags, caption) {#key, &TMainForm::key},
#include "run/OptionTable.inc"
};

// Looks up the pointer to member by a linear search of the option table's check rows. A key with
// no check-box member, such as a radio button's key, throws std::out_of_range, and that throw
// leaves BuildWindow and with it the constructor.
TCheckBox* TMainForm::*CheckBoxMember(std::string_view key)
{
    for (const auto& [name, member] : kCheckBoxes)
        if (name == key)
            return member;
    throw std::out_of_range("no check box for \"" + std::string(key) + "\"");
}

// The table's pages are the notebook's.
constexpr bool PagesAgree()
{
    // Runs at compile time through the static_assert below. Every page of the option table must
    // have an index from 0 to 5, and its name must equal the name of kPages at that index. The
    // loop in BuildWindow adds the notebook pages in kPages order, so a table page always names
    // the notebook page it lands on.
    for (const TOptionPage& page : option_table::kPages)
        if (page.Index < 0 || page.Index >= int(std::size(kPages)) || page.Name != kPages[page.Index].name)
            return false;
    return true;
}
static_assert(PagesAgree(), "a page of the option table is not the notebook's page of that index");

// Gives each control an access key that no other control of the same page uses: the first
// letter of a word where it is free, else any free letter of the caption, else none.
void AssignAccessKeys(std::span<TControl* const> controls, std::string& used)
{
    // The caller passes the same `used` string for every call on one page, so the keys are unique
    // across the buttons and the other controls of that page. Keys are stored upper-cased.
    // Example: "Add" takes A; "Add Folder..." then finds A taken and takes F from the start of
    // "Folder".
    for (TControl* c : controls) {
        const std::string& text = c->Caption();
        auto take = [&](bool wordStartsOnly) {
            for (size_t i = 0; i < text.size(); ++i) {
                const unsigned char ch = (unsigned char)text[i];
                // Only ASCII letters and digits can become keys. Spaces, punctuation and bytes of
                // 0x80 and above are skipped.
                if (!std::isalnum(ch) || ch >= 0x80)
                    continue;
                // A word start is position 0 or a character that follows a non-alphanumeric one.
                // "Remove from List" offers R, f and L in the first pass.
                if (wordStartsOnly && i > 0 && std::isalnum((unsigned char)text[i - 1]))
                    continue;
                const char key = char(std::toupper(ch));
                if (used.find(key) == std::string::npos) {
                    used += key;
                    c->SetAccessKey(key);
                    return true;
                }
            }
            return false;
        };
        // The first pass tries word starts only, and the second tries any letter or digit of the
        // caption. If both fail, the control gets no access key.
        if (!take(true))
            take(false);
    }
}

// The width a radio button needs for its caption on one line (model pixels): the button's circle,
// the space after it and the text, wherever the font puts it.
int RadioWidth(const std::string& caption)
{
    // Measures the caption with the screen DC and the application's font, in device pixels, after
    // the application is initialized.
    Application->Initialize();
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, Application->Font());
    SIZE size{};
    GetTextExtentPoint32A(dc, caption.data(), int(caption.size()), &size);
    // The old font is selected back into the DC before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // Device pixels become 96-DPI model pixels through MulDiv(x, 96, dpi). Example at 144 DPI: a
    // caption 150 pixels wide counts as 100, so the width is the scaled check size + 4 + 100 + 6.
    const int dpi = Application->Dpi();
    // The system's check-box size plus the button's margin, and a little room for rounding.
    return MulDiv(GetSystemMetrics(SM_CXMENUCHECK), 96, dpi) + 4 + MulDiv(size.cx, 96, dpi) + 6;
}

} // namespace

// The constructor calls this first, before it touches Report or any other member, so every control
// pointer used elsewhere is set here. The About and Help x positions (797 - 129 and 797 - 69) are
// the ones FormResize recomputes from Width().
void TMainForm::BuildWindow()
{
    Name = "MainForm";
    SetCaption("Kelvaro");
    SetSize(797, 677);
    // The minimum size equals the initial size, so the fixed-pixel layout below never has to
    // shrink. Anchors only ever deal with a larger window.
    MinWidth = 797;
    MinHeight = 677;
    Position(true);
    Color = RGB(255, 255, 255);
    Icon = art::MakeIcon(32);
    SmallIcon = art::MakeIcon(16);

    // Shortcuts for making controls: owned by the window, placed in a parent.
    auto label = [this](TWinControl* parent, const char* name, const char* caption, int x, int y, int w, int h = 14,
                        bool bold = false) {
        // Labels get a default height of 14, and the caller keeps the result or drops it. Unkept
        // labels, such as Label25, are found again later by Name.
        auto* c = Make<TLabel>(parent);
        c->Name = name;
        c->SetCaption(caption);
        c->SetBounds(x, y, w, h);
        c->SetBold(bold);
        return c;
    };
    // The buttons, check boxes and radio buttons of each page, for their access keys (the buttons
    // choose first).
    std::map<TWinControl*, std::vector<TControl*>> keyed, keyedButtons;
    auto button = [this, &keyedButtons](TWinControl* parent, const char* name, const char* caption, int x, int y,
                                        int w, std::function<void()> onClick) {
        // All buttons are 25 high. Callers that pass a nullptr handler (Modes, the account
        // buttons, the plugin buttons) leave OnClick empty here; for the plugin and account
        // buttons, FormCreate later wraps OnClick with a settings save.
        auto* c = Make<TButton>(parent);
        keyedButtons[parent].push_back(c);
        c->Name = name;
        c->SetCaption(caption);
        c->SetBounds(x, y, w, 25);
        c->OnClick = std::move(onClick);
        return c;
    };
    auto group = [this](TWinControl* parent, const char* caption, int x, int y, int w, int h) {
        auto* c = Make<TGroupBox>(parent);
        c->SetCaption(caption);
        c->SetBounds(x, y, w, h);
        return c;
    };
    // An option's check box, with its caption and default from the option table.
    auto checkBox = [this, &keyed](TWinControl* parent, const TOptionRow& row, int x, int y, int w) {
        // The box is stored into its TMainForm member through the pointer to member that
        // CheckBoxMember returns. Every row drawn here must therefore be a check row of the table.
        auto* c = Make<TCheckBox>(parent);
        keyed[parent].push_back(c);
        c->Name = std::string(row.Key);
        c->SetCaption(std::string(row.Caption));
        c->SetBounds(x, y, w, 17);
        c->SetChecked(row.Default != 0);
        this->*CheckBoxMember(row.Key) = c;
        return c;
    };
    // The check boxes of a group of the option table in rows (and columns), inside its frame.
    auto checks = [&checkBox](TWinControl* parent, TOptionGroupId group, int x, int y, int columns, int columnWidth,
                              int boxWidth = 0) {
        // i counts only the check boxes placed, not the skipped rows, so the grid has no holes.
        // Example with 2 columns of halfW: i = 3 goes to column 1, row 1, at (x + halfW, y + 18).
        int i = 0;
        for (const TOptionRow* row : OptionRows(group)) {
            if (row->Kind != TOptionKind::Check)
                continue; // a list of the group has a place of its own
            // Each box is its column width minus 8. When boxWidth is given, the last column uses
            // boxWidth instead.
            checkBox(parent, *row, x + (i % columns) * columnWidth, y + (i / columns) * kRow,
                     boxWidth && i % columns == columns - 1 ? boxWidth : columnWidth - 8);
            ++i;
        }
    };
    // An option's radio button, with its caption and default from the option table.
    auto radio = [this, &keyed](TWinControl* parent, const TOptionRow& row, int x, int y, int w) {
        // Unlike checkBox, the radio button is not stored into a member. The caller assigns the
        // result, as radioOnceDay = radio(...) does.
        auto* c = Make<TRadioButton>(parent);
        keyed[parent].push_back(c);
        c->Name = std::string(row.Key);
        c->SetCaption(std::string(row.Caption));
        c->SetBounds(x, y, w, 17);
        c->SetChecked(row.Default != 0);
        return c;
    };
    // A group's frame, with its caption from the option table.
    auto frame = [&group](TWinControl* parent, TOptionGroupId id, int x, int y, int w, int h) {
        // The temporary std::string lives until the end of this full expression, so the c_str()
        // pointer stays valid throughout the group call that takes it.
        return group(parent, std::string(OptionGroup(id).Caption).c_str(), x, y, w, h);
    };

    // Banner, buttons, navigation bar, notebook, footer.
    imgBannerLeft = Make<TPaintBox>(this);
    // The banner has three parts: a fixed 260-pixel left part, a middle part of 781 - 260 - 200 =
    // 321 pixels that stretches, and a 200-pixel right part that stays at the right edge.
    imgBannerLeft->SetBounds(0, 0, 260, kBannerHeight);
    imgBannerLeft->Painter = art::BannerLeft;
    imgBanner = Make<TPaintBox>(this);
    imgBanner->SetBounds(260, 0, kClientWidth - 260 - 200, kBannerHeight);
    imgBanner->Anchors = akLeft | akTop | akRight;
    imgBanner->Painter = art::BannerMiddle;
    imgBannerRight = Make<TPaintBox>(this);
    imgBannerRight->SetBounds(kClientWidth - 200, 0, 200, kBannerHeight);
    imgBannerRight->Anchors = akTop | akRight;
    imgBannerRight->Painter = art::BannerRight;
    Label9 = Make<TGraphicLabel>(this);
    Label9->Name = "Label9";
    Label9->SetCaption("Your privacy, cleaned up.");
    Label9->SetBounds(88, 60, 300, 16);
    Label9->SetBold(true);
    Label9->Color = RGB(255, 214, 120);


    // The bar fills the left 216 pixels between the banner and the footer, and it grows downwards
    // with the window.
    NavigationBar = Make<TNavBar>(this);
    NavigationBar->Name = "NavigationBar";
    NavigationBar->SetBounds(0, kBannerHeight, kNavWidth, kPageHeight);
    NavigationBar->Anchors = akLeft | akTop | akBottom;
    // The panels go into the bar in kNavPanels order, each one carrying the page index it stands
    // for.
    for (const NavDef& d : kNavPanels) {
        TNavPanel p;
        p.Caption = d.caption;
        p.Hint = d.hint;
        p.Description = d.description;
        p.Remember = d.remember;
        p.PanelIndex = d.panelIndex;
        art::Icon icon = d.icon;
        p.DrawIcon = [icon](HDC dc, int x, int y) { art::DrawIcon(dc, icon, x, y, Application->Scale(24)); };
        NavigationBar->Panels.push_back(std::move(p));
    }
    // Panel index 5 is "P0", which shows page 5 - 5 = 0, the Home page, matching
    // Notebook->SetPageIndex(0) in FormCreate.
    NavigationBar->SetActivePanelIndex(5); // Welcome
    // NavigationBarChange maps the active panel index i to page 5 - i.
    NavigationBar->OnChange = [this] { NavigationBarChange(); };

    Notebook = Make<TNotebook>(this);
    Notebook->Name = "Notebook";
    Notebook->SetBounds(kNavWidth, kBannerHeight, kPageWidth, kPageHeight);
    Notebook->Anchors = akLeft | akTop | akRight | akBottom;
    // pages[i] is the notebook page that AddPage creates at index i. Later sections take their
    // parents from here by index: 0 Home, 1 Settings, 2 File Shredder, 3 Advanced, 4 mail, 5
    // plugins.
    TPanel* pages[6];
    for (int i = 0; i < 6; ++i) {
        const PageDef& d = kPages[i];
        TPanel* page = pages[i] = Notebook->AddPage(std::string(d.name));
        auto* image = Make<TPaintBox>(page);
        art::Icon icon = d.icon;
        image->SetBounds(14, 12, 48, 48);
        // The icon is drawn as a square of the smaller side of the paint box's rectangle.
        image->Painter = [icon](HDC dc, const RECT& rc) {
            art::DrawIcon(dc, icon, rc.left, rc.top, std::min(rc.right - rc.left, rc.bottom - rc.top));
        };
        auto* heading = label(page, "", d.heading, 74, 12, kPageWidth - 90, 20);
        heading->Heading = true;
        heading->Anchors = akLeft | akTop | akRight;
        TLabel* description =
            label(page, "", d.description, 74, 34, kPageWidth - 90, i == 4 ? 56 : 42); // the mail page's is longer
        description->Anchors = akLeft | akTop | akRight;
    }

    // The footer mirrors the banner: 216 pixels under the bar, a middle of 781 - 216 - 40 = 525
    // pixels that stretches, and 40 pixels at the right. All three sit at y = 639 - 29 = 610.
    imgFooterLeft = Make<TPaintBox>(this);
    imgFooterLeft->SetBounds(0, kClientHeight - kFooterHeight, kNavWidth, kFooterHeight);
    imgFooterLeft->Anchors = akLeft | akBottom;
    imgFooterLeft->Painter = art::Footer;
    imgFooter = Make<TPaintBox>(this);
    imgFooter->SetBounds(kNavWidth, kClientHeight - kFooterHeight, kClientWidth - kNavWidth - 40, kFooterHeight);
    imgFooter->Anchors = akLeft | akRight | akBottom;
    imgFooter->Painter = art::Footer;
    imgFooterRight = Make<TPaintBox>(this);
    imgFooterRight->SetBounds(kClientWidth - 40, kClientHeight - kFooterHeight, 40, kFooterHeight);
    imgFooterRight->Anchors = akRight | akBottom;
    imgFooterRight->Painter = art::Footer;
    ProgressBar = Make<TProgressBar>(this);
    ProgressBar->Name = "ProgressBar";
    // The progress bar lies over the footer at y = 617, spans the page column less 10 pixels on
    // each side, and starts hidden.
    ProgressBar->SetBounds(kNavWidth + 10, kClientHeight - kFooterHeight + 7, kPageWidth - 20, 16);
    ProgressBar->Anchors = akLeft | akRight | akBottom;
    ProgressBar->SetVisible(false);

    // The image buttons come after the pages in the tab order: bar, page, About, Help.
    btnAbout = Make<TImageButton>(this);
    btnAbout->Name = "btnAbout";
    // x = 668 and, for Help, 728 (797 - 69) are the same offsets from the width that FormResize
    // applies on every resize.
    btnAbout->SetBounds(797 - 129, 20, 48, 48);
    btnAbout->SetHint("About Kelvaro");
    btnAbout->Painter = [](HDC dc, const RECT& rc, bool pressed) { art::RoundButton(dc, rc, art::Icon::About, pressed); };
    btnAbout->OnClick = [this] { btnAboutClick(); };
    btnHelp = Make<TImageButton>(this);
    btnHelp->Name = "btnHelp";
    btnHelp->SetBounds(797 - 69, 20, 48, 48);
    btnHelp->SetHint("Open the help manual");
    btnHelp->Painter = [](HDC dc, const RECT& rc, bool pressed) { art::RoundButton(dc, rc, art::Icon::Help, pressed); };
    btnHelp->OnClick = [this] { btnHelpClick(); };

    // Each hotkey defaults to Ctrl+Alt plus its letter. Example: Clean is Ctrl+Alt+C. They are
    // made without a parent and only stored here; registering them is RegisterHotKeys' part.
    struct HotKeyDef {
        THotKey* TMainForm::*member;
        const char* name;
        char key;
    };
    for (const HotKeyDef& h : {HotKeyDef{&TMainForm::HotKeyClean, "HotKeyClean", 'C'},
                               HotKeyDef{&TMainForm::HotKeyBoss, "HotKeyBoss", 'O'},
                               HotKeyDef{&TMainForm::HotKeyLogoff, "HotKeyLogoff", 'L'},
                               HotKeyDef{&TMainForm::HotKeyMinimize, "HotKeyMinimize", 'M'},
                               HotKeyDef{&TMainForm::HotKeyShutdown, "HotKeyShutdown", 'X'},
                               HotKeyDef{&TMainForm::HotKeyShowHide, "HotKeyShowHide", 'P'}}) {
        THotKey* k = Make<THotKey>();
        k->Name = h.name;
        k->Key = UINT(h.key);
        k->Modifiers = MOD_CONTROL | MOD_ALT;
        this->*h.member = k;
    }

    // W = 565 - 24 = 541, and bottom = 522 - 36 = 486. bottom is the top of every page's row of
    // foot buttons, whose lower edge is at 511.
    const int W = kPageWidth - 24; // usable width of a page
    const int bottom = kPageHeight - 36;

    // Page 0, Home.
    TPanel* home = pages[0];
    Report = Make<TListView>(home);
    Report->Name = "Report";
    // The first column takes 541 - 150 - 22 = 369 pixels and is the one that stretches. The date
    // column keeps 150.
    Report->Columns = {{"Cleaning Status", W - 150 - 22}, {"Date/Time", 150}};
    Report->RowSelect = true;
    Report->StretchColumn = 0;
    // The list runs from y 84 and is 486 - 84 - 80 = 322 high, ending 2 pixels above the status
    // rows.
    Report->SetBounds(12, 84, W, bottom - 84 - 80);
    Report->Anchors = akLeft | akTop | akRight | akBottom;
    // statusTop = 416. The three status rows sit at 416, 436 and 456, above the buttons at 486.
    const int statusTop = bottom - 70;
    Label16 = label(home, "Label16", "Current item being processed:", 12, statusTop, 232, 14, true);
    lblCurrentItem = label(home, "lblCurrentItem", "No action to perform yet.", 248, statusTop, W - 236);
    lblCurrentItem->WordWrap = false;
    lblCurrentItem->PathEllipsis = true;
    Label31 = label(home, "Label31", "Total space freed up this session:", 12, statusTop + 20, 232, 14, true);
    lblTotalNow = label(home, "lblTotalNow", "0 MB", 248, statusTop + 20, 200);
    Label17 = label(home, "Label17", "Total space freed up so far:", 12, statusTop + 40, 232, 14, true);
    lblTotalFree = label(home, "lblTotalFree", "0 MB", 248, statusTop + 40, 200);
    for (TLabel* l : {Label16, lblCurrentItem, Label31, lblTotalNow, Label17, lblTotalFree})
        l->Anchors = akLeft | akBottom | (l == lblCurrentItem ? unsigned(akRight) : 0u);
    btnModes = button(home, "btnModes", "Modes", 12, bottom, 90, nullptr);
    btnModes->Anchors = akLeft | akBottom;
    // Analyze starts at 541 + 12 - 250 = 303 and Perform Cleanup at 433. The latter ends at 553,
    // the page's right margin.
    btnAnalyze = button(home, "btnAnalyze", "Analyze", W + 12 - 250, bottom, 120, [this] { btnAnalyzeClick(); });
    btnQuickClean = button(home, "btnQuickClean", "Perform Cleanup", W + 12 - 120, bottom, 120,
                           [this] { btnQuickCleanClick(); });
    btnAnalyze->Anchors = btnQuickClean->Anchors = akRight | akBottom;

    // Page 1, Settings.
    TPanel* settings = pages[1];
    label(settings, "Label1", "Please place a checkmark next to each option by clicking it, to activate it:", 12, 76,
          W, 14, true);
    // colW = (541 - 10) / 2 = 265, and the right column starts at 12 + 265 + 10 = 287.
    const int colW = (W - 10) / 2;
    const int right = 12 + colW + 10;
    // Two columns of frames, each as high as its rows.
    using enum TOptionGroupId;
    // Counts only the check rows of a group, the same rows that checks() places. Each frame's
    // height therefore fits its boxes.
    auto rows = [](TOptionGroupId group) {
        const std::vector<const TOptionRow*> all = OptionRows(group);
        return int(std::count_if(all.begin(), all.end(), [](const TOptionRow* row) { return row->Kind == TOptionKind::Check; }));
    };
    // A frame is rows × 18 + 26 high, and its boxes start 20 below its top. The next frame starts
    // 34 below the last row, leaving an 8-pixel gap. Example: 9 rows give a frame 188 high and
    // imTop = 96 + 162 + 34 = 292.
    frame(settings, BrowserSettings, 12, 96, colW, rows(BrowserSettings) * kRow + 26);
    checks(settings, BrowserSettings, 22, 116, 1, colW - 16);
    const int imTop = 96 + rows(BrowserSettings) * kRow + 34, generalTop = imTop + rows(Messengers) * kRow + 34;
    frame(settings, Messengers, 12, imTop, colW, rows(Messengers) * kRow + 26);
    checks(settings, Messengers, 22, imTop + 20, 1, colW - 16);
    frame(settings, General, 12, generalTop, colW, rows(General) * kRow + 26);
    checks(settings, General, 22, generalTop + 20, 1, colW - 16);
    frame(settings, SystemSettings, right, 96, colW, rows(SystemSettings) * kRow + 26);
    checks(settings, SystemSettings, right + 10, 116, 1, colW - 16);
    const int browsersTop = 96 + rows(SystemSettings) * kRow + 34;
    // Two columns, the first filled first: the browsers of old on the left, today's on the right
    // (their names are shorter).
    const std::vector<const TOptionRow*> browsers = OptionRows(Browsers);
    // browserRows is the rows of column 0, rounded up. Example: 10 browsers give 5 rows, so i =
    // 0..4 fill the left column and i = 5..9 the right. The left boxes are 128 wide, and the right
    // ones 265 - 16 - 134 = 115.
    const int browserRows = (int(browsers.size()) + 1) / 2, firstColumn = 134;
    frame(settings, Browsers, right, browsersTop, colW, browserRows * kRow + 26);
    for (int i = 0; i < int(browsers.size()); ++i) {
        const int column = i / browserRows;
        checkBox(settings, *browsers[i], right + 10 + column * firstColumn, browsersTop + 20 + (i % browserRows) * kRow,
                 column ? colW - 16 - firstColumn : firstColumn - 6);
    }
    // "Keep..." on the row of "Clear cookies", wherever the box's group puts it, at the frame's
    // right edge; the box yields it room.
    constexpr int kKeepWidth = 64;
    btnKeepCookies = button(settings, "btnKeepCookies", "Keep...", 12 + colW - 8 - kKeepWidth,
                            chkClearCookies->Top() - 1, kKeepWidth, [this] { btnKeepCookiesClick(); });
    btnKeepCookies->SetHeight(18);
    btnKeepCookies->SetHint("Choose the sites whose cookies stay when cookies are cleared, in every browser");
    // The box shrinks to 265 - 16 - 64 - 6 = 179 pixels so that it ends 6 pixels before the
    // Keep... button.
    chkClearCookies->SetWidth(colW - 16 - kKeepWidth - 6);
    KeepCookies = Make<TListBox>(settings);
    KeepCookies->Name = "KeepCookies";
    // KeepCookies is hidden, but it holds the stored list that the Keep... dialog edits.
    KeepCookies->SetVisible(false);
    btnSelectAll = button(settings, "btnSelectAll", "Select All", 12, bottom, 110, [this] { btnSelectAllClick(); });
    btnUnselectAll = button(settings, "btnUnselectAll", "Unselect All", 130, bottom, 110, [this] { btnUnselectAllClick(); });
    // Both reach beyond the page: the boxes of other pages that they set are named.
    std::string elsewhere;
    // Appends one clause per SelectAll row whose group lies on another page. Example: a boss-key
    // row on the Advanced page adds ", and "<its caption>" on the Advanced page" to both hints.
    for (const TOptionRow& row : OptionTable())
        if (row.SelectAll && OptionGroup(row.Group).Page != TOptionPageId::Settings)
            elsewhere += ", and \"" + std::string(row.Caption) + "\" on the " +
                         std::string(OptionPage(OptionGroup(row.Group).Page).Name) + " page";
    btnSelectAll->SetHint("Check every box of this page" + elsewhere);
    btnUnselectAll->SetHint("Uncheck every box of this page" + elsewhere);

    // Page 2, File Shredder.
    TPanel* shredder = pages[2];
    Label18 = label(shredder, "Label18", "Please select how to delete the files and directories:", 12, 80, W, 14, true);
    // OptionRow finds a row by its key, and the button's caption and default come from that row.
    radioNormalDelete = radio(shredder, OptionRow("radioNormalDelete"), 24, 100, 130);
    radioSecureErase = radio(shredder, OptionRow("radioSecureErase"), 160, 100, 120);
    lblCurrent = label(shredder, "lblCurrent", "(currently selected 3 passes for each file)", 290, 101, W - 280);
    Label19 = label(shredder, "Label19", "Choose how secure you would like the deletion to be:", 12, 128, W, 14, true);
    const TOptionRow& erase = OptionRow("trackEraseLevel");
    trackEraseLevel = Make<TTrackBar>(shredder);
    trackEraseLevel->Name = std::string(erase.Key);
    // The slider's range and start position come from the table's trackEraseLevel row, not from
    // these labels.
    trackEraseLevel->SetRange(erase.Min, erase.Max);
    trackEraseLevel->SetPosition(erase.Default);
    trackEraseLevel->SetBounds(12, 146, W, 30);
    trackEraseLevel->OnChange = [this] { trackEraseLevelChange(); };
    Label20 = label(shredder, "Label20", "3 passes for each file", 12, 178, 160);
    Label28 = label(shredder, "Label28", "19 passes for each file", 12 + W / 2 - 70, 178, 140);
    Label28->Centered = true;
    Label21 = label(shredder, "Label21", "35 passes for each file", 12 + W - 160, 178, 160);
    radioNormalDelete->OnClick = radioSecureErase->OnClick = [this] { radioDeleteMethodClick(); };
    // Called once now so that the slider's enabled state matches whichever radio button the table
    // made the default.
    radioDeleteMethodClick();
    // listW = 541 - 150 = 391. The buttons beside the lists start at 413 and end at 543.
    const int listW = W - 150;
    Label22 = label(shredder, "Label22", "Choose the files to erase:", 12, 204, W, 14, true);
    FilesToErase = Make<TListBox>(shredder);
    FilesToErase->Name = "FilesToErase";
    FilesToErase->SetBounds(12, 222, listW, 112);
    // The comma operator runs the removal and then yields true, so Delete is reported as used.
    // Every other key returns false and reaches the list.
    FilesToErase->OnKeyDown = [this](WORD key) { return key == VK_DELETE && (btnRemoveClick(), true); };
    btnAdd = button(shredder, "btnAdd", "Add", listW + 22, 222, 130, [this] { btnAddClick(); });
    btnRemove = button(shredder, "btnRemove", "Remove from List", listW + 22, 252, 130, [this] { btnRemoveClick(); });
    btnRemoveAll =
        button(shredder, "btnRemoveAll", "Remove All from List", listW + 22, 282, 130, [this] { btnRemoveAllClick(); });
    Label23 = label(shredder, "Label23", "Choose the directories to erase:", 12, 344, W, 14, true);
    DirectoriesToErase = Make<TListBox>(shredder);
    DirectoriesToErase->Name = "DirectoriesToErase";
    DirectoriesToErase->SetBounds(12, 362, listW, 112);
    DirectoriesToErase->OnKeyDown = [this](WORD key) { return key == VK_DELETE && (btnRemoveDirClick(), true); };
    btnAddDir = button(shredder, "btnAddDir", "Add", listW + 22, 362, 130, [this] { btnAddDirClick(); });
    btnRemoveDir =
        button(shredder, "btnRemoveDir", "Remove from List", listW + 22, 392, 130, [this] { btnRemoveDirClick(); });
    btnRemoveAllDir = button(shredder, "btnRemoveAllDir", "Remove All from List", listW + 22, 422, 130,
                             [this] { btnRemoveAllDirClick(); });
    // Under the lists it works on, at the page's foot like the other pages' run buttons. It takes
    // its access key after the page's others have theirs, which stay as they were.
    btnShredNow = button(shredder, "btnShredNow", "Shred Now", listW + 22, bottom, 130, [this] { btnShredNowClick(); });
    // button() pushed Shred Now last into keyedButtons, so pop_back takes it off that list. Moving
    // it to keyed makes it choose after the page's buttons and radio buttons.
    keyedButtons[shredder].pop_back();
    keyed[shredder].push_back(btnShredNow);
    btnShredNow->SetHint("Shred the files and folders listed on this page now, by the method chosen above; nothing "
                         "else is removed (the options of the Settings page do not apply)");

    // Page 3, Advanced.
    TPanel* advanced = pages[3];
    // halfW = (541 - 24) / 2 = 258, the column width of the two-column frames.
    const int halfW = (W - 24) / 2;
    // Rows are the check rows halved and rounded up. Example: 7 hotkey boxes give 4 rows, so
    // startupTop = 80 + 72 + 40 = 192.
    const int hotkeyRows = (rows(Hotkeys) + 1) / 2, startupTop = 80 + hotkeyRows * kRow + 40;
    frame(advanced, Hotkeys, 12, 80, W, hotkeyRows * kRow + 30);
    checks(advanced, Hotkeys, 24, 102, 2, halfW);
    const int startupRows = (rows(Startup) + 1) / 2;
    frame(advanced, Startup, 12, startupTop, W, startupRows * kRow + 30);
    checks(advanced, Startup, 24, startupTop + 22, 2, halfW);
    const int schedTop = startupTop + startupRows * kRow + 40;
    // A fixed height of four rows (the schedule check box and three radio buttons): 4 × 18 + 32 =
    // 104.
    frame(advanced, Schedule, 12, schedTop, W, 4 * kRow + 32);
    checkBox(advanced, OptionRow("chkScheduledCleaning"), 24, schedTop + 20, 250);
    radioOnceDay = radio(advanced, OptionRow("radioOnceDay"), 44, schedTop + 20 + kRow, 260);
    radioOnceHour = radio(advanced, OptionRow("radioOnceHour"), 44, schedTop + 20 + 2 * kRow, 260);
    // The number field follows its radio button, which ends where its caption does: a button over
    // the field would take its clicks.
    const int minutesTop = schedTop + 20 + 3 * kRow;
    const TOptionRow& onceMinutes = OptionRow("radioOnceMinutes");
    // The measured width makes the radio button end at its caption, and the spin edit starts 4
    // pixels after it.
    const int onceMinutesW = RadioWidth(std::string(onceMinutes.Caption));
    radioOnceMinutes = radio(advanced, onceMinutes, 44, minutesTop, onceMinutesW);
    const TOptionRow& minutes = OptionRow("editCleanMinutes");
    editCleanMinutes = Make<TSpinEdit>(advanced);
    editCleanMinutes->Name = std::string(minutes.Key);
    editCleanMinutes->MinValue = minutes.Min;
    editCleanMinutes->MaxValue = minutes.Max;
    // INT_MAX / 60000 = 35791. Any allowed number of minutes times 60000 milliseconds then fits an
    // int timer interval.
    static_assert(option_table::Find("editCleanMinutes")->Max == INT_MAX / 60000,
                  "the schedule's minutes reach the longest interval a timer takes");
    editCleanMinutes->SetBounds(44 + onceMinutesW + 4, minutesTop - 2, 72, 20);
    editCleanMinutes->SetValue(minutes.Default);
    // Shows what was typed, the allowed range and the value kept, which is Value() at the time of
    // the refusal.
    editCleanMinutes->OnRefused = [this](const std::string& typed) {
        Application->MessageDlg("\"" + typed + "\" is not a number of minutes from 1 to " +
                                    std::to_string(editCleanMinutes->MaxValue) +
                                    " (the longest interval the schedule takes). The schedule keeps " +
                                    std::to_string(editCleanMinutes->Value()) + " minutes.",
                                "Kelvaro", MB_OK | MB_ICONWARNING);
    };
    // The unit label is placed 6 pixels after the spin edit's measured right edge, so it moves
    // with the measured width.
    label(advanced, "lblCleanMinutes", std::string(minutes.Unit).c_str(), editCleanMinutes->Left() + editCleanMinutes->Width() + 6,
          minutesTop + 1, 80);
    // The Never remove list fills the rest of the page; like the page's other groups it keeps its size.
    const int keepTop = schedTop + 4 * kRow + 42, keepListW = W - 24 - 150;
    // The frame ends at bottom + 25 = 511, level with the lower edge of the other pages' foot
    // buttons.
    frame(advanced, Kept, 12, keepTop, W, bottom + 25 - keepTop);
    NeverRemove = Make<TListBox>(advanced);
    NeverRemove->Name = "NeverRemove";
    NeverRemove->SetBounds(24, keepTop + 20, keepListW, bottom + 25 - keepTop - 32);
    NeverRemove->OnKeyDown = [this](WORD key) { return key == VK_DELETE && (btnNeverRemoveDeleteClick(), true); };
    btnNeverRemoveAddFile = button(advanced, "btnNeverRemoveAddFile", "Add File...", keepListW + 34, keepTop + 20, 130,
                                   [this] { btnNeverRemoveAddFileClick(); });
    btnNeverRemoveAddFolder = button(advanced, "btnNeverRemoveAddFolder", "Add Folder...", keepListW + 34, keepTop + 50,
                                     130, [this] { btnNeverRemoveAddFolderClick(); });
    btnNeverRemoveDelete = button(advanced, "btnNeverRemoveDelete", "Remove from List", keepListW + 34, keepTop + 80,
                                  130, [this] { btnNeverRemoveDeleteClick(); });
    // The timer is made without a parent, with a 1-second interval, and starts disabled.
    ScheduleTimer = Make<TTimer>();
    ScheduleTimer->Name = "ScheduleTimer";
    ScheduleTimer->SetEnabled(false);
    ScheduleTimer->SetInterval(1000);

    // Page 4, Internet E-Mail Support.
    TPanel* mail = pages[4];
    EmailAccounts = Make<TListView>(mail);
    EmailAccounts->Name = "EmailAccounts";
    // The columns are 270 and 246 pixels. Column 1, Provider, takes up any extra width.
    EmailAccounts->Columns = {{"E-Mail Account", W / 2}, {"Provider", W / 2 - 24}};
    EmailAccounts->RowSelect = true;
    EmailAccounts->StretchColumn = 1;
    EmailAccounts->SetBounds(12, 94, W, bottom - 94 - 10);
    EmailAccounts->Anchors = akLeft | akTop | akRight | akBottom;
    // Four buttons share the list's width: the last one ends where the list does.
    const int accountGap = 8, accountW = (W - 3 * accountGap) / 4;
    int x = 12;
    for (auto [member, name, caption] : {std::tuple{&TMainForm::btnAddAccount, "btnAddAccount", "Add Account"},
                                          std::tuple{&TMainForm::btnEditAccount, "btnEditAccount", "Edit Account"},
                                          std::tuple{&TMainForm::btnRemoveAccount, "btnRemoveAccount", "Remove Account"},
                                          std::tuple{&TMainForm::btnRemoveAllAccounts, "btnRemoveAllAccounts",
                                                     "Remove All Accounts"}}) {
        // The last button is pinned to 12 + 541 - 129 = 424 instead of the running 423, so it ends
        // exactly at 553, the list's right edge.
        if (member == &TMainForm::btnRemoveAllAccounts)
            x = 12 + W - accountW;
        // These buttons get no handler here; FormCreate wraps their OnClick with a settings save.
        this->*member = button(mail, name, caption, x, bottom, accountW, nullptr);
        (this->*member)->Anchors = akLeft | akBottom;
        x += accountW + accountGap;
    }
    WB = Make<TPanel>(mail);
    WB->Name = "WB";
    // The panel is placed far off-screen at (-5000, -5000), so it exists with a size but is never
    // seen.
    WB->SetBounds(-5000, -5000, 300, 150);

    // Page 5, Additional Plugins.
    TPanel* plugins = pages[5];
    label(plugins, "Label24", "Check the items you would also like removed when cleaning starts:", 12, 80, W, 14, true);
    Plugins = Make<TCheckListBox>(plugins);
    Plugins->Name = "Plugins";
    Plugins->SetBounds(12, 98, W, 200);
    label(plugins, "Label25", "Additional plugin information:", 12, 308, W, 14, true);
    PluginInfo = Make<TMemo>(plugins);
    PluginInfo->Name = "PluginInfo";
    PluginInfo->SetCaption("No plugin selected. Please select a plugin from the list at the top.");
    // PluginInfo fills from 326 to 12 pixels above the foot buttons: 486 - 326 - 12 = 148 high.
    PluginInfo->SetBounds(12, 326, W, bottom - 326 - 12);
    btnSelectAllPlugins = button(plugins, "btnSelectAllPlugins", "Select All", 12, bottom, 110, nullptr);
    btnDeselectAllPlugins = button(plugins, "btnDeselectAllPlugins", "Deselect All", 130, bottom, 110, nullptr);
    btnDownloadMorePlugins =
        button(plugins, "btnDownloadMorePlugins", "Download More Plugins...", W + 12 - 180, bottom, 180, nullptr);

    // What a larger window gives the pages: lists and texts widen (the last list of a page also
    // grows downwards), buttons keep to the edges they stand at.
    const unsigned kWide = akLeft | akTop | akRight, kRightButton = akTop | akRight;
    for (TControl* c : std::initializer_list<TControl*>{trackEraseLevel, lblCurrent, FilesToErase})
        c->Anchors = kWide;
    Label21->Anchors = kRightButton;
    for (TButton* b : {btnAdd, btnRemove, btnRemoveAll, btnAddDir, btnRemoveDir, btnRemoveAllDir})
        b->Anchors = kRightButton;
    btnShredNow->Anchors = akRight | akBottom;
    // The directory list is the shredder page's last list, so it alone also grows downwards.
    DirectoriesToErase->Anchors = kWide | akBottom;
    for (TButton* b : {btnSelectAll, btnUnselectAll, btnSelectAllPlugins, btnDeselectAllPlugins})
        b->Anchors = akLeft | akBottom;
    btnDownloadMorePlugins->Anchors = akRight | akBottom;
    Plugins->Anchors = kWide | akBottom;
    PluginInfo->Anchors = akLeft | akRight | akBottom;
    // Label25 was never stored in a member, so it is found by its Name and kept above PluginInfo
    // at the bottom.
    for (TControl* c : plugins->Controls())
        if (c->Name == "Label25")
            c->Anchors = akLeft | akBottom;

    // Access keys, page by page; the fixed parts have none (the image buttons have no caption).
    for (TPanel* page : pages) {
        // Each page starts with no letters used, so the same letter can serve on different pages.
        // The buttons choose before the check boxes and radio buttons.
        std::string used;
        AssignAccessKeys(keyedButtons[page], used);
        AssignAccessKeys(keyed[page], used);
    }
    // The navigation bar has the focus when the window first shows.
    ActiveControl = NavigationBar;
}
