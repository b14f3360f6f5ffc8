/*
 * Drives edit fields with scripted keys and pen strokes and with direct messages, then checks
 * their text, selection, notifications, clipboard effects and pixels on screen. The fields are
 * children of the fixture's parent window, whose record of received commands is cleared before a
 * test counts notifications. Tests that send messages directly and then read pixels process the
 * pending messages first, so that painting has happened. The history tests at the end compare a
 * field edited many times with a new one given the same text.
 */
#include "platform/controls/edit.h"

#include <iterator>
#include <random>
#include <string>

#include "platform/gfx/draw.h"
#include "platform/testing/control_test_support.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/scroll_bar.h"

namespace {

constexpr int kId = 7;

class EditTest : public ControlFixture {
 protected:
  // The border takes one pixel on each side, so a field made at 20,40 with size 60 by 20 has its
  // inside from 21 to 79 across and from 41 to 59 down; the pixel tests count on this. A failed
  // creation is reported with EXPECT, since ASSERT cannot be used in a function that returns a
  // value.
  HWND MakeEdit(uint32_t style, int x, int y, int width, int height,
                std::u16string_view text = u"") {
    HWND edit = CreateWindow(kEditClass, text, WS_CHILD | WS_VISIBLE | WS_BORDER | style, x, y,
                             width, height, &parent, kId);
    EXPECT_NE(edit, nullptr);
    return edit;
  }
  static std::pair<int, int> Selection(HWND edit) {
    // Both start at 99, a position none of these short texts reaches, so a message that wrote
    // nothing would show up as a wrong selection.
    uint32_t start = 99, end = 99;
    const LRESULT r = SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                                  reinterpret_cast<LPARAM>(&end));
    // The message answers twice, through the pointers and packed into its result; both must agree.
    // The packed form has 16 bits for each end.
    EXPECT_EQ(static_cast<uintptr_t>(r), MAKELONG(start, end));
    return {static_cast<int>(start), static_cast<int>(end)};
  }
};

// Each script runs on a field of its own. In "shift+home", typing leaves the caret at 5, LEFT
// moves it to 4 and the selection then runs from 4 back to 0, reported as 0,4. In "back" and
// "delete", the second press finds nothing on its side of the caret and must leave the text alone.
TEST_F(EditTest, KeysTypeMoveAndSelect) {
  struct Case {
    const char* name;
    const char* script;
    std::u16string text;
    std::pair<int, int> selection;
  } cases[] = {
      {"typing", "type hello\n", u"hello", {5, 5}},
      {"left", "type hello\nkey left\nkey left\n", u"hello", {3, 3}},
      {"shift+home", "type hello\nkey left\nkey shift+home\n", u"hello", {0, 4}},
      {"typing replaces a selection", "type hello\nkey shift+left\nkey shift+left\ntype P\n",
       u"helP", {4, 4}},
      {"back", "type hello\nkey back\nkey home\nkey back\n", u"hell", {0, 0}},
      {"delete", "type hello\nkey home\nkey delete\nkey end\nkey delete\n", u"ello", {4, 4}},
      {"left collapses a selection", "type abc\nkey shift+home\nkey left\n", u"abc", {0, 0}},
      {"keyed letters", "key h\nkey shift+i\n", u"hI", {2, 2}},
  };
  for (const Case& c : cases) {
    HWND edit = MakeEdit(ES_AUTOHSCROLL, 10, 10, 200, 20);
    SetFocus(edit);
    Run(c.script);
    EXPECT_EQ(GetWindowTextString(edit), c.text) << c.name;
    EXPECT_EQ(Selection(edit), c.selection) << c.name;
    DestroyWindow(edit);
  }
}

TEST_F(EditTest, EveryUserChangeIsReportedAndChangesFromCodeAreNot) {
  HWND edit = MakeEdit(0, 10, 10, 200, 20);
  SetFocus(edit);
  parent.commands.clear();
  Run("type ab\nkey left\nkey back\n");
  // Three changes, typing a, typing b and removing a, give three pairs, with EN_UPDATE ahead of
  // EN_CHANGE in each. Moving the caret with LEFT reports nothing.
  EXPECT_EQ(parent.Codes(kId), (std::vector<UINT>{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE,
                                                   EN_UPDATE, EN_CHANGE}));
  EXPECT_EQ(parent.commands[0].text, u"a");  // reported after the change
  EXPECT_EQ(GetWindowTextString(edit), u"b");

  // Cleared so that the check below sees only what the three messages from code might send.
  parent.commands.clear();
  SetWindowText(edit, u"from code");
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"replaced"));
  EXPECT_TRUE(parent.commands.empty());
  EXPECT_EQ(GetWindowTextString(edit), u"replaced");
}

