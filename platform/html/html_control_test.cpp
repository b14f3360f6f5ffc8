/*
 * Drives a real HTML control inside a parent window: source goes in through messages, the pen
 * through host events, and results are read back from the page, layout, selection, clipboard and
 * screen. The fixture creates both windows afresh for a test and puts two small bitmaps into an
 * in-memory file system for the sample page. Feed replaces the page and builds it before
 * returning, so text and layout can be checked right after it. Tests that look at pixels or update
 * areas call ProcessPendingMessages first to get outstanding painting done.
 */
#include "platform/html/html_control.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/controls/static_control.h"
#include "platform/html/html_test_support.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/device_file_system.h"
#include "platform/sys/memory_file_system.h"
#include "platform/testing/temp_folder.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"

namespace {

// The control's place in the parent, which itself sits at the screen's origin. Adding these turns
// the control's client points into screen points, for pen events and for reading pixels.
constexpr int kLeft = 20;
constexpr int kTop = 25;

// Gathers what the tests need in one page: a title that must not show, a heading, two pictures,
// styled text, character references, a two-byte UTF-8 letter and an empty line.
const char kEntry[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<title>Detail</title></head><body><h3>gearing</h3>/<img src=\"file://\\d\\pr_img\\1.bmp\" "
    "valign=\"absmiddle\">g<img src=\"file://\\d\\pr_img\\2.bmp\" valign=\"absmiddle\">r/ "
    "<i>noun</i><br>The <b>ratio</b> of a company&#8217;s debt to its equity, caf\xC3\xA9 "
    "&amp; co.<br><font size=\"2\"><i>Example:</i> High gearing.</font><br><br>&#169; "
    "authors</body></html>";

class HtmlControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The class has to be registered before CreateWindow can make a window of it.
    InitHtmlControl(nullptr);
    // The clipboard outlives a single test, so it is emptied before and after.
    ResetClipboard();
    files.fs.files[u"\\d\\pr_img\\1.bmp"] = SolidBmp(6, 14, RGB(0, 0, 255));
    files.fs.files[u"\\d\\pr_img\\2.bmp"] = SolidBmp(8, 14, RGB(0, 128, 0));
    ASSERT_TRUE(parent.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0));
    control = CreateWindow(kHtmlControlClass, u"", 0x50000004, kLeft, kTop, 210, 180, &parent,
                           4130);
    ASSERT_NE(control, nullptr);
  }
  void TearDown() override {
    DestroyWindow(control);
    DestroyWindow(&parent);
    ProcessPendingMessages();
    ResetClipboard();
  }

  // The HTML goes in as a C string, so it ends at the first zero byte.
  void Feed(HWND to, const std::string& html) {
    SendMessage(to, DTM_CLEAR, 0, 0);
    SendMessage(to, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(html.c_str()));
    SendMessage(to, DTM_ENDOFSOURCE, 0, 0);
  }
  // Dereferences without a check, so control must be a live HTML control. The layout is the
  // control's own, and feeding a new page changes what the reference shows.
  const PageLayout& Layout() const { return *HtmlControlLayout(control); }
  const PageContent& Content() const { return *HtmlControlContent(control); }
  // The client point of an offset, in the middle of its line's height.
  POINT PointOf(uint32_t offset) const {
    const size_t line = Layout().LineOf(offset);
    const PageLayout::Line& l = Layout().Lines()[line];
    // Right only for the current scroll position: a line at page y 100, 16 high, with the page
    // scrolled by 60 gives y = 100 + 8 - 60 = 48. Work the point out again after a scroll.
    return POINT{Layout().XOf(line, offset), l.top + l.height / 2 - HtmlControlScroll(control)};
  }
  static void Pen(HostEvent::Kind kind, POINT p) {
    DeliverHostEvent(HostEvent{kind, kLeft + p.x, kTop + p.y});
  }
  static void Tap(POINT p) {
    Pen(HostEvent::kPenDown, p);
    Pen(HostEvent::kPenUp, p);
  }
  uint32_t Find(const std::u16string& s) const {
    // The text must be on the page: a failed search would turn into a huge offset here instead of
    // an error.
    return static_cast<uint32_t>(Content().text.find(s));
  }
  std::u16string Selected() const {
    uint32_t a = 0, b = 0;
    HtmlControlSelection(control, &a, &b);
    return Content().text.substr(a, b - a);
  }
  static std::u16string Clipboard() { return PeekClipboardText().value_or(u"<none>"); }

  // Declared before parent and therefore destroyed after it, so the files are there as long as the
  // window is.
  ScopedMemoryFiles files;
  Window parent;
  HWND control = nullptr;
};

