#include "platform/controls/controls.h"

#include "platform/controls/button.h"
#include "platform/controls/static_control.h"

LRESULT MessageBoxProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);

bool RegisterControlClasses() {
  RegisterWindowClass(kStaticClass, StaticProc);
  RegisterWindowClass(kButtonClass, ButtonProc);
  RegisterWindowClass(u"MessageBox", MessageBoxProc);
  return true;
}
