/*
 * Shows one word of the study list at a time, steps through or shuffles the list, and copies the
 * current entry to the clipboard. The position is kept in the shared page state, not in the card:
 * OnCommand works out a new index, MoveTo stores it with its word and invalidates the card, and
 * OnPaint draws from what was stored. The parent hears of a command through UM_CARDCOMMAND only
 * after the card has updated itself. Create must come first, since it makes the child windows and
 * loads the images that the other handlers use.
 */
#include "app/study/study_card.h"

#include <cstring>
#include <string>

#include "app/document/document.h"
#include "app/engine/dictionary.h"
#include "app/engine/word_list.h"
#include "app/pages/decimal.h"
#include "app/pages/drawing.h"
#include "app/pages/page_context.h"
#include "app/pages/page_messages.h"
#include "app/pages/utf8_text.h"
#include "app/resources/strings.h"
#include "platform/controls/message_box.h"
#include "platform/controls/static_control.h"
#include "platform/device/resource_bitmap.h"
#include "platform/fw/win_app.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_object.h"
#include "platform/gfx/text.h"
#include "platform/sys/clipboard.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"

const MessageEntry<StudyCard> StudyCard::kMessages[] = {
    {WM_PAINT, &StudyCard::OnPaint},
    {WM_DRAWITEM, &StudyCard::OnDrawItem},
    {WM_MEASUREITEM, &StudyCard::OnMeasureItem},
    {WM_LBUTTONDOWN, &StudyCard::OnLButtonDown},
    {WM_COMMAND, &StudyCard::OnCommand},
    {UM_NAVIGATE, &StudyCard::OnNavigate},
    {UM_LAYOUT, &StudyCard::OnLayout},
};

// Gives -1 when there is no page state; OnCommand treats a negative index as no position, so Next
// then starts at 0.
int32_t StudyIndex() {
  const PageState* pages = CurrentPageState();
  return pages ? pages->studyIndex : -1;
}

int32_t StudyWord() {
  const PageState* pages = CurrentPageState();
  return pages ? pages->studyWord : -1;
}

// Index and word are stored together because OnPaint takes the headword from one and the time from
// the other. Without a page state the call does nothing.
void SetStudyPosition(int32_t index, int32_t word) {
  if (PageState* pages = CurrentPageState()) {
    pages->studyIndex = index;
    pages->studyWord = word;
  }
}

namespace {

// Two images for each button in id order, the unpressed one first: the shuffle button uses 158,
// and 153 while pressed.
constexpr uint32_t kImageIds[6] = {158, 153, 154, 155, 156, 157};
constexpr uint32_t kImageButtonStyle = WS_VISIBLE | BS_OWNERDRAW;
constexpr uint32_t kShowHideStyle = WS_CHILD | WS_VISIBLE | BS_CENTER | BS_VCENTER;
constexpr COLORREF kWordColor = RGB(0, 65, 0);
constexpr char kCopyrightReference[] = "&#169;";

std::u16string Counter(int32_t position, int32_t count) {
  return Decimal(position) + u"/" + Decimal(count);
}

}  // namespace

// Joins headword, definition and notice with line breaks. A null notice counts as empty, but the
// break before it is still added. A notice of "&#169; Rights" ends up as "© Rights".
std::u16string StudyCopyText(std::u16string_view headword, const char* definition,
                             const char* rightsNotice) {
  std::u16string text(headword);
  text += u"\r\n";
  text += WideFromUtf8(definition);
  const char* notice = rightsNotice ? rightsNotice : "";
  // The sign stands in for the reference only where the notice begins with it.
  const size_t skip = sizeof kCopyrightReference - 1;
  // skip is 6, the length without the terminating null, so the rest of the notice starts right
  // after the semicolon.
  if (std::strncmp(notice, kCopyrightReference, skip) == 0) {
    text += u"\r\n\u00A9";
    text += WideFromUtf8(notice + skip);
  } else {
    text += u"\r\n";
    text += WideFromUtf8(notice);
  }
  return text;
}

// Done here, while the card's handlers, fonts and images still exist, because destroying the
// window can send it messages.
StudyCard::~StudyCard() { DestroyWindow(this); }

WINDOW_PROC_FROM_TABLE(StudyCard, Window)

