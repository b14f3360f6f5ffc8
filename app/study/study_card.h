#pragma once
// The upper half of the Study page: the position as number/count, a goal bar,
// the word being studied in large bold type, and the buttons shuffle,
// previous, next and Show/Hide. The card owns definitionHidden, moves the
// study position and reports every command it handles to its parent
// (UM_CARDCOMMAND, wParam the command, lParam definitionHidden), which then
// renders or clears the definition. It also copies the word and its
// definition to the clipboard (Copy, 57634).

#include <cstdint>
#include <string>

#include "app/document/page_state.h"
#include "app/pages/page_button.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

class WordList;

// The study position, shared with the Study page and kept in the document's
// page state: position in the MyWord list and the entry index there; -1 and
// -1 while the list is empty. Without a document both read -1 and setting
// does nothing.
int32_t StudyIndex();
int32_t StudyWord();
void SetStudyPosition(int32_t index, int32_t word);

inline constexpr int kCounterId = 4880;
inline constexpr int kShuffleButtonId = 4881;
inline constexpr int kPreviousButtonId = 4882;
inline constexpr int kNextButtonId = 4883;
inline constexpr int kShowHideButtonId = 4884;
inline constexpr int kImageButtonSize = 20;

// The clipboard text of a Copy: headword, CR LF, definition, CR LF, "©" and
// the rights notice without its leading "&#169;" (a notice without it
// follows the line break whole).
std::u16string StudyCopyText(std::u16string_view headword, const char* definition,
                             const char* rightsNotice);

class StudyCard : public Window {
 public:
  StudyCard() = default;
  ~StudyCard() override;

  // Creates the card and its children from rect (in its parent's
  // coordinates). False when the window cannot be made.
  bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
              const RECT& rect, HWND parent, int id) override;

  // Moves to position index of a non-empty list (counter, Show/Hide shown);
  // on an empty list empties the counter and hides Show/Hide. Returns 0.
  int ShowPosition(int32_t index);

  int32_t DefinitionHidden() const { return definitionHidden_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<StudyCard> kMessages[];

  WordList* Words() const;
  void MoveTo(int32_t index, int32_t count);
  void Copy();
  SIZE Measure(std::u16string_view s);
  // The empty list's text on a card of Wc x Hc: in (2, 45, Wc - 2, Hc - 30)
  // where it fits there whole, else where it does.
  void DrawEmptyListText(HDC hdc, int Wc, int Hc, TextSize size);
  // The bold font the headword is drawn in at size.
  HFONT WordFont(TextSize size);

  Window counter_;
  PageButton shuffle_;
  PageButton previous_;
  PageButton next_;
  PageButton showHide_;
  int32_t definitionHidden_ = 1;
  // Normal and pressed images of shuffle, previous and next.
  BitmapHandle images_[6];
  // The headword's bold fonts, each made the first time its size is drawn.
  FontHandle smallWordFont_;
  FontHandle largeWordFont_;
};
