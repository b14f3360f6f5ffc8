/*
 * Records the HTML source in source_ as the DTM_ messages pass through, then hands each of them on
 * to Window::WindowProc so that the control still receives it.
 */
#include "app/study/definition_pane.h"

#include <cstring>

#include "app/pages/page_messages.h"
#include "platform/html/html_messages.h"
#include "platform/sys/file_system.h"

namespace {

void AppendUtf8(std::string* out, const char16_t* s) {
  *out += ToUtf8(std::u16string_view(s));
}

}  // namespace

DefinitionPane::~DefinitionPane() { DestroyWindow(this); }

LRESULT DefinitionPane::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_EDIT_COPY) return 0;
      break;
    case DTM_CLEAR:
      source_.clear();
      break;
    case DTM_ADDTEXT:
      // A null piece adds nothing to the record, but its message is still passed on.
      if (lParam) source_ += reinterpret_cast<const char*>(lParam);
      break;
    case DTM_ADDTEXTW:
      if (lParam) AppendUtf8(&source_, reinterpret_cast<const char16_t*>(lParam));
      break;
    default:
      break;
  }
  return Window::WindowProc(msg, wParam, lParam);
}