// The cases run in order on one field, and the fourth depends on the third: 3,1 is reported as 1,3
// but leaves the caret at 1, the end it was given, so removing the selection with a start of -1
// gives 1,1.
TEST_F(EditTest, SetTextPutsTheCaretFirstAndSetSelFollowsItsRules) {
  HWND edit = MakeEdit(0, 10, 10, 200, 20, u"old text");
  SendMessage(edit, EM_SETSEL, 2, 4);
  SetWindowText(edit, u"goal");
  EXPECT_EQ(Selection(edit), std::make_pair(0, 0));
  struct Case {
    intptr_t start, end;
    std::pair<int, int> want;
  } cases[] = {
      {0, -1, {0, 4}},   // all
      {1, 3, {1, 3}},
      {3, 1, {1, 3}},    // reported in order
      {-1, 0, {1, 1}},   // selection removed, the caret (at 1) stays
      {2, 99, {2, 4}},   // cut to the text
  };
  for (const Case& c : cases) {
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    EXPECT_EQ(Selection(edit), c.want) << c.start << "," << c.end;
  }
}

TEST_F(EditTest, PenDragSelectsAndCopyPutsTheSelectionOnTheClipboard) {
  HWND edit = MakeEdit(0, 10, 10, 200, 20, u"alpha beta");
  // From left of the text to far right of it: everything.
  Run("down 11 20\nmove 120 20\nmove 230 20\nup 230 20\n");
  // The pen was lifted at x 230, beyond the field's right edge at 210, so the drag could only end
  // properly if the field held the capture and then let it go.
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Selection(edit), std::make_pair(0, 10));
  // From the right end back to about the middle.
  Run("down 205 20\nmove 45 20\nup 45 20\n");
  const auto [start, end] = Selection(edit);
  // The exact character under x 45 depends on the font's widths, so only the range is checked. The
  // end is still 10 because the drag began to the right of the text.
  EXPECT_GT(start, 0);
  EXPECT_LT(start, 10);
  EXPECT_EQ(end, 10);

  SendMessage(edit, WM_COPY, 0, 0);
  // The selection reaches the end of the text, so everything from its start on is what must have
  // been copied.
  EXPECT_EQ(PeekClipboardText(), std::u16string(u"alpha beta").substr(static_cast<size_t>(start)));
  EXPECT_EQ(GetWindowTextString(edit), u"alpha beta");  // copying changes nothing
}

TEST_F(EditTest, CutAndPasteGoThroughTheClipboard) {
  HWND edit = MakeEdit(0, 10, 10, 200, 20, u"one two");
  // Units 3 to 7 are " two" with its leading space, which is why pasting at the front gives "
  // twoone" and puts the caret at 4, after the pasted units.
  SendMessage(edit, EM_SETSEL, 3, 7);
  parent.commands.clear();
  SendMessage(edit, WM_CUT, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), u"one");
  EXPECT_EQ(PeekClipboardText(), std::u16string(u" two"));
  EXPECT_EQ(parent.Count(kId, EN_CHANGE), 1);

  SendMessage(edit, EM_SETSEL, 0, 0);
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), u" twoone");
  EXPECT_EQ(Selection(edit), std::make_pair(4, 4));

  // A single-line field takes the clipboard's text up to its first line break.
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardText(u"first\r\nsecond"));
  CloseClipboard();
  // With the whole text selected the paste replaces it, so the result is just the part of the
  // clipboard's text that was accepted.
  SendMessage(edit, EM_SETSEL, 0, -1);
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), u"first");
}

TEST_F(EditTest, ClipboardFailuresLoseNothing) {
  HWND edit = MakeEdit(0, 10, 10, 200, 20, u"keep me");
  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardText(u"old"));
  CloseClipboard();
  // Everything is selected, so a cut that removed text without copying it, or a paste that went
  // ahead, would plainly change the field.
  SendMessage(edit, EM_SETSEL, 0, -1);

  SetClipboardFaults(/*failOpen=*/true, /*failEmpty=*/false);
  SendMessage(edit, WM_CUT, 0, 0);
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), u"keep me");

  // Here the clipboard opens but cannot be emptied, so the copy fails at a later step than before.
  // The cut must still keep the text, and the clipboard must still hold "old".
  SetClipboardFaults(/*failOpen=*/false, /*failEmpty=*/true);
  SendMessage(edit, WM_CUT, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), u"keep me");  // not copied, so not removed
  SetClipboardFaults(false, false);
  EXPECT_EQ(PeekClipboardText(), std::u16string(u"old"));
}

