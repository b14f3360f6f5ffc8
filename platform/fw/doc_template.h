#pragma once
// The single-document template: the document, frame and view classes of a
// program and the resource number of its document string, menu, tool
// buttons and accelerators.
//
// OpenDocumentFile(nullptr) makes a new document in this order: the
// document object (its constructor may end the program), the frame (its
// window creation makes the view object and window), the document's
// OnNewDocument hook, then the frame's initial update (the view's
// OnInitialUpdate) and showing the frame. The first frame made becomes the
// application's main window before the initial update.
//
// The document string (string resource resourceId) holds seven fields
// separated by '\n': window title, document name, new-file name, filter
// name, filter extension, registry type id, registry type name.

#include <memory>
#include <string>

#include "platform/fw/document.h"

class CFrameWnd;
class CView;

// A class the framework makes by itself: a name and a maker.
template <class Base>
struct RuntimeClass {
  const char* className = "";
  std::unique_ptr<Base> (*create)() = nullptr;
};

template <class T, class Base>
RuntimeClass<Base> RuntimeClassOf(const char* className) {
  return RuntimeClass<Base>{className, []() -> std::unique_ptr<Base> {
                              return std::make_unique<T>();
                            }};
}

class CSingleDocTemplate {
 public:
  enum DocStringIndex {
    windowTitle = 0,
    docName,
    fileNewName,
    filterName,
    filterExt,
    regFileTypeId,
    regFileTypeName,
  };

  CSingleDocTemplate(uint32_t resourceId, RuntimeClass<CDocument> documentClass,
                     RuntimeClass<CFrameWnd> frameClass, RuntimeClass<CView> viewClass);
  ~CSingleDocTemplate();
  CSingleDocTemplate(const CSingleDocTemplate&) = delete;
  CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

  // Field index of the document string; false (and an empty text) when the
  // string is missing or has fewer fields.
  bool GetDocString(std::u16string* out, DocStringIndex index) const;

  // Makes a new document (see above), or runs OnNewDocument and the initial
  // update again on the one that exists. A file name is refused: no
  // document is read from a file. Null when the frame's creation or the
  // new-document hook fails (whatever was made is destroyed again).
  CDocument* OpenDocumentFile(const char16_t* fileName);
  // Ends the open document: frame and view windows destroyed, view object
  // and document deleted, and, for the main window with endLoop, the loop
  // asked to end with exit code 0. Nothing happens without an open document.
  void CloseDocument(bool endLoop = true);
  // Deletes a frame object whose window is gone (call outside any message).
  void ReleaseClosedFrames();

  uint32_t ResourceId() const { return resourceId_; }
  CDocument* GetDocument() const { return document_.get(); }
  CFrameWnd* GetFrame() const { return frame_.get(); }
  const RuntimeClass<CDocument>& DocumentClass() const { return documentClass_; }

 private:
  uint32_t resourceId_;
  RuntimeClass<CDocument> documentClass_;
  RuntimeClass<CFrameWnd> frameClass_;
  RuntimeClass<CView> viewClass_;
  std::unique_ptr<CDocument> document_;
  std::unique_ptr<CFrameWnd> frame_;
  std::unique_ptr<CView> view_;
  std::unique_ptr<CFrameWnd> closedFrame_;
};

// MakeSingleDocTemplate<GlossaDoc, CMainFrame, GlossaView>(128).
template <class Doc, class Frame, class View>
std::unique_ptr<CSingleDocTemplate> MakeSingleDocTemplate(uint32_t resourceId) {
  return std::make_unique<CSingleDocTemplate>(resourceId, RuntimeClassOf<Doc, CDocument>(""),
                                              RuntimeClassOf<Frame, CFrameWnd>(""),
                                              RuntimeClassOf<View, CView>(""));
}
