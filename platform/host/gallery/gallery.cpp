// The control gallery: the built-in controls on a handheld screen, run by
// the headless host through the application framework. The device's chrome
// frames it: the navigation bar at the top, the command bar (menus Edit and
// Help, five tool buttons, the input panel's button, the close box) at the
// bottom, and a tab control whose three pages hold the controls. Not part of
// the product; a picture to look at.
//
//   gallery [--script FILE]
//
// Without a script it paints once, writes nothing and ends.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/message_box.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tab_control.h"
#include "platform/device/accelerators.h"
#include "platform/device/command_bar.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/device/input_panel_script.h"
#include "platform/device/menu_resource.h"
#include "platform/fw/frame_wnd.h"
#include "platform/fw/view.h"
#include "platform/fw/win_app.h"
#include "platform/gfx/gfx.h"
#include "platform/host/headless_host.h"
#include "platform/sys/clock.h"
#include "platform/sys/resources.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/scroll_bar.h"
#include "platform/win/window.h"

namespace {

constexpr COLORREF kGround = RGB(255, 255, 255);
constexpr COLORREF kStripe = RGB(155, 255, 155);
constexpr COLORREF kNavy = RGB(0, 0, 127);
constexpr COLORREF kGreen = RGB(0, 65, 0);

// This number ties the gallery's resources together: the document strings, tool images, menus,
// menu bar, tool bar and accelerators are registered under it, and InitInstance hands it to the
// document template. The two templates in RegisterGalleryResources also write 128 out as a
// literal, so look at them when changing it.
constexpr uint32_t kResource = 128;
// Sent by the frame to the view when the input panel changes. wParam is 0 and lParam packs the new
// width in its low word and the height in its high word.
constexpr UINT kLayoutMessage = WM_USER + 9;

// The ids below arrive in the low word of WM_COMMAND's wParam, where GalleryView::OnCommand
// switches on them.
constexpr int kIdTabs = 4097;
constexpr int kIdPageButtons = 4098;
constexpr int kIdPageLists = 4099;
constexpr int kIdPageText = 4100;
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
constexpr int kIdCommand = 20;
constexpr int kIdCombo = 21;
constexpr int kIdEdit = 22;
constexpr int kIdNote = 23;
// Painting, pen hits and the count of visible rows all divide the window by this height, so they
// stay in step only while they share it.
constexpr int kRowHeight = 16;

// Commands of the menus and tool buttons.
constexpr uint32_t kBack = 32771, kJump = 32778, kCopy = 57634, kPaste = 57637, kTips = 32777,
                   kSelectAll = 57642, kAbout = 57664;

// The first string holds seven fields separated by newlines, and the empty ones keep their place.
// Entries 102 and 103 are the captions that the menu bar template refers to by id.
// RegisterStringTable is given the count 3 by hand, so a new entry must raise it.
const StringResource kStrings[] = {
    {kResource, u"Control gallery\n\nControl gallery\n\n\nGallery.Document\nGallery Document"},
    {102, u"Edit"},
    {103, u"Help"},
};

// The bytes of a 24-bit BMP file of the five tool images (16 x 16 each):
// back arrow, jump arrow, copy, paste, question mark, drawn on the grey the
// command bar shows through.
std::vector<uint8_t> ToolImageBmp() {
  constexpr int kWidth = 80, kHeight = 16;
  // Each image is 16 strings of 16 characters, where '#' is ink and anything else is background.
  // The order must match the command order in the tool bar template.
  static const char* const kImages[5][16] = {
      {"................", "................", "......#.........", ".....##.........",
       "....###.........", "...##########...", "..###########...", ".############...",
       "..###########...", "...##########...", "....###.........", ".....##.........",
       "......#.........", "................", "................", "................"},
      {"................", "................", "................", "..........#.....",
       "..........##....", "..........###...", "..#############.", "..##############",
       "..#############.", "..#.......###...", "..#.......##....", "..#.......#.....",
       "..#.............", "..#.............", "................", "................"},
      {"................", ".########.......", ".#......#.......", ".#......#.......",
       ".#...########...", ".#...#......#...", ".#...#......#...", ".#...#......#...",
       ".#####......#...", ".....#......#...", ".....#......#...", ".....#......#...",
       ".....#......#...", ".....########...", "................", "................"},
      {"................", ".....####.......", "..####..####....", "..#..####..#....",
       "..#........#....", "..#...#########.", "..#...#.......#.", "..#...#.#####.#.",
       "..#...#.......#.", "..#...#.#####.#.", "..#...#.......#.", "..#...#.####..#.",
       "..#####.......#.", "......#########.", "................", "................"},
      {"................", ".....######.....", "....##....##....", "...##......##...",
       "...##......##...", "...........##...", "..........##....", ".........##.....",
       "........##......", "........##......", "........##......", "................",
       "........##......", "........##......", "................", "................"},
  };
  constexpr COLORREF kInks[5] = {RGB(0, 0, 128), RGB(0, 100, 0), RGB(0, 0, 0), RGB(0, 0, 0),
                                 RGB(0, 0, 160)};
  // BMP rows must end on a 4-byte boundary. 80 pixels of 3 bytes make 240, already a multiple of
  // 4, so no padding is written; a width that is not a multiple of 4 pixels would need it.
  const int rowBytes = kWidth * 3;
  std::vector<uint8_t> out;
  // Writes the low byte first, as BMP requires: put(54, 4) appends 54, 0, 0, 0.
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out.push_back('B');
  out.push_back('M');
  // The file size: 14 bytes of file header, 40 of info header, then 240 * 16 = 3840 bytes of
  // pixels, 3894 in all.
  put(54 + rowBytes * kHeight, 4);
  put(0, 4);
  // Offset of the first pixel byte, right behind the two headers.
  put(54, 4);
  put(40, 4);
  put(kWidth, 4);
  // A positive height declares the rows bottom-up, which is why the pixel loop starts at the last
  // row.
  put(kHeight, 4);
  put(1, 2);
  put(24, 2);
  put(0, 4);
  put(static_cast<uint32_t>(rowBytes * kHeight), 4);
  // Horizontal and vertical resolution in pixels per metre, about 72 dots per inch.
  put(2835, 4);
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const int image = x / 16;
      COLORREF c = kImages[image][y][x % 16] == '#' ? kInks[image] : kToolImageTransparent;
      // The bounds are strict, so they select columns 6 to 11 of rows 5 to 12, the inside of the
      // front sheet. Its outline, in columns 5 and 12, keeps its ink.
      if (image == 2 && kImages[image][y][x % 16] == '.' && y > 4 && y < 13 && x % 16 > 5 &&
          x % 16 < 12) {
        c = RGB(255, 255, 255);  // the copy's front sheet is white
      }
      // 24-bit BMP pixels are stored blue, green, red.
      put(GetBValue(c), 1);
      put(GetGValue(c), 1);
      put(GetRValue(c), 1);
    }
  }
  return out;
}

