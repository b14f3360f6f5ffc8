#pragma once
// The state the pages share, one struct owned by the document: which page
// and which Lookup view shows, the text size, the study card's position, the
// goal and the MyWord list's rows per page. Pages read and write it through
// the document; nothing of it lives in a process-wide variable.

#include <cstdint>
#include <string>

// What the main view shows. The numbers are fixed: the program's state
// report prints them.
enum class ScreenMode : int32_t {
  kList = 1,        // the Lookup page with its headword list
  kDefinition = 2,  // the Lookup page with a definition
  kStudy = 3,
  kMyWord = 4,
};

// The height in pixels of the pages' text; also what UM_TEXTSIZE carries.
enum class TextSize : int32_t {
  kSmall = 14,
  kLarge = 18,
};

// The size the text-size button turns size into.
constexpr TextSize OtherTextSize(TextSize size) {
  return size == TextSize::kLarge ? TextSize::kSmall : TextSize::kLarge;
}

// The number a mode or size stands for, as messages and the state report
// carry it.
constexpr int32_t ToInt(ScreenMode mode) { return static_cast<int32_t>(mode); }
constexpr int32_t ToInt(TextSize size) { return static_cast<int32_t>(size); }

struct PageState {
  ScreenMode screenMode = ScreenMode::kList;
  ScreenMode previousScreenMode = ScreenMode::kList;
  TextSize textSize = TextSize::kSmall;
  // kList while the Lookup page shows its headword list, kDefinition while it
  // shows a definition (only those two). Written by the Lookup page and the
  // tab strip, read by the main view when the Lookup tab is chosen.
  ScreenMode lookupView = ScreenMode::kList;
  // The text the last Jump looked up.
  std::u16string jumpText;
  // The current goal in days: the list's, copied at start-up, changed by the
  // MyWord page.
  int32_t goal = 0;
  // The study card's position in the MyWord list (-1 for none) and the
  // dictionary entry there.
  int32_t studyIndex = 0;
  int32_t studyWord = 0;

  // Sets the screen mode, keeping the one before as previousScreenMode.
  void SetScreenMode(ScreenMode mode) {
    previousScreenMode = screenMode;
    screenMode = mode;
  }
  bool ShowsLookup() const {
    return screenMode == ScreenMode::kList || screenMode == ScreenMode::kDefinition;
  }
};
