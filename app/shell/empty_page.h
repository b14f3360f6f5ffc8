#pragma once
// A page that shows nothing yet: a "STATIC" child that fills itself with the
// pages' dark green ground, so that switching to it never leaves the last
// page's pixels behind.

#include "platform/fw/wnd.h"

class EmptyPage : public CWnd {
 public:
  ~EmptyPage() override;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<EmptyPage> kMessages[];
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
};
