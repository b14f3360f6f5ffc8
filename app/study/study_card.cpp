#include "app/study/study_card.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/engine/dictionary.h"
#include "app/engine/document.h"
#include "app/engine/utf8.h"
#include "app/lookup/drawing.h"
#include "app/lookup/page_context.h"
#include "app/lookup/page_messages.h"
#include "app/mywords/word_list.h"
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

const MessageEntry<StudyCard> StudyCard::kMessages[] = {
    {WM_PAINT, &StudyCard::OnPaint},
    {WM_DRAWITEM, &StudyCard::OnDrawItem},
    {WM_MEASUREITEM, &StudyCard::OnMeasureItem},
    {WM_LBUTTONDOWN, &StudyCard::OnLButtonDown},
    {WM_COMMAND, &StudyCard::OnCommand},
    {UM_NAVIGATE, &StudyCard::OnNavigate},
    {UM_LAYOUT, &StudyCard::OnLayout},
};

int32_t studyIndex = 0;
int32_t studyWord = 0;

namespace {

constexpr uint32_t kShowLabel = 65013;
constexpr uint32_t kHideLabel = 65050;
constexpr uint32_t kEmptyListMessage = 65029;
constexpr uint32_t kCannotOpenClipboard = 65053;
constexpr uint32_t kCannotEmptyClipboard = 65054;
constexpr uint32_t kImageIds[6] = {158, 153, 154, 155, 156, 157};
constexpr uint32_t kImageButtonStyle = 0x1000000B;  // visible, owner-drawn
constexpr uint32_t kShowHideStyle = 0x50000F00;     // child, visible, text centred
constexpr COLORREF kWordColor = RGB(0, 65, 0);
constexpr char kCopyrightReference[] = "&#169;";

std::u16string Decimal(int32_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}

std::u16string Counter(int32_t position, int32_t count) {
  return Decimal(position) + u"/" + Decimal(count);
}

// text decoded from UTF-8 into a buffer as long as it needs.
std::u16string Wide(const char* text) {
  if (!text) return {};
  const int length = static_cast<int>(std::strlen(text));
  std::vector<char16_t> buffer(static_cast<size_t>(length) + 1);
  const int n = Utf8ToWide(buffer.data(), text, length);
  return std::u16string(buffer.data(), static_cast<size_t>(n));
}

}  // namespace

std::u16string StudyCopyText(std::u16string_view headword, const char* definition,
                             const char* rightsNotice) {
  std::u16string text(headword);
  text += u"\r\n";
  text += Wide(definition);
  const char* notice = rightsNotice ? rightsNotice : "";
  // The sign stands in for the reference only where the notice begins with it.
  const size_t skip = sizeof kCopyrightReference - 1;
  if (std::strncmp(notice, kCopyrightReference, skip) == 0) {
    text += u"\r\n\u00A9";
    text += Wide(notice + skip);
  } else {
    text += u"\r\n";
    text += Wide(notice);
  }
  return text;
}

StudyCard::~StudyCard() {
  DestroyWindow(this);
  for (HBITMAP& image : images_) {
    if (image) DeleteObject(image);
    image = nullptr;
  }
}

WINDOW_PROC_FROM_TABLE(StudyCard, Window)

WordList* StudyCard::Words() const {
  DocumentEngine* doc = PageDocument();
  return doc ? doc->wordList.get() : nullptr;
}

SIZE StudyCard::Measure(std::u16string_view s) {
  HDC dc = GetDC(this);
  const SIZE size = dc ? MeasureText(dc, s) : SIZE{0, 0};
  if (dc) ReleaseDC(this, dc);
  return size;
}

