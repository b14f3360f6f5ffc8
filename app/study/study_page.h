#pragma once
// The Study page: the study card above, the definition of the word being
// studied below (empty until "Show"), and "More", which opens the word on
// the Lookup page. A "STATIC" window that the main view creates hidden on
// its page area; each time it is shown it brings the study position into
// line with the MyWord list.

#include <cstdint>
#include <string>

#include "app/pages/page_button.h"
#include "app/study/definition_pane.h"
#include "app/study/study_card.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

inline constexpr int kStudyCardId = 4144;
inline constexpr int kDefinitionPaneId = 4145;
inline constexpr int kMoreButtonId = 4146;
inline constexpr int kStudyBannerId = 149;
// ShowDefinition's flag that leaves out the headword heading.
inline constexpr uint32_t kWithoutHeading = 1;

class StudyPage : public Window {
 public:
  StudyPage() = default;
  ~StudyPage() override;

  // Creates the page window and its children from rect (the view's page
  // area). False, with no children, when the window cannot be made.
  bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
              const RECT& rect, HWND parent, int id) override;

  // For the program's state report and tests.
  int32_t DefinitionHidden() const { return card_.DefinitionHidden(); }
  const std::string& DefinitionSource() const { return pane_.Source(); }
  HWND DefinitionPaneWindow() { return &pane_; }
  StudyCard& Card() { return card_; }
  HWND MoreButton() { return &more_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnWindowPosChanged(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
  LRESULT OnTextSize(WPARAM wParam, LPARAM lParam);
  LRESULT OnCardCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  // Keys the main view forwards: Up, Down, Page Up, Page Down and Space
  // (Shift+Space up) scroll the definition.
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<StudyPage> kMessages[];

  void ShowDefinition();
  void More();

  StudyCard card_;
  DefinitionPane pane_;
  PageButton more_;
  BitmapHandle banner_;
};