WordList* StudyCard::Words() const {
  // The list stays owned by the document and is fetched anew for each use. Null means no document
  // or no list, which callers count as zero words.
  DocumentEngine* doc = PageDocument();
  return doc ? doc->wordList.get() : nullptr;
}

// No font is selected here, so the result is for the DC's own font and not for WordFont. Without a
// DC the size is zero.
SIZE StudyCard::Measure(std::u16string_view s) {
  WindowDC window(this);
  return window.Dc() ? MeasureText(window.Dc(), s) : SIZE{0, 0};
}

// Each font is made at its first use and then kept; the card owns the handle it returns.
HFONT StudyCard::WordFont(TextSize size) {
  FontHandle& font = size == TextSize::kLarge ? largeWordFont_ : smallWordFont_;
  if (!font) font.Reset(CreateFont(u"Tahoma", ToInt(size), FW_BOLD));
  return font;
}

bool StudyCard::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                       const RECT& R, HWND parent, int id) {
  if (!Window::Create(className, text, style, R, parent, id)) return false;
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  definitionHidden_ = 1;
  constexpr char16_t kWidestCounter[] = u"10000/10000";
  // The counter's box is sized once for this text, and OnLayout does not change it.
  const SIZE c = Measure(kWidestCounter);
  // A static that never had a text paints nothing, and an empty counter
  // would show what lay there before: it starts with one, then gets its own.
  counter_.Create(kStaticClass, kWidestCounter, WS_VISIBLE, RECT{3, 6, c.cx + 3, c.cy + 6}, this,
                  kCounterId);
  // The index counts from 0 and the display from 1: index 0 of 14 reads 1/14. With no position
  // yet, -1 gives 0/14.
  SetWindowText(&counter_, n > 0 ? Counter(StudyIndex() + 1, n) : u"");
  shuffle_.CreateButton(u"", kImageButtonStyle, RECT{R.right - 45, 4, R.right - 25, 24}, this,
                        kShuffleButtonId);
  previous_.CreateButton(u"", kImageButtonStyle, RECT{3, R.bottom - 27, 23, R.bottom - 7}, this,
                         kPreviousButtonId);
  next_.CreateButton(u"", kImageButtonStyle,
                     RECT{R.right - 45, R.bottom - 27, R.right - 25, R.bottom - 7}, this,
                     kNextButtonId);
  const std::u16string show = LoadText(IDS_SHOW);
  const SIZE sh = Measure(show);
  const int s = sh.cx + 20;
  const int half = R.right - R.right / 2;
  // The button is the text plus 20 pixels wide, centred 10 pixels left of the middle. With a right
  // edge of 240 and a text of 30 it spans 85 to 135.
  showHide_.CreateButton(show, kShowHideStyle,
                         RECT{half - s / 2 - 10, R.bottom - sh.cy - 10, s / 2 + half - 10,
                              R.bottom - 10},
                         this, kShowHideButtonId);
  // Stays hidden until ShowPosition finds at least one word in the list.
  ShowWindow(&showHide_, SW_HIDE);
  for (int i = 0; i < 6; ++i) images_[i].Reset(LoadBitmap(kImageIds[i]));
  return true;
}

// The index must lie within the list, as it is not checked here. An empty list clears the counter
// and leaves the stored position alone. Unlike MoveTo, this does not invalidate the card.
int StudyCard::ShowPosition(int32_t index) {
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  if (n < 1) {
    SetWindowText(&counter_, u"");
    ShowWindow(&showHide_, SW_HIDE);
    return 0;
  }
  SetStudyPosition(index, words->GetWordAt(0, index));
  SetWindowText(&counter_, Counter(index + 1, n));
  ShowWindow(&showHide_, SW_SHOW);
  return 0;
}

void StudyCard::MoveTo(int32_t index, int32_t count) {
  WordList* words = Words();
  SetStudyPosition(index, words ? words->GetWordAt(0, index) : -1);
  SetWindowText(&counter_, Counter(index + 1, count));
  // The word and the progress bar are painted by OnPaint, not held in child windows, so the whole
  // card must be redrawn.
  InvalidateRect(this, nullptr, true);
}