bool StudyCard::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                       const RECT& R, HWND parent, int id) {
  if (!Window::Create(className, text, style, R, parent, id)) return false;
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  definitionHidden_ = 1;
  const SIZE c = Measure(u"10000/10000");
  counter_.Create(kStaticClass, n > 0 ? Counter(studyIndex + 1, n) : u"", WS_VISIBLE,
                  RECT{3, 6, c.cx + 3, c.cy + 6}, this, kCounterId);
  shuffle_.CreateButton(u"", kImageButtonStyle, RECT{R.right - 45, 4, R.right - 25, 24}, this,
                        kShuffleButtonId);
  previous_.CreateButton(u"", kImageButtonStyle, RECT{3, R.bottom - 27, 23, R.bottom - 7}, this,
                         kPreviousButtonId);
  next_.CreateButton(u"", kImageButtonStyle,
                     RECT{R.right - 45, R.bottom - 27, R.right - 25, R.bottom - 7}, this,
                     kNextButtonId);
  const std::u16string show = LoadText(kShowLabel);
  const SIZE sh = Measure(show);
  const int s = sh.cx + 20;
  const int half = R.right - R.right / 2;
  showHide_.CreateButton(show, kShowHideStyle,
                         RECT{half - s / 2 - 10, R.bottom - sh.cy - 10, s / 2 + half - 10,
                              R.bottom - 10},
                         this, kShowHideButtonId);
  ShowWindow(&showHide_, SW_HIDE);
  for (int i = 0; i < 6; ++i) images_[i] = LoadBitmap(kImageIds[i]);
  return true;
}

int StudyCard::ShowPosition(int32_t index) {
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  if (n < 1) {
    SetWindowText(&counter_, u"");
    ShowWindow(&showHide_, SW_HIDE);
    return 0;
  }
  studyIndex = index;
  studyWord = words->GetWordAt(0, index);
  SetWindowText(&counter_, Counter(index + 1, n));
  ShowWindow(&showHide_, SW_SHOW);
  return 0;
}

void StudyCard::MoveTo(int32_t index, int32_t count) {
  WordList* words = Words();
  studyIndex = index;
  studyWord = words ? words->GetWordAt(0, index) : -1;
  SetWindowText(&counter_, Counter(index + 1, count));
  InvalidateRect(this, nullptr, true);
}

LRESULT StudyCard::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != 0) return Window::WindowProc(WM_COMMAND, wParam, lParam);
  WordList* words = Words();
  const int32_t n = words ? words->GetCount(0) : 0;
  switch (LOWORD(wParam)) {
    case kShowHideButtonId:
      SetWindowText(&showHide_, LoadText(definitionHidden_ ? kHideLabel : kShowLabel));
      definitionHidden_ = definitionHidden_ ? 0 : 1;
      break;
    case kShuffleButtonId:
      if (n > 0) {
        words->NewSeed(0);
        words->SortBy(kSortRandom);
        MoveTo(0, n);
      }
      break;
    case kPreviousButtonId:
      if (n > 0) MoveTo(studyIndex <= 0 || studyIndex > n - 1 ? n - 1 : studyIndex - 1, n);
      break;
    case kNextButtonId:
      if (n > 0) MoveTo(studyIndex >= n - 1 || studyIndex < 0 ? 0 : studyIndex + 1, n);
      break;
    default:
      break;
  }
  SendMessage(Parent(), UM_CARDCOMMAND, wParam, definitionHidden_);
  if (LOWORD(wParam) == ID_EDIT_COPY) Copy();
  return Window::WindowProc(WM_COMMAND, wParam, lParam);
}

void StudyCard::Copy() {
  DocumentEngine* doc = PageDocument();
  Dictionary* dict = doc ? doc->dictionaries.GetDictionary(0) : nullptr;
  WordList* words = Words();
  if (!dict) return;
  const int32_t entry = words ? words->GetWordAt(0, studyIndex) : -1;
  // Each text comes from a buffer the next call overwrites: copy in turn.
  const std::u16string headword = dict->GetHeadwordText(entry);
  const std::string definition = dict->GetDefinitionText(entry);
  const std::u16string text =
      StudyCopyText(headword, definition.c_str(), dict->GetRightsNotice());
  if (!OpenClipboard(this)) {
    AppMessageBox(LoadText(kCannotOpenClipboard), MB_OKCANCEL);
    return;
  }
  const bool emptied = EmptyClipboard();
  if (emptied) {
    // A text the clipboard refused leaves nothing to report: the clipboard
    // still holds no text.
    (void)SetClipboardText(text);
  }
  CloseClipboard();
  if (!emptied) AppMessageBox(LoadText(kCannotEmptyClipboard), MB_OKCANCEL);
}

