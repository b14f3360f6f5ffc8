/*
 * Drives a real list window under a recording parent and checks its state, its pixels and the
 * entries it posts. Each fixture test calls Make first, which creates the list over a fake
 * dictionary and lets the first paint run. Afterwards, messages sent to the list take effect at
 * once, while repaints and posted entries appear only after ProcessPendingMessages, so the place
 * of that call matters in many tests. Expected positions are computed from the measured row height
 * and row count, not written as fixed pixel numbers.
 */
#include "app/lookup/headword_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/document/document.h"
#include "app/engine/dictionary.h"
#include "app/engine/testing/fake_dictionary.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/testing/test_canvas.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"

namespace {

// A parent that records the entries its list posts.
class Parent : public Window {
 public:
  // The entries in the order in which their messages were handled, not posted.
  std::vector<int32_t> shown;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == UM_SHOWENTRY) {
      // The index is read through the pointer at the moment of handling, which is how the list
      // expects its parent to use it.
      shown.push_back(*reinterpret_cast<const int32_t*>(lParam));
      return 1;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// The word for index i ends in i itself ("word 0", "word 1" and so on), so each row has a text of
// its own.
std::vector<std::u16string> Numbered(int n) {
  std::vector<std::u16string> words;
  for (int i = 0; i < n; ++i) {
    std::u16string w = u"word ";
    for (char c : std::to_string(i)) w += static_cast<char16_t>(c);
    words.push_back(w);
  }
  return words;
}

constexpr int kListHeight = 100;  // client height: 100 - 2 border pixels

// Holds all that a list depends on. Members are destroyed in reverse order, so list_, declared
// last, goes before the parent, the dictionary, the document and the fonts that it uses.
class HeadwordListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    small_.Reset(CreateFont(u"Tahoma", 14));
    large_.Reset(CreateFont(u"Tahoma", 18));
    // The list takes its font from the page context, so the fonts must be in place before Make
    // creates a list and measures its rows.
    SetPageContext(nullptr, small_, large_);
    ASSERT_TRUE(parent_.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0));
  }
  void TearDown() override {
    // The windows go first and the queue is emptied, so that no message is left for the next test.
    // Only then is the context cleared, while the fonts it refers to still exist.
    DestroyWindow(&list_);
    DestroyWindow(&parent_);
    ProcessPendingMessages();
    SetPageContext(nullptr, nullptr, nullptr);
  }
  // The words are moved into a dictionary that the fixture keeps, since the list does not own it.
  // Running the queue at the end paints the list once, so tests that read the screen start from a
  // finished picture.
  void Make(std::vector<std::u16string> words, int height = kListHeight) {
    dictionary_ = std::make_unique<FakeDictionary>(std::move(words));
    ASSERT_TRUE(list_.CreateList(0x50A00000, RECT{20, 25, 220, 25 + height}, &parent_, 4129,
                                 dictionary_.get(), &document_));
    ProcessPendingMessages();
  }
  // Measures the font separately, without asking the list, so that a wrong height in the list
  // cannot hide in the expected values. Any size other than 18 means the small font.
  int RowHeight(int size) {
    TestCanvas canvas(4, 4);
    SelectObject(canvas.dc(), size == 18 ? large_ : small_);
    TEXTMETRIC tm;
    GetTextMetrics(canvas.dc(), &tm);
    return tm.tmHeight + tm.tmExternalLeading;
  }
  RECT Client() {
    RECT c;
    GetClientRect(&list_, &c);
    return c;
  }
  // Screen colour at a client point of the list.
  COLORREF ScreenAt(int x, int y) {
    POINT p{x, y};
    // The surface covers the whole screen, so the point has to be moved by the position of the
    // list's client area.
    ClientToScreen(&list_, &p);
    return ScreenSurface().Pixel(p.x, p.y);
  }
  // Only the request code is sent. A thumb position has to be put into the scroll bar itself, as
  // the dragging test does.
  void Scroll(UINT code) { SendMessage(&list_, WM_VSCROLL, code, 0); }

  FontHandle small_;
  FontHandle large_;
  DocumentEngine document_;
  std::unique_ptr<FakeDictionary> dictionary_;
  Parent parent_;
  HeadwordList list_;
};

