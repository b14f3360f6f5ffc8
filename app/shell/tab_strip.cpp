/*
 * Paints the tabs from the geometry and selection that the underlying control reports, and turns
 * navigation requests and a repeated tap on the first tab into selection changes. The strip stores
 * no selection of its own: its handlers ask the control with TCM_ messages and take the screens
 * from the shared page state. OnNavigate and OnPenDown write lookupView before they call
 * NotifySelectionChange, so the page state is up to date when the parent hears of the change.
 */
#include "app/shell/tab_strip.h"

#include "app/document/document.h"
#include "app/pages/page_context.h"
#include "app/resources/strings.h"
#include "app/shell/shell_messages.h"
#include "platform/controls/tab_control.h"
#include "platform/gfx/draw.h"
#include "platform/gfx/text.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"
#include "platform/win/queue.h"

const MessageEntry<TabStrip> TabStrip::kMessages[] = {
    {WM_PAINT, &TabStrip::OnPaint},
    {WM_LBUTTONDOWN, &TabStrip::OnPenDown},
    {UM_NAVIGATE, &TabStrip::OnNavigate},
    {WM_DRAWITEM, &TabStrip::OnDrawItem},
};

WINDOW_PROC_FROM_TABLE(TabStrip, CWnd)

namespace {

DocumentEngine* Document() { return PageDocument(); }

}  // namespace

// Destroys the window while the object is still a TabStrip, so messages sent during teardown reach
// its own handlers and labelFont_ still exists.
TabStrip::~TabStrip() { DestroyWindow(this); }

bool TabStrip::Create(std::u16string_view className, std::u16string_view text, uint32_t style,
                      const RECT& rect, HWND parent, int id) {
  if (!CWnd::Create(className, text, style, rect, parent, id)) return false;
  labelFont_.Reset(CreateFont(14, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0x20, u"Tahoma"));
  return true;
}

LRESULT TabStrip::OnPaint(WPARAM, LPARAM) {
  PaintScope paint(this);
  HDC dc = paint.Dc();
  if (!dc) return 0;
  RECT client;
  GetClientRect(this, &client);

  PenHandle greenPen(CreatePen(PS_SOLID, 1, kDarkGreen));
  BrushHandle white(CreateSolidBrush(kWhite));
  HPEN whitePen = static_cast<HPEN>(GetStockObject(WHITE_PEN));
  HPEN nullPen = static_cast<HPEN>(GetStockObject(NULL_PEN));
  // Declared after the pen and brush so that it is destroyed first, restoring the DC before those
  // handles go.
  DCSaver saver(dc);
  SelectObject(dc, nullPen);
  SelectObject(dc, labelFont_);

  const int count = static_cast<int>(SendMessage(this, TCM_GETITEMCOUNT, 0, 0));
  const int selected = static_cast<int>(SendMessage(this, TCM_GETCURSEL, 0, 0));
  RECT area = client;
  SendMessage(this, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&area));
  // TCM_ADJUSTRECT has turned area into the page area below the tabs. The ground starts 2 pixels
  // higher and is filled first, as the tabs are painted over it.
  const RECT ground{0, area.top - 2, client.right, client.bottom};
  FillSolidRect(dc, &ground, kDarkGreen);

  for (int i = 0; i < count; ++i) {
    RECT t;
    if (!SendMessage(this, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t))) {
      continue;
    }
    OffsetRect(&t, -3, 0);
    // Labels exist for three tabs; a further one would be painted blank.
    const std::u16string label = i < 3 ? LoadText(kTabLabels[i]) : std::u16string();
    RECT textRect = t;
    if (i == selected) {
      FillSolidRect(dc, &t, kDarkGreen);
      FrameRect(dc, &t, white);
      SetTextColor(dc, kWhite);
      SetBkColor(dc, kDarkGreen);
      DrawText(dc, label, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, greenPen);
      // Covers the frame's white bottom edge so the selected tab opens onto the ground. LineTo
      // leaves out its end point: for a tab from 0 to 50 it paints 1 to 48 and keeps the side
      // edges at 0 and 49.
      MoveToEx(dc, t.left + 1, t.bottom - 1, nullptr);
      LineTo(dc, t.right - 1, t.bottom - 1);
      SelectObject(dc, nullPen);
    } else {
      FillSolidRect(dc, &t, kTabGrey);
      FrameRect(dc, &t, white);
      SetTextColor(dc, kDarkGreen);
      SetBkColor(dc, kTabGrey);
      DrawText(dc, label, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
      SelectObject(dc, whitePen);
      MoveToEx(dc, t.left - 1, t.bottom - 1, nullptr);
      LineTo(dc, t.right + 1, t.bottom - 1);
    }
    // The rounded corner at the tab's top right.
    SelectObject(dc, whitePen);
    // Paints three pixels just inside the frame, two on row top + 1 and one below them.
    MoveToEx(dc, t.right - 3, t.top + 1, nullptr);
    LineTo(dc, t.right - 2, t.top + 1);
    LineTo(dc, t.right - 2, t.top + 3);
    SelectObject(dc, nullPen);
  }

  return 0;
}

