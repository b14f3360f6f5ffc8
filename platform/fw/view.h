#pragma once
// The framework's view: the child window of the frame that shows the
// document. It fills the frame above the command bar.
//
// Commands offered to a view go to its own handlers and then to its
// document's. WM_PAINT paints through OnDraw; the view's ground is erased
// white.

#include "platform/fw/document.h"
#include "platform/fw/wnd.h"

inline constexpr char16_t kViewClass[] = u"FrameworkView";
// The frame's id of its view.
constexpr int kViewPaneId = 0xE900;

class CView : public CWnd {
 public:
  CView() = default;
  ~CView() override;

  CDocument* GetDocument() const { return document_; }

  // Called once, after the view window and the document exist and the
  // document has accepted OnNewDocument. The base repaints the view.
  virtual void OnInitialUpdate();
  // Draws the view; the base draws nothing.
  virtual void OnDraw(HDC dc);

  bool OnCmdMsg(UINT id, UINT code) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CFrameWnd;
  CDocument* document_ = nullptr;
};
