#pragma once
// The main view: the tab strip over the whole view and the three pages in
// its display area, one of them visible. It switches pages when the tab
// selection changes (recording the change in the document's screen modes),
// hands the menu and tool-button commands and key presses to the page that
// shows, passes the usable size on to the strip and the pages, and runs the
// Tips and About dialogs. It owns the two text fonts the pages draw with.

#include "app/mywords/my_word_page.h"
#include "app/shell/about_dialog.h"
#include "app/shell/empty_page.h"
#include "app/shell/lookup_page_slot.h"
#include "app/shell/tab_strip.h"
#include "app/shell/tips_dialog.h"
#include "app/study/study_page.h"
#include "platform/fw/view.h"
#include "platform/gfx/gdi_handle.h"

class DocumentEngine;

class GlossaView : public CView {
 public:
  GlossaView() = default;
  ~GlossaView() override;

  void OnInitialUpdate() override;
  void OnDraw(HDC dc) override;
  bool HandleCommand(UINT id, UINT code) override;

  TabStrip& Tabs() { return tabStrip_; }
  HWND LookupPageWindow() { return &lookupPage_; }
  HWND StudyPageWindow() { return &studyPage_; }
  HWND MyWordPageWindow() { return &myWordPage_; }
  HFONT SmallFont() const { return smallFont_; }
  HFONT LargeFont() const { return largeFont_; }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  static const MessageEntry<GlossaView> kMessages[];
  static const CommandEntry<GlossaView> kCommands[];

  DocumentEngine* Document() const;
  // The page window that screenMode shows, or null for an unknown mode.
  HWND VisiblePage() const;
  void Forward(HWND page, UINT command);

  LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
  LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
  LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  void SwitchPage();
  // The Study and MyWord pages take no focus: the view holds it for them and
  // forwards their keys (no dialog up).
  void FocusForKeys();

  void OnNothing() {}
  void OnTips();
  void OnAbout();
  void OnCopy();
  void OnPaste();
  void OnSelectAll();
  void OnJump();

  TabStrip tabStrip_;
  LookupPage lookupPage_;
  StudyPage studyPage_;
  MyWordPage myWordPage_;
  TipsDialog tipsDialog_;
  AboutDialog aboutDialog_;
  FontHandle smallFont_;
  FontHandle largeFont_;
};
