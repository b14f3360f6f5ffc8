/*
 * Ties the engine's start and shut-down to the document's lifetime and turns their failures into
 * messages. The constructor runs Start and ends the program on failure; the destructor runs
 * Shutdown and reports each file that failed, setting a process-wide flag that the application
 * reads for its exit code. The texts come from the string table through FormatDocumentMessage.
 */
#include "app/shell/glossa_doc.h"

#include <cstdio>

#include "app/resources/strings.h"
#include "platform/controls/message_box.h"
#include "platform/fw/win_app.h"
#include "platform/sys/file_system.h"

namespace {

constexpr uint32_t kNoDictionaryMessage = IDS_NO_DICTIONARY;
constexpr uint32_t kNoWordListMessage = IDS_NO_WORD_LIST;
constexpr uint32_t kListNotStoredMessage = IDS_LIST_NOT_STORED;
constexpr uint32_t kHistoryNotStoredMessage = IDS_HISTORY_NOT_STORED;
constexpr uint32_t kNoHistoryMessage = IDS_NO_HISTORY;

void Show(const std::u16string& text) { AppMessageBox(text, MB_OKCANCEL); }

// Set once and never cleared, so a failure outlasts the document that had it.
bool savesFailed = false;

// A file not written at shut-down: the same text on the error stream first
// (the host may have no screen left, or nobody at it), then the message box.
void ReportNotStored(const std::u16string& text) {
  savesFailed = true;
  std::fprintf(stderr, "wordmere: %s\n", ToUtf8(text).c_str());
  std::fflush(stderr);
  Show(text);
}

}  // namespace

bool DocumentSavesFailed() { return savesFailed; }

// Makes one pass over the format, so inserted text is not scanned for placeholders again; an
// unknown sequence or a final % is copied as it stands. Code 0x2f gives "2f", and a negative code
// prints as its unsigned value.
std::u16string FormatDocumentMessage(uint32_t id, int code) {
  const std::u16string format = LoadText(id);
  std::u16string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u's') {
        out += LoadText(IDS_SUPPORT_CONTACT);
        ++i;
        continue;
      }
      if (format[i + 1] == u'x') {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(code));
        for (const char* p = digits; *p; ++p) out += static_cast<char16_t>(*p);
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

GlossaDoc::GlossaDoc() {
  uint32_t message = 0;
  switch (Start()) {
    case StartResult::kOk: return;
    case StartResult::kNoDictionary: message = kNoDictionaryMessage; break;
    case StartResult::kNoWordList: message = kNoWordListMessage; break;
    case StartResult::kNoHistory: message = kNoHistoryMessage; break;
  }
  Show(FormatDocumentMessage(message));
  EndProgram(1);
}

GlossaDoc::~GlossaDoc() {
  const ShutdownResult result = Shutdown();
  // The two results are tested separately, so one failed file does not hide the other.
  if (result.list != 0) ReportNotStored(FormatDocumentMessage(kListNotStoredMessage, result.list));
  if (result.history != 0) {
    ReportNotStored(FormatDocumentMessage(kHistoryNotStoredMessage, result.history));
  }
}

bool GlossaDoc::OnNewDocument() {
  if (!CDocument::OnNewDocument()) return false;
  pages.previousScreenMode = ScreenMode::kList;
  pages.screenMode = ScreenMode::kList;
  pages.textSize = TextSize::kSmall;
  return true;
}