// In "&# +66x;" the blank and the sign are skipped and reading stops at "x", which leaves 66, the
// letter B. 65601 is 65536 + 65, so its low 16 bits give A. A reference at the end is followed by
// an empty plain piece, which the expected lists spell out.
TEST(SplitHeadword, CutsAtReferencesAndDecodesThem) {
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<HeadwordPiece> pieces;
  };
  const std::vector<Case> cases = {
      {"plain text is one piece", u"bond", {{u"bond", false}}},
      {"a reference becomes its character", u"caf&#233;", {{u"caf", false}, {u"\u00e9", true},
                                                           {u"", false}}},
      {"a leading reference has no empty piece before it", u"&#233;t\u00e9",
       {{u"\u00e9", true}, {u"t\u00e9", false}}},
      {"an unclosed reference leaves the text as stored", u"a&#233;b&#66",
       {{u"a&#233;b&#66", false}}},
      {"blanks, a sign and trailing junk are read as a number", u"&# +66x;",
       {{u"B", true}, {u"", false}}},
      {"no digits give character 0", u"&#;", {{std::u16string(1, u'\0'), true}, {u"", false}}},
      {"only the low 16 bits count", u"&#65601;", {{u"A", true}, {u"", false}}},
  };
  for (const Case& c : cases) {
    const std::vector<HeadwordPiece> got = SplitHeadword(c.text);
    ASSERT_EQ(got.size(), c.pieces.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.pieces[i].text) << c.name << " piece " << i;
      EXPECT_EQ(got[i].reference, c.pieces[i].reference) << c.name << " piece " << i;
    }
  }
}

// Each repeat has 6 characters. Fourteen references use up 84 of the 96, and the last 12, two
// whole repeats, stay undecoded in the final piece.
TEST(SplitHeadword, PastFourteenReferencesTheRestStaysOnePlainPiece) {
  std::u16string text;
  for (int i = 0; i < 16; ++i) text += u"x&#65;";
  const std::vector<HeadwordPiece> got = SplitHeadword(text);
  ASSERT_EQ(got.size(), 29u);  // 14 plain + 14 references + the rest
  int references = 0;
  // The flag counts as 0 or 1 in the sum.
  for (const HeadwordPiece& p : got) references += p.reference;
  EXPECT_EQ(references, 14);
  EXPECT_EQ(got.back().text, u"x&#65;x&#65;");
  EXPECT_FALSE(got.back().reference);
}

TEST_F(HeadwordListTest, RowsAreStripedByIndexParity) {
  Make(Numbered(40), kListHeight + 7);  // a part band under the last row
  const int h = RowHeight(14);
  const RECT c = Client();
  // An even top, an odd one and one further down: a stripe tied to the row on screen instead of
  // the index would fail for the odd tops.
  for (int top : {0, 1, 7}) {
    list_.SetTop(top);
    // The canvas starts in a colour that is neither stripe, so a pixel that PaintRows left out
    // cannot pass as painted.
    TestCanvas canvas(RectWidth(c), RectHeight(c), RGB(1, 2, 3));
    list_.PaintRows(canvas.dc(), c);
    const int rows = RectHeight(c) / h;
    for (int i = 0; i < rows; ++i) {
      const COLORREF want = ((top + i) & 1) ? kOddRowColor : kEvenRowColor;
      // The right edge of a band holds no text.
      EXPECT_EQ(canvas.At(RectWidth(c) - 1, i * h + h / 2), want) << "top " << top << " row " << i;
    }
    // Below the last whole row: the next colour of the alternation.
    const COLORREF next = ((top + rows) & 1) ? kOddRowColor : kEvenRowColor;
    EXPECT_EQ(canvas.At(RectWidth(c) - 1, RectHeight(c) - 1), next) << "top " << top;
  }
  EXPECT_EQ(kEvenRowColor, RGB(155, 255, 155));
}

