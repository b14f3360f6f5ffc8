#pragma once
// The program's string table and its other resources, registered once at
// start-up; every message and label of the program is read from them by
// number.

#include <cstdint>
#include <string>

// String numbers the program refers to by name.
constexpr uint32_t IDS_SUPPORT_CONTACT = 65060;  // the address support messages name

// Registers the string table, the bitmaps and the interface resources
// (ui_resources.h) with the platform. Returns
// false when a table is refused (a programming error: a duplicate number).
[[nodiscard]] bool RegisterProgramResources();

// The text of string resource id as a string of its own (at most 999
// characters; empty for an unknown id).
std::u16string LoadText(uint32_t id);
