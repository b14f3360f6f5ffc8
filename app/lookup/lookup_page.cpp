/*
 * Joins a search field, a headword list and a definition view on one page; list and view share the
 * same area and swap visibility. Typed text moves the list through PositionList, while a chosen
 * entry arrives as UM_SHOWENTRY, goes into the history, is loaded into the view by Load and
 * brought forward by ShowDefinition. Shared state sits in the document: history, word list, text
 * size and screen modes, with currentEntry_ naming the entry last loaded. Messages reach the
 * handlers through a table, and the keyboard focus is kept in the search field, whose keys are
 * passed on to whichever view is showing.
 */
#include "app/lookup/lookup_page.h"

#include "app/document/document.h"
#include "app/engine/dictionary.h"
#include "app/engine/storage_values.h"
#include "app/lookup/lookup_script.h"
#include "app/pages/drawing.h"
#include "app/pages/page_context.h"
#include "app/pages/page_keys.h"
#include "app/pages/page_messages.h"
#include "app/pages/utf8_text.h"
#include "app/resources/strings.h"
#include "platform/controls/control_messages.h"
#include "platform/controls/message_box.h"
#include "platform/device/resource_bitmap.h"
#include "platform/fw/win_app.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/html/html_control.h"
#include "platform/html/html_messages.h"
#include "platform/sys/clipboard.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"

const MessageEntry<LookupPage> LookupPage::kMessages[] = {
    {WM_PAINT, &LookupPage::OnPaint},
    {WM_DRAWITEM, &LookupPage::OnDrawItem},
    {WM_COMMAND, &LookupPage::OnCommand},
    {WM_LBUTTONDOWN, &LookupPage::OnLButtonDown},
    {UM_SHOWENTRY, &LookupPage::OnShowEntry},
    {UM_SYNCLOOKUP, &LookupPage::OnSyncLookup},
    {UM_NAVIGATE, &LookupPage::OnNavigate},
    {UM_RESERVED7, &LookupPage::OnReserved},
    {UM_SYNCMYWORD, &LookupPage::OnSyncMyWord},
    {UM_LAYOUT, &LookupPage::OnLayout},
    {WM_PREVIEWKEY, &LookupPage::OnPreviewKey},
    {WM_SHOWWINDOW, &LookupPage::OnShowWindow},
};

namespace {


constexpr uint32_t kStripBitmap = 148;
constexpr uint32_t kClearBitmap = 142;
constexpr uint32_t kClearPressedBitmap = 143;
constexpr uint32_t kSizeBitmap = 144;
constexpr uint32_t kSizePressedBitmap = 145;
constexpr int kStripWidth = 18;
constexpr int kStripHeight = 200;

// Style bits the search field and the definition view carry that mean
// nothing to their controls, which keep them.
constexpr uint32_t kSearchFieldBit = 0x0008;
constexpr uint32_t kDefinitionViewBit = 0x0004;

constexpr uint32_t kSearchStyle =
    WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | kSearchFieldBit;
constexpr uint32_t kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL;
constexpr uint32_t kDefinitionStyle = WS_CHILD | WS_VISIBLE | kDefinitionViewBit;
constexpr uint32_t kPictureButtonStyle = WS_VISIBLE | BS_OWNERDRAW;
constexpr uint32_t kBackStyle = WS_CHILD | WS_VISIBLE | BS_CENTER | BS_VCENTER;
constexpr uint32_t kMyWordStyle = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;

// Layout subtracts fixed margins from the window size, so a small window would give negative
// extents: a width of 20 less 30 becomes 0 instead of -10.
int NonNegative(int v) { return v > 0 ? v : 0; }

}  // namespace

// The window goes down in the destructor body, while the child controls, bitmaps and font held as
// members still exist; members are destroyed only after the body ends.
LookupPage::~LookupPage() { DestroyWindow(this); }

bool LookupPage::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                        const RECT& rect, HWND parent, int id) {
  if (!Window::Create(className, text, style, rect, parent, id)) return false;
  // document_ must be set before CreateChildren, which hands it to the list and the definition
  // view and reads its history.
  document_ = PageDocument();
  // Scripts that drive the page can then reach its clipboard failures.
  RegisterLookupScriptCommands();
  CreateChildren(rect);
  return true;
}

