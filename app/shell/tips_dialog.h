#pragma once
// The usage tips (dialog 160): everything comes from the template; a tap on
// the dialog's own surface does nothing.

#include "platform/controls/dialog.h"

class TipsDialog : public Dialog {
 public:
  TipsDialog();

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<TipsDialog> kMessages[];
  LRESULT OnPenDown(WPARAM wParam, LPARAM lParam);
};
