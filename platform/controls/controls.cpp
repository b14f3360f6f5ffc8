/*
 * Binds the name of each built-in control class to the procedure that handles its messages.
 */
#include "platform/controls/controls.h"

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/combo_list.h"
#include "platform/controls/dialog.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tab_control.h"

// Declared by hand, so its parameters must match the definition's or the program does not link.
LRESULT MessageBoxProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);

bool RegisterControlClasses() {
  RegisterWindowClass(kStaticClass, StaticProc);
  RegisterWindowClass(kButtonClass, ButtonProc);
  RegisterWindowClass(u"MessageBox", MessageBoxProc);
  RegisterWindowClass(kEditClass, EditProc);
  RegisterWindowClass(kComboBoxClass, ComboBoxProc);
  RegisterWindowClass(kComboListClass, ComboListProc);
  RegisterWindowClass(kTabControlClass, TabControlProc);
  RegisterWindowClass(kDialogClass, DialogProc);
  // The result gives kRegistered a value, which is how the call gets run before main.
  return true;
}