// Places the controls for the starting rectangle; OnLayout later resizes the list and the view and
// moves the two lower buttons. With a rectangle from 0 to 240, the Back button ends at 240 - 160 =
// 80 and the check box starts at 240 - 80 - 2 = 158.
void LookupPage::CreateChildren(const RECT& r) {
  const int w = r.right - r.left;
  search_.CreateCombo(kSearchStyle, RECT{0, 2, 184, r.bottom - 5}, this, kSearchFieldId);
  list_.CreateList(kListStyle, RECT{20, 25, r.right - 5, r.bottom - 40}, this, kHeadwordListId,
                   CurrentDictionary(), document_);
  definition_.CreateView(kDefinitionStyle, RECT{20, 25, r.right - 6, r.bottom - 65}, this,
                         kDefinitionViewId, document_);
  // The view covers nearly the same area as the list, so it starts hidden. The
  // SetLookupView(kList) call below records that same starting state.
  ShowWindow(&definition_, SW_HIDE);
  SendMessage(&definition_, DTM_ENABLESCRIPTING, 0, 0);
  SendMessage(&definition_, DTM_ZOOMLEVEL, 0, DefinitionZoom(TextSize::kSmall));
  SendMessage(&definition_, DTM_ENABLECLEARTYPE, 0, 0);

  stripBitmap_.Reset(LoadBitmap(kStripBitmap));
  clearBitmap_.Reset(LoadBitmap(kClearBitmap));
  sizeBitmap_.Reset(LoadBitmap(kSizeBitmap));
  clearPressedBitmap_.Reset(LoadBitmap(kClearPressedBitmap));
  sizePressedBitmap_.Reset(LoadBitmap(kSizePressedBitmap));
  titleFont_.Reset(CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, FF_SWISS, u"Tahoma"));

  clear_.CreateButton(u"", kPictureButtonStyle, RECT{190, 3, 209, 22}, this, kClearButtonId);
  size_.CreateButton(u"", kPictureButtonStyle, RECT{213, 3, 232, 22}, this, kSizeButtonId);
  back_.CreateButton(LoadText(IDS_BACK), kBackStyle,
                     RECT{21, r.bottom - 60, r.right - 2 * w / 3, r.bottom - 45}, this,
                     kBackButtonId);
  myWord_.CreateButton(LoadText(IDS_MY_WORD_BOX), kMyWordStyle,
                       RECT{r.right - w / 3 - 2, r.bottom - 60, r.right - 7, r.bottom - 45}, this,
                       kMyWordBoxId);
  // Where the list reaches under them, the two buttons stay in front.
  constexpr UINT kRaise = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(&myWord_, HWND_TOP, 0, 0, 0, 0, kRaise);
  SetWindowPos(&back_, HWND_TOP, 0, 0, 0, 0, kRaise);

  SetLookupView(ScreenMode::kList);
  // -1 stands for no entry loaded yet. IsEntry rejects it, so the text size button and the check
  // box do nothing with it.
  currentEntry_ = -1;
  if (document_ && document_->history && document_->history->Count() > 0) RefillSearchList();
  FocusSearchField();
}

WINDOW_PROC_FROM_TABLE(LookupPage, Window)

Dictionary* LookupPage::CurrentDictionary() const {
  return document_ ? document_->dictionaries.GetDictionary(0) : nullptr;
}

// Valid entries run from 0 to GetCount() - 1. A true result also proves that a dictionary exists,
// which OnShowEntry relies on when it uses CurrentDictionary() without a null check.
bool LookupPage::IsEntry(int32_t e) const {
  Dictionary* d = CurrentDictionary();
  return d && e >= 0 && e < d->GetCount();
}

// Tests the window's own style bit and leaves its parents out of account, so the list or the view
// counts as shown even while the whole page is hidden. That makes it usable for asking which of
// the two is selected.
bool LookupPage::IsShown(const Window& w) const { return (w.Style() & WS_VISIBLE) != 0; }

// Without a main view window the message goes to this page's own descendants instead.
void LookupPage::SendToViewDescendants(UINT msg, WPARAM wParam, LPARAM lParam, bool deep) {
  HWND view = MainViewWindow();
  SendMessageToDescendants(view ? view : this, msg, wParam, lParam, deep);
}

