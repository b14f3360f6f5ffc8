/*
 * Checks the layout from HTML source to painted pixels. The fixture's Lay parses a page, loads its
 * pictures from files held in memory and builds the layout; the tests then compare lines,
 * fragments and offsets with the parsed text, or paint onto a canvas and read pixels back.
 * Expected positions mostly come from the layout or the font's own metrics, so few of them depend
 * on exact glyph widths.
 */
#include "platform/html/html_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/font.h"
#include "platform/gfx/font_face.h"
#include "platform/testing/test_canvas.h"
#include "platform/html/html_test_support.h"
#include "platform/sys/memory_file_system.h"

namespace {

const char kHead[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
    "<title>Detail</title></head><body>";

class HtmlLayoutTest : public ::testing::Test {
 protected:
  // The order is fixed: the pictures are loaded from the parsed images, and the layout keeps
  // pointers to both. A second call replaces the first page's results.
  void Lay(const std::string& html, int width, int zoom = 1) {
    BuildPageContent(html, &content);
    pictures.Load(content.images);
    layout.Build(&content, &pictures.Pictures(), &fonts, zoom, width);
  }
  std::u16string LineText(size_t i) const {
    const PageLayout::Line& l = layout.Lines().at(i);
    return content.text.substr(l.start, l.end - l.start);
  }
  // The right edge of a line's ink: its last fragment without ending spaces.
  int InkRight(size_t i) const {
    const PageLayout::Line& l = layout.Lines().at(i);
    uint32_t end = l.end;
    // Ending spaces may hang past the margin by design, so the width checks must leave them out.
    while (end > l.start && (content.text[end - 1] == u' ' || content.text[end - 1] == u'\n')) {
      --end;
    }
    return layout.XOf(i, end);
  }

  // Members are destroyed in reverse order, so layout goes before the content and pictures it
  // points to, and files goes last.
  ScopedMemoryFiles files;
  PageContent content;
  PagePictures pictures;
  FontCache fonts;
  PageLayout layout;
};

TEST_F(HtmlLayoutTest, AnEntryLaysOutOnTheExpectedLines) {
  files.fs.files[u"\\d\\pr_img\\1.bmp"] = SolidBmp(6, 14, RGB(0, 0, 255));
  files.fs.files[u"\\d\\pr_img\\2.bmp"] = SolidBmp(8, 14, RGB(0, 128, 0));
  Lay(std::string(kHead) +
          "<h3>gearing</h3>/<img src=\"file://\\d\\pr_img\\1.bmp\" valign=\"absmiddle\">g"
          "<img src=\"file://\\d\\pr_img\\2.bmp\" valign=\"absmiddle\">r/ <i>noun</i><br>"
          "The <b>ratio</b> of debt to equity.<br>"
          "<font size=\"2\"><i>Example:</i> High gearing.</font></body></html>",
      230);
  ASSERT_EQ(layout.Lines().size(), 4u);
  EXPECT_EQ(LineText(0), u"gearing\n");
  EXPECT_EQ(LineText(1), u"/\uFFFCg\uFFFCr/ noun\n");
  EXPECT_EQ(LineText(2), u"The ratio of debt to equity.\n");
  EXPECT_EQ(LineText(3), u"Example: High gearing.");
  const auto& lines = layout.Lines();
  // The heading's larger font makes its line taller; the small example's shorter.
  EXPECT_GT(lines[0].height, lines[2].height);
  EXPECT_LT(lines[3].height, lines[2].height);
  // Tops may lie further down than the previous bottom, since gaps between lines are not part of a
  // line's height.
  for (size_t i = 1; i < lines.size(); ++i) {
    EXPECT_GE(lines[i].top, lines[i - 1].top + lines[i - 1].height) << i;
  }
  // Both pictures were read, sit in the text and are centred on its middle.
  HFONT body = fonts.Get(kZoomTextHeight[1], TextStyle{});
  const int middle = (body->Face()->Ascent() - body->Face()->Descent()) / 2;
  int seen = 0;
  for (uint32_t f = lines[1].fragmentBegin; f < lines[1].fragmentEnd; ++f) {
    const PageLayout::Fragment& g = layout.Fragments()[f];
    if (g.picture < 0) continue;
    const PagePicture& p = pictures.Pictures()[g.picture];
    ASSERT_NE(p.bitmap, nullptr);
    EXPECT_EQ(g.width, seen == 0 ? 6 : 8);
    // For a height of 14 the top is baseline - (middle + 7), so adding 7 gives baseline - middle.
    EXPECT_NEAR(g.top + p.height / 2.0, lines[1].baseline - middle, 1.0);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
  // "ratio" is one bold fragment between plain ones.
  bool boldRatio = false;
  for (uint32_t f = lines[2].fragmentBegin; f < lines[2].fragmentEnd; ++f) {
    const PageLayout::Fragment& g = layout.Fragments()[f];
    const std::u16string piece = content.text.substr(g.start, g.end - g.start);
    // Needs a fragment that is exactly this word; if the style change did not split the text,
    // boldRatio stays false.
    if (piece == u"ratio") boldRatio = content.styles[g.style].bold;
    if (piece == u"The ") {
      EXPECT_FALSE(content.styles[g.style].bold);
    }
  }
  EXPECT_TRUE(boldRatio);
}

TEST_F(HtmlLayoutTest, TextWrapsAtSpacesWithinTheWidth) {
  Lay("Trading in which computer programs decide when, how and at what price to place "
      "orders, following preset rules.",
      120);
  const auto& lines = layout.Lines();
  ASSERT_GT(lines.size(), 2u);
  // Each line must start where the one before ended, and the last must end with the text, so no
  // character is lost or laid out twice.
  uint32_t expected = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].start, expected) << i;
    expected = lines[i].end;
    EXPECT_LE(InkRight(i), 120 - kPageMarginRight) << i;
    if (i + 1 < lines.size()) {
      EXPECT_EQ(content.text[lines[i].end - 1], u' ') << i;
    }
  }
  EXPECT_EQ(expected, content.text.size());
}

