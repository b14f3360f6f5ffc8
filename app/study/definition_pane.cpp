#include "app/study/definition_pane.h"

#include <cstring>

#include "app/lookup/page_messages.h"
#include "platform/html/html_messages.h"

namespace {

void AppendUtf8(std::string* out, const char16_t* s) {
  for (; *s; ++s) {
    uint32_t c = *s;
    if (c >= 0xD800 && c < 0xDC00 && s[1] >= 0xDC00 && s[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
      ++s;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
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
