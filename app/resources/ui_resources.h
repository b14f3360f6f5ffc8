#pragma once
// The program's menus, command-bar description, tool buttons, accelerators
// and dialog templates, registered with the platform by number.

#include <cstdint>

#include "platform/gfx/bitmap.h"

// Resource numbers.
constexpr int kMainResource = 128;     // document string, menu, menu bar, tools, keys, icon
constexpr int kAboutDialogId = 100;
constexpr int kGoalDialogId = 151;
constexpr int kTipsDialogId = 160;

// Registers menu 128, its menu-bar description, tool buttons 128,
// accelerators 128 and the dialog templates, and makes dialogs take their
// pictures and icons from the program's bitmaps. False when the platform
// refuses one (a programming error).
[[nodiscard]] bool RegisterInterfaceResources();

// The dialogs' picture loader: icon resource id (the program's icon) or
// bitmap resource id as a new bitmap, or null when there is none.
HBITMAP LoadResourceImage(bool icon, int id);