LRESULT StudyCard::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A button click has zero in the high word; other notifications go straight to the base.
  if (HIWORD(wParam) != 0) return Window::WindowProc(WM_COMMAND, wParam, lParam);
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  const int32_t at = StudyIndex();
  switch (LOWORD(wParam)) {
    case kShowHideButtonId:
      // The label names what the next tap will do, so it is chosen from the old flag: 1 becomes 0
      // and the button then reads IDS_HIDE.
      SetWindowText(&showHide_, LoadText(definitionHidden_ ? IDS_HIDE : IDS_SHOW));
      definitionHidden_ = definitionHidden_ ? 0 : 1;
      break;
    case kShuffleButtonId:
      if (n > 0) {
        words->NewSeed(0);
        words->SortBy(kSortRandom);
        // Sorting puts another word at each index, so study restarts at the first, and MoveTo must
        // look the word up after the sort.
        MoveTo(0, n);
      }
      break;
    case kPreviousButtonId:
      // Wraps round, and an index out of range also goes to the last word: with 14 words, 5 gives
      // 4, while 0, -1 and 20 give 13.
      if (n > 0) MoveTo(at <= 0 || at > n - 1 ? n - 1 : at - 1, n);
      break;
    case kNextButtonId:
      // The mirror case: with 14 words, 5 gives 6, while 13, -1 and 20 give 0.
      if (n > 0) MoveTo(at >= n - 1 || at < 0 ? 0 : at + 1, n);
      break;
    default:
      break;
  }
  // Sent for commands the card does not handle too, and after the switch, so that the parent gets
  // the new definitionHidden_ value.
  SendMessage(Parent(), UM_CARDCOMMAND, wParam, definitionHidden_);
  if (LOWORD(wParam) == ID_EDIT_COPY) Copy();
  return Window::WindowProc(WM_COMMAND, wParam, lParam);
}

void StudyCard::Copy() {
  DocumentEngine* doc = PageDocument();
  Dictionary* dict = doc ? doc->dictionaries.GetDictionary(0) : nullptr;
  WordList* words = Words();
  if (!dict) return;
  const int32_t entry = words ? words->GetWordAt(0, StudyIndex()) : -1;
  // Each text comes from a buffer the next call overwrites: copy in turn.
  const std::u16string headword = dict->GetHeadwordText(entry);
  const std::string definition = dict->GetDefinitionText(entry);
  const std::u16string text =
      StudyCopyText(headword, definition.c_str(), dict->GetRightsNotice());
  if (!OpenClipboard(this)) {
    AppMessageBox(LoadText(IDS_CANNOT_OPEN_CLIPBOARD), MB_OKCANCEL);
    return;
  }
  // The result is kept so that the clipboard is closed before a message box waits for the user.
  const bool emptied = EmptyClipboard();
  if (emptied) {
    // A text the clipboard refused leaves nothing to report: the clipboard
    // still holds no text.
    (void)SetClipboardText(text);
  }
  CloseClipboard();
  if (!emptied) AppMessageBox(LoadText(IDS_CANNOT_EMPTY_CLIPBOARD), MB_OKCANCEL);
}

LRESULT StudyCard::OnLButtonDown(WPARAM, LPARAM) { return 0; }
LRESULT StudyCard::OnNavigate(WPARAM, LPARAM) { return 1; }

LRESULT StudyCard::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  // The range test relies on the three image buttons having consecutive ids; OnDrawItem relies on
  // it as well.
  if (id < kShuffleButtonId || id > kNextButtonId || !lParam) {
    return Window::WindowProc(WM_MEASUREITEM, wParam, lParam);
  }
  auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  m->itemWidth = kImageButtonSize;
  m->itemHeight = kImageButtonSize;
  m->itemID = 0;
  m->itemData = 0;
  return 1;
}

