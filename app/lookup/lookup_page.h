#pragma once
// The Lookup page: a search field with the history as its drop-down list,
// a clear and a text-size picture button, and below them either the
// headword list, which follows every keystroke, or the definition view,
// with a Back button and a My Word box under it. It paints a dark green
// ground, a white band along the foot, a vertical picture strip on the left
// and the dictionary's title.
//
// It keeps the history in step with what it shows and answers the custom
// messages of page_messages.h: UM_SHOWENTRY, UM_SYNCLOOKUP, UM_NAVIGATE,
// UM_SYNCMYWORD, UM_LAYOUT and WM_USER + 7 (accepted, ignored). The
// document comes from PageDocument() at creation.
//
// The keyboard: while the page shows and no dialog is up, the search field
// has the focus, and the page takes from it the keys that drive what lies
// below it (WM_PREVIEWKEY). Over the list, Up, Down, Page Up and Page Down
// move the list's mark and RETURN opens the marked entry (with none marked,
// the entry the text equals). Over a definition, Up, Down, Page Up, Page
// Down and Space (Shift+Space up) scroll it and ESCAPE returns to the list
// with the search text selected. Keys meant for the field's open drop-down
// list stay the field's.

#include <cstdint>
#include <string>

#include "app/document/page_state.h"
#include "app/lookup/definition_view.h"
#include "app/lookup/headword_list.h"
#include "app/pages/page_button.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

class Dictionary;
class DocumentEngine;

// Control ids of the page's children.
constexpr int kSearchFieldId = 4128;
constexpr int kHeadwordListId = 4129;
constexpr int kDefinitionViewId = 4130;
constexpr int kClearButtonId = 4131;
constexpr int kSizeButtonId = 4132;
constexpr int kBackButtonId = 4133;
constexpr int kMyWordBoxId = 4134;

// Search texts are read into this many units (the last is the terminator).
constexpr int kSearchTextUnits = 200;

inline constexpr COLORREF kLookupGround = RGB(0, 65, 0);

class LookupPage : public Window {
 public:
  LookupPage() = default;
  ~LookupPage() override;

  // Creates the page window ("STATIC", child, with the view's page area as
  // rect) and then its children, from rect, in their fixed order.
  bool Create(std::u16string_view className, std::u16string_view text, uint32_t style,
              const RECT& rect, HWND parent, int id) override;

  int32_t CurrentEntry() const { return currentEntry_; }
  HeadwordList& List() { return list_; }
  DefinitionView& Definition() { return definition_; }
  SearchCombo& SearchField() { return search_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT OnPaint(WPARAM wParam, LPARAM lParam);
  LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowEntry(WPARAM wParam, LPARAM lParam);
  LRESULT OnSyncLookup(WPARAM wParam, LPARAM lParam);
  LRESULT OnNavigate(WPARAM wParam, LPARAM lParam);
  LRESULT OnSyncMyWord(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  LRESULT OnReserved(WPARAM wParam, LPARAM lParam);
  LRESULT OnPreviewKey(WPARAM wParam, LPARAM lParam);
  LRESULT OnShowWindow(WPARAM wParam, LPARAM lParam);
  static const MessageEntry<LookupPage> kMessages[];

  // Commands.
  void OnClear();
  void OnTextSizeButton();
  void OnBackButton();
  void OnMyWordBox();
  void OnHistoryPick();
  void OnCopy();
  void OnPaste();
  void OnSelectAll();
  void OnJump();

  void CreateChildren(const RECT& r);
  Dictionary* CurrentDictionary() const;
  bool IsEntry(int32_t e) const;
  // The history texts, newest first, into the search field's list.
  void RefillSearchList();
  // Loads entry e into the definition view and sets the My Word box.
  void Load(int32_t e);
  void ShowDefinition();
  void ShowList();
  void SetScreenMode(ScreenMode mode);
  // Sets the document's lookupView (no document: nothing).
  void SetLookupView(ScreenMode view);
  // Puts the headword the search text finds (less adjust rows) at the top.
  void PositionList(int adjust);
  // What an edit update of the search field does.
  void OnTyping();
  bool IsShown(const Window& w) const;
  // Gives the search field the focus while the page shows and no dialog
  // holds the program (its top-level window is enabled); showing: the page
  // is being shown.
  void FocusSearchField(bool showing = false);
  // The key taken from the search field: true when the page acted on it.
  bool ListKey(uint32_t key);
  bool DefinitionKey(uint32_t key);
  // RETURN over the list: the marked row, else the entry the text equals.
  void OpenFromKeyboard();
  // Sends to every descendant of the main view (this page's, without one).
  void SendToViewDescendants(UINT msg, WPARAM wParam, LPARAM lParam, bool deep);

  SearchCombo search_;
  HeadwordList list_;
  PageButton clear_;
  PageButton size_;
  PageButton back_;
  PageButton myWord_;
  DefinitionView definition_;
  BitmapHandle stripBitmap_;
  BitmapHandle sizeBitmap_;
  BitmapHandle clearBitmap_;
  BitmapHandle clearPressedBitmap_;
  BitmapHandle sizePressedBitmap_;
  // The dictionary's title at the foot, made once with the page.
  FontHandle titleFont_;
  int32_t currentEntry_ = -1;
  // What UM_SHOWENTRY points at when a UM_NAVIGATE asks for an entry.
  int32_t navigateEntry_ = 0;
  // What UM_SHOWENTRY points at when RETURN opens the entry the text equals.
  int32_t keyEntry_ = 0;
  DocumentEngine* document_ = nullptr;
};

// What the program's state report shows of the Lookup page.
struct LookupReport {
  int32_t currentEntry = -1;
  std::u16string searchText;
  int32_t listTop = 0;
  std::string definition;  // the HTML source since the view's last clear
  int definitionScroll = 0;  // page y at the definition's top
  int32_t marked = -1;       // the list's marked entry
};
// Fills *out from page. False, leaving *out alone, when page is null or its
// window does not exist.
bool ReportLookupPage(LookupPage* page, LookupReport* out);
