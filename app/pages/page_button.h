#pragma once
// The thin control classes the pages build on: every button of the pages is
// a PageButton (a "BUTTON" window), the Lookup page's search field a
// SearchCombo (an editable drop-down "COMBOBOX"). Each handles only the
// pen-down, and passes it on unchanged, so both behave exactly as the
// platform's controls do.

#include "platform/win/window.h"

class PageButton : public Window {
 public:
  ~PageButton() override;
  // Creates the "BUTTON" window with the given text, style, place, parent and id.
  bool CreateButton(std::u16string_view text, uint32_t style, const RECT& rect, HWND parent,
                    int id);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<PageButton> kMessages[];
};

class SearchCombo : public Window {
 public:
  ~SearchCombo() override;
  // Creates the "COMBOBOX" window with the given style, place, parent and id.
  bool CreateCombo(uint32_t style, const RECT& rect, HWND parent, int id);

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<SearchCombo> kMessages[];
};
