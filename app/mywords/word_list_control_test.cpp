/*
 * Exercises the list control through the same route as a user: pen events and scroll messages go
 * in, and the word list, the recorded navigations and screen pixels are checked. Each test fills
 * the document's list, makes a control of a known number of rows and paints it where pixels
 * matter. The pixel helpers rely on the control's own geometry, so a change to row pitch, box
 * place or triangle corners has to be carried over to them.
 */
#include "app/mywords/word_list_control.h"

#include "app/engine/word_list.h"
#include "app/pages/testing/page_test_support.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/gfx/text.h"
#include "platform/win/input.h"
#include "platform/win/paint_scope.h"
#include "platform/win/scroll_bar.h"

namespace {

using page_test::PageFixture;

constexpr COLORREF kWhite = RGB(255, 255, 255);

class WordListControlTest : public PageFixture {
 protected:
  // A control exactly rows rows high, at (10, 20) of the view.
  void MakeControl(int rows) {
    MemoryDC dc(nullptr);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int header = tm.tmHeight + 2;
    const int pitch = tm.tmHeight + tm.tmExternalLeading + 2;
    // Half a pitch is added so that the division in Create still gives rows exactly: with a pitch
    // of 18 and 5 rows, 90 + 9 = 99 and 99 / 18 = 5.
    ASSERT_TRUE(list.Create(u"STATIC", u"", WS_VISIBLE | WS_VSCROLL,
                            RECT{10, 20, 220, 20 + header + rows * pitch + pitch / 2}, &view,
                            4160));
    ASSERT_EQ(list.RowsPerPage(), rows);
  }
  // Invalidating only queues the work; the pixels are current once the messages have been
  // processed.
  void Paint() {
    InvalidateRect(&list, nullptr, true);
    ProcessPendingMessages();
  }
  // Pen down and up at a client point of the list.
  void Tap(int x, int y) {
    // Host events carry screen positions, so the client point is converted first.
    const POINT p = OnScreen(&list, x, y);
    DeliverHostEvent(HostEvent{HostEvent::kPenDown, p.x, p.y});
    DeliverHostEvent(HostEvent{HostEvent::kPenUp, p.x, p.y});
    ProcessPendingMessages();
  }
  // Eight pixels below the header's bottom for row 0, which lies inside the box, the word and the
  // bar's band alike.
  int RowY(int k) const { return list.HeaderRect().bottom + 1 + kRowPitch * k + 7; }
  COLORREF At(int x, int y) const {
    const POINT p = OnScreen(const_cast<WordListControl*>(&list), x, y);
    return ScreenPixel(p.x, p.y);
  }
  // The colours of the two triangles at X (header right or x2).
  std::pair<COLORREF, COLORREF> Triangles(int X) const {
    // Both points lie well inside the corners DrawHeader uses: the down triangle spans B - 7 to B
    // - 3, the up one B - 13 to B - 8.
    const int L = X - 12, B = list.HeaderRect().bottom;
    return {At(L + 4, B - 5), At(L + 5, B - 10)};  // down, up
  }
  WordListControl list;
};

TEST(NextSortOrder, FollowsTheHeaderTable) {
  struct Row {
    // Stored order, then the order after a tap on the word column and on the goal column. 0 and 3
    // are no known orders and come back unchanged.
    int32_t stored, word, goal;
  } rows[] = {{1, 4, 2}, {2, 4, 1}, {4, 8, 2}, {8, 4, 2}, {16, 4, 1}, {0, 0, 0}, {3, 3, 3}};
  for (const Row& r : rows) {
    EXPECT_EQ(NextSortOrder(r.stored, false), r.word) << "word column after " << r.stored;
    EXPECT_EQ(NextSortOrder(r.stored, true), r.goal) << "goal column after " << r.stored;
  }
}

TEST_F(WordListControlTest, HeaderTapsSortAndMoveTheLitTriangle) {
  AddFirst(3);  // words 0, 1, 2 added in that order
  MakeControl(5);
  Paint();
  const int hy = list.HeaderRect().top + 4;
  const int right = list.HeaderRect().right;
  // Order 4: the up triangle at x2 is lit.
  EXPECT_EQ(Triangles(list.X2()), std::make_pair(kTriangleOff, kTriangleOn));

  Tap(list.X1() + 10, hy);  // word column: Z to A
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortByIndexDescending);
  EXPECT_EQ(doc.wordList->GetWordAt(0, 0), 2);
  EXPECT_EQ(Triangles(list.X2()), std::make_pair(kTriangleOn, kTriangleOff));

