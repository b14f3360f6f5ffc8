#include <gtest/gtest.h>

#include "app/resources/bitmap_data.h"
#include "app/resources/strings.h"
#include "platform/gfx/bitmap.h"
#include "platform/sys/resources.h"

namespace {

TEST(ProgramResources, RegisterOnceAndAgain) {
  ResetResources();
  ASSERT_TRUE(RegisterProgramResources());
  ASSERT_TRUE(RegisterProgramResources());
  EXPECT_EQ(LoadText(65053), u"Cannot open the Clipboard, unable to complete operation.");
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
  const Size sizes[] = {{128, 80, 16},  {139, 14, 14},  {140, 14, 14}, {142, 19, 19},
                        {143, 19, 19},  {144, 19, 19},  {145, 19, 19}, {148, 18, 200},
                        {149, 18, 200}, {150, 18, 200}, {152, 38, 5},  {153, 20, 20},
                        {154, 20, 20},  {155, 20, 20},  {156, 20, 20}, {157, 20, 20},
                        {158, 20, 20},  {162, 52, 20},  {163, 58, 20}, {165, 44, 20}};
  for (const Size& s : sizes) {
    const uint8_t* data = nullptr;
    size_t size = 0;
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
  auto brightness = [](uint32_t id) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    Surface s;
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
  const std::pair<uint32_t, uint32_t> pairs[] = {{142, 143}, {144, 145}, {158, 153},
                                                 {154, 155}, {156, 157}};
  for (const auto& [normal, pressed] : pairs) {
    EXPECT_LT(brightness(pressed), brightness(normal)) << normal << "/" << pressed;
  }
}

}  // namespace