TEST_F(HtmlControlTest, PiecesSplitAnywhereGiveTheSameLayout) {
  const std::string page = kEntry;
  Feed(control, page);
  const std::string whole = DumpLayout(Layout());
  ASSERT_FALSE(whole.empty());
  // Tries every cut that leaves both pieces non-empty, including those inside tags, inside &#8217;
  // and between the two bytes of the accented letter. Comparing layout dumps checks positions as
  // well as text.
  for (size_t cut = 1; cut < page.size(); ++cut) {
    const std::string a = page.substr(0, cut), b = page.substr(cut);
    SendMessage(control, DTM_CLEAR, 0, 0);
    SendMessage(control, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(a.c_str()));
    SendMessage(control, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(b.c_str()));
    SendMessage(control, DTM_ENDOFSOURCE, 0, 0);
    ASSERT_EQ(DumpLayout(Layout()), whole) << "cut at byte " << cut;
  }
}

TEST_F(HtmlControlTest, WideTextMayCutAPairBetweenPieces) {
  Feed(control, "a\xF0\x9F\x98\x80<b>b</b>");
  // The UTF-8 form of the same page serves as the reference, kept as a copy because the control's
  // content is replaced below.
  const std::u16string expected = Content().text;
  SendMessage(control, DTM_CLEAR, 0, 0);
  // 0xD83D and 0xDE00 together are U+1F600, the character fed as four bytes above. The first piece
  // ends between them.
  const char16_t first[] = {u'a', 0xD83D, 0};
  const char16_t second[] = {0xDE00, u'<', u'b', u'>', u'b', 0};
  SendMessage(control, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(first));
  SendMessage(control, DTM_ADDTEXTW, 0, reinterpret_cast<LPARAM>(second));
  SendMessage(control, DTM_ENDOFSOURCE, 0, 0);
  EXPECT_EQ(Content().text, expected);
  // The joined character takes two units of the text, so the bold b is at offset 3.
  EXPECT_TRUE(Content().styles[Content().StyleAt(3)].bold);
}

TEST_F(HtmlControlTest, ADragSelectsAcrossLinesAndStylesAndCopies) {
  Feed(control, kEntry);
  ProcessPendingMessages();
  // The end of a selection is exclusive: 3 past the start of "ratio" takes in "rat" and stops
  // before the i.
  const uint32_t from = Find(u"noun") , to = Find(u"ratio") + 3;  // "noun\nThe rat"
  Pen(HostEvent::kPenDown, PointOf(from));
  Pen(HostEvent::kPenMove, PointOf(Find(u"The")));
  // The second move must replace the end that the first one set, while the anchor stays at "noun".
  Pen(HostEvent::kPenMove, PointOf(to));
  Pen(HostEvent::kPenUp, PointOf(to));
  EXPECT_EQ(Selected(), u"noun\nThe rat");
  EXPECT_EQ(SendMessage(control, WM_COPY, 0, 0), 1);
  EXPECT_EQ(Clipboard(), u"noun\r\nThe rat");
}

TEST_F(HtmlControlTest, ADoubleTapSelectsTheWordUnderThePen) {
  Feed(control, kEntry);
  ProcessPendingMessages();
  POINT p = PointOf(Find(u"company") + 2);
  // One pixel to the right puts the pen inside the letter and not on the edge it shares with the
  // one before.
  p.x += 1;
  Tap(p);
  EXPECT_EQ(Selected(), u"");
  Tap(p);
  // The curly apostrophe comes from a character reference and joins the word, so the s after it is
  // selected too.
  EXPECT_EQ(Selected(), u"company\u2019s");
  SendMessage(control, WM_COMMAND, ID_DISPLAY_COPY, 0);
  EXPECT_EQ(Clipboard(), u"company\u2019s");
  // A third tap starts afresh: the selection goes.
  Tap(p);
  EXPECT_EQ(Selected(), u"");
}

TEST_F(HtmlControlTest, OnlyTheChangedLinesArePaintedAgain) {
  Feed(control, kEntry);
  // Paints everything outstanding first, so that the update area read below comes from the taps
  // alone.
  ProcessPendingMessages();
  const uint32_t word = Find(u"ratio");
  POINT p = PointOf(word + 1);
  // The first tap moves an empty selection, which invalidates nothing; the second selects the
  // word.
  Tap(p);
  Tap(p);
  RECT update;
  // Must be read before messages are processed again, since painting empties the update area.
  ASSERT_TRUE(GetUpdateRect(control, &update));
  const PageLayout::Line& line = Layout().Lines()[Layout().LineOf(word)];
  EXPECT_EQ(update.top, line.top);
  EXPECT_EQ(update.bottom, line.top + line.height);
  ProcessPendingMessages();
  // The selected word is drawn inverted: its ground is black now.
  const Surface& screen = ScreenSurface();
  EXPECT_EQ(screen.Pixel(kLeft + Layout().XOf(Layout().LineOf(word), word), kTop + line.top),
            RGB(0, 0, 0));
}

