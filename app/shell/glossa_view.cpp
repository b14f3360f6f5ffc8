/*
 * Keeps three page windows in the tab strip's display area, and the document's screen mode in step
 * with the one that shows. A tab change arrives as WM_NOTIFY, and SwitchPage then shows the page
 * and records the mode; Copy, Paste, Select All and key presses use that mode to find their
 * target. OnInitialUpdate creates the children and fonts that all of this relies on, and UM_LAYOUT
 * later resizes the windows. Without a document the mode is unknown, so no page is switched or
 * chosen by it.
 */
#include "app/shell/glossa_view.h"

#include "app/document/document.h"
#include "app/pages/page_context.h"
#include "app/resources/strings.h"
#include "app/shell/html_setup.h"
#include "app/shell/shell_messages.h"
#include "platform/controls/message_box.h"
#include "platform/controls/static_control.h"
#include "platform/controls/tab_control.h"
#include "platform/fw/frame_wnd.h"
#include "platform/fw/win_app.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"

const MessageEntry<GlossaView> GlossaView::kMessages[] = {
    {WM_NOTIFY, &GlossaView::OnNotify},
    {WM_KEYDOWN, &GlossaView::OnKeyDown},
    {UM_LAYOUT, &GlossaView::OnLayout},
};

const CommandEntry<GlossaView> GlossaView::kCommands[] = {
    {ID_PRONUNCIATION_KEY, &GlossaView::OnNothing},
    {ID_ABBREVIATIONS, &GlossaView::OnNothing},
    {ID_TIPS, &GlossaView::OnTips},
    {ID_EDIT_COPY, &GlossaView::OnCopy},
    {ID_EDIT_PASTE, &GlossaView::OnPaste},
    {ID_EDIT_SELECT_ALL, &GlossaView::OnSelectAll},
    {ID_JUMP, &GlossaView::OnJump},
    {ID_APP_ABOUT, &GlossaView::OnAbout},
};

WINDOW_PROC_FROM_TABLE(GlossaView, CView)

bool GlossaView::HandleCommand(UINT id, UINT code) {
  if (DispatchCommandTable(this, kCommands, id)) return true;
  return CView::HandleCommand(id, code);
}

namespace {

constexpr uint32_t kTabStripStyle = WS_VISIBLE | WS_CLIPSIBLINGS | TCS_OWNERDRAWFIXED;
constexpr uint32_t kVisiblePageStyle = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kHiddenPageStyle = WS_CHILD;

HFONT MakeTextFont(int height) {
  return CreateFont(height, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x20, u"Tahoma");
}

}  // namespace

GlossaView::~GlossaView() {
  // The pages go first: their handlers may still reach the fonts, which the
  // members free after this.
  DestroyWindow(this);
  // Withdraws the view and font handles given out in OnInitialUpdate before the font members free
  // them.
  SetPageContext(nullptr, nullptr, nullptr);
}

DocumentEngine* GlossaView::Document() const {
  // CDocument and DocumentEngine are separate bases of GlossaDoc, so this casts across by run-time
  // type; the result is null when there is no document, and callers test for that.
  return dynamic_cast<DocumentEngine*>(GetDocument());
}

