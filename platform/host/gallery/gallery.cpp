// The control gallery: every built-in control on one 240 x 320 screen, run
// by the headless host. Not part of the product; a picture to look at.
//
//   gallery [--script FILE]
//
// Without a script it paints once, writes nothing and ends.

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/message_box.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/gfx.h"
#include "platform/host/headless_host.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"
#include "platform/win/window.h"

namespace {

constexpr COLORREF kTitle = RGB(0, 65, 0);
constexpr COLORREF kGround = RGB(255, 255, 255);
constexpr COLORREF kStripe = RGB(155, 255, 155);
constexpr COLORREF kNavy = RGB(0, 0, 127);

constexpr int kIdPicture = 10;
constexpr int kIdOwnerDrawn = 11;
constexpr int kIdPush = 12;
constexpr int kIdDefault = 13;
constexpr int kIdCheck = 14;
constexpr int kIdChecked = 15;
constexpr int kIdList = 16;
constexpr int kIdShortList = 17;
constexpr int kIdMessage = 18;
constexpr int kIdAnswer = 19;
constexpr int kRowHeight = 16;

// A striped list of numbered rows with a window scroll bar.
class RowList : public Window {
 public:
  RowList(int rows, bool keepBar) : rows_(rows), keepBar_(keepBar) {}
  ~RowList() override { DeleteObject(font_); }

  int Top() const { return top_; }
  int Picked() const { return picked_; }

  void Setup() {
    font_ = CreateFont(u"Tahoma", 14);
    UpdateBar();
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<RowList> kMessages[];

  int Visible() const {
    RECT c;
    GetClientRect(const_cast<RowList*>(this), &c);
    return c.bottom / kRowHeight;
  }
  int MaxTop() const { return std::max(0, rows_ - Visible()); }

  void UpdateBar() {
    SCROLLINFO info;
    info.fMask = SIF_ALL | (keepBar_ ? SIF_DISABLENOSCROLL : 0);
    info.nMin = 0;
    info.nMax = rows_ - 1;
    info.nPage = static_cast<UINT>(Visible());
    info.nPos = top_;
    SetScrollInfo(this, SB_VERT, &info, true);
  }

  LRESULT OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(this, &ps);
    RECT c;
    GetClientRect(this, &c);
    SelectObject(dc, font_);
    SetBkMode(dc, TRANSPARENT);
    for (int y = 0, row = top_; y < c.bottom; y += kRowHeight, ++row) {
      RECT band{0, y, c.right, y + kRowHeight};
      const bool picked = row == picked_;
      FillSolidRect(dc, &band, picked ? kNavy : (row % 2 ? kGround : kStripe));
      if (row >= rows_) continue;
      SetTextColor(dc, picked ? RGB(255, 255, 255) : RGB(0, 0, 0));
      RECT text{band.left + 3, band.top, band.right - 2, band.bottom};
      std::u16string label = u"Row " + std::u16string(1, u'0' + (row + 1) / 10 % 10) +
                             std::u16string(1, u'0' + (row + 1) % 10);
      DrawText(dc, label, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    }
    EndPaint(this, &ps);
    return 0;
  }

  LRESULT OnVScroll(WPARAM wParam, LPARAM) {
    int top = top_;
    switch (LOWORD(wParam)) {
      case SB_LINEUP: top -= 1; break;
      case SB_LINEDOWN: top += 1; break;
      case SB_PAGEUP: top -= Visible(); break;
      case SB_PAGEDOWN: top += Visible(); break;
      case SB_THUMBTRACK: {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(this, SB_VERT, &info)) return 0;
        top = info.nTrackPos;
        break;
      }
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = MaxTop(); break;
      default: return 0;
    }
    top = std::clamp(top, 0, MaxTop());
    if (top == top_) return 0;
    top_ = top;
    UpdateBar();
    InvalidateRect(this, nullptr, true);
    return 0;
  }

  LRESULT OnPenDown(WPARAM, LPARAM lParam) {
    const int row = top_ + GET_Y_LPARAM(lParam) / kRowHeight;
    if (row < rows_) {
      picked_ = row;
      InvalidateRect(this, nullptr, false);
    }
    return 0;
  }