TEST_F(HeadwordListTest, PaintingFetchesOneHeadwordPerWholeRow) {
  Make(Numbered(40));
  const RECT c = Client();
  TestCanvas canvas(RectWidth(c), RectHeight(c));
  // Painting in Make has already read headwords, so the counter starts again here.
  dictionary_->reads = 0;
  list_.PaintRows(canvas.dc(), c);
  EXPECT_EQ(dictionary_->reads, list_.Rows());
}

TEST_F(HeadwordListTest, ReferencesArePaintedAsTheirCharacters) {
  Make({u"caf&#233;", u"other"});
  const RECT c = Client();
  const int h = RowHeight(14);
  TestCanvas got(RectWidth(c), h);
  // The client rectangle is just one row high, so only the first headword is painted and the
  // canvas can be compared pixel by pixel.
  list_.PaintRows(got.dc(), RECT{0, 0, RectWidth(c), h});

  // What the row must show: "caf", then the decoded letter one pixel on.
  TestCanvas want(RectWidth(c), h, kEvenRowColor);
  SelectObject(want.dc(), small_);
  SetBkColor(want.dc(), kEvenRowColor);
  // Each piece in its own measured cell.
  RECT cell{1, 0, RectWidth(c) - 1, h};
  DrawText(want.dc(), u"caf", &cell, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
  // Measuring also changed the bottom to the height of the text; the cell gets the full row height
  // back so that the drawing is not clipped differently.
  cell.bottom = h;
  RECT at = cell;
  DrawText(want.dc(), u"caf", &at, DT_SINGLELINE | DT_NOPREFIX);
  // Pieces stand one pixel apart, the same step DrawPieces takes between its cells.
  cell.left = cell.right + 1;
  cell.right = RectWidth(c) - 1;
  DrawText(want.dc(), u"\u00e9", &cell, DT_SINGLELINE | DT_NOPREFIX);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < RectWidth(c); ++x) {
      ASSERT_EQ(got.At(x, y), want.At(x, y))
          << x << "," << y << "\n" << got.Picture(kEvenRowColor, RECT{0, 0, 40, h}) << "\n"
          << want.Picture(kEvenRowColor, RECT{0, 0, 40, h});
    }
  }
}

// With 6 rows the highest top is 34: asking for 34 is kept, while 40 and a huge number both fall
// back to it. Negative requests become 0.
TEST_F(HeadwordListTest, SetTopClampsToTheHighestTop) {
  Make(Numbered(40));
  const int rows = list_.Rows();
  ASSERT_GT(rows, 1);
  struct Case {
    int32_t asked;
    int32_t top;
  };
  for (const Case& k : {Case{-5, 0}, Case{3, 3}, Case{40 - rows, 40 - rows}, Case{40, 40 - rows},
                        Case{1 << 30, 40 - rows}}) {
    list_.SetTop(k.asked);
    EXPECT_EQ(list_.Top(), k.top) << k.asked;
  }
}

TEST_F(HeadwordListTest, AShortDictionaryKeepsTopAtZeroAndLeavesBandsEmpty) {
  Make({u"alpha", u"beta"});
  // Two headwords minus the rows that fit is below zero, so HighestTop is 0 and no other top is
  // possible.
  list_.SetTop(1);
  EXPECT_EQ(list_.Top(), 0);
  const RECT c = Client();
  // The band checked below is the third, index 2: past the last headword but still striped as an
  // even row.
  const int h = RowHeight(14);
  TestCanvas canvas(RectWidth(c), RectHeight(c));
  list_.PaintRows(canvas.dc(), c);
  // Third band: no text, just its stripe.
  for (int x = 0; x < RectWidth(c); ++x) ASSERT_EQ(canvas.At(x, 2 * h + h / 2), kEvenRowColor);
}