void GlossaView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  RECT k;
  GetClientRect(this, &k);
  if (!InitialiseHtmlControl()) AppMessageBox(LoadText(IDS_NO_HTML_CONTROL), MB_OKCANCEL);

  tabStrip_.Create(kTabControlClass, u"", kTabStripStyle, k, this, kTabStripId);
  for (int i = 0; i < 3; ++i) {
    std::u16string label = LoadText(kTabLabels[i]);
    TCITEM item;
    item.mask = TCIF_TEXT;
    item.pszText = label.data();
    SendMessage(&tabStrip_, TCM_INSERTITEM, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
  }
  // TCM_ADJUSTRECT with 0 turns the whole client rectangle into the display area below the tabs,
  // which all three pages share.
  RECT p = k;
  SendMessage(&tabStrip_, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&p));

  smallFont_.Reset(MakeTextFont(14));
  largeFont_.Reset(MakeTextFont(18));
  // TextFont hands out the fonts from this context, so it is set before the pages exist.
  SetPageContext(this, smallFont_, largeFont_);

  lookupPage_.Create(kStaticClass, u"", kVisiblePageStyle, p, this, kLookupPageId);
  // The strip was created first and covers the whole view, so the page would otherwise lie beneath
  // it.
  BringWindowToTop(&lookupPage_);
  studyPage_.Create(kStaticClass, u"", kHiddenPageStyle, p, this, kStudyPageId);
  myWordPage_.Create(kStaticClass, u"", kHiddenPageStyle, p, this, kMyWordPageId);
}

// The pages cover the view.
void GlossaView::OnDraw(HDC) {}

HWND GlossaView::VisiblePage() const {
  DocumentEngine* doc = Document();
  if (!doc) return nullptr;
  GlossaView* self = const_cast<GlossaView*>(this);
  switch (doc->pages.screenMode) {
    case ScreenMode::kList:
    case ScreenMode::kDefinition: return &self->lookupPage_;
    case ScreenMode::kStudy: return &self->studyPage_;
    case ScreenMode::kMyWord: return &self->myWordPage_;
    default: return nullptr;
  }
}

