#pragma once
// The About box: the program's name, its version, its copyright and where its help is (from the
// version resource). Escape or OK closes it.

#include <string>

#include "ui/Controls.h"

class TAboutForm : public ui::TForm {
public:
    // Shown over the window `over` (the main window).
    TAboutForm(ui::TComponent* owner, ui::TForm* over);

    ui::TLabel *lblName, *lblVersion, *lblLicence, *lblSource;
    ui::TButton* btnOK;

    // A text of the version resource of the file at path: "FileVersion" gives "1.0.0" from the
    // fixed part; other names ("LegalCopyright", "Comments") from the string table. Empty when the
    // file has no such resource.
    static std::string VersionText(const std::string& path, const std::string& name = "FileVersion");
};