// Needed after TCM_SETCURSEL, which by itself sends no TCN_SELCHANGE. The header lives on the
// stack, so the receiver must not keep the pointer.
void TabStrip::NotifySelectionChange() {
  NMHDR header;
  header.hwndFrom = this;
  header.idFrom = static_cast<uintptr_t>(Id());
  header.code = TCN_SELCHANGE;
  SendNotifyMessage(Parent(), WM_NOTIFY, static_cast<WPARAM>(Id()),
                    reinterpret_cast<LPARAM>(&header));
}

LRESULT TabStrip::OnNavigate(WPARAM wParam, LPARAM lParam) {
  DocumentEngine* doc = Document();
  if (!doc) return 1;
  const ScreenMode previous = doc->pages.previousScreenMode;
  const int selected = static_cast<int>(SendMessage(this, TCM_GETCURSEL, 0, 0));
  int target = -1;
  // Both parameters zero means going back. From the list to a definition, lookupView becomes
  // kDefinition and tab 0 stays selected; with kStudy as the previous screen the target is tab 1.
  if (wParam == 0 && lParam == 0) {
    if (selected == 0 && doc->pages.screenMode == ScreenMode::kList &&
        previous == ScreenMode::kDefinition) {
      doc->pages.lookupView = ScreenMode::kDefinition;
      target = 0;
    } else {
      if (selected == 0 && doc->pages.screenMode == ScreenMode::kDefinition &&
          previous == ScreenMode::kList) {
        doc->pages.lookupView = ScreenMode::kList;
      }
      switch (previous) {
        case ScreenMode::kList:
        case ScreenMode::kDefinition: target = 0; break;
        case ScreenMode::kStudy: target = 1; break;
        case ScreenMode::kMyWord: target = 2; break;
      }
    }
  } else {
    // A target of -1 leaves no tab selected, and the parent is notified even so.
    target = lParam == 1 || lParam == 2 ? 0 : -1;
  }
  SendMessage(this, TCM_SETCURSEL, static_cast<WPARAM>(target), 0);
  NotifySelectionChange();
  return 1;
}

LRESULT TabStrip::OnPenDown(WPARAM wParam, LPARAM lParam) {
  const int selected = static_cast<int>(SendMessage(this, TCM_GETCURSEL, 0, 0));
  TCHITTESTINFO hit;
  hit.x = GET_X_LPARAM(lParam);
  hit.y = GET_Y_LPARAM(lParam);
  const int under = static_cast<int>(SendMessage(this, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  DocumentEngine* doc = Document();
  // A tab control reports no change when its selected tab is tapped again, so this case is handled
  // here before the control gets the tap.
  if (doc && selected == 0 && under == 0 && doc->pages.lookupView == ScreenMode::kDefinition) {
    doc->pages.lookupView = ScreenMode::kList;
    SendMessage(this, TCM_SETCURSEL, 0, 0);
    NotifySelectionChange();
  }
  return CWnd::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

LRESULT TabStrip::OnDrawItem(WPARAM wParam, LPARAM lParam) {
  return CWnd::WindowProc(WM_DRAWITEM, wParam, lParam);
}
