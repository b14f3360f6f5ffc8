#pragma once
// The MyWord page: the list control, the number of words and the goal, and
// the buttons "Remove" (every marked word), "Cancel" (clears the marks) and
// "Pref" (the goal dialog). A "STATIC" window that the main view creates
// hidden on its page area; it builds its children from that rectangle and
// lays them out again on UM_LAYOUT. Neither the page nor its children get
// a font: they draw in the system font.

#include <cstdint>
#include <string>

#include "app/mywords/preference_dialog.h"
#include "app/mywords/word_list_control.h"
#include "app/pages/page_button.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

class WordList;

inline constexpr int kWordListControlId = 4160;
inline constexpr int kTotalTextId = 4161;
inline constexpr int kGoalTextId = 4162;
inline constexpr int kRemoveButtonId = 4163;
inline constexpr int kCancelButtonId = 4164;
inline constexpr int kPrefButtonId = 4165;
inline constexpr int kMyWordBannerId = 150;
inline constexpr int kBannerWidth = 18;
inline constexpr int kBannerRows = 200;
inline constexpr COLORREF kPageGreen = RGB(0, 65, 0);

class MyWordPage : public Window {
 public:
  MyWordPage() = default;
  ~MyWordPage() override;

  // Creates the page window and its children from rect (the view's page
  // area). False, with no children, when the window cannot be made.
  bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
              const RECT& rect, HWND parent, int id) override;

  // For the program's state report and tests.
  int32_t FirstRow() const { return list_.FirstRow(); }
  WordListControl& List() { return list_; }
  PreferenceDialog& Preference() { return preference_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnWordListChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  // Keys the main view forwards: Up, Down, Page Up, Page Down, Home and End
  // scroll the list.
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<MyWordPage> kMessages[];

  WordList* Words() const;
  void Remove();
  void CancelMarks();
  void RunPreference();
  void SetTotalText();
  std::u16string TotalText(int32_t count) const;
  SIZE Measure(std::u16string_view s);
  int LineHeight();

  PreferenceDialog preference_;
  WordListControl list_;
  PageButton remove_;
  PageButton cancel_;
  PageButton pref_;
  Window total_;
  Window goal_;
  BitmapHandle banner_;
};
