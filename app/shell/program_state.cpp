/*
 * Gathers the state of the frame, document, view and pages into one JSON object. ProgramStateJson
 * looks these up afresh on each call, and small helpers turn each value into finished JSON text
 * that its field lambda joins on. A lookup can come back null, for instance while no frame exists;
 * the keys are still written, with null or a default value, so a reader finds the same set in the
 * same order.
 */
#include "app/shell/program_state.h"

#include <cstdio>

#include "app/document/document.h"
#include "app/engine/storage_values.h"
#include "app/pages/page_context.h"
#include "app/shell/glossa_view.h"
#include "platform/controls/dialog.h"
#include "platform/controls/message_box.h"
#include "platform/controls/tab_control.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/fw/frame_wnd.h"
#include "platform/fw/win_app.h"
#include "platform/html/html_control.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/file_system.h"

namespace {

std::string Int(int64_t v) { return std::to_string(v); }
std::string Int(ScreenMode mode) { return Int(ToInt(mode)); }
std::string Int(TextSize size) { return Int(ToInt(size)); }
std::string Bool(bool v) { return v ? "true" : "false"; }

// The open message box or dialog, topmost first; null for none.
Window* ModalWindow() {
  // A message can open while there is no frame, as when the document fails to start, so the
  // navigation bar serves as another way into the list of top-level windows.
  HWND anchor = GetMainFrame();
  if (!IsWindow(anchor)) anchor = NavigationBarWindow();
  if (!IsWindow(anchor)) return nullptr;
  // The walk starts at the top of the z-order, so with a message box over a dialog the message box
  // is returned.
  for (HWND top = GetWindow(anchor, GW_HWNDFIRST); top; top = GetWindow(top, GW_HWNDNEXT)) {
    Window* w = AsWindow(top);
    if (!w || !IsWindowVisible(top)) continue;
    if (w->ClassName() == kMessageBoxClass || w->ClassName() == kDialogClass) return w;
  }
  return nullptr;
}

// The message box's text or the dialog's caption.
std::string ModalJson(Window* modal) { return modal ? JsonString(modal->Text()) : "null"; }

// The texts of the modal window's controls, in their order; null for none.
std::string ModalTextsJson(Window* modal) {
  if (!modal) return "null";
  std::string out = "[";
  bool first = true;
  for (HWND child = GetWindow(modal, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!first) out += ",";
    first = false;
    out += JsonString(GetWindowTextString(child));
  }
  return out + "]";
}

std::string HistoryJson(const HistoryStore* history) {
  if (!history) return "null";
  std::string out = "[";
  for (int32_t p = 0; p < history->Count(); ++p) {
    // The slots form a ring that starts at Head: with Head at kHistorySlots - 1, p = 0 reads the
    // last slot and p = 1 wraps round to slot 0.
    const HistoryStore::Slot& slot = history->SlotAt((history->Head() + p) % kHistorySlots);
    if (p) out += ",";
    out += "{\"entry\":" + Int(slot.entry) + ",\"text\":" + JsonString(slot.text) + "}";
  }
  return out + "]";
}

std::string WordListJson(WordList* list) {
  if (!list) return "null";
  const int32_t count = list->GetCount(0);
  std::string out = "{\"count\":" + Int(count) + ",\"sortOrder\":" + Int(list->GetSortOrder(0)) +
                    ",\"goal\":" + Int(list->GetGoal(0)) + ",\"name\":" +
                    JsonString(list->GetName() ? list->GetName() : u"") + ",\"entries\":[";
  for (int32_t p = 0; p < count; ++p) {
    if (p) out += ",";
    out += "{\"entry\":" + Int(list->GetWordAt(0, p)) + ",\"time\":" + Int(list->GetTimeAt(0, p)) +
           ",\"mark\":" + Int(list->IsMarked(0, p)) + "}";
  }
  return out + "]}";
}

// The Lookup page's own fields, null while there is no page to report them.
template <class Field>
void LookupStateFields(Field& field, GlossaView* view) {
#if WORDMERE_HAS_LOOKUP_PAGE
  // The report is used only if ReportLookupPage returns true; otherwise control falls through to
  // the nulls below, which carry the same six keys in the same order.
  LookupReport report;
  auto* page = view ? dynamic_cast<LookupPage*>(AsWindow(view->LookupPageWindow())) : nullptr;
  if (ReportLookupPage(page, &report)) {
    field("currentEntry", Int(report.currentEntry));
    field("searchText", JsonString(report.searchText));
    field("listTop", Int(report.listTop));
    field("definition", JsonString(FromUtf8(report.definition)));
    field("definitionScroll", Int(report.definitionScroll));
    field("marked", Int(report.marked));
    return;
  }
#else
  (void)view;
#endif
  field("currentEntry", "null");
  field("searchText", "null");
  field("listTop", "null");
  field("definition", "null");
  field("definitionScroll", "null");
  field("marked", "null");
}

// Returns a quoted literal, ready to use as JSON; view must not be null. The pages are tried in
// tab order, so Lookup wins if several are visible.
const char* PageName(GlossaView* view) {
  if (IsWindowVisible(view->LookupPageWindow())) return "\"lookup\"";
  if (IsWindowVisible(view->StudyPageWindow())) return "\"study\"";
  if (IsWindowVisible(view->MyWordPageWindow())) return "\"myword\"";
  return "null";
}

}  // namespace