  int rows_;
  bool keepBar_;
  int top_ = 0;
  int picked_ = -1;
  HFONT font_ = nullptr;
};

const MessageEntry<RowList> RowList::kMessages[] = {
    {WM_PAINT, &RowList::OnPaint},
    {WM_VSCROLL, &RowList::OnVScroll},
    {WM_LBUTTONDOWN, &RowList::OnPenDown},
};

LRESULT RowList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchMessageTable(this, kMessages, msg, wParam, lParam, &result)) return result;
  return Window::WindowProc(msg, wParam, lParam);
}

// The screen: a title bar and every control below it.
class Gallery : public Window {
 public:
  Gallery() : list_(40, false), shortList_(2, true) {}
  ~Gallery() override {
    DeleteObject(titleFont_);
    DeleteObject(picture_);
  }

  bool Build() {
    RegisterControlClasses();
    if (!Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, kScreenWidth, kScreenHeight}, nullptr,
                0)) {
      return false;
    }
    titleFont_ = CreateFont(u"Tahoma", 16, FW_BOLD);
    MakePicture();
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    CreateWindow(kStaticClass, u"Static, left", child | SS_LEFT, 8, 32, 224, 16, this, 0);
    CreateWindow(kStaticClass, u"Static, centred", child | SS_CENTER, 8, 50, 224, 16, this, 0);
    CreateWindow(kStaticClass, u"Static, right", child | SS_RIGHT, 8, 68, 224, 16, this, 0);
    HWND picture = CreateWindow(kStaticClass, u"", child | SS_BITMAP, 8, 90, 32, 32, this,
                                kIdPicture);
    SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
    CreateWindow(kButtonClass, u"", child | BS_OWNERDRAW, 50, 90, 32, 32, this, kIdOwnerDrawn);
    CreateWindow(kButtonClass, u"Push", child | BS_PUSHBUTTON | 0xF00, 94, 94, 64, 24, this,
                 kIdPush);
    CreateWindow(kButtonClass, u"Default", child | BS_DEFPUSHBUTTON | 0xF00, 166, 94, 66, 24,
                 this, kIdDefault);
    check_ = CreateWindow(kButtonClass, u"Check box", child | BS_AUTOCHECKBOX, 8, 130, 104, 16,
                          this, kIdCheck);
    checked_ = CreateWindow(kButtonClass, u"Checked", child | BS_AUTOCHECKBOX, 124, 130, 108,
                            16, this, kIdChecked);
    SendMessage(checked_, BM_SETCHECK, BST_CHECKED, 0);
    list_.Create(kStaticClass, u"", child | WS_BORDER | WS_VSCROLL, RECT{8, 154, 232, 252}, this,
                 kIdList);
    list_.Setup();
    shortList_.Create(kStaticClass, u"", child | WS_BORDER | WS_VSCROLL,
                      RECT{8, 258, 112, 292}, this, kIdShortList);
    shortList_.Setup();
    CreateWindow(kButtonClass, u"Message...", child | BS_PUSHBUTTON, 124, 262, 108, 26, this,
                 kIdMessage);
    answer_ = CreateWindow(kStaticClass, u"Answer: none", child | SS_CENTER, 8, 298, 224, 16,
                           this, kIdAnswer);
    return true;
  }

  std::string StateJson() const {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  "{\"check\":%d,\"checked\":%d,\"listTop\":%d,\"listPicked\":%d,"
                  "\"pushes\":%d,\"answer\":%d}",
                  static_cast<int>(SendMessage(check_, BM_GETCHECK, 0, 0)),
                  static_cast<int>(SendMessage(checked_, BM_GETCHECK, 0, 0)), list_.Top(),
                  list_.Picked(), pushes_, answer_code_);
    return buffer;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<Gallery> kMessages[];

  void MakePicture() {
    picture_ = CreateCompatibleBitmap(nullptr, 32, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, picture_);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        SetPixel(dc, x, y, RGB(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(96 + y * 4),
                               static_cast<uint8_t>(255 - x * 4)));
      }
    }
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    RECT r{0, 0, 32, 32};
    FrameRect(dc, &r, white);
    DeleteObject(white);
    DeleteDC(dc);
  }

  LRESULT OnPaint(WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(this, &ps);
    RECT c;
    GetClientRect(this, &c);
    FillSolidRect(dc, &c, kGround);
    RECT title{0, 0, c.right, 26};
    FillSolidRect(dc, &title, kTitle);
    SelectObject(dc, titleFont_);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    RECT text{6, 0, c.right, 26};
    DrawText(dc, u"Control gallery", &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    EndPaint(this, &ps);
    return 0;
  }

  // The owner-drawn button: a green disc with a plus, darker while pressed.
  LRESULT OnDrawItem(WPARAM, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!item || item->CtlID != kIdOwnerDrawn) return 0;
    if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 1;
    HDC dc = item->hDC;
    const bool pressed = item->itemState & ODS_SELECTED;
    FillSolidRect(dc, &item->rcItem, kGround);
    HBRUSH disc = CreateSolidBrush(pressed ? RGB(0, 90, 0) : RGB(40, 160, 40));
    HGDIOBJ oldBrush = SelectObject(dc, static_cast<HGDIOBJ>(disc));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    POINT octagon[8] = {{10, 1}, {22, 1}, {31, 10}, {31, 22}, {22, 31}, {10, 31}, {1, 22}, {1, 10}};
    Polygon(dc, octagon, 8);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(disc);
    RECT across{9, 14, 23, 18};
    RECT down{14, 9, 18, 23};
    FillSolidRect(dc, &across, RGB(255, 255, 255));
    FillSolidRect(dc, &down, RGB(255, 255, 255));
    return 1;
  }

  LRESULT OnMeasureItem(WPARAM, LPARAM lParam) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
    if (item) {
      item->itemWidth = 32;
      item->itemHeight = 32;
    }
    return 1;
  }

  LRESULT OnCommand(WPARAM wParam, LPARAM) {
    if (HIWORD(wParam) != BN_CLICKED) return 0;
    switch (LOWORD(wParam)) {
      case kIdPush:
      case kIdDefault:
      case kIdOwnerDrawn:
        ++pushes_;
        return 0;
      case kIdMessage: {
        answer_code_ = MessageBox(this, u"Save the changes to the word list before leaving?",
                                  u"Gallery", MB_OKCANCEL);
        SetWindowText(answer_, answer_code_ == IDOK       ? u"Answer: OK"
                               : answer_code_ == IDCANCEL ? u"Answer: Cancel"
                                                          : u"Answer: none");
        return 0;
      }
      default:
        return 0;
    }
  }

  RowList list_;
  RowList shortList_;
  HWND check_ = nullptr;
  HWND checked_ = nullptr;
  HWND answer_ = nullptr;
  HFONT titleFont_ = nullptr;
  HBITMAP picture_ = nullptr;
  int pushes_ = 0;
  int answer_code_ = 0;
};

const MessageEntry<Gallery> Gallery::kMessages[] = {
    {WM_PAINT, &Gallery::OnPaint},
    {WM_DRAWITEM, &Gallery::OnDrawItem},
    {WM_MEASUREITEM, &Gallery::OnMeasureItem},
    {WM_COMMAND, &Gallery::OnCommand},
};

LRESULT Gallery::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchMessageTable(this, kMessages, msg, wParam, lParam, &result)) return result;
  return Window::WindowProc(msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
  const char* script = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else {
      std::fprintf(stderr, "usage: gallery [--script FILE]\n");
      return 2;
    }
  }
  HeadlessHost host;
  if (script && !host.LoadScript(script)) return 1;
  Gallery gallery;
  if (!gallery.Build()) {
    std::fprintf(stderr, "gallery: cannot create its window\n");
    return 1;
  }
  host.SetStateProvider([&gallery] { return gallery.StateJson(); });
  RunMessageLoop(&host);
  return host.Failed() ? 1 : 0;
}