// Stops at the first registration that fails and returns false, which main turns into exit code 1.
bool RegisterGalleryResources() {
  // Static because the bitmap entry points into this vector: the bytes stay in place after the
  // function returns.
  static const std::vector<uint8_t> images = ToolImageBmp();
  const BitmapResource bitmaps[] = {{kResource, images.data(), images.size()}};
  if (RegisterStringTable(kStrings, 3) != ResourceResult::kOk) return false;
  if (RegisterBitmapTable(bitmaps, 1) != ResourceResult::kOk) return false;
  MenuTemplate menu;
  menu.popups.push_back(
      {u"Edit", {{kSelectAll, u"Select All"}, {kCopy, u"Copy"}, {kPaste, u"Paste"}}});
  // The entry with id 0 is the separator line. An ampersand marks the letter that follows it as
  // the item's mnemonic.
  menu.popups.push_back(
      {u"Help", {{kTips, u"&Tips"}, {0, u"", MF_SEPARATOR}, {kAbout, u"&About Gallery..."}}});
  // With FVIRTKEY the key is a virtual key code, which for letters equals the capital's ASCII
  // code. The command ids stay below 65536, so the cast to 16 bits loses nothing.
  const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'C', static_cast<uint16_t>(kCopy)},
                        {FVIRTKEY | FCONTROL, 'V', static_cast<uint16_t>(kPaste)}};
  return RegisterMenu(kResource, menu) &&
         RegisterMenuBar(kResource, MenuBarTemplate{128, {{105, 102, 0}, {106, 103, 1}}}) &&
         RegisterToolBar(kResource,
                         ToolBarTemplate{128, 16, 16, {kBack, kJump, kCopy, kPaste, kTips}}) &&
         RegisterAccelerators(kResource, keys, 2);
}