// With 6 rows and 40 headwords max is 34. Page up from 8 then gives 2, from 5 it stops at 0, and
// page down from 33 stops at 34.
TEST_F(HeadwordListTest, ScrollRequestsFollowTheTable) {
  Make(Numbered(40));
  const int rows = list_.Rows();
  const int max = 40 - rows;
  struct Case {
    const char* name;
    int32_t from;
    UINT code;
    int32_t to;
  };
  const std::vector<Case> cases = {
      {"line down", 3, SB_LINEDOWN, 4},
      {"line down at the highest top", max, SB_LINEDOWN, max},
      {"line up", 3, SB_LINEUP, 2},
      {"line up at 0", 0, SB_LINEUP, 0},
      {"page up from beyond a page", rows + 2, SB_PAGEUP, 2},
      {"page up within a page", rows - 1, SB_PAGEUP, 0},
      {"page down", 0, SB_PAGEDOWN, rows},
      {"page down near the end", max - 1, SB_PAGEDOWN, max},
      {"top", 9, SB_TOP, 0},
      {"bottom", 9, SB_BOTTOM, max},
      {"thumb position changes nothing", 9, SB_THUMBPOSITION, 9},
      {"end of scroll changes nothing", 9, SB_ENDSCROLL, 9},
  };
  for (const Case& k : cases) {
    // Sets the start for each case anew, so no case depends on where the one before it ended.
    list_.SetTop(k.from);
    Scroll(k.code);
    EXPECT_EQ(list_.Top(), k.to) << k.name;
  }
}

TEST_F(HeadwordListTest, ScrollingWritesTheBarUnlessNothingHappens) {
  Make(Numbered(40));
  list_.SetTop(0);
  // SetTop does not move the bar, so the bar is put at 0 by hand before the request is sent.
  SetScrollPos(&list_, SB_VERT, 0, false);
  Scroll(SB_LINEDOWN);
  EXPECT_EQ(GetScrollPos(&list_, SB_VERT), 1);
  // At 0, line up touches nothing: a stray bar position survives.
  list_.SetTop(0);
  SetScrollPos(&list_, SB_VERT, 5, false);
  // Any call of UpdateScrollBar would write 0 over the 5, so a surviving 5 proves that the handler
  // returned early.
  Scroll(SB_LINEUP);
  EXPECT_EQ(GetScrollPos(&list_, SB_VERT), 5);
  Scroll(SB_PAGEUP);
  EXPECT_EQ(GetScrollPos(&list_, SB_VERT), 5);
}

// With 6 rows the thumb stops at 34, and the last row shown is 34 + 6 - 1 = 39, the last headword.
TEST_F(HeadwordListTest, DraggingTheThumbToTheEndShowsTheLastHeadwordLast) {
  Make(Numbered(40));
  // The thumb at the bottom of its track: the last place the bar allows.
  list_.ScrollBar().trackPos = 40 - list_.Rows();
  Scroll(SB_THUMBTRACK);
  EXPECT_EQ(list_.Top() + list_.Rows() - 1, 39);
}

TEST_F(HeadwordListTest, TextSizeChangesRowsAndRefitsTopAndBar) {
  Make(Numbered(40));
  const int smallRows = list_.Rows();
  list_.SetTop(40);
  SetScrollPos(&list_, SB_VERT, list_.Top(), false);
  // The list reads the size from the document, so Rows changes at once, while the page size in the
  // bar stays old until UM_TEXTSIZE arrives.
  document_.pages.textSize = TextSize::kLarge;
  EXPECT_LT(list_.Rows(), smallRows);
  SendMessage(&list_, UM_TEXTSIZE, 0, 18);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(&list_, SB_VERT, &info));
  EXPECT_EQ(static_cast<int>(info.nPage), list_.Rows());
  // Bigger rows: fewer fit, so the highest top grew; the top stays.
  EXPECT_EQ(list_.HighestTop(), 40 - list_.Rows());
  document_.pages.textSize = TextSize::kSmall;
  SendMessage(&list_, UM_TEXTSIZE, 0, 14);
  EXPECT_EQ(list_.Top(), 40 - smallRows);  // clamped back
  EXPECT_EQ(GetScrollPos(&list_, SB_VERT), list_.Top());
}