// Moves the focus only if the page is visible, or about to be when showing is true, and the
// program takes input. The combo's edit part is a child window holding the real focus, hence the
// IsChild test: focus already inside the field stays undisturbed.
void LookupPage::FocusSearchField(bool showing) {
  if ((!showing && !IsShown(*this)) || !ProgramTakesInput(this)) return;
  HWND focus = GetFocus();
  if (focus == static_cast<HWND>(&search_) || IsChild(&search_, focus)) return;
  SetFocus(&search_);
}

LRESULT LookupPage::OnShowWindow(WPARAM wParam, LPARAM lParam) {
  LRESULT result = Window::WindowProc(WM_SHOWWINDOW, wParam, lParam);
  // The style says visible only after this message.
  if (wParam) FocusSearchField(true);
  return result;
}

// --- Keys -------------------------------------------------------------------

LRESULT LookupPage::OnPreviewKey(WPARAM wParam, LPARAM) {
  // Returns 1 when a view used the key and 0 to let it take its normal course. Only keys aimed at
  // the search field are considered, so the user can type and steer the list or definition without
  // moving the focus.
  HWND focus = GetFocus();
  if (focus != static_cast<HWND>(&search_) && !IsChild(&search_, focus)) return 0;
  // The field's own drop-down list takes its keys while it is open.
  if (SendMessage(&search_, CB_GETDROPPEDSTATE, 0, 0)) return 0;
  // GetKeyState is negative while a key is down. Ctrl and Alt combinations are left alone so that
  // shortcuts still work.
  if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return 0;
  const auto key = static_cast<uint32_t>(wParam);
  if (IsShown(definition_)) return DefinitionKey(key) ? 1 : 0;
  if (IsShown(list_)) return ListKey(key) ? 1 : 0;
  return 0;
}

bool LookupPage::ListKey(uint32_t key) {
  switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      // The list gets the key as a message because the focus, and with it the real keystroke,
      // belongs to the search field.
      SendMessage(&list_, WM_KEYDOWN, key, 1);
      return true;
    case VK_RETURN:
      OpenFromKeyboard();
      return true;
    default:
      return false;
  }
}

