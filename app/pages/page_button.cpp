/*
 * Creates the pages' buttons and search field and routes their messages through one table per
 * class. The single entry in each table takes the pen-down and hands it to the base class.
 */
#include "app/pages/page_button.h"

#include "platform/win/window_defs.h"

const MessageEntry<PageButton> PageButton::kMessages[] = {
    {WM_LBUTTONDOWN, &PageButton::OnLButtonDown},
};

// Destroys the window while the object is still a PageButton, so messages sent meanwhile still
// reach this class's WindowProc.
PageButton::~PageButton() { DestroyWindow(this); }

bool PageButton::CreateButton(std::u16string_view text, uint32_t style, const RECT& rect,
                              HWND parent, int id) {
  return Create(u"BUTTON", text, style, rect, parent, id);
}

WINDOW_PROC_FROM_TABLE(PageButton, Window)

LRESULT PageButton::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  // The qualified call goes past the table; a virtual call would find this handler again and
  // recurse.
  return Window::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}

const MessageEntry<SearchCombo> SearchCombo::kMessages[] = {
    {WM_LBUTTONDOWN, &SearchCombo::OnLButtonDown},
};

SearchCombo::~SearchCombo() { DestroyWindow(this); }

bool SearchCombo::CreateCombo(uint32_t style, const RECT& rect, HWND parent, int id) {
  return Create(u"COMBOBOX", u"", style, rect, parent, id);
}

WINDOW_PROC_FROM_TABLE(SearchCombo, Window)

LRESULT SearchCombo::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  return Window::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
}
