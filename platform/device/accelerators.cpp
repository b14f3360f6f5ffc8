/*
 * Keeps key tables by id and turns a matching key press into a WM_COMMAND for a target window. A
 * table must be registered before LoadAccelerators can hand out a pointer to it for
 * TranslateAccelerator.
 */
#include "platform/device/accelerators.h"

#include <map>

#include "platform/win/input.h"
#include "platform/win/window.h"

namespace {

std::map<int, std::vector<ACCEL>>& Tables() {
  static auto* tables = new std::map<int, std::vector<ACCEL>>();
  return *tables;
}

bool Held(uint32_t key) { return GetKeyState(key) < 0; }

}  // namespace

bool RegisterAccelerators(int id, const ACCEL* rows, size_t count) {
  if (!rows && count > 0) return false;
  Tables()[id] = std::vector<ACCEL>(rows, rows + count);
  return true;
}

HACCEL LoadAccelerators(int id) {
  auto it = Tables().find(id);
  // Points into the map's own entry, so it stays valid when the id is registered again, but not
  // after ResetAccelerators.
  return it == Tables().end() ? nullptr : &it->second;
}

bool TranslateAccelerator(HWND target, HACCEL table, UINT msg, WPARAM wParam, LPARAM) {
  if (msg != WM_KEYDOWN || !table || !IsWindow(target)) return false;
  const uint8_t held = (Held(VK_CONTROL) ? FCONTROL : 0) | (Held(VK_SHIFT) ? FSHIFT : 0) |
                       (Held(VK_MENU) ? FALT : 0);
  for (const ACCEL& row : *table) {
    // FVIRTKEY is masked out of the comparison. Ctrl+Shift gives held 0x0C, which differs from a
    // Ctrl row's 0x08.
    const uint8_t wanted = row.fVirt & (FCONTROL | FSHIFT | FALT);
    if (row.key == wParam && wanted == held) {
      SendMessage(target, WM_COMMAND, MAKEWPARAM(row.cmd, 1), 0);
      return true;
    }
  }
  return false;
}

void ResetAccelerators() { Tables().clear(); }