// A striped list of numbered rows with a window scroll bar.
class RowList : public Window {
 public:
  // With keepBar set, the scroll bar stays visible but disabled when all rows fit; otherwise it
  // disappears.
  RowList(int rows, bool keepBar) : rows_(rows), keepBar_(keepBar) {}
  ~RowList() override { DeleteObject(font_); }

  int Top() const { return top_; }
  int Picked() const { return picked_; }

  // Call once, after Create: UpdateBar measures the client area and sets the window's scroll bar,
  // so the window must exist. A second call would overwrite the font handle that the destructor
  // deletes.
  void Setup() {
    font_ = CreateFont(u"Tahoma", 14);
    UpdateBar();
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<RowList> kMessages[];

  // Counts whole rows only: a client height of 96 gives 6, and so does 100.
  int Visible() const {
    RECT c;
    GetClientRect(const_cast<RowList*>(this), &c);
    return c.bottom / kRowHeight;
  }
  // The largest first row that still leaves the window full. 40 rows with 6 visible give 34; when
  // all rows fit, max holds the result at 0 instead of letting it go negative.
  int MaxTop() const { return std::max(0, rows_ - Visible()); }

  void UpdateBar() {
    SCROLLINFO info;
    info.fMask = SIF_ALL | (keepBar_ ? SIF_DISABLENOSCROLL : 0);
    info.nMin = 0;
    // nMax is inclusive, so 40 rows run from 0 to 39. With a page of 6 the bar can reach 39 - 6 +
    // 1 = 34, the same limit as MaxTop.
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
    // Runs to the bottom edge, not to the last row, so a partly visible row is drawn and the
    // stripes continue below a short list.
    for (int y = 0, row = top_; y < c.bottom; y += kRowHeight, ++row) {
      RECT band{0, y, c.right, y + kRowHeight};
      const bool picked = row == picked_;
      // Parity comes from the row number, not the screen position, so a row keeps its colour as it
      // scrolls.
      FillSolidRect(dc, &band, picked ? kNavy : (row % 2 ? kGround : kStripe));
      if (row >= rows_) continue;
      SetTextColor(dc, picked ? RGB(255, 255, 255) : RGB(0, 0, 0));
      RECT text{band.left + 3, band.top, band.right - 2, band.bottom};
      // Numbers are shown from 1 with two digits: row 8 reads "Row 09" and row 39 reads "Row 40".
      // Hundreds are dropped, so row 99 would read "Row 00".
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
      // While the thumb is dragged, the position is asked of the scroll bar, which reports it in
      // full; the message itself carries only 16 bits.
      case SB_THUMBTRACK: {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        if (!GetScrollInfo(this, SB_VERT, &info)) return 0;
        top = info.nTrackPos;
        break;
      }
      case SB_TOP: top = 0; break;
      case SB_BOTTOM: top = MaxTop(); break;
      // Other codes, such as the end of a scroll, need no work because dragging has already moved
      // the list.
      default: return 0;
    }
    // Keeps top_ between 0 and MaxTop: a page up of 6 from row 3 asks for -3 and lands on 0.
    top = std::clamp(top, 0, MaxTop());
    if (top == top_) return 0;
    top_ = top;
    // UpdateBar reads top_, so the new value has to be stored first.
    UpdateBar();
    InvalidateRect(this, nullptr, true);
    return 0;
  }

  LRESULT OnPenDown(WPARAM, LPARAM lParam) {
    // The inverse of the layout in OnPaint: with top_ at 10, a touch at y = 35 gives 10 + 35 / 16
    // = 12.
    const int row = top_ + GET_Y_LPARAM(lParam) / kRowHeight;
    // A touch below the last row leaves the earlier pick as it is.
    if (row < rows_) {
      picked_ = row;
      // No erase is needed, since OnPaint fills every band down to the bottom edge.
      InvalidateRect(this, nullptr, false);
    }
    return 0;
  }

  int rows_;
  bool keepBar_;
  int top_ = 0;
  // Index of the picked row, counted from 0 over the whole list; -1 means none. Scrolling does not
  // change it.
  int picked_ = -1;
  HFONT font_ = nullptr;
};

const MessageEntry<RowList> RowList::kMessages[] = {
    {WM_PAINT, &RowList::OnPaint},
    {WM_VSCROLL, &RowList::OnVScroll},
    {WM_LBUTTONDOWN, &RowList::OnPenDown},
};

WINDOW_PROC_FROM_TABLE(RowList, Window)

// A page: a plain container whose controls' messages go to the view.
class Page : public CWnd {
 protected:
  // Controls report to their parent, which is the page, while the handlers live in the view one
  // level up. Passing the message on unchanged keeps the sender's handle and any structure in
  // lParam, and returning the view's result lets the control see its answer. WM_NOTIFY needs no
  // forwarding here because the tab control is the view's own child.
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND || msg == WM_DRAWITEM || msg == WM_MEASUREITEM) {
      return SendMessage(Parent(), msg, wParam, lParam);
    }
    if (msg == WM_ERASEBKGND) {
      RECT c;
      GetClientRect(this, &c);
      FillSolidRect(reinterpret_cast<HDC>(wParam), &c, kGround);
      // Nonzero tells the system that the background has been erased.
      return 1;
    }
    return CWnd::WindowProc(msg, wParam, lParam);
  }
};

