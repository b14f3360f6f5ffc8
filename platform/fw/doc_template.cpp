/*
 * Builds, reuses and tears down the one open document with its frame and view, and picks fields
 * out of the document string. Opening makes the document and the frame, lets LoadFrame make the
 * view, and moves all three into members only once the window exists. Teardown destroys the window
 * first, then the view object, then the document, since the view points at the document.
 */
#include "platform/fw/doc_template.h"

#include "platform/fw/frame_wnd.h"
#include "platform/fw/view.h"
#include "platform/fw/win_app.h"
#include "platform/sys/resources.h"
#include "platform/win/queue.h"

CSingleDocTemplate::CSingleDocTemplate(uint32_t resourceId, RuntimeClass<CDocument> documentClass,
                                       RuntimeClass<CFrameWnd> frameClass,
                                       RuntimeClass<CView> viewClass)
    : resourceId_(resourceId),
      documentClass_(documentClass),
      frameClass_(frameClass),
      viewClass_(viewClass) {}

CSingleDocTemplate::~CSingleDocTemplate() {
  // The view goes before the document it shows, as when the frame closes.
  if (frame_ && IsWindow(frame_.get())) DestroyWindow(frame_.get());
  view_.reset();
  document_.reset();
  frame_.reset();
  closedFrame_.reset();
}

// Skips index separators, then takes the text up to the next one or to the end. In "A\n\nB" field
// 1 is empty but present (true), field 2 is B, and field 3 gives false with out cleared.
bool CSingleDocTemplate::GetDocString(std::u16string* out, DocStringIndex index) const {
  if (!out) return false;
  out->clear();
  if (!HasText(resourceId_)) return false;
  const std::u16string_view text = FindText(resourceId_);
  size_t start = 0;
  for (int field = 0; field < index; ++field) {
    const size_t end = text.find(u'\n', start);
    if (end == std::u16string_view::npos) return false;
    start = end + 1;
  }
  const size_t end = text.find(u'\n', start);
  *out = std::u16string(text.substr(start, end == std::u16string_view::npos ? end : end - start));
  return true;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(const char16_t* fileName) {
  if (fileName) return nullptr;
  if (document_) {
    if (!document_->OnNewDocument()) return nullptr;
    if (frame_) frame_->InitialUpdateFrame(document_.get(), true);
    return document_.get();
  }
  if (!documentClass_.create || !frameClass_.create) return nullptr;
  std::unique_ptr<CDocument> document = documentClass_.create();
  if (!document) return nullptr;
  std::unique_ptr<CFrameWnd> frame = frameClass_.create();
  if (!frame) return nullptr;
  frame->template_ = this;
  CCreateContext context;
  context.viewClass = viewClass_;
  context.document = document.get();
  if (!frame->LoadFrame(resourceId_, &context)) {
    // On return, context and the view in it are destroyed before frame and document, the reverse
    // of their declarations.
    DestroyWindow(frame.get());
    return nullptr;
  }
  document->view_ = context.createdView.get();
  view_ = std::move(context.createdView);
  document_ = std::move(document);
  frame_ = std::move(frame);

  CWinApp* app = GetApp();
  const bool becameMain = app && !app->GetMainWnd();
  if (becameMain) app->SetMainWnd(frame_.get());
  if (!document_->OnNewDocument()) {
    // Undone only if this call set it; an earlier main window stays.
    if (becameMain) app->SetMainWnd(nullptr);
    DestroyWindow(frame_.get());
    view_.reset();
    document_.reset();
    closedFrame_ = std::move(frame_);
    return nullptr;
  }
  frame_->InitialUpdateFrame(document_.get(), true);
  return document_.get();
}

void CSingleDocTemplate::CloseDocument(bool endLoop) {
  if (!frame_) return;
  CWinApp* app = GetApp();
  const bool wasMain = app && app->GetMainWnd() == frame_.get();
  // The frame's pointer does not own the view, so it is cleared before view_ is reset.
  frame_->SetActiveView(nullptr);
  DestroyWindow(frame_.get());
  view_.reset();
  document_.reset();
  if (wasMain) {
    app->SetMainWnd(nullptr);
    if (endLoop) PostQuitMessage(0);
  }
  // The frame may be the object whose WM_CLOSE handler is running.
  closedFrame_ = std::move(frame_);
}

// Runs the frame destructor put off by CloseDocument or by a refused new document.
void CSingleDocTemplate::ReleaseClosedFrames() { closedFrame_.reset(); }
