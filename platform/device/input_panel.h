#pragma once
// The soft input panel: an on-screen keyboard kInputPanelHeight pixels high
// that rises above the command bar, and the shell's calls around it.
//
// Raising or lowering the panel sends the foreground window (device.h)
// WM_SETTINGCHANGE with wParam SPI_SETSIPINFO (0xE0) and lParam 0; a call
// that changes nothing sends nothing. While the panel is up it lies on top
// of every program window, from the visible desktop's bottom to the command
// bar, and a tap on one of its keys types into the focus window (or into the
// foreground window when nothing has the focus) as a hardware key would:
// WM_KEYDOWN, WM_CHAR, WM_KEYUP. Its shift key makes the next letter a
// capital.
//
// The visible desktop is the screen below the navigation bar that the panel
// leaves free: (0, 26, 240, 320) with the panel down, and
// (0, 26, 240, 214) with it up (the command bar below it is not counted
// then).

#include <cstdint>

#include "platform/gfx/geometry.h"
#include "platform/win/message.h"

constexpr UINT SPI_SETSIPINFO = 0xE0;
constexpr UINT SPI_GETSIPINFO = 0xE1;
constexpr uint32_t SIPF_OFF = 0x0;
constexpr uint32_t SIPF_ON = 0x1;

// The panel's state, 48 bytes. cbSize must be sizeof(SIPINFO).
struct SIPINFO {
  uint32_t cbSize = 0;
  uint32_t fdwFlags = 0;     // SIPF_ON while the panel is up
  RECT rcVisibleDesktop;     // screen coordinates
  RECT rcSipRect;            // where the panel is (or would be) on the screen
  uint32_t dwImDataSize = 0;  // no input method data is kept: always 0
  uint32_t imData = 0;        // reserved, 0
};
static_assert(sizeof(SIPINFO) == 48, "the panel's record is 48 bytes");

// The shell's record of a window's activation, kept by the program and
// handed to SHHandleWMSettingChange; zero-filled before first use.
struct SHACTIVATEINFO {
  uint32_t cbSize = 0;
  uint32_t lastChange = 0;  // the wParam of the last settings change handled
  uint32_t flags = 0;       // SIPF_ON when the panel was up at that change
};
static_assert(sizeof(SHACTIVATEINFO) == 12, "the activation record is 12 bytes");

// Raises (true) or lowers the panel. Returns true when the panel changed.
// Needs the chrome (InstallDeviceChrome); false without it.
bool SetInputPanel(bool up);
bool IsInputPanelUp();

// SPI_GETSIPINFO fills *info (a SIPINFO whose cbSize is 48); SPI_SETSIPINFO
// raises or lowers the panel after info's SIPF_ON bit. False for another
// action, a null record or a wrong cbSize (nothing is written then).
bool SHSipInfo(UINT action, UINT param, void* info, UINT winIni);

// The shell's part of a frame's WM_SETTINGCHANGE: keeps the frame on the
// work area (the panel lies above it; the program lays its content out from
// the visible desktop) and notes the change in *record. False for a dead
// frame or a null record.
bool SHHandleWMSettingChange(HWND frame, WPARAM wParam, LPARAM lParam, SHACTIVATEINFO* record);

// The panel's key at a point of its client area (for tests and drawing):
// the UTF-16 unit it types (0 for shift), or -1 where there is no key.
int InputPanelKeyAt(int x, int y);
// The client rectangle of the key that types ch (shift: 0); empty when no
// key does.
RECT InputPanelKeyRect(char16_t ch);

// The panel window's class procedure (registered by InstallDeviceChrome).
LRESULT InputPanelProc(class Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
