// Draws the MyWord and Study pages on the headless screen and writes
// screenshots of them, for a person to look at:
//   pages_shots DEVICE_FOLDER OUT_FOLDER
// DEVICE_FOLDER holds the program's device files (the dictionary under
// \Program Files\Quarnel\Wordmere\Finance). Writes mywords.png (sorted Z to
// A, two words marked), preference.png (the goal dialog over the page),
// study_hidden.png and study_shown.png. Exit code 1 when a step fails.

#include <cstdio>
#include <functional>
#include <string>

#include "app/document/document.h"
#include "app/engine/file_word_list.h"
#include "app/mywords/my_word_page.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "app/study/study_page.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/png_writer.h"
#include "platform/host/headless_host.h"
#include "platform/host/looking_host.h"
#include "platform/html/html_control.h"
#include "platform/sys/clock.h"
#include "platform/sys/device_file_system.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"

namespace {

constexpr char16_t kDictionaryPath[] =
    u"\\Program Files\\Quarnel\\Wordmere\\Finance\\Kestrel_Finance.qvx";
constexpr int32_t kNow = 1700000000;
constexpr int32_t kDay = 86400;

bool Shot(const std::string& path) {
  ProcessPendingMessages();
  if (WritePng(ScreenSurface(), path) != kPngOk) {
    std::fprintf(stderr, "pages_shots: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

void Tap(HWND w, int x, int y) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  DeliverHostEvent(HostEvent{HostEvent::kPenDown, p.x, p.y});
  DeliverHostEvent(HostEvent{HostEvent::kPenUp, p.x, p.y});
  ProcessPendingMessages();
}


}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pages_shots DEVICE_FOLDER OUT_FOLDER\n");
    return 1;
  }
  const std::string out = argv[2];
  if (!RegisterProgramResources()) return 1;
  InitHtmlControl(nullptr);
  DeviceFileSystem device(argv[1]);
  SetCurrentFileSystem(&device);
  SetClock(kNow - 45 * kDay);

  DocumentEngine doc;
  if (doc.dictionaries.AddDictionary(0, kDictionaryPath) != 0) {
    std::fprintf(stderr, "pages_shots: no dictionary in %s\n", argv[1]);
    return 1;
  }
  (void)doc.dictionaries.GetDictionary(0)->Open();
  doc.wordList = CreateWordList(0, 1, u"l.mwl", 200, u"Default List");
  doc.pages.goal = doc.wordList->GetGoal(0);
  const int32_t count = doc.dictionaries.GetDictionary(0)->GetCount();
  // Words added over the last 45 days: the older bars are full.
  for (int i = 0; i < 14; ++i) {
    (void)doc.wordList->AddWord((i * 157 + 40) % count);
    AdvanceClock(3 * kDay + 3600);
  }
  SetClock(kNow);
  SetPageDocument(&doc);

  Window view;
  if (!view.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 26, 240, 294}, nullptr, 0)) return 1;
  SetPageContext(&view, nullptr, nullptr);
  const RECT area{0, 0, 240, 268};
  MyWordPage myWord;
  StudyPage study;
  myWord.Create(kStaticClass, u"", WS_CHILD | WS_VISIBLE, area, &view, kMyWordPageId);
  study.Create(kStaticClass, u"", WS_CHILD, area, &view, kStudyPageId);
  ProcessPendingMessages();

  // Sorted Z to A by a tap on the word header, two words marked.
  WordListControl& list = myWord.List();
  Tap(&list, list.X1() + 20, 4);
  Tap(&list, 5, list.HeaderRect().bottom + 1 + 7);
  Tap(&list, 5, list.HeaderRect().bottom + 1 + 2 * kRowPitch + 7);
  bool ok = Shot(out + "/mywords.png");

  LookingHost host([&] {
    RECT r;
    GetWindowRect(GetDlgItem(&myWord.Preference(), IDOK), &r);
    return "shot " + out + "/preference.png\ntap " + std::to_string((r.left + r.right) / 2) + " " +
           std::to_string((r.top + r.bottom) / 2) + "\n";
  });
  SetCurrentHost(&host);
  SendMessage(&myWord, WM_COMMAND, kPrefButtonId, 0);
  SetCurrentHost(nullptr);

  ShowWindow(&myWord, SW_HIDE);
  ShowWindow(&study, SW_SHOW);
  SendMessage(&study.Card(), WM_COMMAND, kNextButtonId, 0);
  ok = Shot(out + "/study_hidden.png") && ok;
  SendMessage(&study.Card(), WM_COMMAND, kShowHideButtonId, 0);
  ok = Shot(out + "/study_shown.png") && ok;

  DestroyWindow(&view);
  SetPageContext(nullptr, nullptr, nullptr);
  SetPageDocument(nullptr);
  SetCurrentFileSystem(nullptr);
  return ok ? 0 : 1;
}
