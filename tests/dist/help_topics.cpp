// Lists the main window's pages, option groups and options, one per line, for the help test:
//   page <TAB> name
//   group <TAB> page <TAB> caption        (without the blanks and dots around it)
//   option <TAB> page <TAB> caption       (check boxes and radio buttons, without access keys)
#include <cstdio>
#include <string>

#include "app/Main.h"

namespace {

std::string Plain(const std::string& caption)
{
    std::string text;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    const size_t first = text.find_first_not_of(" .");
    const size_t last = text.find_last_not_of(" .");
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

} // namespace

int main()
{
    TMainForm form(TMainForm::TMode::Headless);
    for (int i = 0; i < form.Notebook->PageCount(); ++i) {
        const ui::TPanel* page = form.Notebook->Page(i);
        std::printf("page\t%s\n", page->Name.c_str());
        for (const ui::TControl* c : page->Controls()) {
            if (dynamic_cast<const ui::TGroupBox*>(c))
                std::printf("group\t%s\t%s\n", page->Name.c_str(), Plain(c->Caption()).c_str());
            else if (dynamic_cast<const ui::TCheckBox*>(c) || dynamic_cast<const ui::TRadioButton*>(c))
                std::printf("option\t%s\t%s\n", page->Name.c_str(), Plain(c->Caption()).c_str());
        }
    }
    return 0;
}
