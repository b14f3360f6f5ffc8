/*
 * Turns SPACE into a paging key, then sends accepted keys on to the definition's control.
 */
#include "app/pages/page_keys.h"

#include "platform/win/input.h"

bool ScrollDefinitionKey(HWND html, uint32_t key, LPARAM lParam) {
  // GetKeyState is negative while the key is down.
  if (key == VK_SPACE) key = GetKeyState(VK_SHIFT) < 0 ? VK_PRIOR : VK_NEXT;
  if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT) return false;
  SendMessage(html, WM_KEYDOWN, key, lParam);
  return true;
}
