#pragma once
// The built-in control classes: "STATIC", "BUTTON", "EDIT", "COMBOBOX" (with
// its drop-down list), "SysTabControl32" (static_control.h, button.h,
// edit.h, combo_box.h, tab_control.h), the message box (message_box.h) and
// dialogs built from templates (dialog.h).
//
// RegisterControlClasses registers their class procedures; it may be called
// any number of times. Every file that includes a control header registers
// them before main runs, so code that creates controls through one of these
// headers needs no call of its own.

// Registers every built-in control class (and the message box's and the
// dialogs' classes). Returns true.
bool RegisterControlClasses();

namespace controls_detail {
inline const bool kRegistered = RegisterControlClasses();
}  // namespace controls_detail
