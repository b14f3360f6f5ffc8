/*
 * Registers the program's resources and reads them back through the platform's lookup functions,
 * comparing them with literal numbers, texts and sizes. The expected values are written out here
 * rather than taken from the program's constants, so a renumbered resource fails a test. Some
 * tests empty a registry first and others register on top of what an earlier test left, which
 * works because registration may be repeated.
 */
#include <gtest/gtest.h>

#include "app/resources/bitmap_data.h"
#include "app/resources/strings.h"
#include "app/resources/ui_resources.h"
#include "platform/controls/dialog_template.h"
#include "platform/device/accelerators.h"
#include "platform/device/menu_resource.h"
#include "platform/gfx/bitmap.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/sys/resources.h"

namespace {

// The second registration hands over the same string array and the same bitmap rows, since the
// static vector in RegisterProgramResources is filled only once per process. It must be accepted
// and not reported as a duplicate number.
TEST(ProgramResources, RegisterOnceAndAgain) {
  ResetResources();
  ASSERT_TRUE(RegisterProgramResources());
  ASSERT_TRUE(RegisterProgramResources());
  EXPECT_EQ(LoadText(65053), u"Cannot open the Clipboard, unable to complete operation.");
  // LoadText returns the whole string; splitting the prompt from the short name at the newline is
  // left to the caller.
  EXPECT_EQ(LoadText(32771), u"Return to the previous window\nBack");
  EXPECT_TRUE(LoadText(1).empty());
}

// Every picture decodes at the size the pages copy from it.
TEST(ProgramResources, BitmapsDecodeAtTheirSizes) {
  ResetResources();
  ASSERT_TRUE(RegisterProgramResources());
  struct Size {
    uint32_t id;
    int width, height;
  };
  // Each row is the resource number, then width and height in pixels.
  const Size sizes[] = {{128, 80, 16},  {139, 14, 14},  {140, 14, 14}, {142, 19, 19},
                        {143, 19, 19},  {144, 19, 19},  {145, 19, 19}, {148, 18, 200},
                        {149, 18, 200}, {150, 18, 200}, {152, 38, 5},  {153, 20, 20},
                        {154, 20, 20},  {155, 20, 20},  {156, 20, 20}, {157, 20, 20},
                        {158, 20, 20},  {162, 52, 20},  {163, 58, 20}, {165, 44, 20}};
  for (const Size& s : sizes) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Stops the test when the number is unknown, as data would still be null for the decoder.
    ASSERT_TRUE(FindBitmapResource(s.id, &data, &size)) << s.id;
    Surface pixels;
    ASSERT_EQ(DecodeBmp(data, size, &pixels), kBmpOk) << s.id;
    EXPECT_EQ(pixels.Width(), s.width) << s.id;
    EXPECT_EQ(pixels.Height(), s.height) << s.id;
  }
}

// A pressed button is the darker variant of its normal image.
TEST(ProgramResources, PressedButtonsAreDarker) {
  ResetResources();
  ASSERT_TRUE(RegisterProgramResources());
  // Sums red, green and blue over the whole image without dividing by the pixel count, so two
  // results compare fairly only for images of equal size. Each pair below has that: 142 and 143
  // are both 19 x 19, 158 and 153 both 20 x 20.
  auto brightness = [](uint32_t id) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    Surface s;
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this lambda
    // returns a long.
    EXPECT_TRUE(FindBitmapResource(id, &data, &size));
    EXPECT_EQ(DecodeBmp(data, size, &s), kBmpOk);
    long sum = 0;
    for (int y = 0; y < s.Height(); ++y) {
      for (int x = 0; x < s.Width(); ++x) {
        const COLORREF c = s.Pixel(x, y);
        sum += GetRValue(c) + GetGValue(c) + GetBValue(c);
      }
    }
    return sum;
  };
  // Normal image first, pressed second. The numbers do not give the order away: 158 is the normal
  // image of 153.
  const std::pair<uint32_t, uint32_t> pairs[] = {{142, 143}, {144, 145}, {158, 153},
                                                 {154, 155}, {156, 157}};
  for (const auto& [normal, pressed] : pairs) {
    EXPECT_LT(brightness(pressed), brightness(normal)) << normal << "/" << pressed;
  }
}

// The command bar's menus and buttons issue the commands the view handles.
TEST(ProgramResources, MenusAndToolButtons) {
  ResetResources();
  ASSERT_TRUE(RegisterProgramResources());
  const MenuTemplate* menu = FindMenu(128);
  ASSERT_NE(menu, nullptr);
  // The count is asserted before popups 0 and 1 are indexed, so a short menu ends the test instead
  // of reading past the vector.
  ASSERT_EQ(menu->popups.size(), 2u);
  std::vector<uint32_t> edit, help;
  for (const MenuItemTemplate& item : menu->popups[0].items) edit.push_back(item.command);
  for (const MenuItemTemplate& item : menu->popups[1].items) help.push_back(item.command);
  EXPECT_EQ(edit, (std::vector<uint32_t>{57642, 57634, 57637}));
  // The 0 is the separator's command, kept in the list so that its place between the two entries
  // is checked too.
  EXPECT_EQ(help, (std::vector<uint32_t>{32777, 0, 57664}));
  EXPECT_EQ(menu->popups[1].items[1].flags, MF_SEPARATOR);
  EXPECT_EQ(menu->popups[1].items[2].text, u"&About Wordmere...");

  const MenuBarTemplate* bar = FindMenuBar(128);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->buttons.size(), 2u);
  EXPECT_EQ(bar->buttons[0].command, 105u);
  // The button holds only a string number; here 102 has to resolve to "Edit" through the string
  // table.
  EXPECT_EQ(LoadText(bar->buttons[0].labelString), u"Edit");
  EXPECT_EQ(bar->buttons[1].command, 106u);
  EXPECT_EQ(LoadText(bar->buttons[1].labelString), u"Help");
  // An index into the menu's popups, not a command: 1 is the Help popup checked above.
  EXPECT_EQ(bar->buttons[1].popup, 1);

  const ToolBarTemplate* tools = FindToolBar(128);
  ASSERT_NE(tools, nullptr);
  EXPECT_EQ(tools->commands, (std::vector<uint32_t>{32771, 32778, 57634, 57637, 32777}));
  // Five 16-pixel images fill the 80-pixel bitmap exactly.
  EXPECT_EQ(tools->imageWidth * static_cast<int>(tools->commands.size()), 80);
}