// The caller must have selected the word font in hdc, because the heights are measured with it. A
// card 268 high leaves 193 pixels for the text, one 100 high only 25.
void StudyCard::DrawEmptyListText(HDC hdc, int Wc, int Hc, TextSize size) {
  const std::u16string text = LoadText(IDS_EMPTY_LIST);
  constexpr UINT kFormat = DT_CENTER | DT_WORDBREAK;
  // The height of text broken at r's width, in the font selected.
  auto height = [&](RECT r) {
    DrawText(hdc, text, &r, kFormat | DT_CALCRECT);
    return RectHeight(r);
  };
  RECT at{2, 45, Wc - 2, Hc - 30};
  if (height(at) > RectHeight(at)) {
    // Too short a card (the input panel up): between the image buttons'
    // columns and below the counter's box, centred there, so that no line
    // runs under a child window; in the small font where the large one
    // would still be cut.
    RECT box{};
    GetWindowRect(&counter_, &box);
    POINT below{box.left, box.bottom};
    ScreenToClient(this, &below);
    constexpr int kButtonColumn = 3 + kImageButtonSize + 2;
    at = RECT{kButtonColumn, below.y, Wc - kButtonColumn, Hc - 2};
    if (size == TextSize::kLarge && height(at) > RectHeight(at)) {
      SelectObject(hdc, WordFont(TextSize::kSmall));
    }
    // Measured again because the font may have changed. Half the spare height goes above the text;
    // with none to spare, the text starts at the top of the box.
    const int spare = RectHeight(at) - height(at);
    if (spare > 0) at.top += spare / 2;
  }
  DrawText(hdc, text, &at, kFormat);
}

LRESULT StudyCard::OnDrawItem(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  if (id < kShuffleButtonId || id > kNextButtonId || !lParam) {
    return Window::WindowProc(WM_DRAWITEM, wParam, lParam);
  }
  const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  // A change of focus alone needs no drawing, as the images have no focused form.
  if ((d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 1;
  HBITMAP image = images_[2 * (id - kShuffleButtonId) + ((d->itemState & ODS_SELECTED) ? 1 : 0)];
  // The copy never reaches past the image.
  DrawBitmapPart(d->hDC, d->rcItem.left, d->rcItem.top, d->rcItem.right, d->rcItem.bottom, image,
                 0, 0);
  return 1;
}

LRESULT StudyCard::OnLayout(WPARAM wParam, LPARAM lParam) {
  // The low word of lParam is the card's width and the high word its height. The counter and the
  // shuffle button keep the places Create gave them.
  if (wParam != 0) return 1;
  const int W = LOWORD(static_cast<uintptr_t>(lParam));
  const int H = HIWORD(static_cast<uintptr_t>(lParam));
  constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(&previous_, nullptr, 3, H - 27, kImageButtonSize, kImageButtonSize, kKeep);
  SetWindowPos(&next_, nullptr, W - 49, H - 27, kImageButtonSize, kImageButtonSize, kKeep);
  const SIZE sh = Measure(LoadText(IDS_SHOW));
  const int s = sh.cx + 20;
  // Here the button is centred 15 pixels left of the middle: a width of 240 and a text of 30 give
  // 80 to 130.
  const int left = W - W / 2 - s / 2 - 15;
  const int right = s / 2 - W / 2 + W - 15;
  SetWindowPos(&showHide_, nullptr, left, H - sh.cy - 10, right - left, sh.cy, kKeep);
  InvalidateRect(this, nullptr, true);
  return 1;
}

LRESULT StudyCard::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  HDC hdc = paint.Dc();
  if (!hdc) return 0;
  RECT c;
  GetClientRect(this, &c);
  const int Wc = RectWidth(c), Hc = RectHeight(c);
  FillSolidRect(hdc, &c, RGB(255, 255, 255));
  DocumentEngine* doc = PageDocument();
  {
    // The font must be selected before the word or the empty-list text is measured.
    SelectObject(hdc, WordFont(doc ? doc->pages.textSize : TextSize::kSmall));
    SetTextColor(hdc, kWordColor);
    SetBkColor(hdc, RGB(255, 255, 255));
    WordList* words = Words();
    Dictionary* dict = doc ? doc->dictionaries.GetDictionary(0) : nullptr;
    if (words && words->GetCount(0) >= 1) {
      const std::u16string word = dict ? dict->GetHeadwordText(StudyWord()) : u"";
      DrawDayProgress(hdc, RECT{(Wc * 3) / 8, 11, (Wc * 5) / 8, 17},
                      words->GetTimeAt(0, StudyIndex()), words->GetGoal(0));
      const int wy = MeasureText(hdc, word).cy;
      // The box is two lines high around the card's middle: with a height of 200 and a line of 20
      // it runs from 80 to 120. A single line sits just above the middle, and a wrapped second
      // line goes below it.
      RECT at{2, Hc / 2 - wy, Wc - 2, Hc / 2 + wy};
      DrawText(hdc, word, &at, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    } else {
      DrawEmptyListText(hdc, Wc, Hc, doc ? doc->pages.textSize : TextSize::kSmall);
    }
  }
  return 0;
}
