/*
 * Creates the frame window and its view, lays the view out above the command bar, and routes
 * commands and closing. LoadFrame lends the creation context to OnCreate for the length of one
 * Create call; OnCreate hands the finished view back through it, so the template owns the view and
 * the frame keeps a plain pointer. Closing goes back to the template when it still holds this
 * frame.
 */
#include "platform/fw/frame_wnd.h"

#include "platform/device/command_bar.h"
#include "platform/device/device.h"
#include "platform/fw/win_app.h"
#include "platform/gfx/draw.h"
#include "platform/win/paint.h"

const MessageEntry<CFrameWnd> CFrameWnd::kMessages[] = {
    {WM_CREATE, &CFrameWnd::OnCreate},
    {WM_SIZE, &CFrameWnd::OnSize},
    {WM_SETTINGCHANGE, &CFrameWnd::OnSettingChange},
    {WM_CLOSE, &CFrameWnd::OnClose},
    {WM_SETTEXT, &CFrameWnd::OnSetText},
};

WINDOW_PROC_FROM_TABLE(CFrameWnd, CWnd)

CFrameWnd::~CFrameWnd() { DestroyWindow(this); }

bool CFrameWnd::LoadFrame(uint32_t resourceId, CCreateContext* context) {
  RegisterFrameworkClasses();
  std::u16string title;
  if (template_) template_->GetDocString(&title, CSingleDocTemplate::windowTitle);
  accelerators_ = LoadAccelerators(static_cast<int>(resourceId));
  context_ = context;
  const bool made = Create(kFrameClass, title, WS_POPUP | WS_CLIPCHILDREN, WorkArea(), nullptr, 0);
  context_ = nullptr;
  return made;
}

CDocument* CFrameWnd::GetActiveDocument() const {
  return activeView_ ? activeView_->GetDocument() : nullptr;
}

// With a client area 294 high and a bar of 26, the view gets 0 to 268 and the bar 268 to 294. A
// bar already in place is not moved again.
void CFrameWnd::RecalcLayout() {
  RECT client;
  if (!GetClientRect(this, &client)) return;
  int bottom = client.bottom;
  if (HWND bar = GetDlgItem(this, kCommandBarId)) {
    bottom = client.bottom - kCommandBarHeight;
    RECT now;
    GetWindowRect(bar, &now);
    POINT origin{0, 0};
    ClientToScreen(this, &origin);
    // From screen to client coordinates, to compare with want: a bar at screen top 294 in a frame
    // whose client area starts at 26 lies at 268.
    OffsetRect(&now, -origin.x, -origin.y);
    const RECT want{0, bottom, client.right, client.bottom};
    if (!EqualRect(&now, &want)) MoveWindow(bar, 0, bottom, client.right, kCommandBarHeight, true);
  }
  if (HWND view = GetDlgItem(this, kViewPaneId)) {
    MoveWindow(view, 0, 0, client.right, bottom, true);
  }
}

void CFrameWnd::InitialUpdateFrame(CDocument* document, bool makeVisible) {
  CView* view = activeView_;
  // Without an active view, the child with the view's id serves, provided its object is a CView.
  if (!view) view = dynamic_cast<CView*>(CWnd::FromHandle(GetDlgItem(this, kViewPaneId)));
  if (view && document && !view->document_) view->document_ = document;
  SetActiveView(view);
  if (view) view->OnInitialUpdate();
  if (makeVisible && IsWindow(this)) {
    ShowWindow(this, SW_SHOW);
    RefreshNavigationBar();
  }
}

bool CFrameWnd::OnCmdMsg(UINT id, UINT code) {
  if (activeView_ && IsWindow(activeView_) && activeView_->OnCmdMsg(id, code)) return true;
  if (HandleCommand(id, code)) return true;
  CWinApp* app = GetApp();
  return app && app->OnCmdMsg(id, code);
}

LRESULT CFrameWnd::OnCreate(WPARAM, LPARAM) {
  if (!context_ || !context_->viewClass.create) return 0;
  std::unique_ptr<CView> view = context_->viewClass.create();
  if (!view) return -1;
  // Set before Create, so that the view can already reach the document while its window is being
  // made.
  view->document_ = context_->document;
  RECT client;
  GetClientRect(this, &client);
  if (!view->Create(kViewClass, u"", WS_CHILD | WS_VISIBLE, client, this, kViewPaneId)) return -1;
  activeView_ = view.get();
  context_->createdView = std::move(view);
  return 0;
}

LRESULT CFrameWnd::OnSize(WPARAM, LPARAM) {
  RecalcLayout();
  return 0;
}

LRESULT CFrameWnd::OnSettingChange(WPARAM, LPARAM) { return 0; }

LRESULT CFrameWnd::OnClose(WPARAM, LPARAM) {
  if (template_ && template_->GetFrame() == this) {
    // CloseDocument moves this frame into closedFrame_ instead of deleting it, so the object still
    // exists when the handler returns.
    template_->CloseDocument();
  } else {
    DestroyWindow(this);
  }
  return 0;
}

LRESULT CFrameWnd::OnSetText(WPARAM wParam, LPARAM lParam) {
  // The base handles the new text first; the navigation bar is refreshed only afterwards.
  const LRESULT result = CWnd::WindowProc(WM_SETTEXT, wParam, lParam);
  RefreshNavigationBar();
  return result;
}

namespace {

LRESULT FrameworkClassProc(Window* w, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ERASEBKGND) {
    RECT client;
    GetClientRect(w, &client);
    FillSolidRect(reinterpret_cast<HDC>(wParam), &client, RGB(255, 255, 255));
    return 1;
  }
  return DefWindowProc(w, msg, wParam, lParam);
}

}  // namespace

bool RegisterFrameworkClasses() {
  RegisterWindowClass(kFrameClass, FrameworkClassProc);
  RegisterWindowClass(kViewClass, FrameworkClassProc);
  return true;
}
