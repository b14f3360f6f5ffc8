/*
 * Lays out and paints the Study page and keeps its parts in step. The study position lives in the
 * document's page state and the hidden flag in the card, so the page reads both when it needs them
 * and stores neither. Showing the window brings the position into the list's range and refreshes
 * the card. After that, each command the card handles comes back as UM_CARDCOMMAND, on which the
 * page clears the pane and renders the current word if the definition is to be seen.
 */
#include "app/study/study_page.h"

#include "app/document/document.h"
#include "app/engine/dictionary.h"
#include "app/engine/word_list.h"
#include "app/pages/drawing.h"
#include "app/pages/page_context.h"
#include "app/pages/page_keys.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "platform/controls/message_box.h"
#include "platform/device/resource_bitmap.h"
#include "platform/fw/win_app.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/gdi_object.h"
#include "platform/html/html_messages.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"

// Handlers named here replace the base class's handling. Those that still need it, such as
// OnWindowPosChanged, OnCommand and OnKeyDown, call Window::WindowProc themselves.
const MessageEntry<StudyPage> StudyPage::kMessages[] = {
    {WM_PAINT, &StudyPage::OnPaint},
    {WM_WINDOWPOSCHANGED, &StudyPage::OnWindowPosChanged},
    {WM_LBUTTONDOWN, &StudyPage::OnLButtonDown},
    {WM_COMMAND, &StudyPage::OnCommand},
    {UM_NAVIGATE, &StudyPage::OnNavigate},
    {UM_TEXTSIZE, &StudyPage::OnTextSize},
    {UM_CARDCOMMAND, &StudyPage::OnCardCommand},
    {UM_LAYOUT, &StudyPage::OnLayout},
    {WM_KEYDOWN, &StudyPage::OnKeyDown},
};

namespace {

// A style bit the definition pane carries that means nothing to the HTML
// control, which keeps it.
constexpr uint32_t kPaneBit = 0x0020;
constexpr uint32_t kCardStyle = WS_VISIBLE | WS_BORDER;
constexpr uint32_t kPaneStyle = WS_CHILD | WS_VISIBLE | kPaneBit;
constexpr uint32_t kMoreStyle = WS_CHILD | WS_VISIBLE;
constexpr COLORREF kPageGreen = RGB(0, 65, 0);
constexpr int kBannerWidth = 18;
constexpr int kBannerBlock = 245;
constexpr int kBannerRows = 200;

DocumentEngine* Doc() { return PageDocument(); }

// Null while there is no document, so callers check the result before using it.
WordList* Words() {
  DocumentEngine* doc = Doc();
  return doc ? doc->wordList.get() : nullptr;
}

Dictionary* Dict() {
  DocumentEngine* doc = Doc();
  return doc ? doc->dictionaries.GetDictionary(0) : nullptr;
}

}  // namespace

// Destroys the window while the card, the pane and the button still exist; members are destroyed
// only after this body has run, so messages sent during the destruction find them alive.
StudyPage::~StudyPage() { DestroyWindow(this); }

WINDOW_PROC_FROM_TABLE(StudyPage, Window)

bool StudyPage::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                       const RECT& R, HWND parent, int id) {
  // The page's own window comes first because the children need it as their parent.
  if (!Window::Create(className, text, style, R, parent, id)) return false;
  card_.Create(u"STATIC", u"", kCardStyle, RECT{20, 3, R.right - 5, (R.bottom - 20) / 2}, this,
               kStudyCardId);
  pane_.Create(kHtmlControlClass, u"", kPaneStyle,
               RECT{21, (R.bottom - 16) / 2 + 1, R.right - 6, R.bottom - 42}, this,
               kDefinitionPaneId);
  // Leaves the same margin on both sides of the area right of the banner: for a page 240 wide, 220
  // * 3 / 8 = 82, so the button runs from 102 to 158.
  more_.CreateButton(LoadText(IDS_MORE), kMoreStyle,
                     RECT{((R.right - R.left - 20) * 3) / 8 + 20, R.bottom - 40,
                          R.right + ((R.left - R.right + 20) * 3) / 8, R.bottom - 25},
                     this, kMoreButtonId);
  // Matches the card, which starts with the definition hidden; OnCardCommand shows the button
  // together with the definition.
  ShowWindow(&more_, SW_HIDE);
  BringWindowToTop(&more_);
  banner_.Reset(LoadBitmap(kStudyBannerId));
  return true;
}

// Renders whatever word the study position names at the time of the call, so the position must be
// set first. Does nothing without a dictionary.
void StudyPage::ShowDefinition() {
  if (Dictionary* dict = Dict()) dict->ShowDefinition(&pane_, StudyWord(), kWithoutHeading);
}

// Arrives for moves and size changes as well as for showing. The position is corrected each time,
// but the card and the definition are refreshed only when the window is being shown, unless the
// list is empty.
LRESULT StudyPage::OnWindowPosChanged(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Window::WindowProc(WM_WINDOWPOSCHANGED, wParam, lParam);
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  if (n <= 0) {
    SetStudyPosition(-1, -1);
    // The command toggles, so it is sent only while the definition is shown; sent while hidden it
    // would reveal it. Going through the card also brings back UM_CARDCOMMAND, which clears the
    // pane and hides More.
    if (card_.DefinitionHidden() == 0) SendMessage(&card_, WM_COMMAND, kShowHideButtonId, 0);
    card_.ShowPosition(-1);
    return result;
  }
  // An index past the end moves to the last word: with 3 words left, index 4 becomes 2. An index
  // of -1, left from an empty list, becomes 0 once there are words.
  if (StudyIndex() >= n) {
    SetStudyPosition(n - 1, words->GetWordAt(0, n - 1));
  } else if (StudyIndex() < 0) {
    SetStudyPosition(0, words->GetWordAt(0, 0));
  }
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
  if (!pos || (pos->flags & SWP_SHOWWINDOW) == 0) return result;
  card_.ShowPosition(StudyIndex());
  if (card_.DefinitionHidden() == 0) ShowDefinition();
  return result;
}