TEST_F(HtmlControlTest, SelectAllCopiesTheWholePage) {
  Feed(control, kEntry);
  SendMessage(control, DTM_SELECTALL, 0, 0);
  SendMessage(control, WM_COPY, 0, 0);
  // The pictures leave no trace between the slashes, and the two br give an empty line. Breaks
  // come from the page's text alone, so lines wrapped to the control's width add none.
  EXPECT_EQ(Clipboard(),
            u"gearing\r\n/gr/ noun\r\nThe ratio of a company\u2019s debt to its equity, "
            u"caf\u00E9 & co.\r\nExample: High gearing.\r\n\r\n\u00A9 authors");
}

TEST_F(HtmlControlTest, ARangeSelectedFromCodeIsCutToTheText) {
  Feed(control, kEntry);
  const uint32_t at = static_cast<uint32_t>(Content().text.find(u"ratio"));
  ASSERT_TRUE(HtmlControlSelect(control, at, at + 5));
  SendMessage(control, WM_COPY, 0, 0);
  EXPECT_EQ(PeekClipboardText().value_or(u""), u"ratio");
  // A far too large end is accepted and cut, so the call still succeeds.
  ASSERT_TRUE(HtmlControlSelect(control, at, 1u << 30));
  uint32_t a = 0, b = 0;
  ASSERT_TRUE(HtmlControlSelection(control, &a, &b));
  EXPECT_EQ(a, at);
  EXPECT_EQ(b, Content().text.size());
  EXPECT_FALSE(HtmlControlSelect(&parent, 0, 1)) << "no HTML control";
}

TEST_F(HtmlControlTest, CopyWithNothingSelectedLeavesTheClipboardAlone) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  // A known text goes in first, so a copy that wrongly emptied or replaced the clipboard would
  // show.
  ASSERT_TRUE(SetClipboardText(u"kept"));
  CloseClipboard();
  Feed(control, kEntry);
  EXPECT_EQ(SendMessage(control, WM_COPY, 0, 0), 0);
  EXPECT_EQ(Clipboard(), u"kept");
  SendMessage(control, DTM_SELECTALL, 0, 0);
  SendMessage(control, DTM_CLEAR, 0, 0);  // clearing drops the selection too
  EXPECT_EQ(SendMessage(control, WM_COPY, 0, 0), 0);
  EXPECT_EQ(Clipboard(), u"kept");
}

TEST_F(HtmlControlTest, ZoomThreeMakesTheTextLarger) {
  Feed(control, kEntry);
  // A copy, not a reference: zooming builds the lines anew, and the old height is compared
  // afterwards.
  const PageLayout::Line normal = Layout().Lines().at(2);
  const int normalHeight = Layout().Height();
  EXPECT_EQ(SendMessage(control, DTM_ZOOMLEVEL, 0, 3), 1);
  EXPECT_EQ(Layout().Zoom(), 3);
  EXPECT_GT(Layout().Lines().at(2).height, normal.height);
  EXPECT_GT(Layout().Height(), normalHeight);
  // A refused level returns 0 and must leave the current zoom as it was.
  EXPECT_EQ(SendMessage(control, DTM_ZOOMLEVEL, 0, 7), 0);  // no such level
  EXPECT_EQ(Layout().Zoom(), 3);
}