TEST_F(HeadwordListTest, ShrinkingTheListClampsTopAndRefreshesTheBar) {
  Make(Numbered(12), 200);
  ASSERT_GE(list_.Rows(), 12);
  // Resizing sends WM_SIZE, which leads to Refit; the test calls nothing else to bring the bar up
  // to date.
  SetWindowPos(&list_, nullptr, 0, 0, 200, 60, SWP_NOMOVE | SWP_NOZORDER);
  // Asks for far too much on purpose, to put the top at the highest place the small window allows.
  // Growing the window must then pull it back.
  list_.SetTop(100);
  const int32_t highest = 12 - list_.Rows();
  EXPECT_EQ(list_.Top(), highest);
  SetWindowPos(&list_, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(list_.Top(), 0);  // everything fits again
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(&list_, SB_VERT, &info));
  // Compared with 12 itself, so the test also needs the window to hold exactly twelve whole rows,
  // for example 198 pixels at a row height of 16.
  EXPECT_EQ(static_cast<int>(info.nPage), 12);
}

TEST_F(HeadwordListTest, PenDownHighlightsTheRowAndPostsItsIndexPenUpRestoresIt) {
  Make(Numbered(40));
  list_.SetTop(1);
  ProcessPendingMessages();
  const int h = RowHeight(14);
  // The middle of band 1. With the top at 1 this is index 1 + 1 = 2.
  const int y = h + h / 2;  // second row: headword 2, even
  const RECT c = Client();
  SendMessage(&list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, y));
  // The last column is never reached by text, so it shows the plain fill of the band.
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, y), kPressedRowColor);
  bool white = false;
  // White can only come from the text here, as the band is filled with navy and its own stripe is
  // green.
  for (int x = 0; x < RectWidth(c); ++x) white |= ScreenAt(x, y) == RGB(255, 255, 255);
  EXPECT_TRUE(white) << "the headword is written in white";
  EXPECT_TRUE(parent_.shown.empty()) << "the index is posted, not sent";
  ProcessPendingMessages();
  ASSERT_EQ(parent_.shown.size(), 1u);
  EXPECT_EQ(parent_.shown[0], 2);

  // Lifted elsewhere: the band that went navy gets its stripe back.
  SendMessage(&list_, WM_LBUTTONUP, 0, MAKELPARAM(30, 0));
  // Read before the queue runs again. The row is now marked, and the next paint would draw the
  // mark's frame over this very column.
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, y), kEvenRowColor);
}

TEST_F(HeadwordListTest, PenDownShowsTheStoredTextUndecoded) {
  Make({u"caf&#233;", u"bond"});
  const int h = RowHeight(14);
  const RECT c = Client();
  SendMessage(&list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, h / 2));
  // The highlighted text reaches past where the decoded one would end.
  TestCanvas canvas(RectWidth(c), h);
  SelectObject(canvas.dc(), small_);
  // The width the headword would have if its reference were decoded; the highlighted text must
  // reach clearly beyond it.
  const int decoded = GetTextExtent(canvas.dc(), u"caf\u00e9").cx;
  // The columns are scanned from left to right, so the last one with a pixel other than navy stays
  // in the variable.
  int rightmostInk = -1;
  for (int x = 0; x < RectWidth(c); ++x) {
    for (int yy = 0; yy < h; ++yy) {
      if (ScreenAt(x, yy) != kPressedRowColor) rightmostInk = x;
    }
  }
  EXPECT_GT(rightmostInk, decoded + 4);
  SendMessage(&list_, WM_LBUTTONUP, 0, MAKELPARAM(30, h / 2));
  ProcessPendingMessages();
}

TEST_F(HeadwordListTest, ATapBelowTheLastHeadwordPostsNothing) {
  Make({u"alpha", u"beta"});
  const int h = RowHeight(14);
  // Band 3 stands for index 3, and the list has only 0 and 1. The band is still highlighted, but
  // there is nothing to post.
  SendMessage(&list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 3 * h + 1));
  SendMessage(&list_, WM_LBUTTONUP, 0, MAKELPARAM(30, 3 * h + 1));
  ProcessPendingMessages();
  EXPECT_TRUE(parent_.shown.empty());
}

