#pragma once
// The main view's tab control ("SysTabControl32", id 4097): the tabs
// "Lookup", "Study" and "MyWord" along its top edge, painted completely by
// the strip itself in the interface's green, grey and white.
//
// It takes part in navigation: UM_NAVIGATE selects the tab of the screen
// that Back returns to (or the Lookup tab when an entry is to be shown), and
// a tap on the Lookup tab while the Lookup page shows a definition returns
// that page to its list. Either way the strip then tells the main view
// TCN_SELCHANGE, as for a tab the user picked.

#include "platform/fw/wnd.h"
#include "platform/gfx/gdi_handle.h"

class TabStrip : public CWnd {
 public:
  TabStrip() = default;
  ~TabStrip() override;

  // Creates the tab control and then its label font (Tahoma 14, bold).
  // False when the window cannot be made.
  bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
              const RECT& rect, HWND parent, int id) override;

  HFONT LabelFont() const { return labelFont_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<TabStrip> kMessages[];

  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnPenDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);

  // Tells the main view (the parent) that the strip changed its selection.
  void NotifySelectionChange();

  FontHandle labelFont_;
};