// The gallery has no data of its own; this type is here because the document template asks for a
// document class.
class GalleryDoc : public CDocument {};

// Holds the pages, the lists and the counters. OnInitialUpdate builds the windows, the message
// handlers update the counters, and StateJson reports them together with values read from the
// controls at that moment.
class GalleryView : public CView {
 public:
  GalleryView() : list_(40, false), shortList_(2, true) {}
  // The window goes first, while the pages and lists, which are members, still exist and before
  // the picture shown by one of its controls is deleted.
  ~GalleryView() override {
    DestroyWindow(this);
    DeleteObject(picture_);
  }

  void OnInitialUpdate() override;
  bool HandleCommand(UINT id, UINT code) override;
  std::string StateJson() const;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<GalleryView> kMessages[];

  void MakePicture();
  void Layout(int width, int height);
  void ShowPage(int index);
  LRESULT OnDrawItem(WPARAM, LPARAM lParam);
  LRESULT OnMeasureItem(WPARAM, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNotify(WPARAM, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);

  Page pages_[3];
  RowList list_;
  RowList shortList_;
  HWND tabs_ = nullptr;
  HWND check_ = nullptr;
  HWND checked_ = nullptr;
  HWND answer_ = nullptr;
  HWND command_ = nullptr;
  HWND combo_ = nullptr;
  HBITMAP picture_ = nullptr;
  int pushes_ = 0;
  // Result of the last message box; 0 until the question has been answered once.
  int answerCode_ = 0;
  uint32_t lastCommand_ = 0;
  int picks_ = 0;
  int edits_ = 0;
};

const MessageEntry<GalleryView> GalleryView::kMessages[] = {
    {WM_DRAWITEM, &GalleryView::OnDrawItem},
    {WM_MEASUREITEM, &GalleryView::OnMeasureItem},
    {WM_COMMAND, &GalleryView::OnCommand},
    {WM_NOTIFY, &GalleryView::OnNotify},
    {kLayoutMessage, &GalleryView::OnLayout},
};

WINDOW_PROC_FROM_TABLE(GalleryView, CView)

void GalleryView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  RECT k;
  GetClientRect(this, &k);
  const uint32_t child = WS_CHILD | WS_VISIBLE;
  tabs_ = CreateWindow(kTabControlClass, u"", 0x14002000, 0, 0, k.right, k.bottom, this, kIdTabs);
  const char16_t* const kNames[] = {u"Buttons", u"Lists", u"Text"};
  // Tabs are inserted in the order of pages_, so ShowPage can use a tab's index as a page index.
  for (int i = 0; i < 3; ++i) {
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char16_t*>(kNames[i]);
    SendMessage(tabs_, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  RECT p = k;
  // With wParam 0 the message shrinks the tab control's window rectangle to the area inside it
  // that is free for a page.
  SendMessage(tabs_, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&p));
  const int ids[] = {kIdPageButtons, kIdPageLists, kIdPageText};
  for (int i = 0; i < 3; ++i) {
    // Only the first page starts visible, matching the first tab. The pages are children of the
    // view and so siblings of the tab control that they overlap, which is why the shown one is
    // brought to the top.
    pages_[i].Create(kStaticClass, u"", i == 0 ? child : WS_CHILD, p, this, ids[i]);
  }
  BringWindowToTop(&pages_[0]);

  // Buttons: statics, a picture, buttons of every kind, check boxes.
  Page* b = &pages_[0];
  CreateWindow(kStaticClass, u"Static, left", child | SS_LEFT, 6, 6, 220, 16, b, 0);
  CreateWindow(kStaticClass, u"Static, centred", child | SS_CENTER, 6, 24, 220, 16, b, 0);
  CreateWindow(kStaticClass, u"Static, right", child | SS_RIGHT, 6, 42, 220, 16, b, 0);
  MakePicture();
  HWND picture = CreateWindow(kStaticClass, u"", child | SS_BITMAP, 6, 66, 32, 32, b, kIdPicture);
  SendMessage(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
  CreateWindow(kButtonClass, u"", child | BS_OWNERDRAW, 46, 66, 32, 32, b, kIdOwnerDrawn);
  CreateWindow(kButtonClass, u"Push", child | BS_PUSHBUTTON, 88, 70, 64, 24, b, kIdPush);
  CreateWindow(kButtonClass, u"Default", child | BS_DEFPUSHBUTTON, 160, 70, 66, 24, b, kIdDefault);
  // Automatic check boxes toggle themselves, so OnCommand ignores them and StateJson asks them for
  // their state.
  check_ = CreateWindow(kButtonClass, u"Check box", child | BS_AUTOCHECKBOX, 6, 108, 104, 16, b,
                        kIdCheck);
  checked_ = CreateWindow(kButtonClass, u"Checked", child | BS_AUTOCHECKBOX, 120, 108, 106, 16, b,
                          kIdChecked);
  SendMessage(checked_, BM_SETCHECK, BST_CHECKED, 0);
  command_ = CreateWindow(kStaticClass, u"Last command: none", child | SS_LEFT, 6, 134, 220, 16, b,
                          kIdCommand);

  // Lists: a long list, a short one that keeps its greyed bar, a question.
  Page* l = &pages_[1];
  list_.Create(kStaticClass, u"", child | WS_BORDER | WS_VSCROLL, RECT{6, 6, 226, 104}, l, kIdList);
  list_.Setup();
  shortList_.Create(kStaticClass, u"", child | WS_BORDER | WS_VSCROLL, RECT{6, 112, 110, 146}, l,
                    kIdShortList);
  // The short list is 34 pixels high. With a one-pixel border 32 remain, exactly its two rows, so
  // there is nothing to scroll.
  shortList_.Setup();
  CreateWindow(kButtonClass, u"Message...", child | BS_PUSHBUTTON, 118, 116, 108, 26, l,
               kIdMessage);
  answer_ = CreateWindow(kStaticClass, u"Answer: none", child | SS_CENTER, 6, 154, 220, 16, l,
                         kIdAnswer);

  // Text: the search field's combo box, an edit field and a read-only note.
  Page* t = &pages_[2];
  CreateWindow(kStaticClass, u"Look up:", child | SS_LEFT, 6, 8, 60, 16, t, 0);
  combo_ = CreateWindow(kComboBoxClass, u"", 0x5020004A, 64, 6, 162, 120, t, kIdCombo);
  const char16_t* const kWords[] = {u"bear market", u"bond",   u"bull market", u"coupon",
                                    u"dividend",    u"equity", u"hedge",       u"yield"};
  for (const char16_t* w : kWords) SendMessage(combo_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(w));
  CreateWindow(kStaticClass, u"Note:", child | SS_LEFT, 6, 38, 60, 16, t, 0);
  CreateWindow(kEditClass, u"Single line", child | WS_BORDER | ES_AUTOHSCROLL, 64, 36, 162, 20, t,
               kIdEdit);
  CreateWindow(kEditClass,
               u"A read-only note wraps at word boundaries and scrolls when its lines do not "
               u"fit, as the About and Abbreviations boxes do.",
               child | WS_BORDER | ES_MULTILINE | ES_READONLY, 6, 64, 220, 70, t, kIdNote);
}

// Draws into a bitmap through a memory device context. The view owns the result and deletes it in
// its destructor.
void GalleryView::MakePicture() {
  picture_ = CreateCompatibleBitmap(nullptr, 32, 32);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, picture_);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // No channel leaves the byte range: at 31, 31 the values are 248, 220 and 131.
      SetPixel(dc, x, y, RGB(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(96 + y * 4),
                             static_cast<uint8_t>(255 - x * 4)));
    }
  }
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  RECT r{0, 0, 32, 32};
  FrameRect(dc, &r, white);
  DeleteObject(white);
  // The bitmap is still selected here, and a bitmap can be selected into only one device context
  // at a time, so this one must go before the picture is painted.
  DeleteDC(dc);
}