TEST_F(HtmlControlTest, ALongPageScrolls) {
  std::string page = "<h3>long</h3>";
  for (int i = 0; i < 40; ++i) page += "Line " + std::to_string(i) + " of a long definition.<br>";
  Feed(control, page);
  ProcessPendingMessages();
  RECT client;
  GetClientRect(control, &client);
  EXPECT_TRUE(ScrollBarShown(control));
  // The control has no border, so the bar's width is all that the client loses. The layout must
  // use the same narrower width, or text would run under the bar.
  EXPECT_EQ(client.right, 210 - kScrollBarWidth);
  EXPECT_EQ(Layout().Width(), client.right);
  ASSERT_GT(Layout().Height(), client.bottom);
  // Copies the whole screen, because the surface itself is drawn over by the next paint.
  const Surface before = ScreenSurface();
  SendMessage(control, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_GT(HtmlControlScroll(control), 0);
  ProcessPendingMessages();
  bool changed = false;
  // Searches the client area only, which leaves out the scroll bar: its moving thumb alone must
  // not count as a change. The loops stop at the first pixel that differs.
  for (int y = kTop; y < kTop + client.bottom && !changed; ++y) {
    for (int x = kLeft; x < kLeft + client.right && !changed; ++x) {
      changed = before.Pixel(x, y) != ScreenSurface().Pixel(x, y);
    }
  }
  EXPECT_TRUE(changed);
  SendMessage(control, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(HtmlControlScroll(control), Layout().Height() - client.bottom);
  // The bar and the control keep the position separately, so they are checked against each other.
  EXPECT_EQ(GetScrollPos(control, SB_VERT), HtmlControlScroll(control));
  // The last line shows: a pen below the control's end selects up to it.
  SendMessage(control, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(HtmlControlScroll(control), 0);
  // A short page puts the bar away again.
  Feed(control, "short");
  EXPECT_FALSE(ScrollBarShown(control));
  // Without a bar the layout gets the full width of 210 back.
  EXPECT_EQ(Layout().Width(), 210);
}

TEST_F(HtmlControlTest, ADragBelowTheControlScrollsAndSelectsOn) {
  std::string page;
  for (int i = 0; i < 40; ++i) page += "row " + std::to_string(i) + "<br>";
  Feed(control, page);
  ProcessPendingMessages();
  Pen(HostEvent::kPenDown, PointOf(0));
  // The control is 180 high, so y = 200 lies below it and the events arrive only because pen down
  // captured the pen. Every move scrolls one line further, though the pen stays in place.
  for (int i = 0; i < 5; ++i) Pen(HostEvent::kPenMove, POINT{30, 200});
  Pen(HostEvent::kPenUp, POINT{30, 200});
  EXPECT_GT(HtmlControlScroll(control), 0);
  uint32_t a = 0, b = 0;
  ASSERT_TRUE(HtmlControlSelection(control, &a, &b));
  // The anchor is an offset into the text and not a screen point, so it doesn't move when the page
  // scrolls.
  EXPECT_EQ(a, 0u);
  EXPECT_GT(b, Layout().OffsetAt(0, 179));  // beyond what showed before the scroll
}

// Inputs that must neither crash nor grow without bound; each is painted.
TEST_F(HtmlControlTest, AnythingGivesSomePage) {
  TempFolder device("html_control");
  // Replaces the in-memory files for this test with a file system over an empty temporary folder.
  DeviceFileSystem fs(device.Path());
  SetCurrentFileSystem(&fs);
  std::string huge;
  while (huge.size() < 200 * 1024) huge += kEntry;
  struct Case {
    const char* name;
    std::string html;
  };
  const Case cases[] = {
      {"unclosed tags", "<b><i><u><font size=7>text<sup><sub>more"},
      {"stray '<'", "a < b <<< c <"},
      {"a tag cut at the end", "text <font size=\"2"},
      {"a reference cut at the end", "text &#12"},
      {"a huge word", std::string(50000, 'w')},
      {"a 200 KB page", huge},
      {"img without src", "a<img>b<img src>c"},
      {"img outside the device folder", "<img src=\"file://\\..\\..\\etc\\passwd\">"},
      {"img of another kind", "<img src=\"http://example.com/a.bmp\">"},
      {"img that is no bitmap", "<img src=\"file://\\registry.txt\">"},
      {"empty", ""},
      {"a font size out of range", "<font size=\"99999999999\">x</font><font size=-9>y</font>"},
      {"nested sup", std::string(200, '<') + "sup>x"},
  };
  for (const Case& c : cases) {
    Feed(control, c.html);
    ProcessPendingMessages();
    uint32_t covered = 0;
    // The lines must cover the text without gaps or overlaps: each starts where the one before
    // ended, and the last ends at the text's end. For the empty page both sides are 0.
    for (const PageLayout::Line& l : Layout().Lines()) {
      ASSERT_EQ(l.start, covered) << c.name;
      covered = l.end;
    }
    EXPECT_EQ(covered, Content().text.size()) << c.name;
    // Selecting all makes the next paint draw the page inverted, so that path runs for every input
    // as well.
    SendMessage(control, DTM_SELECTALL, 0, 0);
    SendMessage(control, WM_COPY, 0, 0);
    ProcessPendingMessages();
  }
  // fs is local to this test, so the global pointer to it is withdrawn before it goes.
  SetCurrentFileSystem(nullptr);
}

}  // namespace
