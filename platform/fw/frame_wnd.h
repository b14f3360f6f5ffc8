#pragma once
// The framework's frame window: the program's top-level window on the work
// area below the navigation bar. It holds the command bar (child id
// kCommandBarId, kept along its bottom) and the view (child id
// kViewPaneId, filling the rest); WM_SIZE places both.
//
// Commands sent to the frame (WM_COMMAND from the command bar and the
// accelerators) are offered to the active view first (and through it to the
// document), then to the frame's own handlers, then to the application's.
// WM_CLOSE ends the document: the frame and view windows are destroyed,
// then the view object and the document, and the program's loop is asked
// to end (the frame object itself goes when the application ends).
//
// Derived frames list their own messages in a table and call the handlers
// below from theirs: OnCreate first of all (it makes the view), and
// OnSettingChange before their own settings handling.

#include <memory>

#include "platform/device/accelerators.h"
#include "platform/fw/doc_template.h"
#include "platform/fw/view.h"
#include "platform/fw/wnd.h"

inline constexpr char16_t kFrameClass[] = u"FrameworkFrame";

// What a frame's creation needs to make its view; filled in by the
// document template, and the view made is left in createdView.
struct CCreateContext {
  RuntimeClass<CView> viewClass;
  CDocument* document = nullptr;
  std::unique_ptr<CView> createdView;
};

class CFrameWnd : public CWnd {
 public:
  CFrameWnd() = default;
  ~CFrameWnd() override;

  // Creates the frame, hidden, on the work area, titled with the window
  // title of document string resourceId, with the accelerator table
  // resourceId (if any). WM_CREATE makes the view from context. False when
  // the window could not be made or a WM_CREATE handler returned -1.
  bool LoadFrame(uint32_t resourceId, CCreateContext* context);

  CView* GetActiveView() const { return activeView_; }
  void SetActiveView(CView* view) { activeView_ = view; }
  // The active view's document, or null.
  CDocument* GetActiveDocument() const;
  // The table LoadFrame loaded, or null.
  HACCEL GetAccelerators() const { return accelerators_; }

  // Places the command bar along the bottom and the view above it.
  virtual void RecalcLayout();
  // Makes view the active view, runs its initial update and, with
  // makeVisible, shows the frame.
  void InitialUpdateFrame(CDocument* document, bool makeVisible);

  bool OnCmdMsg(UINT id, UINT code) override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // Makes the view (lParam: CREATESTRUCT*). Returns 0, or -1 when the view
  // cannot be made.
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSize(WPARAM wParam, LPARAM lParam);
  // The frame's own part of a settings change: nothing. Returns 0.
  LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
  LRESULT OnClose(WPARAM wParam, LPARAM lParam);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

 private:
  friend class CSingleDocTemplate;
  static const MessageEntry<CFrameWnd> kMessages[];

  CCreateContext* context_ = nullptr;  // during LoadFrame only
  CView* activeView_ = nullptr;
  HACCEL accelerators_ = nullptr;
  CSingleDocTemplate* template_ = nullptr;
};