// Changes sizes only. The tab control and the pages keep the positions given in OnInitialUpdate,
// and the controls inside the pages are not moved.
void GalleryView::Layout(int width, int height) {
  SetWindowPos(tabs_, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  RECT a{0, 0, width, height};
  SendMessage(tabs_, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&a));
  for (Page& page : pages_) {
    SetWindowPos(&page, HWND_TOP, 0, 0, a.right - a.left, a.bottom - a.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
}

void GalleryView::ShowPage(int index) {
  for (int i = 0; i < 3; ++i) {
    if (i != index) ShowWindow(&pages_[i], SW_HIDE);
  }
  // Any other index, such as the -1 for no selection, leaves all pages hidden.
  if (index < 0 || index > 2) return;
  ShowWindow(&pages_[index], SW_SHOW);
  BringWindowToTop(&pages_[index]);
}

// Records the id and shows it on the Buttons page, with " (key)" added when the command came from
// an accelerator: Ctrl+C gives "Last command: 57634 (key)". It returns true for any id, so each
// command counts as handled.
bool GalleryView::HandleCommand(UINT id, UINT code) {
  lastCommand_ = id;
  const std::u16string via = code == kAcceleratorCommandCode ? u" (key)" : u"";
  std::u16string text = u"Last command: ";
  for (char c : std::to_string(id)) text.push_back(static_cast<char16_t>(c));
  SetWindowText(command_, text + via);
  return true;
}

LRESULT GalleryView::OnLayout(WPARAM wParam, LPARAM lParam) {
  if (wParam == 0) Layout(LOWORD(lParam), HIWORD(lParam));
  return 1;
}

LRESULT GalleryView::OnNotify(WPARAM, LPARAM lParam) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == TCN_SELCHANGE) {
    // TCN_SELCHANGE is sent after the selection has moved, so the query returns the new tab.
    ShowPage(static_cast<int>(SendMessage(tabs_, TCM_GETCURSEL, 0, 0)));
  }
  return 0;
}