  Tap(list.X2() + 10, hy);  // goal column: newest first, triangles at the right end
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortNewestFirst);
  EXPECT_EQ(Triangles(right), std::make_pair(kTriangleOff, kTriangleOn));
  // This is L + 4 for the triangles at x2, where the down one was lit before, so the old pair has
  // been wiped.
  EXPECT_EQ(At(list.X2() - 8, list.HeaderRect().bottom - 5), kHeaderFill);

  Tap(list.X2() + 10, hy);  // oldest first
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortOldestFirst);
  EXPECT_EQ(doc.wordList->GetWordAt(0, 0), 0);
  EXPECT_EQ(Triangles(right), std::make_pair(kTriangleOn, kTriangleOff));

  Tap(list.X1() - 5, hy);  // over the check column: nothing
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortOldestFirst);

  // No header tap leads to the random order, so the list is sorted directly.
  ASSERT_EQ(doc.wordList->SortBy(kSortRandom), 0);
  Paint();
  EXPECT_EQ(Triangles(right), std::make_pair(kHeaderFill, kHeaderFill));
  EXPECT_EQ(Triangles(list.X2()), std::make_pair(kHeaderFill, kHeaderFill));
  Tap(list.X1() + 10, hy);
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortByIndex);
}

TEST_F(WordListControlTest, AnUnknownStoredOrderIsPaintedAsAToZ) {
  AddFirst(2);
  // A known order is set first, so that the 0 left by the failed load is a real change.
  ASSERT_EQ(doc.wordList->SetSortOrder(kSortByIndexDescending), 0);
  MakeControl(5);
  doc.wordList->LoadList(u"missing.mwl");  // leaves order 0
  Add({5, 3});
  Paint();
  // The paint alone put the order right: PaintList sorted the list, and entry 3 moved ahead of 5.
  EXPECT_EQ(doc.wordList->GetSortOrder(0), kSortByIndex);
  EXPECT_EQ(doc.wordList->GetWordAt(0, 0), 3);
}

TEST_F(WordListControlTest, ABoxTapTogglesTheMarkAndRepaintsOnlyThatBox) {
  AddFirst(3);
  MakeControl(5);
  Paint();
  // x = 10 is the middle of a 14-pixel box that starts at 3.
  const COLORREF unmarkedCentre = At(3 + 7, RowY(1));
  // Something drawn over row 0's word stays while only the box is repainted.
  {
    WindowDC dc(&list);
    const RECT smear{list.X2() - 8, RowY(0) - 3, list.X2() - 2, RowY(0) + 3};
    FillSolidRect(dc.Dc(), &smear, RGB(255, 0, 0));
  }

  // x = 5 lies left of x1_, in the check column.
  Tap(5, RowY(1));
  EXPECT_NE(doc.wordList->IsMarked(0, 1), 0);
  const RECT box = list.MarkerRect();
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, list.HeaderRect().bottom + kRowPitch + 2);
  EXPECT_NE(At(3 + 7, RowY(1)), unmarkedCentre) << "the ticked box shows";
  EXPECT_EQ(At(list.X2() - 5, RowY(0)), RGB(255, 0, 0)) << "nothing else was repainted";

  // A wider invalidation in the same paint gets the full repaint.
  Tap(5, RowY(1));
  EXPECT_EQ(doc.wordList->IsMarked(0, 1), 0);
  Tap(5, RowY(2));
  // Tap has already run a paint, which cleared partialRepaint_. This invalidation of the whole
  // client therefore goes through PaintList, which covers the red patch.
  InvalidateRect(&list, nullptr, false);
  ProcessPendingMessages();
  EXPECT_EQ(At(list.X2() - 5, RowY(0)), kWhite);
  EXPECT_NE(At(3 + 7, RowY(2)), unmarkedCentre);
  EXPECT_EQ(At(3 + 7, RowY(1)), unmarkedCentre);

  Tap(5, RowY(3));  // below the last entry
  EXPECT_EQ(doc.wordList->IsMarked(0, 3), 0);
}

