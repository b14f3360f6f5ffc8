#pragma once
// Names of the virtual keys of input.h, for scripts and the hosts that read
// them: the one table that ties a key's name to its code.
//
// A key name is a letter or a digit (its upper-case ASCII code), RETURN,
// BACK, TAB, ESCAPE, SPACE, DELETE, LEFT, RIGHT, UP, DOWN, HOME, END, or
// F1 ... F12. Modifier names: ctrl (or control), shift, alt.
// Names are case-insensitive.

#include <cstdint>
#include <string_view>

// The virtual key of a key name, or 0 for an unknown one (a modifier's name
// included: it is not a key of its own in a script).
uint32_t KeyCodeFromName(std::string_view name);
// The virtual key of a modifier name, or 0 for anything else.
uint32_t ModifierKeyFromName(std::string_view name);
