#pragma once
// The stored properties of the options file: one row per property of a control of the main
// window, walked in order by the options save and the options restore (app/Settings.cpp).

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/Main.h"
#include "run/OptionsFile.h"

// A property's value: Checked / Enabled; Position, Value, Interval, Tag; Caption; Items.
using TPropValue = TStoredValue;

// The rows are those of the option table (run/Options.def), options and the window's own state.
struct TStoredProp {
    const char* Property;                         // "Checked", "Items", ...
    ui::TComponent& (*Control)(const TMainForm&); // the control, through its member of the window
    TPropValue (*Get)(const TMainForm&);
    // Sets the value as a user's change would: click handling, sibling radio buttons, OnChange.
    void (*Set)(TMainForm&, const TPropValue&);
    const TOptionRow* Option; // the option the control holds; null for the window's own state

    // The key in the options file: control name + "_" + property ("chkClearCookies_Checked");
    // a list property has the section "Settings." + key of its own ("Settings.FilesToErase_Items").
    std::string Key(const TMainForm& form) const { return Control(form).Name + "_" + Property; }
};

// The 61 stored properties, in the order in which they are saved and restored.
std::span<const TStoredProp> StoredProps();
// The control of the window that holds the option; throws std::out_of_range for a row that is
// not the table's.
ui::TComponent& OptionControl(const TMainForm& form, const TOptionRow& option);
