#pragma once
// Command targets: objects that take commands (WM_COMMAND numbers from menus,
// tool buttons and accelerators) through a command table.
//
// OnCmdMsg routes a command: a plain target offers it to its own handlers
// only; a view offers it to itself and then to its document; a frame offers
// it to its active view first, then to itself, then to the application.
// HandleCommand is a class's own handling: a derived class looks the command
// up in its table and passes what it does not handle to its base's
// HandleCommand, as in
//   const CommandEntry<GlossaView> GlossaView::kCommands[] = {
//       {57634, &GlossaView::OnCopy}, {32777, &GlossaView::OnTips}};
//   bool GlossaView::HandleCommand(UINT id, UINT code) {
//     if (DispatchCommandTable(this, kCommands, id)) return true;
//     return CView::HandleCommand(id, code);
//   }

#include <cstddef>

#include "platform/win/message.h"

// Notification codes of commands: the high half of WM_COMMAND's wParam.
constexpr UINT kMenuCommandCode = 0;
constexpr UINT kAcceleratorCommandCode = 1;

class CCmdTarget {
 public:
  virtual ~CCmdTarget() = default;
  // Routes the command; true when a handler took it.
  virtual bool OnCmdMsg(UINT id, UINT code) { return HandleCommand(id, code); }
  // The class's own handlers; true when one took the command.
  virtual bool HandleCommand(UINT id, UINT code) { return false; }
};

// One row of a command table.
template <class T>
struct CommandEntry {
  UINT id;
  void (T::*handler)();
};

// Calls the handler of id in table; false when the table does not hold it.
template <class T, size_t N>
bool DispatchCommandTable(T* self, const CommandEntry<T> (&table)[N], UINT id) {
  for (const CommandEntry<T>& entry : table) {
    if (entry.id == id) {
      (self->*entry.handler)();
      return true;
    }
  }
  return false;
}
