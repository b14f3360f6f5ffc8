/*
 * Keeps a copy of the HTML sent to the control and turns the control's selection into a dictionary
 * lookup. Text messages pass through WindowProc, which notes them in source_ before the base class
 * gets them. The copy command, the jump command and a double tap on bold text all go through
 * CopySelection; Jump then reads the clipboard back, trims the text and searches, and tells either
 * the parent or the main view's descendants about the result.
 */
#include "app/lookup/definition_view.h"

#include <cstring>

#include "app/document/document.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/controls/message_box.h"
#include "platform/fw/win_app.h"
#include "platform/html/html_content.h"
#include "platform/html/html_control.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/code_page.h"
#include "platform/win/queue.h"

namespace {


bool InSet(char16_t c, std::u16string_view set) {
  return set.find(c) != std::u16string_view::npos;
}

}  // namespace

// Both loops stop where the two ends meet, so text made only of trimmed characters gives an empty
// string. For "(margin)," begin moves to 1 and end falls from 9 to 7, which leaves the six letters
// between them.
std::u16string TrimJumpText(std::u16string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && InSet(text[begin], kJumpLeadingTrim)) ++begin;
  while (end > begin && InSet(text[end - 1], kJumpTrailingTrim)) --end;
  return std::u16string(text.substr(begin, end - begin));
}

namespace {

bool IsBodyBold(const PageContent& content, uint32_t offset) {
  if (offset >= content.text.size() || content.text[offset] == kLineBreak) return false;
  const uint16_t style = content.StyleAt(offset);
  if (style >= content.styles.size()) return false;
  const TextStyle& s = content.styles[style];
  return s.bold && s.scale == 100;
}

}  // namespace

// On false, *runStart and *runEnd are left untouched. The forward loop needs no bound of its own,
// because IsBodyBold is false past the end of the text and at a line break.
bool BoldRunAt(const PageContent& content, uint32_t start, uint32_t* runStart,
               uint32_t* runEnd) {
  if (!IsBodyBold(content, start)) return false;
  uint32_t b = start;
  while (b > 0 && IsBodyBold(content, b - 1)) --b;
  uint32_t e = start + 1;
  while (IsBodyBold(content, e)) ++e;
  *runStart = b;
  *runEnd = e;
  return true;
}

DefinitionView::~DefinitionView() { DestroyWindow(this); }

void DefinitionView::OnDoubleTap() {
  const PageContent* content = HtmlControlContent(this);
  uint32_t start = 0, end = 0;
  if (!content || !HtmlControlSelection(this, &start, &end) || start == end) return;
  uint32_t runStart = 0, runEnd = 0;
  if (!BoldRunAt(*content, start, &runStart, &runEnd)) return;
  HtmlControlSelect(this, runStart, runEnd);
  Jump();
}

bool DefinitionView::CreateView(uint32_t style, const RECT& rect, HWND parent, int id,
                                DocumentEngine* document) {
  document_ = document;
  source_.clear();
  return Create(kHtmlControlClass, u"", style, rect, parent, id);
}

LRESULT DefinitionView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_EDIT_COPY || LOWORD(wParam) == ID_JUMP) {
        return OnCommand(wParam, lParam);
      }
      break;
    case WM_LBUTTONDBLCLK: {
      // The base class goes first, because OnDoubleTap reads the selection that the control makes
      // from this message.
      const LRESULT result = Window::WindowProc(msg, wParam, lParam);
      OnDoubleTap();
      return result;
    }
    // The source is noted on its way to the control.
    case DTM_CLEAR:
      source_.clear();
      break;
    case DTM_ADDTEXT:
      if (lParam && source_.size() < kMaxSourceBytes) {
        const char* text = reinterpret_cast<const char*>(lParam);
        source_.append(text, strnlen(text, kMaxSourceBytes - source_.size()));
      }
      break;
    case DTM_ADDTEXTW:
      if (lParam && source_.size() < kMaxSourceBytes) {
        const char16_t* text = reinterpret_cast<const char16_t*>(lParam);
        const std::u16string_view wide(text);
        // One UTF-16 unit takes at most three bytes in UTF-8 (a surrogate pair takes four for its
        // two units), so the buffer has room for the whole conversion.
        std::string narrow(wide.size() * 3 + 1, '\0');
        narrow.resize(Utf16ToUtf8Bounded(wide, narrow.data(), narrow.size()));
        source_.append(narrow, 0, kMaxSourceBytes - source_.size());
      }
      break;
    default:
      break;
  }
  return Window::WindowProc(msg, wParam, lParam);
}

LRESULT DefinitionView::OnCommand(WPARAM wParam, LPARAM) {
  if (LOWORD(wParam) == ID_EDIT_COPY) {
    CopySelection();
  } else {
    Jump();
  }
  return 0;
}

void DefinitionView::CopySelection() {
  HWND child = GetWindow(this, GW_CHILD);
  if (child) {
    SendMessage(child, WM_COMMAND, ID_DISPLAY_COPY, 0);
  } else {
    SendMessage(this, WM_COPY, 0, 0);
  }
}

void DefinitionView::Jump() {
  // The copy is sent, not posted, so it has finished before the clipboard is opened below. Opened
  // first, the clipboard would be held by this window while the control tries to copy.
  CopySelection();
  if (!OpenClipboard(this)) {
    AppMessageBox(LoadText(IDS_CANNOT_OPEN_CLIPBOARD), MB_OKCANCEL);
    return;
  }
  const std::u16string taken = GetClipboardText().value_or(u"");
  if (!EmptyClipboard()) AppMessageBox(LoadText(IDS_CANNOT_EMPTY_CLIPBOARD), MB_OKCANCEL);
  CloseClipboard();
  if (taken.empty() || !document_) return;

  document_->pages.jumpText = TrimJumpText(taken);
  bool exact = false;
  jumpIndex_ = document_->headwordSearch.Find(document_->pages.jumpText.c_str(), &exact);
  if (jumpIndex_ == -1) return;
  if (exact) {
    // Posted, so the parent follows the pointer only after Jump has returned: a local variable
    // would be gone by then. Another Jump before the message is handled changes the number it
    // reads.
    PostMessage(Parent(), UM_SHOWENTRY, 0, reinterpret_cast<LPARAM>(&jumpIndex_));
    return;
  }
  // The mode is set before the message goes out, because a sent message is handled at once and its
  // receivers must already find the list mode.
  document_->pages.SetScreenMode(ScreenMode::kList);
  if (HWND view = MainViewWindow()) {
    SendMessageToDescendants(view, UM_SYNCLOOKUP, 1, 0, true);
  } else {
    // Without a main view the page itself is the nearest root.
    SendMessage(Parent(), UM_SYNCLOOKUP, 1, 0);
  }
}
