#pragma once
// Screen points the whole-program tests tap, on the 240 x 320 device with
// the input panel down: the tab row under the navigation bar, the command
// bar along the bottom, the Help menu's items and the dialogs' buttons.

struct ScreenPoint {
  int x, y;
};

inline constexpr ScreenPoint kLookupTab{25, 37};
inline constexpr ScreenPoint kStudyTab{71, 37};
inline constexpr ScreenPoint kMyWordTab{120, 37};

inline constexpr ScreenPoint kHelpMenu{58, 307};
inline constexpr ScreenPoint kTipsItem{60, 257};
inline constexpr ScreenPoint kAboutItem{90, 283};
inline constexpr ScreenPoint kBackTool{93, 307};
inline constexpr ScreenPoint kTipsTool{182, 307};
inline constexpr ScreenPoint kCloseBox{229, 307};

inline constexpr ScreenPoint kAboutOk{119, 292};
inline constexpr ScreenPoint kTipsDone{185, 293};
// A message box's OK button is answered with RETURN instead.

// The first row of the headword list (list at page (20, 25), page at view
// y 22, view at screen y 26).
inline constexpr ScreenPoint kFirstRow{100, 81};

// The My Word box under the definition: made from the page area's rectangle
// in the view, (158, 208)-(233, 223) on the page.
inline constexpr ScreenPoint kMyWordBox{190, 263};

#include <string>
inline std::string Tap(ScreenPoint p) {
  return "tap " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
}