// The owner-drawn button: a green disc with a plus, darker while pressed.
LRESULT GalleryView::OnDrawItem(WPARAM, LPARAM lParam) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
  if (!item || item->CtlID != kIdOwnerDrawn) return 0;
  // A change of focus alone needs no drawing, but the item is still reported as handled.
  if (!(item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) return 1;
  HDC dc = item->hDC;
  const bool pressed = item->itemState & ODS_SELECTED;
  // The octagon leaves the corners of the button bare, so the page's colour goes down first.
  FillSolidRect(dc, &item->rcItem, kGround);
  HBRUSH disc = CreateSolidBrush(pressed ? RGB(0, 90, 0) : RGB(40, 160, 40));
  HGDIOBJ oldBrush = SelectObject(dc, static_cast<HGDIOBJ>(disc));
  // Without a pen the polygon gets no outline and shows the brush alone.
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // These points, like the two bars below, are fixed for a 32 by 32 button whose corner is at 0,
  // 0; a button of another size needs new numbers here and in OnMeasureItem.
  POINT octagon[8] = {{10, 1}, {22, 1}, {31, 10}, {31, 22}, {22, 31}, {10, 31}, {1, 22}, {1, 10}};
  Polygon(dc, octagon, 8);
  // A brush must not be deleted while it is selected, so the old objects go back first.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(disc);
  // Two bars of 14 by 4 pixels, one lying and one standing, both centred on 16, 16.
  RECT across{9, 14, 23, 18};
  RECT down{14, 9, 18, 23};
  FillSolidRect(dc, &across, RGB(255, 255, 255));
  FillSolidRect(dc, &down, RGB(255, 255, 255));
  return 1;
}