void GlossaView::Forward(HWND page, UINT command) {
  if (page) SendMessage(page, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void GlossaView::OnTips() { tipsDialog_.DoModal(GetMainFrame()); }

void GlossaView::OnAbout() { aboutDialog_.DoModal(GetMainFrame()); }

void GlossaView::OnCopy() {
  DocumentEngine* doc = Document();
  if (!doc) return;
  if (doc->pages.ShowsLookup()) {
    Forward(&lookupPage_, ID_EDIT_COPY);
  } else if (doc->pages.screenMode == ScreenMode::kStudy) {
    Forward(&studyPage_, ID_EDIT_COPY);
  }
}

void GlossaView::OnPaste() {
  DocumentEngine* doc = Document();
  if (doc && doc->pages.ShowsLookup()) {
    Forward(&lookupPage_, ID_EDIT_PASTE);
  }
}

void GlossaView::OnSelectAll() {
  DocumentEngine* doc = Document();
  if (!doc) return;
  if (doc->pages.ShowsLookup()) {
    Forward(&lookupPage_, ID_EDIT_SELECT_ALL);
  } else if (doc->pages.screenMode == ScreenMode::kMyWord) {
    // The direct children only: the MyWord list control is one of them.
    const std::vector<Window*> children = myWordPage_.Children();
    for (Window* child : children) {
      if (IsWindow(child)) SendMessage(child, WM_COMMAND, MAKEWPARAM(ID_EDIT_SELECT_ALL, 0), 0);
    }
  }
}

// Whatever shows, the Lookup page decides what a Jump means.
void GlossaView::OnJump() { Forward(&lookupPage_, ID_JUMP); }

LRESULT GlossaView::OnKeyDown(WPARAM wParam, LPARAM lParam) {
  // The page gets the key first, with only the low 32 bits of lParam; the base class still gets it
  // afterwards.
  if (HWND page = VisiblePage()) {
    SendMessage(page, WM_KEYDOWN, wParam,
                static_cast<LPARAM>(MAKELONG(LOWORD(lParam), HIWORD(lParam))));
  }
  return CView::WindowProc(WM_KEYDOWN, wParam, lParam);
}

LRESULT GlossaView::OnNotify(WPARAM wParam, LPARAM lParam) {
  const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->code == TCN_SELCHANGE) SwitchPage();
  return CView::WindowProc(WM_NOTIFY, wParam, lParam);
}

void GlossaView::SwitchPage() {
  DocumentEngine* doc = Document();
  if (!doc) return;
  // No selection reads as -1 and falls to the default case, which leaves the pages and the mode as
  // they are.
  const int selected = static_cast<int>(SendMessage(&tabStrip_, TCM_GETCURSEL, 0, 0));
  switch (selected) {
    case 0: {
      ShowWindow(&studyPage_, SW_HIDE);
      ShowWindow(&myWordPage_, SW_HIDE);
      ShowWindow(&lookupPage_, SW_SHOW);
      BringWindowToTop(&lookupPage_);
      // Choosing Lookup while its view is already current must not count as a change:
      // SetScreenMode moves the current mode into previousScreenMode, which is tested next.
      if (doc->pages.screenMode != doc->pages.lookupView) {
        doc->pages.SetScreenMode(doc->pages.lookupView);
      }
      // Coming from Study with lookupView at kDefinition gives before = kStudy and now =
      // kDefinition, so UM_SYNCLOOKUP is not sent; before = kList with now = kDefinition does send
      // it. List to list sends nothing either.
      const ScreenMode before = doc->pages.previousScreenMode;
      const ScreenMode now = doc->pages.screenMode;
      if ((before == ScreenMode::kList && now == ScreenMode::kDefinition) ||
          (before == ScreenMode::kDefinition && now == ScreenMode::kList) ||
          (before == ScreenMode::kDefinition && now == ScreenMode::kDefinition)) {
        SendMessage(&lookupPage_, UM_SYNCLOOKUP, 0, 0);
      }
      SendMessage(&lookupPage_, UM_SYNCMYWORD, 0, 0);
      break;
    }
    case 1:
      ShowWindow(&myWordPage_, SW_HIDE);
      ShowWindow(&lookupPage_, SW_HIDE);
      ShowWindow(&studyPage_, SW_SHOW);
      BringWindowToTop(&studyPage_);
      doc->pages.SetScreenMode(ScreenMode::kStudy);
      // The page just hidden may have held the focus; with the focus on the view, OnKeyDown can
      // forward keys to this page.
      FocusForKeys();
      break;
    case 2:
      ShowWindow(&studyPage_, SW_HIDE);
      ShowWindow(&lookupPage_, SW_HIDE);
      ShowWindow(&myWordPage_, SW_SHOW);
      BringWindowToTop(&myWordPage_);
      doc->pages.SetScreenMode(ScreenMode::kMyWord);
      FocusForKeys();
      break;
    default:
      break;
  }
}

void GlossaView::FocusForKeys() {
  if (ProgramTakesInput(this)) SetFocus(this);
}

LRESULT GlossaView::OnLayout(WPARAM wParam, LPARAM lParam) {
  if (wParam != 0) return 1;
  const int width = LOWORD(static_cast<uintptr_t>(lParam));
  const int height = HIWORD(static_cast<uintptr_t>(lParam));
  // Only sizes change: position, z-order and activation stay, so the page that shows remains on
  // top and the HWND_TOP and zero arguments below have no effect.
  const UINT keep = SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(&tabStrip_, HWND_TOP, 0, 0, width, height, keep);
  RECT a{0, 0, width, height};
  SendMessage(&tabStrip_, TCM_ADJUSTRECT, 0, reinterpret_cast<LPARAM>(&a));
  // A height smaller than the tab row would turn the display area inside out, so each side is held
  // at 0 or more.
  const int pageWidth = a.right > a.left ? a.right - a.left : 0;
  const int pageHeight = a.bottom > a.top ? a.bottom - a.top : 0;
  HWND pages[] = {&lookupPage_, &studyPage_, &myWordPage_};
  for (HWND page : pages) SetWindowPos(page, HWND_TOP, 0, 0, pageWidth, pageHeight, keep);
  // The pages are told the view's full size, not their own: for 200 by 150 each page is 150 -
  // kTabRowHeight high, yet lParam still says 150.
  for (HWND page : pages) SendMessage(page, UM_LAYOUT, 0, lParam);
  return 1;
}