TEST_F(EditTest, TheUserCannotEnterMoreThanTheLimit) {
  HWND edit = MakeEdit(0, 10, 10, 200, 20);
  SendMessage(edit, EM_LIMITTEXT, 3, 0);
  EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 3);
  SetFocus(edit);
  parent.commands.clear();
  Run("type abcd\n");
  EXPECT_EQ(GetWindowTextString(edit), u"abc");
  // The first three letters are three changes; the fourth is refused with one EN_MAXTEXT and no
  // EN_CHANGE.
  EXPECT_EQ(parent.Count(kId, EN_MAXTEXT), 1);
  EXPECT_EQ(parent.Count(kId, EN_CHANGE), 3);

  ASSERT_TRUE(OpenClipboard(nullptr));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardText(u"xyz"));
  CloseClipboard();
  // The selected unit counts as room because the paste replaces it: three units less one leaves
  // two, so one of "xyz" fits and "abc" becomes "axc".
  SendMessage(edit, EM_SETSEL, 1, 2);  // one unit of room
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(GetWindowTextString(edit), u"axc");

  SetWindowText(edit, u"longer than three");  // code is not limited
  EXPECT_EQ(GetWindowTextString(edit), u"longer than three");
}

TEST_F(EditTest, BackAndDeleteRemoveASurrogatePairWhole) {
  // One character in two UTF-16 units. In a, pair, b the pair takes units 1 and 2, so position 3
  // is just behind it and position 1 just before it.
  const std::u16string pair = u"\U0001D11E";
  HWND edit = MakeEdit(0, 10, 10, 200, 20, u"a" + pair + u"b");
  SetFocus(edit);
  SendMessage(edit, EM_SETSEL, 3, 3);
  Run("key back\n");
  EXPECT_EQ(GetWindowTextString(edit), u"ab");
  SetWindowText(edit, u"a" + pair + u"b");
  SendMessage(edit, EM_SETSEL, 1, 1);
  Run("key delete\nkey right\n");
  EXPECT_EQ(GetWindowTextString(edit), u"ab");
  // DELETE left the caret at 1 in "ab", and RIGHT moved it by one unit to the end.
  EXPECT_EQ(Selection(edit), std::make_pair(2, 2));
}

// The caret is a one-pixel column of black as tall as the font's cell.
int CaretColumn(int left, int right, int top, int bottom) {
  const Surface& s = ScreenSurface();
  for (int x = left; x < right; ++x) {
    int run = 0;
    for (int y = top; y < bottom; ++y) {
      // Counts black pixels going down the column without a gap; any other colour starts the count
      // again.
      run = s.Pixel(x, y) == RGB(0, 0, 0) ? run + 1 : 0;
      // Twelve in a row is taller than a stroke that merely crosses the column, and the pixels on
      // both sides must not be black, which rules out wider shapes. The neighbours are read at x -
      // 1 and x + 1, so the caller's range must leave a column of the screen on either side.
      if (run >= 12 && s.Pixel(x - 1, y) != RGB(0, 0, 0) && s.Pixel(x + 1, y) != RGB(0, 0, 0)) {
        return x;
      }
    }
  }
  return -1;
}

TEST_F(EditTest, ALongTextScrollsSidewaysToKeepTheCaretInSight) {
  HWND edit = MakeEdit(ES_AUTOHSCROLL, 20, 40, 60, 20);
  SetFocus(edit);
  Run("type ooooooooooooooooooooooooo\n");
  EXPECT_EQ(GetWindowTextString(edit).size(), 25u);
  // The field is 58 pixels inside its border; the caret stands near its right.
  const int atEnd = CaretColumn(21, 79, 41, 59);
  EXPECT_GE(atEnd, 65);
  EXPECT_LT(atEnd, 79);
  Run("key home\n");
  // HOME must scroll the text all the way back: the caret stands at the left margin again, 21
  // being the first column inside the border.
  EXPECT_EQ(CaretColumn(21, 79, 41, 59), 21 + kEditMarginX);
}

