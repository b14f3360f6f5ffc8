#pragma once
// Dialog templates: a dialog's size, caption, font and controls in dialog
// units, kept in a registry by resource number, and the conversion of
// dialog units into pixels.
//
// Dialog units follow the template's font: the base width is the average
// width of the 52 letters A-Z, a-z rounded to the nearest pixel, the base
// height the font's cell height; x units are quarters of the base width and
// y units eighths of the base height, rounded to the nearest pixel. The font
// is the face the template names at its point size on the device's 96 dots
// per inch (an em of pointSize * 96 / 72 pixels, rounded), so 8-point and
// 9-point "System" are Tahoma with ems of 11 and 12 pixels.
//
// Each kind of control brings the style bits a resource compiler gives it;
// a control's own style bits are added to those:
//   kLeftText, kCentredText, kRightText  "STATIC"  SS_LEFT/SS_CENTER/SS_RIGHT | WS_GROUP
//   kPicture                             "STATIC"  SS_BITMAP, showing bitmap `image`
//   kIcon                                "STATIC"  SS_ICON, showing icon `image`
//   kEdit                                "EDIT"    ES_LEFT | WS_BORDER | WS_TABSTOP
//   kComboBox                            "COMBOBOX" CBS_DROPDOWN (unless a kind is given)
//                                                   | WS_VSCROLL | WS_TABSTOP
//   kPushButton, kDefPushButton          "BUTTON"  BS_PUSHBUTTON/BS_DEFPUSHBUTTON | WS_TABSTOP
// A combo box's height is its height with the list down.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control_messages.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/font.h"
#include "platform/gfx/geometry.h"
#include "platform/win/window_defs.h"

enum class DialogItemKind {
  kLeftText,
  kCentredText,
  kRightText,
  kPicture,
  kIcon,
  kEdit,
  kComboBox,
  kPushButton,
  kDefPushButton,
};

struct DialogItem {
  DialogItemKind kind = DialogItemKind::kLeftText;
  int id = -1;
  std::u16string text;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  uint32_t style = 0;                // added to the kind's own bits
  int image = 0;                     // kPicture: bitmap resource; kIcon: icon resource
};

struct DialogTemplate {
  uint32_t style = WS_POPUP | WS_CAPTION | DS_SETFONT;
  int cx = 0, cy = 0;  // dialog units
  std::u16string caption;
  int pointSize = 8;
  std::u16string face = u"System";
  std::vector<DialogItem> items;  // in creation (and focus) order
};

// Registers (or replaces) the template of a resource number. False for a
// number below 1.
bool RegisterDialogTemplate(int resourceId, DialogTemplate dialogTemplate);
// The template of a resource number, or null. Valid until it is replaced.
const DialogTemplate* FindDialogTemplate(int resourceId);

// Pixels per 4 horizontal and per 8 vertical dialog units.
struct DialogBaseUnits {
  int x = 0;
  int y = 0;
};

// The template's font (the caller deletes it); null when no font loads.
HFONT CreateDialogFont(const DialogTemplate& dialogTemplate);
DialogBaseUnits GetDialogBaseUnits(HFONT font);
// A rectangle in dialog units (left, top, right, bottom) turned into pixels.
RECT MapDialogRect(const DialogBaseUnits& units, const RECT& dialogUnits);

// The window class and style a control of the template is made with.
std::u16string_view DialogItemClass(DialogItemKind kind);
uint32_t DialogItemStyle(const DialogItem& item);

// Where pictures and icons come from: a bitmap for a resource number, which
// the dialog deletes when it closes, or null. Without a loader, pictures
// and icons stay empty.
using DialogImageLoader = HBITMAP (*)(bool icon, int resourceId);
void SetDialogImageLoader(DialogImageLoader loader);
DialogImageLoader GetDialogImageLoader();
