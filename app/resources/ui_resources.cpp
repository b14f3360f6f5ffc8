/*
 * Builds the menu, menu bar, tool bar, accelerator and dialog tables and hands them to the
 * platform under fixed numbers. The tables refer to each other and to strings and bitmaps by
 * number or position only, so a change in one has to be matched in the others by hand.
 * RegisterProgramResources calls the registration here last, after the strings and bitmaps are in
 * place. The image loader serves the dialogs' picture and icon controls.
 */
#include "app/resources/ui_resources.h"

#include <iterator>

#include "app/resources/bitmap_data.h"
#include "platform/controls/dialog_template.h"
#include "platform/device/accelerators.h"
#include "platform/device/menu_resource.h"
#include "platform/device/resource_bitmap.h"

namespace {

// Command numbers of the menus, tool buttons and accelerators.
constexpr uint32_t kBack = 32771;
constexpr uint32_t kTips = 32777;
constexpr uint32_t kJump = 32778;
// The commands that appear in kKeys are 16 bits wide, like the command in an accelerator row.
constexpr uint16_t kFileNew = 57600;
constexpr uint16_t kFileOpen = 57601;
constexpr uint16_t kFileSave = 57603;
constexpr uint16_t kCopy = 57634;
constexpr uint16_t kCut = 57635;
constexpr uint16_t kPaste = 57637;
constexpr uint16_t kSelectAll = 57642;
constexpr uint16_t kUndo = 57643;
constexpr uint32_t kAbout = 57664;
constexpr uint16_t kExit = 57665;
// The menu-bar buttons.
constexpr uint32_t kMenuEdit = 105;
constexpr uint32_t kMenuHelp = 106;

// The order of the popups matters: MainMenuBar picks them by position, 0 for Edit and 1 for Help,
// so a popup inserted before them would shift what the buttons open.
MenuTemplate MainMenu() {
  MenuTemplate menu;
  menu.popups.push_back({u"Edit",
                         {{kSelectAll, u"Select All"},
                          {kCopy, u"Copy"},
                          {kPaste, u"Paste"}}});
  menu.popups.push_back({u"Help",
                         {{kTips, u"&Tips"},
                          {0, u"", MF_SEPARATOR},
                          {kAbout, u"&About Wordmere..."}}});
  return menu;
}

// Two drop-down buttons without images, labelled by strings 102 and 103.
MenuBarTemplate MainMenuBar() {
  // Each button gives its command, label string and popup index.
  return MenuBarTemplate{kMainResource, {{kMenuEdit, 102, 0, true}, {kMenuHelp, 103, 1, true}}};
}

// Bitmap 128 holds the five 16 x 16 images side by side in this order.
ToolBarTemplate MainToolBar() {
  // The image is chosen by position: kCopy is third, so it takes pixels 32 to 47 of the strip. A
  // new command needs its image at the same place.
  return ToolBarTemplate{kMainResource, 16, 16,
                         {kBack, kJump, kCopy, kPaste, kTips}};
}

// With FVIRTKEY the key is a virtual-key code, which for letters equals the upper-case character,
// so the rows can be written as 'N' or 'A'.
constexpr uint8_t kCtrl = FVIRTKEY | FCONTROL;
const ACCEL kKeys[] = {
    {kCtrl, 'N', kFileNew},  {kCtrl, 'O', kFileOpen}, {kCtrl, 'S', kFileSave},
    {kCtrl, 'Q', kExit},  {kCtrl, 'Z', kUndo}, {kCtrl, 'X', kCut},
    {kCtrl, 'C', kCopy}, {kCtrl, 'V', kPaste},
    // Beside the standard eight, Select All as the Edit menu has it.
    {kCtrl, 'A', kSelectAll},
};

using K = DialogItemKind;

// Controls 1015 and 1016 are filled by AboutDialog, which repeats these numbers. The edit box
// starts at 7 and is 126 wide, leaving 7 on the right of the 140-wide box.
DialogTemplate AboutTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  t.cx = 140;
  t.cy = 160;
  t.caption = u"About Wordmere";
  t.pointSize = 8;
  t.face = u"System";
  t.items = {
      {K::kIcon, -1, u"", 39, 8, 20, 20, 0, kMainResource},
      {K::kLeftText, 1015, u"1.0 Build 2", 65, 15, 68, 8},
      {K::kEdit, 1016, u"", 7, 29, 126, 108, ES_MULTILINE | ES_READONLY},
      {K::kPushButton, 1, u"OK", 57, 139, 25, 13, BS_CENTER},
  };
  return t;
}

