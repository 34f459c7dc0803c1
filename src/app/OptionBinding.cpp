// The options bound to the window's controls: the run's values follow every change of a check
// box, radio button or the passes slider at once, and a run takes all of them as it starts.
#include "app/Main.h"
#include "app/Settings.h"

TOptions TMainForm::OptionsShown()
{
    TOptions options;
    for (const TStoredProp& prop : StoredProps()) {
        const std::string& name = prop.Control(*this).Name;
        const TPropValue value = prop.Get(*this);
        if (const bool* b = std::get_if<bool>(&value))
            options.SetChecked(name, *b);
        else if (const int* n = std::get_if<int>(&value))
            options.SetNumber(name, *n);
        else if (const auto* items = std::get_if<std::vector<std::string>>(&value))
            options.SetItems(name, *items);
    }
    return options;
}

void TMainForm::BindOptions()
{
    Options = OptionsShown();
    for (const TStoredProp& prop : StoredProps()) {
        ui::TComponent& control = prop.Control(*this);
        if (auto* button = dynamic_cast<ui::TButtonControl*>(&control)) {
            button->OnStateChange = [this, button] { Options.SetChecked(button->Name, button->Checked()); };
        } else if (auto* slider = dynamic_cast<ui::TTrackBar*>(&control)) {
            slider->OnChange = [this, slider, shown = std::move(slider->OnChange)] {
                Options.SetNumber(slider->Name, slider->Position());
                if (shown)
                    shown();
            };
        }
    }
}
