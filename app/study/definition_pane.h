#pragma once
// The Study page's definition: an HTML control ("DISPLAYCLASS") that swallows
// Copy and keeps the source it was sent since its last DTM_CLEAR, for the
// program's state report.

#include <string>

#include "platform/win/window.h"

class DefinitionPane : public Window {
 public:
  DefinitionPane() = default;
  ~DefinitionPane() override;

  // The UTF-8 HTML source received since the last DTM_CLEAR (UTF-16 pieces
  // are converted).
  const std::string& Source() const { return source_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  std::string source_;
};
