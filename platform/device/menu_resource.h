#pragma once
// Menus, menu bars and rows of tool buttons, registered by resource number
// and read by the command bar.
//
// A menu is a list of popups, each a list of items; an item carries a
// command number and a text ("&" marks the underlined letter), or is a
// separator. A menu-bar description names the drop-down buttons of the bar:
// each has a command number, a label taken from the string table and the
// index of the popup it opens. A tool-bar description names a bitmap
// resource holding one image per button, side by side, and the command of
// each button in image order.
//
// Registering copies the description. A number registered again is
// replaced.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t MF_STRING = 0x0000;
constexpr uint32_t MF_GRAYED = 0x0001;
constexpr uint32_t MF_SEPARATOR = 0x0800;

struct MenuItemTemplate {
  uint32_t command = 0;
  std::u16string text;
  uint32_t flags = MF_STRING;
};

struct PopupTemplate {
  std::u16string text;
  std::vector<MenuItemTemplate> items;
};

struct MenuTemplate {
  std::vector<PopupTemplate> popups;
};

struct MenuBarButton {
  uint32_t command = 0;
  uint32_t labelString = 0;  // string resource of the label
  int popup = 0;             // index into the menu's popups
  bool enabled = true;
};

struct MenuBarTemplate {
  int menuId = 0;  // the menu whose popups the buttons open
  std::vector<MenuBarButton> buttons;
};

struct ToolBarTemplate {
  int bitmapId = 0;
  int imageWidth = 16;
  int imageHeight = 16;
  std::vector<uint32_t> commands;  // one per image, in image order
};

// False for a template that refers past itself (a menu-bar button whose
// popup index is negative, an item that is neither separator nor command).
bool RegisterMenu(int id, const MenuTemplate& menu);
bool RegisterMenuBar(int id, const MenuBarTemplate& bar);
// False for image sizes below 1 or no buttons.
bool RegisterToolBar(int id, const ToolBarTemplate& tools);

// The registered description, or null.
const MenuTemplate* FindMenu(int id);
const MenuBarTemplate* FindMenuBar(int id);
const ToolBarTemplate* FindToolBar(int id);

// Forgets every menu, menu bar and tool bar (for tests).
void ResetMenuResources();