LRESULT StudyCard::OnLButtonDown(WPARAM, LPARAM) { return 0; }
LRESULT StudyCard::OnNavigate(WPARAM, LPARAM) { return 1; }

LRESULT StudyCard::OnMeasureItem(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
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

LRESULT StudyCard::OnDrawItem(WPARAM wParam, LPARAM lParam) {
  const int id = static_cast<int>(wParam);
  if (id < kShuffleButtonId || id > kNextButtonId || !lParam) {
    return Window::WindowProc(WM_DRAWITEM, wParam, lParam);
  }
  const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if ((d->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) == 0) return 1;
  HBITMAP image = images_[2 * (id - kShuffleButtonId) + ((d->itemState & ODS_SELECTED) ? 1 : 0)];
  if (!image) return 1;
  // The copy never reaches past the image.
  int w = d->rcItem.right, h = d->rcItem.bottom;
  if (w > image->Width()) w = image->Width();
  if (h > image->Height()) h = image->Height();
  HDC source = CreateCompatibleDC(d->hDC);
  HGDIOBJ old = SelectObject(source, image);
  BitBlt(d->hDC, d->rcItem.left, d->rcItem.top, w, h, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  return 1;
}

LRESULT StudyCard::OnLayout(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0) return 1;
  const int W = LOWORD(static_cast<uintptr_t>(lParam));
  const int H = HIWORD(static_cast<uintptr_t>(lParam));
  constexpr UINT kKeep = SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(&previous_, nullptr, 3, H - 27, kImageButtonSize, kImageButtonSize, kKeep);
  SetWindowPos(&next_, nullptr, W - 49, H - 27, kImageButtonSize, kImageButtonSize, kKeep);
  const SIZE sh = Measure(LoadText(kShowLabel));
  const int s = sh.cx + 20;
  const int left = W - W / 2 - s / 2 - 15;
  const int right = s / 2 - W / 2 + W - 15;
  SetWindowPos(&showHide_, nullptr, left, H - sh.cy - 10, right - left, sh.cy, kKeep);
  InvalidateRect(this, nullptr, true);
  return 1;
}

LRESULT StudyCard::OnPaint(WPARAM, LPARAM) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(this, &ps);
  if (!hdc) return 0;
  RECT c;
  GetClientRect(this, &c);
  const int Wc = RectWidth(c), Hc = RectHeight(c);
  FillSolidRect(hdc, &c, RGB(255, 255, 255));
  DocumentEngine* doc = PageDocument();
  HFONT font = CreateFont(u"Tahoma", doc ? doc->textSize : 14, FW_BOLD);
  {
    DCSaver saver(hdc);
    SelectObject(hdc, font);
    SetTextColor(hdc, kWordColor);
    SetBkColor(hdc, RGB(255, 255, 255));
    WordList* words = Words();
    Dictionary* dict = doc ? doc->dictionaries.GetDictionary(0) : nullptr;
    if (words && words->GetCount(0) >= 1) {
      const std::u16string word = dict ? dict->GetHeadwordText(studyWord) : u"";
      DrawDayProgress(hdc, RECT{(Wc * 3) / 8, 11, (Wc * 5) / 8, 17},
                      words->GetTimeAt(0, studyIndex), words->GetGoal(0));
      const int wy = MeasureText(hdc, word).cy;
      RECT at{2, Hc / 2 - wy, Wc - 2, Hc / 2 + wy};
      DrawText(hdc, word, &at, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
    } else {
      RECT at{2, 45, Wc - 2, Hc - 30};
      DrawText(hdc, LoadText(kEmptyListMessage), &at, DT_CENTER | DT_WORDBREAK);
    }
  }
  DeleteObject(font);
  EndPaint(this, &ps);
  return 0;
}
