/*
 * Keeps registered dialog templates in one process-wide map and turns a template's font, units and
 * item kinds into what making the windows needs. The steps build on each other: a template is
 * looked up, its font made, the font measured for base units, and those units then scale each
 * rectangle. Class and style are worked out separately for each item from its kind.
 */
#include "platform/controls/dialog_template.h"

#include <algorithm>
#include <map>

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/controls/static_control.h"
#include "platform/gfx/text.h"
#include "platform/win/paint.h"
#include "platform/win/paint_scope.h"

namespace {

constexpr int kDotsPerInch = 96;
constexpr int kPointsPerInch = 72;
constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Made on first use and never destroyed, so registration works during static initialisation and
// lookups still work while the program exits.
std::map<int, DialogTemplate>& Registry() {
  static auto* registry = new std::map<int, DialogTemplate>();
  return *registry;
}

DialogImageLoader imageLoader = nullptr;

// a * b / c rounded to the nearest whole number, halves away from zero.
int MulDivRound(int a, int b, int c) {
  // The product is taken in 64 bits so that it cannot overflow. Adding half the divisor before the
  // truncating division rounds: 35 * 6 / 4 is (210 + 2) / 4 = 53.
  const int64_t p = int64_t{a} * b;
  const int64_t q = p >= 0 ? (p + c / 2) / c : (p - c / 2) / c;
  return static_cast<int>(q);
}

}  // namespace

bool RegisterDialogTemplate(int resourceId, DialogTemplate dialogTemplate) {
  if (resourceId < 1) return false;
  // Replacing a template assigns into the existing map node, so a pointer from FindDialogTemplate
  // then sees the new contents. Registering other numbers does not move it.
  Registry()[resourceId] = std::move(dialogTemplate);
  return true;
}

const DialogTemplate* FindDialogTemplate(int resourceId) {
  auto it = Registry().find(resourceId);
  return it == Registry().end() ? nullptr : &it->second;
}

HFONT CreateDialogFont(const DialogTemplate& t) {
  LOGFONT description;
  // A negative height asks for the em size, not the cell height: 8 points give (768 + 36) / 72 =
  // 11 pixels.
  description.lfHeight = -MulDivRound(t.pointSize, kDotsPerInch, kPointsPerInch);
  description.lfWeight = FW_NORMAL;
  description.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  // A longer face name is cut so that the array's last unit stays free for the terminator.
  const size_t n = std::min(t.face.size(), static_cast<size_t>(LF_FACESIZE - 1));
  std::copy_n(t.face.data(), n, description.lfFaceName);
  return CreateFontIndirect(&description);
}

DialogBaseUnits GetDialogBaseUnits(HFONT font) {
  WindowDC screen(nullptr);
  SelectObject(screen.Dc(), font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
  TEXTMETRIC tm;
  GetTextMetrics(screen.Dc(), &tm);
  const SIZE letters = GetTextExtent(screen.Dc(), kLetters);
  // The width over 26 is twice the average letter, and adding 1 before halving rounds it: 338
  // pixels give 13, then 14 / 2 = 7.
  return DialogBaseUnits{(letters.cx / 26 + 1) / 2, static_cast<int>(tm.tmHeight)};
}

RECT MapDialogRect(const DialogBaseUnits& units, const RECT& du) {
  // Edges are scaled, not sizes, so touching items still touch. A width may thus differ by a
  // pixel: at base width 6, 7 to 42 becomes 11 to 63, which is 52 wide, though 35 units alone give
  // 53.
  return RECT{MulDivRound(du.left, units.x, 4), MulDivRound(du.top, units.y, 8),
              MulDivRound(du.right, units.x, 4), MulDivRound(du.bottom, units.y, 8)};
}

std::u16string_view DialogItemClass(DialogItemKind kind) {
  switch (kind) {
    case DialogItemKind::kEdit: return kEditClass;
    case DialogItemKind::kComboBox: return kComboBoxClass;
    case DialogItemKind::kPushButton:
    case DialogItemKind::kDefPushButton: return kButtonClass;
    default: return kStaticClass;
  }
}

uint32_t DialogItemStyle(const DialogItem& item) {
  const uint32_t base = WS_CHILD | WS_VISIBLE | item.style;
  switch (item.kind) {
    case DialogItemKind::kLeftText: return base | SS_LEFT | WS_GROUP;
    case DialogItemKind::kCentredText: return base | SS_CENTER | WS_GROUP;
    case DialogItemKind::kRightText: return base | SS_RIGHT | WS_GROUP;
    case DialogItemKind::kPicture: return base | SS_BITMAP;
    case DialogItemKind::kIcon: return base | SS_ICON;
    case DialogItemKind::kEdit: return base | ES_LEFT | WS_BORDER | WS_TABSTOP;
    case DialogItemKind::kComboBox:
      // The combo type is a value within a mask, so CBS_DROPDOWN is added only when the item names
      // no type; mixing two could yield a third.
      return base | ((item.style & CBS_TYPEMASK) ? 0 : CBS_DROPDOWN) | WS_VSCROLL | WS_TABSTOP;
    case DialogItemKind::kPushButton: return base | BS_PUSHBUTTON | WS_TABSTOP;
    case DialogItemKind::kDefPushButton: return base | BS_DEFPUSHBUTTON | WS_TABSTOP;
  }
  // Reached only by a kind outside the enumeration. With no default case above, a compiler can
  // warn when a new kind is not handled.
  return base;
}

void SetDialogImageLoader(DialogImageLoader loader) { imageLoader = loader; }

DialogImageLoader GetDialogImageLoader() { return imageLoader; }
