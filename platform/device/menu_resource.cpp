/*
 * Keeps menus, menu bars and tool bars in three tables of one shared registry. Registering checks
 * a description, then stores a copy; a refused one leaves the earlier entry in place. The finders
 * return pointers into the tables.
 */
#include "platform/device/menu_resource.h"

#include <map>

namespace {

struct Registry {
  std::map<int, MenuTemplate> menus;
  std::map<int, MenuBarTemplate> bars;
  std::map<int, ToolBarTemplate> tools;
};

Registry& Get() {
  // Made on first use and never deleted, so it outlasts other static objects.
  static Registry* registry = new Registry();
  return *registry;
}

// The pointer stays good while other numbers are registered, sees the new content when its own
// number is replaced, and dangles after ResetMenuResources.
template <class T>
const T* Find(const std::map<int, T>& table, int id) {
  auto it = table.find(id);
  return it == table.end() ? nullptr : &it->second;
}

}  // namespace

bool RegisterMenu(int id, const MenuTemplate& menu) {
  for (const PopupTemplate& popup : menu.popups) {
    for (const MenuItemTemplate& item : popup.items) {
      if (!(item.flags & MF_SEPARATOR) && item.command == 0) return false;
    }
  }
  Get().menus[id] = menu;
  return true;
}

bool RegisterMenuBar(int id, const MenuBarTemplate& bar) {
  for (const MenuBarButton& button : bar.buttons) {
    if (button.popup < 0) return false;
  }
  Get().bars[id] = bar;
  return true;
}

bool RegisterToolBar(int id, const ToolBarTemplate& tools) {
  if (tools.imageWidth < 1 || tools.imageHeight < 1 || tools.commands.empty()) return false;
  Get().tools[id] = tools;
  return true;
}

const MenuTemplate* FindMenu(int id) { return Find(Get().menus, id); }
const MenuBarTemplate* FindMenuBar(int id) { return Find(Get().bars, id); }
const ToolBarTemplate* FindToolBar(int id) { return Find(Get().tools, id); }

void ResetMenuResources() {
  Get().menus.clear();
  Get().bars.clear();
  Get().tools.clear();
}