LRESULT StudyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Button clicks and menu commands carry 0 in the high word; other notifications of the children
  // are not commands of this page.
  if (HIWORD(wParam) == 0) {
    if (LOWORD(wParam) == ID_EDIT_COPY) {
      SendMessage(&card_, WM_COMMAND, ID_EDIT_COPY, 0);
    } else if (LOWORD(wParam) == kMoreButtonId) {
      More();
    }
  }
  ReturnFocusToView(this);
  return Window::WindowProc(WM_COMMAND, wParam, lParam);
}

// The list can hold an entry number beyond the dictionary's last entry, so the word is checked
// against the dictionary's count as well as the index against the list's.
void StudyPage::More() {
  WordList* words = Words();
  Dictionary* dict = Dict();
  // Only a word of the list that the dictionary holds can be opened.
  const int32_t index = StudyIndex();
  const int32_t word = StudyWord();
  const bool valid = words && dict && index >= 0 && index < words->GetCount(0) && word >= 0 &&
                     word < dict->GetCount();
  if (!valid) {
    AppMessageBox(LoadText(IDS_EMPTY_LIST), MB_OKCANCEL);
    return;
  }
  SendMessageToDescendants(MainViewWindow(), UM_NAVIGATE, static_cast<WPARAM>(word), 1, true);
}

// The page is itself a descendant of the main view, so the message More sends comes back here; it
// is answered without any action.
LRESULT StudyPage::OnNavigate(WPARAM, LPARAM) { return 1; }
LRESULT StudyPage::OnLButtonDown(WPARAM, LPARAM) { return 0; }

LRESULT StudyPage::OnTextSize(WPARAM, LPARAM) {
  DocumentEngine* doc = Doc();
  // Without a document the pane gets the zoom of the small text size.
  SendMessage(&pane_, DTM_ZOOMLEVEL, 0, DefinitionZoom(doc ? doc->pages.textSize : TextSize::kSmall));
  return 1;
}

LRESULT StudyPage::OnCardCommand(WPARAM, LPARAM lParam) {
  ReturnFocusToView(this);
  // Clears in both cases: when hiding, that is the whole job, and after Next or Shuffle it removes
  // the previous word's text before the new one is rendered.
  SendMessage(&pane_, DTM_CLEAR, 0, 0);
  if ((lParam & 0xFF) == 0) {
    ShowDefinition();
    ShowWindow(&more_, SW_SHOW);
  } else {
    ShowWindow(&more_, SW_HIDE);
  }
  return 1;
}

// With a wParam of 0, lParam holds the width and height to lay out for. For 240 x 268, yb is 124,
// the card becomes 211 x 121, the pane 209 x 97 at (21, 125) and More 60 x 15 at (95, 224).
LRESULT StudyPage::OnLayout(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0) return 1;
  const int W = LOWORD(static_cast<uintptr_t>(lParam));
  const int H = HIWORD(static_cast<uintptr_t>(lParam));
  InvalidateRect(this, nullptr, true);
  const int yb = (H - 20) / 2;
  constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
  // The card keeps its place, 3 rows from the top, so a height of yb - 3 puts its lower edge at
  // yb.
  SetWindowPos(&card_, nullptr, 0, 0, W - 29, yb - 3, kKeep | SWP_NOMOVE);
  SetWindowPos(&pane_, nullptr, 21, yb + 1, W - 10 - 21, H - 46 - yb - 1, kKeep);
  SetWindowPos(&more_, nullptr, (3 * W) / 8 + 5, H - 44, (5 * W) / 8 - (3 * W) / 8, 15, kKeep);
  SendMessage(&card_, UM_LAYOUT, 0, MAKELPARAM(W - 5, yb));
  return 1;
}

LRESULT StudyPage::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  HDC hdc = paint.Dc();
  if (!hdc) return 0;
  RECT c;
  GetClientRect(this, &c);
  const int Hc = RectHeight(c);
  FillSolidRect(hdc, &c, kPageGreen);
  RECT pane{0, 0, 0, 0};
  GetClientRect(&pane_, &pane);
  // The frame lies one pixel outside the pane on the left and right. For a pane of 209 x 97 in a
  // page 268 high it is (20, 138) to (231, 257).
  RECT box{20, Hc / 2 + 4, 20 + RectWidth(pane) + 2, Hc / 2 + 4 + RectHeight(pane) + 22};
  SelectObject(hdc, GetStockObject(BLACK_PEN));
  // The hollow brush makes Rectangle draw the outline only; the white inside is filled separately.
  SelectObject(hdc, GetStockObject(HOLLOW_BRUSH));
  Rectangle(hdc, box.left, box.top, box.right, box.bottom);
  const RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
  FillSolidRect(hdc, &inside, RGB(255, 255, 255));
  // A short page shows the banner's foot; only its rows are copied.
  const int y = Hc >= kBannerRows ? 45 : 0;
  // A page 188 high skips 12 of the banner's 200 rows, so rows 12 to 199 fill it from top to
  // bottom.
  const int from = Hc >= kBannerRows ? 0 : kBannerRows - Hc;
  DrawBitmapPart(hdc, 0, y, kBannerWidth, kBannerBlock, banner_, 0, from);
  return 0;
}

// Keys that do not scroll the definition go on to the base class.
LRESULT StudyPage::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  if (ScrollDefinitionKey(&pane_, static_cast<uint32_t>(wParam), lParam)) return 0;
  return Window::WindowProc(WM_KEYDOWN, wParam, lParam);
}