TEST_F(HtmlLayoutTest, AWordWiderThanTheLineIsBrokenBetweenCharacters) {
  Lay("a " + std::string(300, 'm') + " b", 100);
  const auto& lines = layout.Lines();
  ASSERT_GT(lines.size(), 3u);
  // The long word does not fit after "a ", so it moves to a fresh line first and is split from
  // there.
  EXPECT_EQ(LineText(0), u"a ");
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_LE(InkRight(i), 100 - kPageMarginRight) << i;
  EXPECT_EQ(lines.back().end, content.text.size());
}

TEST_F(HtmlLayoutTest, ZoomThreeMakesTheTextLarger) {
  const std::string page = "<h3>word</h3>some text";
  Lay(page, 200, 1);
  // Copied, and its width taken now, because the next Lay rebuilds the lines that Lines and XOf
  // read.
  const PageLayout::Line normal = layout.Lines().at(1);
  const int normalWidth = layout.XOf(1, normal.end);
  Lay(page, 200, 3);
  const PageLayout::Line large = layout.Lines().at(1);
  EXPECT_GT(large.height, normal.height);
  EXPECT_GT(layout.XOf(1, large.end), normalWidth);
  EXPECT_GT(layout.LineStep(), 0);
}

TEST_F(HtmlLayoutTest, OffsetsAndPositionsAgree) {
  Lay("one <b>two</b> three<br>four", 200);
  const auto& lines = layout.Lines();
  ASSERT_EQ(lines.size(), 2u);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int y = lines[i].top + lines[i].height / 2;
    for (uint32_t k = lines[i].start; k < lines[i].end; ++k) {
      if (content.text[k] == u'\n') continue;
      // The left edge of a character must map back to it; with nearest false, so must a point one
      // pixel inside.
      EXPECT_EQ(layout.OffsetAt(layout.XOf(i, k), y), k) << k;
      EXPECT_EQ(layout.OffsetAt(layout.XOf(i, k) + 1, y, false), k) << k;
    }
  }
  EXPECT_EQ(layout.OffsetAt(50, -5), 0u);
  EXPECT_EQ(layout.OffsetAt(50, layout.Height() + 5), content.text.size());
  EXPECT_EQ(layout.OffsetAt(500, lines[0].top + 2), lines[0].end - 1);  // before the break
}

TEST_F(HtmlLayoutTest, AMissingPictureIsAnEmptyBox) {
  Lay("a<img src=\"file://\\none.bmp\">b<img>c", 200);
  ASSERT_EQ(pictures.Pictures().size(), 2u);
  for (const PagePicture& p : pictures.Pictures()) {
    EXPECT_EQ(p.bitmap, nullptr);
    EXPECT_EQ(p.width, kMissingPictureWidth);
    EXPECT_EQ(p.height, kMissingPictureHeight);
  }
  TestCanvas canvas(200, 40);
  layout.Paint(canvas.dc(), 0, 40, 0, 0, 0);
  // The fragments are "a", picture, "b", picture, "c", so index 1 is the first picture.
  const PageLayout::Fragment& box = layout.Fragments().at(1);
  ASSERT_EQ(box.picture, 0);
  const int top = layout.Lines()[0].top + box.top;
  EXPECT_EQ(canvas.At(box.x, top), kMissingPictureFrame);
  // Three pixels in is past the one pixel frame, where the ground shows through.
  EXPECT_EQ(canvas.At(box.x + 3, top + 3), kPageGround);
}

TEST_F(HtmlLayoutTest, TheSelectionIsDrawnInverted) {
  Lay("select me", 200);
  // The colour passed here is neither white nor black, so the pixels checked below must come from
  // Paint.
  TestCanvas canvas(200, 40, RGB(1, 2, 3));
  layout.Paint(canvas.dc(), 0, 40, 0, 0, 6);  // "select"
  const PageLayout::Line& line = layout.Lines()[0];
  const int x0 = layout.XOf(0, 0), x6 = layout.XOf(0, 6);
  // The ground was filled white and then inverted where selected.
  EXPECT_EQ(canvas.At(x0, line.top), RGB(0, 0, 0));
  // The inverted box leaves out its right edge, so x6 - 1 is its last column.
  EXPECT_EQ(canvas.At(x6 - 1, line.top), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(x6 + 1, line.top), kPageGround);
  EXPECT_EQ(canvas.At(x0, line.top + line.height + 1), kPageGround);
}

}  // namespace