// Compares the rows in table order, so moving a key within the table fails the test as surely as
// changing its command.
TEST(ProgramResources, AcceleratorsAreTheStandardEightAndSelectAll) {
  ResetAccelerators();
  ASSERT_TRUE(RegisterProgramResources());
  HACCEL keys = LoadAccelerators(128);
  ASSERT_NE(keys, nullptr);
  std::vector<std::pair<uint16_t, uint16_t>> rows;
  for (const ACCEL& a : *keys) {
    EXPECT_EQ(a.fVirt, FVIRTKEY | FCONTROL);
    rows.push_back({a.key, a.cmd});
  }
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {'N', 57600}, {'O', 57601}, {'S', 57603}, {'Q', 57665},
      {'Z', 57643}, {'X', 57635}, {'C', 57634}, {'V', 57637}, {'A', 57642}};
  EXPECT_EQ(rows, expected);
}

// The dialogs' templates, control by control where the pages rely on them.
TEST(ProgramResources, DialogTemplates) {
  ASSERT_TRUE(RegisterProgramResources());
  const DialogTemplate* about = FindDialogTemplate(100);
  ASSERT_NE(about, nullptr);
  // WS_POPUP 0x80000000, WS_CAPTION 0x00C00000 and DS_SETFONT 0x40 added together.
  EXPECT_EQ(about->style, 0x80C00040u);
  EXPECT_EQ(about->caption, u"About Wordmere");
  EXPECT_EQ(about->cx, 140);
  EXPECT_EQ(about->cy, 160);
  ASSERT_EQ(about->items.size(), 4u);
  EXPECT_EQ(about->items[0].kind, DialogItemKind::kIcon);
  EXPECT_EQ(about->items[1].id, 1015);
  EXPECT_EQ(about->items[1].text, u"1.0 Build 2");
  EXPECT_EQ(about->items[2].id, 1016);
  // ES_READONLY 0x0800 with ES_MULTILINE 0x0004.
  EXPECT_EQ(about->items[2].style, 0x0804u);
  EXPECT_EQ(about->items[3].id, 1);

  const DialogTemplate* tips = FindDialogTemplate(160);
  ASSERT_NE(tips, nullptr);
  // The About box's style plus WS_SYSMENU 0x00080000 and DS_MODALFRAME 0x80.
  EXPECT_EQ(tips->style, 0x80C800C0u);
  EXPECT_EQ(tips->cy, 159);
  ASSERT_EQ(tips->items.size(), 8u);
  EXPECT_EQ(tips->items[0].kind, DialogItemKind::kDefPushButton);
  EXPECT_EQ(tips->items[0].text, u"Done");
  // Control number, then the bitmap it must show.
  const int pictures[][2] = {{1021, 162}, {1024, 165}, {1025, 163}};
  int found = 0;
  for (const DialogItem& item : tips->items) {
    for (const auto& p : pictures) {
      if (item.id == p[0]) {
        EXPECT_EQ(item.kind, DialogItemKind::kPicture);
        EXPECT_EQ(item.image, p[1]);
        ++found;
      }
    }
  }
  // Without this count the loop would pass even if the template had none of the three controls.
  EXPECT_EQ(found, 3);
  ASSERT_NE(FindDialogTemplate(151), nullptr);
  EXPECT_EQ(FindDialogTemplate(151)->pointSize, 9);
}

// Dialogs find the icon apart from bitmap 128, which is the tool strip.
TEST(ProgramResources, IconAndPicturesLoadForDialogs) {
  ASSERT_TRUE(RegisterProgramResources());
  ASSERT_EQ(GetDialogImageLoader(), &LoadResourceImage);
  BitmapHandle icon(LoadResourceImage(true, 128));
  BitmapHandle tools(LoadResourceImage(false, 128));
  BitmapHandle tab(LoadResourceImage(false, 162));
  ASSERT_NE(icon, nullptr);
  ASSERT_NE(tools, nullptr);
  ASSERT_NE(tab, nullptr);
  // An icon lookup must not fall back to the bitmaps, so an icon number that does not exist gives
  // null.
  EXPECT_EQ(LoadResourceImage(true, 129), nullptr);
  // Differing widths show that number 128 names two separate images; the tool strip is 80 pixels
  // wide.
  EXPECT_NE(icon->Width(), tools->Width());
}

}  // namespace