TEST_F(HeadwordListTest, ATapOnThePartBandBelowTheLastWholeRowShowsItsHeadword) {
  Make(Numbered(40), kListHeight + 7);
  const int h = RowHeight(14);
  const int rows = list_.Rows();
  const RECT c = Client();
  ASSERT_GT(RectHeight(c), rows * h) << "the fixture needs a part band";
  // One pixel into the part band counts as row number rows. With 6 rows and top 5 that is index
  // 11, one past the last whole row's headword.
  list_.SetTop(5);
  SendMessage(&list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, rows * h + 1));
  SendMessage(&list_, WM_LBUTTONUP, 0, MAKELPARAM(30, rows * h + 1));
  ProcessPendingMessages();
  ASSERT_EQ(parent_.shown.size(), 1u);
  EXPECT_EQ(parent_.shown[0], 5 + rows);
}

// The part band under the last whole row goes navy under the pen either
// way; its headword is written in white only once the list is scrolled.
TEST_F(HeadwordListTest, ThePartBandShowsItsHeadwordWhenPressedOnlyOnceScrolled) {
  Make(Numbered(40), kListHeight + 7);
  const int h = RowHeight(14);
  const int rows = list_.Rows();
  const RECT c = Client();
  // More than three pixels of the band have to be visible, or there might be no ink of the clipped
  // text to find.
  ASSERT_GT(RectHeight(c), rows * h + 3) << "the fixture needs a part band";
  // Looks at the whole part band for white. It is meant for the pressed state, when the fill is
  // navy; an odd row's stripe is itself white and would count as text.
  auto whiteInPartBand = [&] {
    bool white = false;
    for (int x = 0; x < RectWidth(c); ++x) {
      for (int y = rows * h; y < RectHeight(c); ++y) white |= ScreenAt(x, y) == RGB(255, 255, 255);
    }
    return white;
  };
  struct Case {
    const char* shows;
    int32_t top;
    bool text;
  };
  const Case cases[] = {
      {"at the top of the list", 0, false},
      {"scrolled", 5, true},
  };
  for (const Case& k : cases) {
    list_.SetTop(k.top);
    SendMessage(&list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, rows * h + 1));
    EXPECT_EQ(ScreenAt(RectWidth(c) - 1, rows * h + 1), kPressedRowColor) << k.shows;
    EXPECT_EQ(whiteInPartBand(), k.text) << k.shows;
    SendMessage(&list_, WM_LBUTTONUP, 0, MAKELPARAM(30, rows * h + 1));
    // Lets the posted entry and the repaint finish before the next case moves the top.
    ProcessPendingMessages();
  }
}

}  // namespace

namespace {

// One run of key presses: the list starts unmarked with the given origin and top, the keys are
// sent in order, and marked and top are what must result.
struct MarkCase {
  const char* name;
  int32_t origin;
  int32_t startTop;
  std::vector<uint32_t> keys;
  int32_t marked;
  int32_t top;
};

}  // namespace

// Seven Downs from origin 5 with 6 rows: the first marks 5, the other six reach 11. Rows 5 to 10
// were in view, so the top moves by one to 6.
TEST_F(HeadwordListTest, KeysMoveTheMarkAndScrollToKeepItInView) {
  Make(Numbered(40));  // 6 whole rows at size 14 in 98 pixels
  const int rows = list_.Rows();
  // Ties the row count to the 98 pixel client height, since the expected marks and tops are built
  // from it.
  ASSERT_EQ(rows, 98 / RowHeight(14));
  const std::vector<MarkCase> cases = {
      {"the first Down marks the origin", 5, 5, {VK_DOWN}, 5, 5},
      {"the first Up marks the origin too", 5, 5, {VK_UP}, 5, 5},
      {"Down then moves the mark a row", 5, 5, {VK_DOWN, VK_DOWN, VK_DOWN}, 7, 5},
      {"past the last row shown the list scrolls", 5, 5,
       std::vector<uint32_t>(static_cast<size_t>(rows) + 1, VK_DOWN), 5 + rows, 6},
      {"above the first row shown it scrolls back", 5, 5, {VK_DOWN, VK_UP}, 4, 4},
      {"Up stops at the first headword", 0, 0, {VK_UP, VK_UP}, 0, 0},
      {"Down stops at the last headword", 39, 40 - rows, {VK_DOWN, VK_DOWN}, 39, 40 - rows},
      {"Page Down moves mark and top by a page", 5, 5, {VK_DOWN, VK_NEXT}, 5 + rows, 5 + rows},
      {"Page Down with nothing marked starts a page on", 5, 5, {VK_NEXT}, 5 + rows, 5 + rows},
      {"Page Up stops at the top", 2, 2, {VK_DOWN, VK_PRIOR}, 0, 0},
      {"Page Down near the end keeps the last page", 37, 40 - rows, {VK_DOWN, VK_NEXT}, 39,
       40 - rows},
  };
  for (const MarkCase& c : cases) {
    // The origin only counts while nothing is marked, so the mark left by the case before has to
    // go first.
    list_.SetMark(-1);
    list_.SetTop(c.startTop);
    list_.SetOrigin(c.origin);
    for (uint32_t key : c.keys) SendMessage(&list_, WM_KEYDOWN, key, 1);
    EXPECT_EQ(list_.Marked(), c.marked) << c.name;
    EXPECT_EQ(list_.Top(), c.top) << c.name;
    SCROLLINFO info;
    // Only the position is asked for; the other fields of info stay unset and must not be read.
    info.fMask = SIF_POS;
    ASSERT_TRUE(GetScrollInfo(&list_, SB_VERT, &info));
    EXPECT_EQ(info.nPos, list_.Top()) << c.name << ": the scroll bar follows";
  }
  EXPECT_TRUE(parent_.shown.empty());
}

