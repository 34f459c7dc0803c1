/*
 * Builds the About box and reads texts for it from the running program's own version resource.
 * VersionText handles both the fixed numeric version and named strings from the resource's string
 * table. The constructor calls it three times and uses a built-in text wherever a result comes
 * back empty.
 */
#include "app/About.h"

#include <vector>

#include "app/Main.h"

using namespace ui;

std::string TAboutForm::VersionText(const std::string& path, const std::string& name)
{
    // Receives a value that is not needed; only the returned size matters, and a size of zero
    // means the file has no version resource.
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
    if (!size)
        return "";
    std::vector<char> data(size);
    if (!GetFileVersionInfoA(path.c_str(), 0, size, data.data()))
        return "";
    void* value = nullptr;
    UINT length = 0;
    if (name == "FileVersion") {
        // The fixed part must be at least a whole VS_FIXEDFILEINFO before it is read.
        if (!VerQueryValueA(data.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
            return "";
        const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
        // Only major.minor.build are shown. For example, dwFileVersionMS 0x00010002 and
        // dwFileVersionLS 0x00030004 give "1.2.3"; the low word of dwFileVersionLS is dropped.
        return std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) +
               "." + std::to_string(HIWORD(fixed->dwFileVersionLS));
    }
    // The first language of the string table.
    struct Translation {
        WORD language, codePage;
    };
    if (!VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &value, &length) || length < sizeof(Translation))
        return "";
    const auto* t = static_cast<const Translation*>(value);
    char key[96];
    // The key is the first translation as eight hex digits, then the name. For example, language
    // 0x0409 and code page 0x04b0 with "Comments" give \StringFileInfo\040904b0\Comments.
    wsprintfA(key, "\\StringFileInfo\\%04x%04x\\%s", t->language, t->codePage, name.c_str());
    if (!VerQueryValueA(data.data(), key, &value, &length) || length == 0)
        return "";
    return std::string(static_cast<const char*>(value));
}

TAboutForm::TAboutForm(TComponent* owner, TForm* over) : TForm(owner)
{
    Name = "AboutForm";
    SetCaption("About Kelvaro");
    ToolWindow = true;
    Position(false);
    CenterOnOwner = true;
    OwnerWindow = over;
    SetSize(360, 200);
    // The minimum size matches the initial size, so the box can grow but never shrink below its
    // layout.
    MinWidth = 360;
    MinHeight = 200;

    const std::string exe = platform::ExePath();
    const std::string version = VersionText(exe);
    // Every label shares the left edge at 16 and the width of 320; only its top, height and weight
    // differ.
    auto label = [this](const char* name, const std::string& caption, int y, int h, bool bold = false) {
        auto* l = Make<TLabel>(this);
        l->Name = name;
        l->SetCaption(caption);
        l->SetBounds(16, y, 320, h);
        l->SetBold(bold);
        return l;
    };
    lblName = label("lblName", "Kelvaro", 14, 20);
    lblName->Heading = true;
    lblVersion = label("lblVersion", "Version " + (version.empty() ? std::string("unknown") : version), 40, 14);
    // What the version resource says (kelvaro.rc); these texts stand in where it has none. Both
    // name only what an installed copy has.
    const std::string licence = VersionText(exe, "LegalCopyright");
    lblLicence = label("lblLicence", licence.empty() ? "Copyright (C) the Kelvaro developers." : licence, 62, 30);
    const std::string source = VersionText(exe, "Comments");
    lblSource =
        label("lblSource", source.empty() ? "Help: Kelvaro.chm beside the program (F1, or the ? button)." : source, 96, 30);
    btnOK = Make<TButton>(this);
    btnOK->Name = "btnOK";
    btnOK->SetCaption("OK");
    btnOK->SetBounds(140, 134, 80, 25);
    btnOK->OnClick = [this] { Hide(); };
    // As CancelButton, OK also receives Escape, so both routes only hide the box.
    CancelButton = btnOK;
    ActiveControl = btnOK;
}
