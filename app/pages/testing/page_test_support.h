#pragma once
// Shared by the MyWord and Study page tests: a document with a small
// dictionary built in memory and a new MyWord list, registered as the pages'
// document; a stand-in main view whose descendants' UM_NAVIGATE arrive at a
// recorder; the program's strings and bitmaps; a clock fixed by the test.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/document/document.h"
#include "app/engine/file_word_list.h"
#include "app/engine/testing/reader_test_support.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/surface.h"
#include "platform/host/headless_host.h"
#include "platform/host/looking_host.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/clock.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace page_test {

constexpr int32_t kStartTime = 1700000000;
constexpr int32_t kDay = 86400;

// A child of the view that keeps every UM_NAVIGATE sent to the view's
// descendants.
class NavigateRecorder : public Window {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> navigations;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == UM_NAVIGATE) {
      navigations.push_back({wParam, lParam});
      return 1;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// The headword of entry i of the fixture dictionary.
inline std::string Word(int i) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "word%02d", i);
  return buffer;
}

class PageFixture : public ::testing::Test {
 protected:
  static constexpr int kEntries = 40;

  void SetUp() override {
    static const bool registered = RegisterProgramResources();
    ASSERT_TRUE(registered);
    ResetClipboard();
    SetClock(kStartTime);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < kEntries; ++i) pairs.push_back({Word(i), "Meaning of " + Word(i) + "."});
    BuildOptions options;
    options.rights = "&#169; 2024 Test Press";
    files_.fs.files[u"d.qvx"] = reader_test::Build(pairs, options);
    ASSERT_EQ(doc.dictionaries.AddDictionary(0, u"d.qvx"), 0);
    ASSERT_EQ(doc.dictionaries.GetDictionary(0)->Open(), 0);
    doc.wordList = CreateWordList(0, 1, u"l.mwl", 200, u"Default List");
    ASSERT_NE(doc.wordList, nullptr);
    doc.pages.goal = doc.wordList->GetGoal(0);
    SetPageDocument(&doc);
    ASSERT_TRUE(view.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 294}, nullptr, 0));
    ASSERT_TRUE(recorder.Create(kStaticClass, u"", 0, RECT{0, 0, 1, 1}, &view, 1));
    SetPageContext(&view, nullptr, nullptr);
  }

  void TearDown() override {
    SetCurrentHost(nullptr);
    DestroyWindow(&view);
    ProcessPendingMessages();
    SetPageContext(nullptr, nullptr, nullptr);
    SetPageDocument(nullptr);
    ClearClock();
    ResetClipboard();
  }

  // Adds entries (dictionary indexes), one second apart from now on.
  void Add(std::initializer_list<int32_t> entries) {
    for (int32_t e : entries) {
      ASSERT_EQ(doc.wordList->AddWord(e), 0);
      AdvanceClock(1);
    }
  }
  void AddFirst(int n) {
    for (int32_t e = 0; e < n; ++e) {
      ASSERT_EQ(doc.wordList->AddWord(e), 0);
      AdvanceClock(1);
    }
  }


  static COLORREF ScreenPixel(int x, int y) { return ScreenSurface().Pixel(x, y); }

  // The screen point of a window's client point.
  static POINT OnScreen(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    return p;
  }

  reader_test::ScopedMemoryFiles files_;
  DocumentEngine doc;
  Window view;
  NavigateRecorder recorder;
};

}  // namespace page_test
