// Screenshots of the edit, combo box, tab control and dialogs on the
// 240 x 320 screen, run by the headless host. Not part of the product; pictures
// to look at.
//
//   controls_shots --script FILE
//
// The screen: a tab control over the whole screen; in its display area a
// search combo box with a short history, a single-line edit with a
// selection that stays shown, a multi-line read-only box, and buttons that
// open an about box (8-point template) and a goal box (9-point template).

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/dialog.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tab_control.h"
#include "platform/gfx/gfx.h"
#include "platform/host/headless_host.h"
#include "platform/win/paint.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

namespace {

// The first two are template ids, which DoModal looks up; the rest are child window ids, which
// come back in the low word of WM_COMMAND.
constexpr int kAboutId = 100;
constexpr int kGoalId = 151;
constexpr int kIdTabs = 4097;
constexpr int kIdSearch = 4128;
constexpr int kIdField = 20;
constexpr int kIdNotes = 21;
constexpr int kIdAbout = 22;
constexpr int kIdGoal = 23;
constexpr COLORREF kGreen = RGB(0, 65, 0);

// Positions and sizes are dialog units, which Dialog::Build turns into pixels from the dialog's
// font. Style 0x0804 on the edit is ES_READONLY | ES_MULTILINE. Id 1 is IDOK, so a tap on the
// button reaches Dialog::OnOK with no handler in AboutBox.
DialogTemplate AboutTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 140;
  t.cy = 160;
  t.caption = u"About Wordmere";
  t.items = {
      {DialogItemKind::kIcon, -1, u"", 39, 8, 20, 20, 0, 128},
      {DialogItemKind::kLeftText, 1015, u"1.0 Build 2", 65, 15, 68, 8},
      {DialogItemKind::kEdit, 1016, u"", 7, 29, 126, 108, 0x0804},
      {DialogItemKind::kPushButton, 1, u"OK", 57, 139, 25, 13, 0x0300},
  };
  return t;
}

DialogTemplate GoalTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 141;
  t.cy = 50;
  t.caption = u"Preference";
  t.pointSize = 9;
  t.items = {
      {DialogItemKind::kDefPushButton, 1, u"OK", 101, 29, 33, 14},
      {DialogItemKind::kLeftText, 1007, u"Set your goal:", 8, 35, 50, 8},
      {DialogItemKind::kRightText, 1012, u"0", 41, 11, 10, 8},
      {DialogItemKind::kLeftText, 1013, u"30", 81, 11, 17, 8},
      {DialogItemKind::kPicture, 1014, u"", 55, 13, 23, 4, 0, 152},
      {DialogItemKind::kComboBox, 1010, u"", 59, 31, 40, 30},
  };
  return t;
}

// Paints into a new bitmap through a memory DC and hands the bitmap to the caller, who must delete
// it.
HBITMAP FilledBitmap(int width, int height, COLORREF color, bool letter) {
  HBITMAP bitmap = CreateCompatibleBitmap(nullptr, width, height);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, bitmap);
  RECT all{0, 0, width, height};
  FillSolidRect(dc, &all, color);
  if (letter) {
    HFONT font = CreateFont(u"Tahoma", 24, FW_BOLD);
    SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
    DrawText(dc, u"W", &all, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // The DC goes first because the font is still selected into it.
    DeleteDC(dc);
    DeleteObject(font);
  } else {
    DeleteDC(dc);
  }
  return bitmap;
}

// Dialog::Build calls this for icon and picture items with the item's image number. The dialog
// takes over the bitmap and frees it when DoModal ends; for null it leaves the control without an
// image.
HBITMAP LoadImage(bool icon, int id) {
  if (icon && id == 128) return FilledBitmap(32, 32, kGreen, true);
  if (!icon && id == 152) return FilledBitmap(38, 5, RGB(0, 160, 0), false);
  return nullptr;
}

class AboutBox : public Dialog {
 public:
  AboutBox() : Dialog(kAboutId) {}

 protected:
  // about_ must be filled before UpdateData(false), which copies both members into the controls.
  bool OnInitDialog() override {
    about_ = u"Wordmere, a pocket dictionary of finance and investment terms.\r\n\r\n"
             u"Type the first letters of a word to find it; tap a headword to read its "
             u"definition.\r\n\r\n\r\nKestrel Finance dictionary: 2,400 terms.";
    UpdateData(false);
    return true;
  }
  void DoDataExchange(DataExchange* dx) override {
    DDX_Text(dx, 1015, version_);
    DDX_Text(dx, 1016, about_);
  }

 private:
  // Replaces the template's "1.0 Build 2" before the box is shown, since the exchange runs during
  // WM_INITDIALOG.
  std::u16string version_ = u"1.1.1 Build 4";
  std::u16string about_;
};

class GoalBox : public Dialog {
 public:
  GoalBox() : Dialog(kGoalId) {}

