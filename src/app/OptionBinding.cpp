// The options bound to the window's controls: the run's values follow every change of a check
// box, radio button or the passes slider at once, and a run takes all of them as it starts
// (CurrentOptions).
#include "app/Main.h"
#include "app/Settings.h"

void TMainForm::BindOptions()
{
    run_.Options = CurrentOptions();
    for (const TStoredProp& prop : StoredProps()) {
        if (!prop.Option)
            continue;
        ui::TComponent& control = prop.Control(*this);
        if (auto* button = dynamic_cast<ui::TButtonControl*>(&control)) {
            button->OnStateChange = [this, button] { run_.Options.SetChecked(button->Name, button->Checked()); };
        } else if (auto* slider = dynamic_cast<ui::TTrackBar*>(&control)) {
            slider->OnChange = [this, slider, shown = std::move(slider->OnChange)] {
                run_.Options.SetNumber(slider->Name, slider->Position());
                if (shown)
                    shown();
            };
        }
    }
}