// Three rows of a picture with its text beside it. The last value of a picture is its bitmap
// number, and the texts share a column from 47 to 133.
DialogTemplate TipsTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  t.cx = 140;
  t.cy = 159;
  t.caption = u"Dialog";
  t.pointSize = 8;
  t.face = u"System";
  t.items = {
      {K::kDefPushButton, 1, u"Done", 94, 140, 39, 12},
      {K::kCentredText, 1022, u"Tips on Using Wordmere", 7, 7, 126, 8},
      {K::kPicture, 1021, u"", 7, 23, 35, 12, 0, 162},
      {K::kLeftText, 1026,
       u"Start typing your search into the Search query field under the LookUp tab. Tap a word "
       u"to view its definition.",
       47, 23, 86, 42},
      {K::kPicture, 1024, u"", 7, 76, 29, 12, 0, 165},
      {K::kLeftText, 1027, u"Review your MyWord List one word at a time.", 47, 75, 86, 19},
      {K::kPicture, 1025, u"", 7, 106, 39, 12, 0, 163},
      {K::kLeftText, 1028, u"Manage your list of words to study.", 47, 104, 86, 19},
  };
  return t;
}

// The goal dialog: a scale from "0" over the green bar to the goal, and the
// goal's drop-down box.
DialogTemplate GoalTemplate() {
  // The bar, bitmap 152, runs from 55 to 78, between the "0" that ends at 51 and the goal figure
  // that starts at 81.
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT;
  t.cx = 141;
  t.cy = 50;
  t.caption = u"Preference";
  t.pointSize = 9;
  t.face = u"System";
  t.items = {
      {K::kDefPushButton, 1, u"OK", 101, 29, 33, 14},
      {K::kLeftText, 1007, u"Set your goal:", 8, 35, 50, 8},
      {K::kRightText, 1012, u"0", 41, 11, 10, 8},
      {K::kLeftText, 1013, u"30", 81, 11, 17, 8},
      {K::kPicture, 1014, u"", 55, 13, 23, 4, 0, 152},
      {K::kComboBox, 1010, u"", 59, 31, 40, 30},
  };
  return t;
}

}  // namespace

HBITMAP LoadResourceImage(bool icon, int id) {
  if (!icon) return LoadBitmap(static_cast<uint32_t>(id));
  // Icons are looked up in the compiled-in data itself, because RegisterProgramResources leaves
  // them out of the bitmap table. That keeps icon 128 apart from bitmap 128.
  for (const BitmapData& b : BitmapResources()) {
    if (b.icon && b.id == static_cast<uint32_t>(id)) return CreateBitmapFromBmp(b.bmp, b.size);
  }
  return nullptr;
}

// The chain stops at the first refusal: later tables are not registered, and earlier ones are not
// taken back.
bool RegisterInterfaceResources() {
  const bool ok = RegisterMenu(kMainResource, MainMenu()) &&
                  RegisterMenuBar(kMainResource, MainMenuBar()) &&
                  RegisterToolBar(kMainResource, MainToolBar()) &&
                  RegisterAccelerators(kMainResource, kKeys, std::size(kKeys)) &&
                  RegisterDialogTemplate(kAboutDialogId, AboutTemplate()) &&
                  RegisterDialogTemplate(kTipsDialogId, TipsTemplate()) &&
                  RegisterDialogTemplate(kGoalDialogId, GoalTemplate());
  // Set only when every table was accepted; otherwise the dialogs keep the loader they had.
  if (ok) SetDialogImageLoader(LoadResourceImage);
  return ok;
}
