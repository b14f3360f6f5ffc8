#include "app/shell/html_setup.h"

#include "platform/html/html_control.h"

// The control does not need the program's instance handle.
bool InitialiseHtmlControl() { return InitHtmlControl(nullptr); }