TEST_F(EditTest, SelectionShowsOnlyWithTheFocusUnlessAskedToStay) {
  HWND plain = MakeEdit(0, 10, 10, 100, 20, u"mmmm");
  HWND kept = MakeEdit(ES_NOHIDESEL, 10, 40, 100, 20, u"mmmm");
  for (HWND e : {plain, kept}) SendMessage(e, EM_SETSEL, 0, -1);
  ProcessPendingMessages();
  const Surface& s = ScreenSurface();
  // Counts pixels of the selection's background colour along one row. Row 20 crosses the first
  // field and row 50 the second, and the columns stay within the text near the left edge.
  auto highlighted = [&](int y) {
    int n = 0;
    for (int x = 12; x < 40; ++x) n += s.Pixel(x, y) == RGB(8, 36, 107);
    return n;
  };
  // Neither field has the focus yet, so only the one with ES_NOHIDESEL shows its selection.
  EXPECT_EQ(highlighted(20), 0);
  EXPECT_GT(highlighted(50), 5);
  SetFocus(plain);
  ProcessPendingMessages();
  EXPECT_GT(highlighted(20), 5);
}

// Twelve source lines of two rows each and the last line make 12 * 2 + 1 = 25 rows.
TEST_F(EditTest, MultiLineReadOnlyFieldWrapsScrollsAndRefusesTyping) {
  std::u16string text;
  for (int i = 0; i < 12; ++i) text += u"word word word word\r\n";
  text += u"last";
  HWND edit = MakeEdit(ES_MULTILINE | ES_READONLY, 10, 10, 100, 80, text);
  // Each source line wraps into two at a space; the last line is one.
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 25);
  EXPECT_TRUE(ScrollBarShown(edit));
  SetFocus(edit);
  Run("type xyz\nkey back\nkey down\nkey down\n");
  EXPECT_EQ(GetWindowTextString(edit), text);
  // Typing and BACK changed nothing, and the two DOWN keys scrolled the read-only field by a row
  // each.
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 2);
  Run("key end\n");
  const LRESULT bottom = SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
  EXPECT_GT(bottom, 15);
  // The bar's position is the index of the first visible row, so the two must stay equal.
  EXPECT_EQ(GetScrollPos(edit, SB_VERT), bottom);
  // The bar's up arrow scrolls back a line.
  RECT r;
  GetWindowRect(edit, &r);
  // Five pixels in from the right edge and four down from the top lies on the bar's up arrow.
  Run("tap " + std::to_string(r.right - 5) + " " + std::to_string(r.top + 4) + "\n");
  EXPECT_EQ(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0), bottom - 1);

  // A short text needs no bar.
  SetWindowText(edit, u"short");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 1);
  EXPECT_FALSE(ScrollBarShown(edit));
}

TEST_F(EditTest, MultiLineFieldBreaksAWordWiderThanItselfAndExpandsTabs) {
  HWND word = MakeEdit(ES_MULTILINE | ES_READONLY, 10, 10, 40, 100, u"mmmmmmmmmmmmmmmmmmmm");
  // The word has no space to break at, so it can only fill several rows by breaking between
  // characters.
  EXPECT_GE(SendMessage(word, EM_GETLINECOUNT, 0, 0), 3);
  DestroyWindow(word);

  MakeEdit(ES_MULTILINE | ES_READONLY, 10, 10, 200, 40, u"\ta");
  ProcessPendingMessages();
  const Surface& s = ScreenSurface();
  // Starts far to the right of the field, so if no dark pixel is found the upper bound below
  // fails.
  int left = 1000;
  for (int y = 11; y < 49; ++y) {
    for (int x = 11; x < 209; ++x) {
      if (GetRValue(s.Pixel(x, y)) < 128) left = std::min(left, x);
    }
  }
  // Eight average widths of the 13-pixel Tahoma are well over 30 pixels.
  EXPECT_GT(left, 11 + kEditMarginX + 30);
  EXPECT_LT(left, 11 + kEditMarginX + 80);
}

}  // namespace