 protected:
  bool OnInitDialog() override {
    // The base version puts goal_ into the controls; the list is filled afterwards.
    Dialog::OnInitDialog();
    HWND box = GetDlgItem(this, 1010);
    for (int i = 1; i <= 99; ++i) {
      // One digit below ten, two from ten on: 7 gives "7", and 42 gives 42 / 10 = 4 and 42 % 10 =
      // 2, so "42".
      const std::u16string text = i < 10 ? std::u16string(1, static_cast<char16_t>(u'0' + i))
                                         : std::u16string{static_cast<char16_t>(u'0' + i / 10),
                                                          static_cast<char16_t>(u'0' + i % 10)};
      SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    return true;
  }
  // Both controls share one string, so the order matters when OK saves. With 45 chosen in the
  // combo box, 1013 is read first and gives the old "30", then 1010 overwrites it with "45". The
  // other way round the choice would be lost.
  void DoDataExchange(DataExchange* dx) override {
    DDX_Text(dx, 1013, goal_);
    DDX_Text(dx, 1010, goal_);
  }

 private:
  std::u16string goal_ = u"30";
};

class Screen : public Window {
 public:
  // Destroys the window while this is still a Screen, so messages sent during destruction still
  // reach its WindowProc.
  ~Screen() override { DestroyWindow(this); }

  // Call after Create, since the controls need this window as their parent. They are siblings of
  // the tab control, not its children, and so are raised above it one by one.
  void Build() {
    tabs_ = CreateWindow(kTabControlClass, u"", WS_VISIBLE | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED,
                         0, 0, 240, 320, this, kIdTabs);
    for (const char16_t* label : {u"Lookup", u"Study", u"MyWord"}) {
      TCITEM item;
      item.mask = TCIF_TEXT;
      // The field is not const because TCM_GETITEM writes through it; on insertion it carries the
      // text in.
      item.pszText = const_cast<char16_t*>(label);
      // The present count is the index of the new tab, so the labels land at 0, 1 and 2.
      SendMessage(tabs_, TCM_INSERTITEM, static_cast<WPARAM>(SendMessage(tabs_, TCM_GETITEMCOUNT, 0, 0)),
                  reinterpret_cast<LPARAM>(&item));
    }
    // Goes in as the tab control's window rectangle and comes back as its display area. The tab
    // control sits at 0, 0, so page.top serves directly as an offset in this window.
    RECT page{0, 0, 240, 320};
    SendMessage(tabs_, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&page));
    const int top = page.top;
    HWND search = CreateWindow(
        kComboBoxClass, u"",
        WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_AUTOHSCROLL | CBS_UNUSED_0008 | CBS_DROPDOWN, 4,
        top + 4, 184, 120, this, kIdSearch);
    for (const char16_t* word : {u"bond", u"dividend", u"equity", u"yield curve", u"arbitrage",
                                 u"margin call", u"liquidity"}) {
      SendMessage(search, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(word));
    }
    SetWindowText(search, u"div");
    BringWindowToTop(search);
    HWND field = CreateWindow(kEditClass, u"Net asset value per share", WS_CHILD | WS_VISIBLE |
                                  WS_BORDER | ES_AUTOHSCROLL | ES_NOHIDESEL,
                              4, top + 34, 184, 21, this, kIdField);
    BringWindowToTop(field);
    // Selects units 4 to 14, "asset value"; the end, 15, is the space after it. ES_NOHIDESEL keeps
    // the selection visible without the focus.
    SendMessage(field, EM_SETSEL, 4, 15);
    HWND notes = CreateWindow(
        kEditClass,
        u"A bond is a debt security: the issuer owes the holder a debt and pays interest "
        u"(the coupon) at fixed intervals.\r\n\r\nabbr.\tabbreviation\r\nadj.\tadjective\r\n"
        u"n.\tnoun\r\nv.\tverb\r\n\r\nThe principal is repaid at maturity.",
        WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY, 4, top + 64, 232, 150,
        this, kIdNotes);
    BringWindowToTop(notes);
    HWND about = CreateWindow(kButtonClass, u"About...", WS_CHILD | WS_VISIBLE, 4, 280, 70, 20,
                              this, kIdAbout);
    HWND goal = CreateWindow(kButtonClass, u"Goal...", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON,
                             84, 280, 70, 20, this, kIdGoal);
    BringWindowToTop(about);
    BringWindowToTop(goal);
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The high word holds the notification and the low word the button's id. DoModal runs its own
    // loop and returns once the box has closed, so the box can live on the stack.
    if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      if (LOWORD(wParam) == kIdAbout) {
        AboutBox box;
        box.DoModal(this);
        return 0;
      }
      if (LOWORD(wParam) == kIdGoal) {
        GoalBox box;
        box.DoModal(this);
        return 0;
      }
    }
    return Window::WindowProc(msg, wParam, lParam);
  }

 private:
  HWND tabs_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const char* script = nullptr;
  for (int i = 1; i < argc; ++i) {
    // Takes the next argument as the file and steps over it; a final --script with nothing after
    // it is ignored.
    if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) script = argv[++i];
  }
  // Templates and the image loader must be in place before a button is tapped, because DoModal
  // looks the template up then and returns -1 if there is none.
  RegisterDialogTemplate(kAboutId, AboutTemplate());
  RegisterDialogTemplate(kGoalId, GoalTemplate());
  SetDialogImageLoader(LoadImage);
  Screen screen;
  if (!screen.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0)) {
    std::fprintf(stderr, "controls_shots: cannot make the screen\n");
    return 1;
  }
  screen.Build();
  HeadlessHost host;
  if (script && !host.LoadScript(script)) return 1;
  RunMessageLoop(&host);
  // The exit code is the host's verdict, which is complete once the loop has ended.
  return host.Failed() ? 1 : 0;
}
