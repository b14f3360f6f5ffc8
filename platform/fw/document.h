#pragma once
// The framework's document: the data a program's views show. A
// single-document program has one, made by its document template before the
// frame and the view.

#include <string>
#include <string_view>

#include "platform/fw/cmd_target.h"

class CView;

class CDocument : public CCmdTarget {
 public:
  CDocument() = default;
  ~CDocument() override = default;
  CDocument(const CDocument&) = delete;
  CDocument& operator=(const CDocument&) = delete;

  // The framework's hook for a new document, called once the frame and the
  // view exist and before the view's initial update. The base accepts
  // (true) and empties the title; a derived class calls it first and then
  // sets itself up. False makes the new document fail.
  virtual bool OnNewDocument();

  const std::u16string& GetTitle() const { return title_; }
  void SetTitle(std::u16string_view title) { title_ = std::u16string(title); }
  // The document's view, or null.
  CView* GetView() const { return view_; }

 private:
  friend class CSingleDocTemplate;
  std::u16string title_;
  CView* view_ = nullptr;
};