namespace {

// An edit re-measures and re-breaks only around the change. Whatever the
// history of edits, a field must lay out and draw as one given its final text
// at once: a deterministic run of random edits (typing, BACK, replacing a
// selection) over letters, spaces, tabs, line breaks and surrogate halves
// (which pair or unpair with their neighbours), compared after every edit.
class EditHistoryTest : public EditTest {
 protected:
  // Pixels of the two fields' insides differing, the first one found named.
  static std::string Difference(HWND a, HWND b) {
    // Both fields must have the same size and be painted already. Pixels are compared at the same
    // offset from each field's corner, leaving out the one-pixel border; an empty result means no
    // difference.
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    const Surface& s = ScreenSurface();
    for (int y = 1; y < ra.bottom - ra.top - 1; ++y) {
      for (int x = 1; x < ra.right - ra.left - 1; ++x) {
        if (s.Pixel(ra.left + x, ra.top + y) != s.Pixel(rb.left + x, rb.top + y)) {
          return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    return "";
  }

  void RunHistory(uint32_t style, int width, int height, int edits) {
    const char16_t kUnits[] = {u'a', u'm', u'i', u' ', u' ', u'\t', u'\r', u'\n', 0xD83D, 0xDE00};
    HWND edited = MakeEdit(style, 0, 0, width, height, u"start of the text");
    // The fixed seed gives the same edits on each run, so the edit number in a failure message is
    // enough to find it again.
    std::mt19937 random(20261221);
    for (int k = 0; k < edits; ++k) {
      const int n = GetWindowTextLength(edited);
      const int at = static_cast<int>(random() % static_cast<unsigned>(n + 1));
      const int to = std::min(n, at + static_cast<int>(random() % 4));
      // Below 6 one unit replaces the selection of up to three units; 6 and 7 send BACK; 8 inserts
      // a long word without spaces and 9 two short words. From 6 on the selection is empty and the
      // caret stands at `to`.
      const unsigned what = random() % 10;
      SendMessage(edited, EM_SETSEL, static_cast<WPARAM>(what < 6 ? at : to), to);
      SetFocus(edited);
      std::u16string inserted;
      if (what < 6) {
        const char16_t unit = kUnits[random() % std::size(kUnits)];
        // These units go in by message, not as typed characters. A carriage return is typed only
        // in a multi-line field.
        if (unit == u'\t' || unit == u'\n' || unit >= 0xD800 ||
            (unit == u'\r' && !(style & ES_MULTILINE))) {
          inserted.assign(1, unit);
          SendMessage(edited, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(inserted.c_str()));
        } else {
          SendMessage(edited, WM_CHAR, unit, 0);
        }
      } else if (what < 8) {
        SendMessage(edited, WM_CHAR, u'\b', 0);
      } else {
        inserted = what == 8 ? u"mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm" : u"two words";
        SendMessage(edited, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(inserted.c_str()));
      }
      // The new field never has the focus, so the edited one must give it up; otherwise its caret
      // would count as a difference.
      SetFocus(&parent);
      const std::u16string text = GetWindowTextString(edited);
      // Placed four pixels below the edited field so that the two do not overlap and both are on
      // screen to compare.
      HWND fresh = MakeEdit(style, 0, height + 4, width, height, text);
      ASSERT_EQ(SendMessage(edited, EM_GETLINECOUNT, 0, 0),
                SendMessage(fresh, EM_GETLINECOUNT, 0, 0))
          << "edit " << k;
      const int end = static_cast<int>(text.size());
      for (int caret : {0, end}) {  // both scrolled alike: to the start, then to the end
        for (HWND e : {edited, fresh}) SendMessage(e, EM_SETSEL, static_cast<WPARAM>(caret), caret);
        ProcessPendingMessages();
        ASSERT_EQ(Difference(edited, fresh), "") << "edit " << k << " caret " << caret;
      }
      DestroyWindow(fresh);
    }
  }
};

TEST_F(EditHistoryTest, ASingleLineFieldDrawsAsIfItsTextWereNew) {
  RunHistory(ES_AUTOHSCROLL, 120, 20, 400);
}

TEST_F(EditHistoryTest, AMultiLineFieldBreaksAsIfItsTextWereNew) {
  RunHistory(ES_MULTILINE, 100, 150, 300);
}

}  // namespace

namespace {

// A field keeps a layout for its kind (one measured line, or broken lines);
// one whose ES_MULTILINE style is changed after creation is laid out anew
// before that layout is used.
TEST_F(EditTest, AFieldWhoseKindChangesIsLaidOutAnew) {
  for (bool toMultiLine : {true, false}) {
    HWND edit = MakeEdit(toMultiLine ? 0 : ES_MULTILINE, 10, 10, 60, 60, u"some words here");
    // The window lives on while its style changes, so the layout it has was made for the other
    // kind; the typing below must not work from it.
    SetWindowStyle(edit, toMultiLine ? GetWindowStyle(edit) | ES_MULTILINE
                                     : GetWindowStyle(edit) & ~ES_MULTILINE);
    SetFocus(edit);
    SendMessage(edit, EM_SETSEL, 4, 4);
    Run("type ,\n");
    SendMessage(edit, EM_SETSEL, 0x7FFF, -1);  // the caret at the text's end
    Run("type !\n");
    EXPECT_EQ(GetWindowTextString(edit).substr(0, 5), u"some,") << toMultiLine;
    EXPECT_EQ(GetWindowTextString(edit).back(), u'!') << toMultiLine;
    DestroyWindow(edit);
  }
}

}  // namespace