LRESULT GalleryView::OnMeasureItem(WPARAM, LPARAM lParam) {
  auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  if (item) {
    item->itemWidth = 32;
    item->itemHeight = 32;
  }
  return 1;
}

LRESULT GalleryView::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A zero lParam means that no control sent the command: it comes from a menu, a tool button or
  // an accelerator and takes the framework's route.
  if (!lParam) return CView::WindowProc(WM_COMMAND, wParam, lParam);
  const UINT code = HIWORD(wParam);
  switch (LOWORD(wParam)) {
    case kIdPush:
    case kIdDefault:
    case kIdOwnerDrawn:
      if (code == BN_CLICKED) ++pushes_;
      return 0;
    case kIdCombo:
      if (code == CBN_SELCHANGE) ++picks_;
      if (code == CBN_EDITUPDATE) ++edits_;
      return 0;
    case kIdMessage: {
      if (code != BN_CLICKED) return 0;
      // The call returns only once the box is closed, so the answer can be shown straight after
      // it.
      answerCode_ = AppMessageBox(u"Save the changes to the word list before leaving?",
                                  MB_OKCANCEL);
      SetWindowText(answer_, answerCode_ == IDOK       ? u"Answer: OK"
                             : answerCode_ == IDCANCEL ? u"Answer: Cancel"
                                                       : u"Answer: none");
      return 0;
    }
    default:
      return 0;
  }
}

std::string GalleryView::StateJson() const {
  std::u16string combo = GetWindowTextString(combo_);
  std::string text;
  // A quote or backslash would break the JSON string, and units from 0x80 up are not ASCII, so
  // each becomes '?'.
  for (char16_t c : combo) text.push_back(c < 0x80 && c != u'"' && c != u'\\' ? static_cast<char>(c) : '?');
  char buffer[512];
  std::snprintf(buffer, sizeof buffer,
                "{\"tab\":%d,\"check\":%d,\"checked\":%d,\"listTop\":%d,\"listPicked\":%d,"
                "\"pushes\":%d,\"answer\":%d,\"command\":%u,\"combo\":\"%s\",\"picks\":%d,"
                "\"edits\":%d,\"panel\":%d}",
                static_cast<int>(SendMessage(tabs_, TCM_GETCURSEL, 0, 0)),
                static_cast<int>(SendMessage(check_, BM_GETCHECK, 0, 0)),
                static_cast<int>(SendMessage(checked_, BM_GETCHECK, 0, 0)), list_.Top(),
                list_.Picked(), pushes_, answerCode_, lastCommand_, text.c_str(), picks_, edits_,
                IsInputPanelUp() ? 1 : 0);
  return buffer;
}

// The frame: the command bar of resource 128, and the view laid out again
// whenever the input panel rises or falls.
class GalleryFrame : public CFrameWnd {
 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<GalleryFrame> kMessages[];