TEST_F(HeadwordListTest, ReturnPostsTheMarkedEntryAsATapDoes) {
  Make(Numbered(40));
  SendMessage(&list_, WM_KEYDOWN, VK_RETURN, 1);
  ProcessPendingMessages();
  EXPECT_TRUE(parent_.shown.empty()) << "nothing marked, nothing opened";
  list_.SetOrigin(3);
  // The first Down marks the origin, 3, and the second moves on to 4, which is the entry Return
  // must post.
  SendMessage(&list_, WM_KEYDOWN, VK_DOWN, 1);
  SendMessage(&list_, WM_KEYDOWN, VK_DOWN, 1);
  SendMessage(&list_, WM_KEYDOWN, VK_RETURN, 1);
  EXPECT_TRUE(parent_.shown.empty()) << "posted, not sent";
  ProcessPendingMessages();
  EXPECT_EQ(parent_.shown, (std::vector<int32_t>{4}));
}

TEST_F(HeadwordListTest, TheMarkIsAFrameRoundItsRowAndATapMovesIt) {
  Make(Numbered(40));
  const int h = RowHeight(14);
  const RECT c = Client();
  // SetMark only invalidates the band, so the frame is on the screen after the queue has run.
  list_.SetMark(2);
  ProcessPendingMessages();
  const int mid = RectWidth(c) / 2;
  EXPECT_EQ(ScreenAt(0, 2 * h + h / 2), kMarkColor) << "left edge of the marked band";
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, 2 * h + h / 2), kMarkColor) << "right edge";
  EXPECT_EQ(ScreenAt(mid, 2 * h), kMarkColor) << "top edge";
  EXPECT_EQ(ScreenAt(mid, 3 * h - 1), kMarkColor) << "bottom edge";
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, 2 * h + h / 2 - 0), kMarkColor);
  // The frame is two pixels wide and covers the last two columns. This is the third from the
  // right, the first one inside it.
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1 - kMarkFrameWidth, 2 * h + h / 2), kEvenRowColor)
      << "inside the frame the stripe stays";
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, h + h / 2), kOddRowColor) << "other rows unmarked";

  // A tap on row 4 moves the mark there; the old band loses it.
  SendMessage(&list_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 4 * h + h / 2));
  SendMessage(&list_, WM_LBUTTONUP, 0, MAKELPARAM(30, 4 * h + h / 2));
  // Paints two bands: the old mark's, invalidated when the pen went down, and the tapped one,
  // invalidated when it was lifted. It also delivers the posted entry checked at the end.
  ProcessPendingMessages();
  EXPECT_EQ(list_.Marked(), 4);
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, 2 * h + h / 2), kEvenRowColor);
  EXPECT_EQ(ScreenAt(RectWidth(c) - 1, 4 * h + h / 2), kMarkColor);
  EXPECT_EQ(parent_.shown, (std::vector<int32_t>{4}));
}