std::string JsonString(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // extra step of i skips the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A half without its partner has no valid UTF-8 form.
      c = 0xFFFD;
    }
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
          out += escape;
        } else {
          AppendUtf8(&out, c);
        }
    }
  }
  return out + "\"";
}

std::string ProgramStateJson() {
  CFrameWnd* frame = GetMainFrame();
  DocumentEngine* doc = nullptr;
  GlossaView* view = nullptr;
  if (frame && IsWindow(frame)) {
    // The frame hands out a CDocument, so this casts across to the engine half and gives null if
    // the document has none.
    doc = dynamic_cast<DocumentEngine*>(frame->GetActiveDocument());
    view = dynamic_cast<GlossaView*>(frame->GetActiveView());
  }
  // Without a document the shared page values read as a new document's.
  static const PageState kNoDocumentPages;
  const PageState& pages = doc ? doc->pages : kNoDocumentPages;
  std::string out = "{";
  // Values are inserted as they come, so callers must pass finished JSON: a number, a literal such
  // as null, or text through JsonString. The size test spots the first field, when out holds only
  // the opening brace.
  auto field = [&out](const char* name, const std::string& value) {
    if (out.size() > 1) out += ",";
    out += "\"";
    out += name;
    out += "\":" + value;
  };
  field("screenMode", doc ? Int(doc->pages.screenMode) : "null");
  field("previousScreenMode", doc ? Int(doc->pages.previousScreenMode) : "null");
  field("textSize", doc ? Int(doc->pages.textSize) : "null");
  field("lookupView", Int(pages.lookupView));
  field("largeText", Int(largeText));
  LookupStateFields(field, view);
  field("studyIndex", Int(pages.studyIndex));
  field("studyWord", Int(pages.studyWord));
  auto* study = view ? dynamic_cast<StudyPage*>(AsWindow(view->StudyPageWindow())) : nullptr;
  field("definitionHidden", study ? Int(study->DefinitionHidden()) : "null");
  // The source is UTF-8, while JsonString takes UTF-16.
  field("studyDefinition", study ? JsonString(FromUtf8(study->DefinitionSource())) : "null");
  field("studyDefinitionScroll",
        study ? Int(HtmlControlScroll(study->DefinitionPaneWindow())) : "null");
  auto* myWord = view ? dynamic_cast<MyWordPage*>(AsWindow(view->MyWordPageWindow())) : nullptr;
  field("myWordFirstRow", myWord ? Int(myWord->FirstRow()) : "null");
  // With a view but no tab selected this is -1, not null.
  field("tab", view ? Int(SendMessage(&view->Tabs(), TCM_GETCURSEL, 0, 0)) : "null");
  field("visiblePage", view ? PageName(view) : "null");
  field("history", doc ? HistoryJson(doc->history.get()) : "null");
  field("wordList", doc ? WordListJson(doc->wordList.get()) : "null");
  field("goal", Int(pages.goal));
  field("jumpText", doc ? JsonString(doc->pages.jumpText) : "null");
  // Empty text on the clipboard gives "", while no text at all gives null.
  const std::optional<std::u16string> clip = PeekClipboardText();
  field("clipboard", clip ? JsonString(*clip) : "null");
  field("sip", Bool(IsInputPanelUp()));
  Window* modal = ModalWindow();
  field("modal", ModalJson(modal));
  field("modalTexts", ModalTextsJson(modal));
  // These last three values are not read through the document, so they are written even when there
  // is none.
  field("cardIndex", Int(cardIndex));
  field("wordListPath", JsonString(wordListPath));
  field("historyPath", JsonString(historyPath));
  return out + "}";
}