TEST_F(WordListControlTest, AWordTapShowsTheEntryAndOtherColumnsDoNothing) {
  Add({7, 3});
  MakeControl(5);
  Paint();
  Tap(list.X1() + 20, RowY(1));  // A to Z: row 1 is entry 7
  ASSERT_EQ(recorder.navigations.size(), 1u);
  EXPECT_EQ(recorder.navigations[0], std::make_pair(WPARAM{7}, LPARAM{1}));
  // The goal column has no action on a row, and row 2 lies past the two entries, so the count
  // stays at one.
  Tap(list.X2() + 10, RowY(0));
  Tap(list.X1() + 20, RowY(2));
  EXPECT_EQ(recorder.navigations.size(), 1u);
}

TEST_F(WordListControlTest, AnEntryOutsideTheDictionaryIsNotSent) {
  // An index past the dictionary's count still makes a row in the list; the tap handler refuses to
  // send it.
  Add({kEntries + 5});
  MakeControl(5);
  Tap(list.X1() + 20, RowY(0));
  EXPECT_TRUE(recorder.navigations.empty());
}

TEST_F(WordListControlTest, PageDownOnThirtyEntriesStopsAtTheLastPage) {
  AddFirst(30);
  MakeControl(10);
  // 30 entries at 10 a page leave 20 as the last first row, so the third page down has no effect.
  for (int32_t expected : {10, 20, 20}) {
    SendMessage(&list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(list.FirstRow(), expected);
    EXPECT_EQ(GetScrollPos(&list, SB_VERT), expected);
  }
  SendMessage(&list, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(list.FirstRow(), 20);
  // A page up goes from 20 to 10, and the line up then to 9.
  SendMessage(&list, WM_VSCROLL, SB_PAGEUP, 0);
  SendMessage(&list, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(list.FirstRow(), 9);
  SendMessage(&list, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(list.FirstRow(), 0);
  SendMessage(&list, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(list.FirstRow(), 20);
  ProcessPendingMessages();
  // The top row shows entry 20.
  Tap(list.X1() + 20, RowY(0));
  ASSERT_EQ(recorder.navigations.size(), 1u);
  EXPECT_EQ(recorder.navigations[0].first, 20u);
}

TEST_F(WordListControlTest, RemovalsBelowTheFirstRowPullItBack) {
  AddFirst(30);
  MakeControl(10);
  SendMessage(&list, WM_VSCROLL, SB_BOTTOM, 0);
  // Removing entries does not tell the control, so firstRow_ stays at 20 until the paint. With 15
  // entries left, the last first row is 15 - 10 = 5.
  for (int i = 0; i < 15; ++i) doc.wordList->RemoveAt(0, 0);
  Paint();
  EXPECT_EQ(list.FirstRow(), 5);
  EXPECT_NE(At(3, RowY(0)), kWhite);
  // Row 9 is position 5 + 9 = 14, the last of the 15 entries.
  EXPECT_EQ(At(3, RowY(9)), At(3, RowY(0))) << "the last row holds an entry's box";
}

TEST_F(WordListControlTest, SelectAllMarksEveryEntry) {
  AddFirst(4);
  MakeControl(5);
  SendMessage(&list, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
  for (int i = 0; i < 4; ++i) EXPECT_NE(doc.wordList->IsMarked(0, i), 0) << i;
}

TEST_F(WordListControlTest, AnEmptyListShowsTheHeaderOnly) {
  MakeControl(5);
  Paint();
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  ASSERT_TRUE(GetScrollInfo(&list, SB_VERT, &info));
  // The range's end is the count less one, so no entries give -1.
  EXPECT_EQ(info.nMax, -1);
  EXPECT_EQ(At(5, RowY(0)), kWhite);
  EXPECT_EQ(At(1, 1), kHeaderFill);
}

TEST_F(WordListControlTest, GoalBarsFollowTheDaysSinceAdding) {
  Add({1});
  AdvanceClock(40 * page_test::kDay);  // older than the 30-day goal
  Add({2});
  MakeControl(5);
  Paint();
  // The bar runs from 6 to 12 pixels below the row's top, and 9 is its middle.
  const int inside = list.HeaderRect().bottom + 1 + 9;
  // Row 0 (entry 1): full bar; row 1 (entry 2, just added): empty.
  EXPECT_EQ(At(list.HeaderRect().right - 6, inside), RGB(0, 65, 0));
  EXPECT_EQ(At(list.HeaderRect().right - 6, inside + kRowPitch), kWhite);
}

}  // namespace