  LRESULT OnCreate(WPARAM wParam, LPARAM lParam) {
    // The base class builds the frame first; -1 from WM_CREATE makes the window's creation fail.
    if (CFrameWnd::OnCreate(wParam, lParam) == -1) return -1;
    // The last five texts follow the order of the tool buttons. The message below passes the count
    // 7, which must match this array.
    static const char16_t* const kTipTexts[] = {u"New",  u"File",  u"Back", u"Jump",
                                            u"Copy", u"Paste", u"Tips"};
    // The order matters: the bar has to exist before menus and buttons can be put on it. The first
    // step that fails ends the chain and the creation of the frame.
    if (!bar_.CreateBar(this) || !bar_.InsertMenuBar(kResource) || !bar_.AddAdornments(0) ||
        !bar_.LoadToolButtons(kResource) ||
        !SendMessage(&bar_, TB_SETTOOLTIPS, 7, reinterpret_cast<LPARAM>(kTipTexts))) {
      return -1;
    }
    bar_.SetBarStyle(bar_.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_FIXED);
    return 0;
  }

  LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) {
    CFrameWnd::OnSettingChange(wParam, lParam);
    SHHandleWMSettingChange(this, wParam, lParam, &activation_);
    // Only a change of the input panel affects the layout; other settings stop here.
    if (wParam != SPI_SETSIPINFO) return 0;
    SIPINFO info{};
    // The structure's size must be filled in before the call, which uses it to recognise the
    // structure.
    info.cbSize = sizeof info;
    SHSipInfo(SPI_GETSIPINFO, 0, &info, 0);
    const RECT& v = info.rcVisibleDesktop;
    int height = v.bottom - v.top;
    // With the panel down, the command bar's height is taken off the visible area; with it up, the
    // height is used as reported.
    if (!(info.fdwFlags & SIPF_ON)) height -= kCommandBarHeight;
    SendMessage(GetActiveView(), kLayoutMessage, 0, MAKELPARAM(v.right - v.left, height));
    return 0;
  }

  CommandBar bar_;
  SHACTIVATEINFO activation_{};
};

const MessageEntry<GalleryFrame> GalleryFrame::kMessages[] = {
    {WM_CREATE, &GalleryFrame::OnCreate},
    {WM_SETTINGCHANGE, &GalleryFrame::OnSettingChange},
};

WINDOW_PROC_FROM_TABLE(GalleryFrame, CFrameWnd)

class GalleryApp : public CWinApp {
 public:
  bool InitInstance() override {
    // The template must be added before ProcessShellCommand, which creates the document, frame and
    // view through it.
    AddDocTemplate(MakeSingleDocTemplate<GalleryDoc, GalleryFrame, GalleryView>(kResource));
    CCommandLineInfo info;
    ParseCommandLine(info);
    if (!ProcessShellCommand(info)) return false;
    ShowWindow(GetMainWnd(), SW_SHOW);
    UpdateWindow(GetMainWnd());
    return true;
  }
};

// Gives null when there is no main frame, no active view, or a view of another type.
GalleryView* View() {
  CFrameWnd* frame = GetMainFrame();
  return frame ? dynamic_cast<GalleryView*>(frame->GetActiveView()) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const char* script = nullptr;
  // Anything but --script followed by a name, including --script as the last argument, prints the
  // usage and ends with code 2. If the option is repeated, the last file counts.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else {
      std::fprintf(stderr, "usage: gallery [--script FILE]\n");
      return 2;
    }
  }
  if (!RegisterGalleryResources() || !RegisterInputPanelScriptCommands()) {
    std::fprintf(stderr, "gallery: cannot register its resources\n");
    return 1;
  }
  // The navigation bar's clock reads the same in every picture; a script
  // may set another time.
  SetClock(9 * 3600 + 41 * 60);
  HeadlessHost host;
  if (script && !host.LoadScript(script)) return 1;
  // The view is looked up on each call and not captured, since it does not exist yet at this
  // point. Until it does, the state is an empty object.
  host.SetStateProvider([] {
    GalleryView* view = View();
    return view ? view->StateJson() : std::string("{}");
  });
  // RunApplication receives only the host, so the application object must already exist when it is
  // called and live until it returns.
  GalleryApp app;
  const int code = RunApplication(&host);
  if (code != 0) {
    std::fprintf(stderr, "gallery: cannot create its window\n");
    return 1;
  }
  return host.Failed() ? 1 : 0;
}