bool LookupPage::DefinitionKey(uint32_t key) {
  if (ScrollDefinitionKey(&definition_, key, 1)) return true;
  switch (key) {
    case VK_ESCAPE:
      // The order matters: going back positions the list by the search text, and only then is the
      // mark put on the entry just left. Selecting the whole text lets the next typed character
      // replace it.
      OnBackButton();
      list_.SetMark(currentEntry_);
      SendMessage(&search_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
      return true;
    default:
      return false;
  }
}

// A marked row takes precedence over the typed text. With no mark, Return opens an entry only when
// the text matches a headword exactly; a mere nearest match does nothing.
void LookupPage::OpenFromKeyboard() {
  if (list_.Marked() >= 0) {
    SendMessage(&list_, WM_KEYDOWN, VK_RETURN, 1);
    return;
  }
  if (!document_) return;
  char16_t text[kSearchTextUnits] = {};
  GetWindowText(&search_, text, kSearchTextUnits);
  bool exact = false;
  const int32_t found = document_->headwordSearch.Find(text, &exact);
  if (!exact || !IsEntry(found)) return;
  // The posted message is handled after this method has returned, so its pointer must refer to a
  // member; a local variable would be gone by then.
  keyEntry_ = found;
  PostMessage(this, UM_SHOWENTRY, 0, reinterpret_cast<LPARAM>(&keyEntry_));
}

// --- Painting ---------------------------------------------------------------

LRESULT LookupPage::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  HDC hdc = paint.Dc();
  if (!hdc) return 0;
  RECT c;
  GetClientRect(this, &c);
  const int b = c.bottom;
  FillSolidRect(hdc, &c, kLookupGround);
  const RECT band{20, b - 42, c.right - 2, b - 18};
  FillSolidRect(hdc, &band, RGB(255, 255, 255));

  const int s = b - 18;
  if (s >= kStripHeight) {
    DrawBitmapPart(hdc, 0, 25, kStripWidth, kStripHeight, stripBitmap_, 0, 0);
  } else if (s > 0) {
    // A short page shows the lower end of the strip. With a client height of 158, s is 140, so the
    // top 60 rows of the bitmap are skipped and the remaining 140 are drawn from the page's top
    // edge.
    DrawBitmapPart(hdc, 0, 0, kStripWidth, s, stripBitmap_, 0, kStripHeight - s);
  }

  if (Dictionary* d = CurrentDictionary()) {
    const std::u16string wide = WideFromUtf8(d->GetTitle());
    SelectObject(hdc, titleFont_);
    SetTextColor(hdc, RGB(255, 255, 255));
    SetBkColor(hdc, kLookupGround);
    SetBkMode(hdc, OPAQUE);
    DrawTextEllipsis(hdc, wide, RECT{0, b - 16, c.right - 2, b + 2},
                     DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  return 0;
}

LRESULT LookupPage::OnDrawItem(WPARAM wParam, LPARAM lParam) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (!item || (item->CtlID != kClearButtonId && item->CtlID != kSizeButtonId)) {
    return Window::WindowProc(WM_DRAWITEM, wParam, lParam);
  }
  // A change of focus alone needs no redraw, as these buttons have no focus picture. It still
  // counts as handled.
  if ((item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 1;
  const bool pressed = (item->itemState & ODS_SELECTED) != 0;
  HBITMAP bitmap = item->CtlID == kClearButtonId
                       ? (pressed ? clearPressedBitmap_ : clearBitmap_)
                       : (pressed ? sizePressedBitmap_ : sizeBitmap_);
  // A button's item rectangle starts at 0, 0, so its right and bottom edges serve as width and
  // height.
  DrawBitmapPart(item->hDC, item->rcItem.left, item->rcItem.top, item->rcItem.right,
                 item->rcItem.bottom, bitmap, 0, 0);
  return 1;
}

LRESULT LookupPage::OnLButtonDown(WPARAM, LPARAM) { return 0; }

LRESULT LookupPage::OnReserved(WPARAM, LPARAM) { return 1; }

// --- Layout -----------------------------------------------------------------

LRESULT LookupPage::OnLayout(WPARAM wParam, LPARAM lParam) {
  // Only wParam 0 carries a size, with the width in the low word of lParam and the height in the
  // high word. For 240 by 320 the list becomes 210 by 250, the view 210 by 230, and the buttons
  // sit at y 259, 59 and 72 wide.
  if (wParam != 0) return 1;
  const int w = LOWORD(static_cast<uintptr_t>(lParam));
  const int h = HIWORD(static_cast<uintptr_t>(lParam));
  constexpr UINT kSizeOnly = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  constexpr UINT kPlaceOnly = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(&list_, nullptr, 0, 0, NonNegative(w - 30), NonNegative(h - 70), kSizeOnly);
  SetWindowPos(&definition_, nullptr, 0, 0, NonNegative(w - 30), NonNegative(h - 90), kSizeOnly);
  SetWindowPos(&back_, nullptr, 21, h - 61, NonNegative(w - 2 * w / 3 - 21), 15, kPlaceOnly);
  SetWindowPos(&myWord_, nullptr, w - w / 3 - 2, h - 61, NonNegative((w - 10) - (w - w / 3 - 2)),
               15, kPlaceOnly);
  InvalidateRect(&list_, nullptr, true);
  InvalidateRect(this, nullptr, true);
  return 1;
}

// --- Views ------------------------------------------------------------------

void LookupPage::SetScreenMode(ScreenMode mode) {
  if (document_) document_->pages.SetScreenMode(mode);
}

// lookupView remembers which of this page's two views is selected, separately from the screen mode
// that SetScreenMode changes. Startup sets only this one.
void LookupPage::SetLookupView(ScreenMode view) {
  if (document_) document_->pages.lookupView = view;
}

// Rows follow the history's iteration, newest first: row 0 is the last history position, and
// OnHistoryPick depends on that when it converts a row back. Callers that open an entry select row
// 0 afterwards to put its text in the field.
void LookupPage::RefillSearchList() {
  SendMessage(&search_, CB_RESETCONTENT, 0, 0);
  if (!document_ || !document_->history) return;
  HistoryStore& history = *document_->history;
  history.BeginIteration();
  while (history.IterationPosition() != -1) {
    const char16_t* text = history.NextText();
    if (!text) break;
    SendMessage(&search_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
}

// Fills the view and brings the check box, currentEntry_ and the list's mark into line with the
// entry, but leaves visibility alone; callers follow with ShowDefinition when the view should come
// forward. Setting the check from code raises no click, so OnMyWordBox does not run and the word
// list stays unchanged.
void LookupPage::Load(int32_t e) {
  WordList* words = document_ ? document_->wordList.get() : nullptr;
  const bool listed = words && words->FindWord(0, e) != -1;
  SendMessage(&myWord_, BM_SETCHECK, listed ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Dictionary* d = CurrentDictionary()) d->ShowDefinition(&definition_, e, 0);
  currentEntry_ = e;
  // Back on the list, the mark stands on the entry shown.
  list_.SetMark(e);
}

void LookupPage::ShowDefinition() {
  ShowWindow(&list_, SW_HIDE);
  ShowWindow(&definition_, SW_SHOW);
  SetLookupView(ScreenMode::kDefinition);
  SetScreenMode(ScreenMode::kDefinition);
}

void LookupPage::ShowList() {
  ShowWindow(&list_, SW_SHOW);
  ShowWindow(&definition_, SW_HIDE);
  SetLookupView(ScreenMode::kList);
  SetScreenMode(ScreenMode::kList);
}

// Scrolls the list to the row found for the search text, or to row 0 without a document. An adjust
// of 1 leaves one row above it: for a hit at 120 the origin is 120 and the requested top 119.
void LookupPage::PositionList(int adjust) {
  char16_t text[kSearchTextUnits] = {};
  GetWindowText(&search_, text, kSearchTextUnits);
  int32_t i = 0;
  if (document_) {
    bool exact = false;
    i = document_->headwordSearch.Find(text, &exact);
  }
  list_.SetOrigin(i);
  if (adjust == 1) i -= 1;
  list_.SetTop(i);
  // The scroll bar takes its position from the list itself rather than from i, so the two agree
  // whatever top row the list settled on.
  SetScrollPos(&list_, SB_VERT, list_.Top(), true);
  InvalidateRect(&list_, nullptr, true);
}

void LookupPage::OnTyping() {
  // A new text: the keys start again from the row it finds.
  list_.SetMark(-1);
  // The list is positioned before it is shown, so it appears with the right rows.
  PositionList(0);
  if (IsShown(definition_)) ShowList();
}

// --- Custom messages ----------------------------------------------------------

LRESULT LookupPage::OnShowEntry(WPARAM, LPARAM lParam) {
  // lParam points to the entry number, so senders must keep it alive until the message is handled.
  // Null, a number outside the dictionary or a lack of history ends the request with nothing
  // changed.
  const auto* entry = reinterpret_cast<const int32_t*>(lParam);
  if (!entry || !document_ || !document_->history) return 1;
  const int32_t e = *entry;
  if (!IsEntry(e)) return 1;
  const std::u16string text = CurrentDictionary()->GetHeadwordText(e);
  HistoryStore& history = *document_->history;
  // An entry already in the history is moved instead of added again, so it keeps a single row.
  // Either way it ends up newest, which is why row 0 is the one selected after the refill.
  const int32_t p = history.FindEntry(e);
  if (p == -1) {
    history.Add(text.c_str(), e);
  } else {
    history.MoveToNewest(p);
  }
  RefillSearchList();
  SendMessage(&search_, CB_SETCURSEL, 0, 0);
  Load(e);
  ShowDefinition();
  FocusSearchField();
  return 1;
}

// Brings the visible view into line with the document's screen mode. A wParam of 1 means a jump:
// the field takes the jump text and the list is repositioned with one row above the hit. If the
// mode already matches and there is no jump, nothing moves.
LRESULT LookupPage::OnSyncLookup(WPARAM wParam, LPARAM) {
  if (!document_) return 1;
  const int adjust = wParam == 1 ? 1 : 0;
  if (adjust == 1) SetWindowText(&search_, document_->pages.jumpText);
  const ScreenMode mode = document_->pages.screenMode;
  if (adjust == 1) list_.SetMark(-1);  // the list follows the jump's text
  if (mode == ScreenMode::kList && !IsShown(list_)) {
    PositionList(adjust);
    ShowWindow(&list_, SW_SHOW);
    ShowWindow(&definition_, SW_HIDE);
  } else if (mode == ScreenMode::kDefinition && !IsShown(definition_)) {
    ShowWindow(&definition_, SW_SHOW);
    ShowWindow(&list_, SW_HIDE);
  } else if (adjust == 1 && mode == ScreenMode::kList) {
    // The list already shows: it still follows the text the Jump put in.
    PositionList(adjust);
  }
  if (adjust == 1) SetLookupView(IsShown(list_) ? ScreenMode::kList : ScreenMode::kDefinition);
  return 1;
}

// With lParam 1, opens entry wParam; with both parameters 0, steps back to the previous history
// entry, provided the current and previous screen modes are both the definition.
LRESULT LookupPage::OnNavigate(WPARAM wParam, LPARAM lParam) {
  const auto x = static_cast<int32_t>(wParam);
  if (lParam == 1) {
    navigateEntry_ = x;
    // SendMessage returns only after OnShowEntry has finished, so the entry is fully shown here.
    // The step back below cannot follow it, since that needs lParam 0.
    SendMessage(this, UM_SHOWENTRY, 0, reinterpret_cast<LPARAM>(&navigateEntry_));
  }
  if (!document_ || !document_->history) return 1;
  if (document_->pages.screenMode == ScreenMode::kDefinition &&
      document_->pages.previousScreenMode == ScreenMode::kDefinition && x == 0 && lParam == 0) {
    HistoryStore& history = *document_->history;
    const int32_t c = history.Count();
    if (c < 2) return 1;  // nothing before the entry shown
    // The entry shown is at c - 1, the one before it at c - 2. With five entries, position 3 moves
    // to the newest place and is read back at 4; the entry just left drops to 3, so a second step
    // back returns to it.
    const int32_t p = c - 2;
    history.MoveToNewest(p);
    RefillSearchList();
    SendMessage(&search_, CB_SETCURSEL, 0, 0);
    Load(history.EntryAt(p + 1));
    ShowDefinition();
  }
  return 1;
}

// Clears the check once the entry is no longer in the word list, for instance after its removal
// elsewhere. It does not set a check for a word that was added.
LRESULT LookupPage::OnSyncMyWord(WPARAM, LPARAM) {
  WordList* words = document_ ? document_->wordList.get() : nullptr;
  if (words && SendMessage(&myWord_, BM_GETCHECK, 0, 0) == BST_CHECKED &&
      words->FindWord(0, currentEntry_) == -1) {
    SendMessage(&myWord_, BM_SETCHECK, BST_UNCHECKED, 0);
  }
  return 1;
}

// --- Commands ---------------------------------------------------------------

LRESULT LookupPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // BN_CLICKED is 0, the code that menu commands carry too, so those also enter this branch, match
  // no button and are handled by the second switch.
  if (code == BN_CLICKED) {
    switch (id) {
      case kClearButtonId: OnClear(); break;
      case kSizeButtonId: OnTextSizeButton(); break;
      case kBackButtonId: OnBackButton(); break;
      case kMyWordBoxId: OnMyWordBox(); break;
      default: break;
    }
    // A tapped button took the focus; typing goes on in the field.
    if (id >= kClearButtonId && id <= kMyWordBoxId) FocusSearchField();
  } else if (id == kSearchFieldId && code == CBN_SELCHANGE) {
    OnHistoryPick();
  } else if (id == kSearchFieldId && code == CBN_EDITUPDATE) {
    OnTyping();
  }
  switch (id) {
    case ID_EDIT_COPY: OnCopy(); return 0;
    case ID_EDIT_PASTE: OnPaste(); return 0;
    case ID_EDIT_SELECT_ALL: OnSelectAll(); return 0;
    case ID_JUMP: OnJump(); return 0;
    default: break;
  }
  return Window::WindowProc(WM_COMMAND, wParam, lParam);
}

void LookupPage::OnClear() {
  SetWindowText(&search_, u"");
  SetFocus(&search_);
  // Text set from code raises no edit update: follow it here.
  OnTyping();
}

void LookupPage::OnTextSizeButton() {
  if (!document_) return;
  const TextSize size = OtherTextSize(document_->pages.textSize);
  document_->pages.textSize = size;
  // The page builder takes the large pronunciation images from this.
  largeText = size == TextSize::kLarge ? 1 : 0;
  SendMessage(&definition_, DTM_ZOOMLEVEL, 0, DefinitionZoom(size));
  // Reloads even while the list is showing, so the hidden view already has the new size when it
  // comes forward.
  if (IsEntry(currentEntry_)) Load(currentEntry_);
  SendToViewDescendants(UM_TEXTSIZE, 0, ToInt(size), true);
  InvalidateRect(&list_, nullptr, true);
}

// The list returns to the row matching the search text, not to the row it was scrolled to before.
void LookupPage::OnBackButton() {
  PositionList(0);
  ShowList();
}

void LookupPage::OnMyWordBox() {
  WordList* words = document_ ? document_->wordList.get() : nullptr;
  if (!words) return;
  bool changed = false;
  // An automatic check box has already flipped when its click arrives, so this reads the new
  // state: checked means add, unchecked means remove.
  if (SendMessage(&myWord_, BM_GETCHECK, 0, 0) == BST_CHECKED) {
    // AddWord reports success with 0.
    if (IsEntry(currentEntry_) && words->AddWord(currentEntry_) == 0) {
      changed = true;
    } else {
      // Nothing was added (no entry, or a full list): the box says so.
      SendMessage(&myWord_, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  } else {
    const int32_t p = words->FindWord(0, currentEntry_);
    if (p != -1) {
      words->RemoveAt(0, p);
      changed = true;
    }
  }
  // Other windows hear of it only when the word list really changed, not after a refused add or
  // the removal of an unlisted word.
  if (changed) SendToViewDescendants(UM_WORDLISTCHANGED, 0, 0, false);
}

void LookupPage::OnHistoryPick() {
  if (!document_ || !document_->history) return;
  const auto s = static_cast<int32_t>(SendMessage(&search_, CB_GETCURSEL, 0, 0));
  // A negative result means that no row is selected.
  if (s < 0) return;
  HistoryStore& history = *document_->history;
  const int32_t count = history.Count();
  if (s >= count) return;
  // Rows count from the newest, history positions from the oldest. With five entries, row 1 is
  // position 3; once moved it is at position 4, where count - 1 reads it below.
  history.MoveToNewest(count - 1 - s);
  RefillSearchList();
  SendMessage(&search_, CB_SETCURSEL, 0, 0);
  Load(history.EntryAt(count - 1));
  ShowDefinition();
}

void LookupPage::OnCopy() {
  const LRESULT selection = SendMessage(&search_, CB_GETEDITSEL, 0, 0);
  if (selection != 0) {
    SendMessage(&search_, WM_COPY, 0, 0);
  } else {
    SendMessage(&definition_, WM_COMMAND, ID_EDIT_COPY, 0);
  }
}

void LookupPage::OnPaste() {
  if (!OpenClipboard(this)) {
    AppMessageBox(LoadText(IDS_CANNOT_OPEN_CLIPBOARD), MB_OK);
    return;
  }
  // A clipboard without text yields an empty string, which empties the field. The clipboard is
  // closed before the field changes, so other programs are not kept waiting during the search.
  const std::u16string text = GetClipboardText().value_or(u"");
  CloseClipboard();
  SetWindowText(&search_, text);
  OnTyping();
}

// Goes by the document's screen mode: the definition's content in definition mode, otherwise the
// text in the search field.
void LookupPage::OnSelectAll() {
  if (document_ && document_->pages.screenMode == ScreenMode::kDefinition) {
    SendMessage(&definition_, DTM_SELECTALL, 0, 0);
  } else {
    SendMessage(&search_, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  }
}

// Passes the command down to the page's child windows at every depth. The page is not its own
// descendant, so the command does not come straight back to OnCommand.
void LookupPage::OnJump() { SendMessageToDescendants(this, WM_COMMAND, ID_JUMP, 0, true); }

// --- State report -------------------------------------------------------------

bool ReportLookupPage(LookupPage* page, LookupReport* out) {
  if (!page || !page->Exists()) return false;
  out->currentEntry = page->CurrentEntry();
  out->searchText = GetWindowTextString(&page->SearchField());
  out->listTop = page->List().Top();
  out->definition = page->Definition().Source();
  out->definitionScroll = HtmlControlScroll(&page->Definition());
  out->marked = page->List().Marked();
  return true;
}
