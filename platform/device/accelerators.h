#pragma once
// Accelerator tables: key combinations that become commands, registered by
// resource number.
//
// TranslateAccelerator looks a key press up in a table. The modifiers of a
// row must match the keys held down exactly (Ctrl+C does not fire for
// Ctrl+Shift+C); on a match the target gets WM_COMMAND with the row's
// command in the low half of wParam and 1 in the high half (the mark of an
// accelerator) and lParam 0, and the key press is consumed.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win/message.h"

// Modifier bits of a row; FVIRTKEY says the key is a virtual key code.
constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;

struct ACCEL {
  uint8_t fVirt = FVIRTKEY;
  uint16_t key = 0;  // virtual key code (letters in upper case)
  uint16_t cmd = 0;
};

// A registered table; null for none.
using HACCEL = const std::vector<ACCEL>*;

// Registers (or replaces) table id. False for a null table with rows.
bool RegisterAccelerators(int id, const ACCEL* rows, size_t count);
// The table registered under id, or null.
HACCEL LoadAccelerators(int id);

// For a WM_KEYDOWN of a key in the table with its modifiers held (GetKeyState
// of VK_CONTROL, VK_SHIFT, VK_MENU), sends target the row's command and
// returns true. False (nothing sent) for any other message or key, a null
// table or a dead target.
bool TranslateAccelerator(HWND target, HACCEL table, UINT msg, WPARAM wParam, LPARAM lParam);

// Forgets every table (for tests).
void ResetAccelerators();
