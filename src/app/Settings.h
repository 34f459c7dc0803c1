#pragma once
// The stored properties of the options file: one row per property of a control of the main
// window, walked in order by the options save and the options restore (app/Settings.cpp).

#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/Main.h"

// A property's value: Checked / Enabled; Position, Value, Interval, Tag; Caption; Items.
using TPropValue = std::variant<bool, int, std::string, std::vector<std::string>>;

struct TStoredProp {
    const char* Property;                   // "Checked", "Items", ...
    ui::TComponent& (*Control)(TMainForm&); // the control, through its member of the window
    TPropValue (*Get)(TMainForm&);
    // Sets the value as a user's change would: click handling, sibling radio buttons, OnChange.
    void (*Set)(TMainForm&, const TPropValue&);

    // The key in the options file: control name + "_" + property ("chkClearCookies_Checked");
    // a list property has the section "Settings." + key of its own ("Settings.FilesToErase_Items").
    std::string Key(TMainForm& form) const { return Control(form).Name + "_" + Property; }
};

// The 59 stored properties, in the order in which they are saved and restored.
std::span<const TStoredProp> StoredProps();
