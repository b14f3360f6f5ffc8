/*
 * Checks text measuring and drawing by rendering into small in-memory surfaces and reading pixels
 * back. Most tests select a Tahoma font through FontCanvas, measure a string with GetTextExtent
 * and then expect the drawn cell, the clipped ink or the DT_CALCRECT rectangle to agree with that
 * measurement. Exact widths in pixels are written down just in the first test, so a changed font
 * shows there. The window origin test builds its own surface and context, and the last two tests
 * use FontFace directly, with no context.
 */
#include "platform/gfx/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/draw.h"
#include "platform/gfx/font_face.h"
#include "platform/testing/test_canvas.h"


// Readable sizes in failure messages.
void PrintTo(const SIZE& s, std::ostream* os) { *os << s.cx << " x " << s.cy; }

namespace {

// White is the untouched ground. InkBounds(kWhite) therefore takes in a coloured text cell as well
// as glyph pixels, while white text counts as ground.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A canvas with a Tahoma font of the given height and weight selected.
class FontCanvas : public TestCanvas {
 public:
  FontCanvas(int width, int height, int fontHeight, int weight = FW_NORMAL)
      : TestCanvas(width, height) {
    font_ = CreateFont(u"Tahoma", fontHeight, weight);
    // The font selected before is kept so that the destructor can put it back.
    old_ = SelectObject(dc(), font_);
  }
  ~FontCanvas() {
    // The font must leave the context before it is deleted, or the context would be left holding a
    // dead handle. dc() still works here because the TestCanvas part is destroyed after this body.
    SelectObject(dc(), old_);
    DeleteObject(font_);
  }
  HFONT font() const { return font_; }

 private:
  HFONT font_ = nullptr;
  HFONT old_ = nullptr;
};

TEST(FontTest, TahomaMetricsAtTheTwoTextSizes) {
  struct Case {
    int height, ascent, descent, internalLeading;
    int showWidth, abandonmentWidth;
  };
  // Ascent and descent add up to the cell (12 + 2 = 14, 15 + 3 = 18), and the cell less the
  // internal leading is the em height (14 - 2 = 12, 18 - 3 = 15). The two widths are sums of
  // whole-pixel advances, so they are compared exactly.
  const Case cases[] = {{14, 12, 2, 2, 30, 77}, {18, 15, 3, 3, 37, 94}};
  for (const Case& c : cases) {
    FontCanvas canvas(10, 10, c.height);
    ASSERT_NE(canvas.font(), nullptr);
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, c.height);
    EXPECT_EQ(tm.tmAscent, c.ascent) << c.height;
    EXPECT_EQ(tm.tmDescent, c.descent) << c.height;
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmInternalLeading, c.internalLeading) << c.height;
    EXPECT_EQ(tm.tmExternalLeading, 0);
    EXPECT_GT(tm.tmAveCharWidth, 0);
    EXPECT_EQ(tm.tmPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
    EXPECT_EQ(GetTextExtent(canvas.dc(), u"Show"), (SIZE{c.showWidth, c.height}));
    EXPECT_EQ(GetTextExtent(canvas.dc(), u"abandonment"), (SIZE{c.abandonmentWidth, c.height}));
  }
}

TEST(FontTest, WeightAndDescriptionMapping) {
  FontCanvas regular(10, 10, 14);
  FontCanvas bold(10, 10, 14, FW_BOLD);
  FontCanvas semibold(10, 10, 14, FW_SEMIBOLD);
  FontCanvas medium(10, 10, 14, FW_MEDIUM);
  const std::u16string_view word = u"MyWord List";
  EXPECT_GT(GetTextExtent(bold.dc(), word).cx, GetTextExtent(regular.dc(), word).cx);
  // Widths tell which face was picked: semibold measures as bold and medium as regular, so the
  // switch to the bold face lies between FW_MEDIUM and FW_SEMIBOLD.
  EXPECT_EQ(GetTextExtent(semibold.dc(), word).cx, GetTextExtent(bold.dc(), word).cx);
  EXPECT_EQ(GetTextExtent(medium.dc(), word).cx, GetTextExtent(regular.dc(), word).cx);
  TEXTMETRIC tm;
  GetTextMetrics(bold.dc(), &tm);
  // tmWeight is worked out from the face, as FW_BOLD or FW_NORMAL, and does not repeat the weight
  // that was asked for.
  EXPECT_EQ(tm.tmWeight, FW_BOLD);

  // "System" is served by the same faces; a negative height is the em height.
  HFONT system = CreateFont(u"System", 14);
  HFONT em = CreateFont(u"Tahoma", -12);
  TestCanvas canvas(10, 10);
  SelectObject(canvas.dc(), system);
  EXPECT_EQ(GetTextExtent(canvas.dc(), word).cx, GetTextExtent(regular.dc(), word).cx);
  SelectObject(canvas.dc(), em);
  GetTextMetrics(canvas.dc(), &tm);
  // Taking the internal leading off the cell height gives back the em height of 12 that was
  // requested as -12.
  EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 12);
  // Selecting a stock font takes em out of the context, so both created fonts can be deleted while
  // the canvas lives on.
  SelectObject(canvas.dc(), static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  DeleteObject(system);
  DeleteObject(em);

  LOGFONT described;
  EXPECT_EQ(GetObject(bold.font(), sizeof described, &described),
            static_cast<int>(sizeof described));
  EXPECT_EQ(described.lfWeight, FW_BOLD);
  EXPECT_EQ(std::u16string(described.lfFaceName), u"Tahoma");
  EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
}

TEST(ExtentTest, WidthsAddUpAndFitCountsForEllipsis) {
  FontCanvas canvas(10, 10, 14);
  const std::u16string text = u"accounts payable turnover";
  const SIZE whole = GetTextExtent(canvas.dc(), text);
  // The cut falls after "accounts " with its space. The sums match exactly only because advances
  // are whole pixels and there is no kerning across the cut.
  EXPECT_EQ(GetTextExtent(canvas.dc(), text.substr(0, 9)).cx +
                GetTextExtent(canvas.dc(), text.substr(9)).cx,
            whole.cx);

  // How much of the text fits in 60 pixels, with the partial widths.
  int fit = -1;
  // Must have room for one entry per unit; the text has 25.
  int dx[32] = {};
  SIZE size;
  ASSERT_TRUE(GetTextExtentExPoint(canvas.dc(), text.data(), static_cast<int>(text.size()), 60,
                                   &fit, dx, &size));
  // The limit of 60 affects only fit. The size still covers the whole string, since measuring goes
  // on after the limit is passed.
  EXPECT_EQ(size, whole);
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, static_cast<int>(text.size()));
  // Together these two lines show that fit is the longest prefix: it stays within 60 pixels and
  // one more character goes over. The assertion that fit is below the length keeps fit + 1 a real
  // extra character.
  EXPECT_LE(GetTextExtent(canvas.dc(), text.substr(0, fit)).cx, 60);
  EXPECT_GT(GetTextExtent(canvas.dc(), text.substr(0, fit + 1)).cx, 60);
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    // dx[i] includes unit i itself, and it is filled in beyond the fitted part too.
    EXPECT_EQ(dx[i], GetTextExtent(canvas.dc(), text.substr(0, i + 1)).cx) << i;
  }
  // The ellipsis helpers' measurement: a shortened candidate plus "...".
  const SIZE dots = GetTextExtent(canvas.dc(), u"...");
  EXPECT_EQ(GetTextExtent(canvas.dc(), text.substr(0, 8) + u"...").cx,
            dx[7] + dots.cx);
  // An empty string has no width but keeps the cell height.
  EXPECT_EQ(GetTextExtent(canvas.dc(), u""), (SIZE{0, 14}));
  // Control characters take no room; a surrogate pair is one character.
  EXPECT_EQ(GetTextExtent(canvas.dc(), u"a\tb").cx, GetTextExtent(canvas.dc(), u"ab").cx);
  const std::u16string pair = u"\U0001F600";
  int pairDx[2] = {};
  // The pair is decoded once, at its first unit, and the same running width is stored for both
  // units.
  GetTextExtentExPoint(canvas.dc(), pair.data(), 2, -1, nullptr, pairDx, &size);
  EXPECT_EQ(pairDx[0], pairDx[1]);
  EXPECT_EQ(pairDx[1], size.cx);
}

TEST(TextOutTest, OpaqueModeFillsTheCellTransparentModeDoesNot) {
  FontCanvas canvas(80, 20, 14);
  SetBkColor(canvas.dc(), RGB(0, 65, 0));
  SetTextColor(canvas.dc(), kWhite);
  TextOut(canvas.dc(), 5, 3, u"Look", 4);
  const SIZE size = GetTextExtent(canvas.dc(), u"Look");
  // The whole cell is the background colour or ink; nothing outside changes.
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{5, 3, 5 + size.cx, 3 + 14}));
  // The right edge is exclusive, so this is the last column of the cell. It is read in the top
  // row, where there is no ink.
  EXPECT_EQ(canvas.At(5 + size.cx - 1, 3), RGB(0, 65, 0));

  FontCanvas clear(80, 20, 14);
  SetBkMode(clear.dc(), TRANSPARENT);
  SetBkColor(clear.dc(), RGB(0, 65, 0));
  TextOut(clear.dc(), 5, 3, u"Look", 4);
  const RECT ink = clear.InkBounds(kWhite);
  EXPECT_GE(ink.left, 5);
  EXPECT_GT(ink.top, 3);  // the cell's top rows hold no ink
  for (int y = 0; y < 20; ++y) {
    // Black text on white blends to greys with equal channels, so this green could come only from
    // a filled cell.
    for (int x = 0; x < 80; ++x) ASSERT_NE(clear.At(x, y), RGB(0, 65, 0));
  }
  // The stem of the L is drawn in (very nearly) the text colour.
  int darkest = 255;
  // One channel is enough because the pixels are grey. On white, black ink with coverage a leaves
  // 255 - a, so a value below 16 means a coverage of at least 240; for a = 240 it is 15.
  for (int y = ink.top; y < ink.bottom; ++y) {
    for (int x = ink.left; x < ink.left + 3; ++x) darkest = std::min<int>(darkest, GetGValue(clear.At(x, y)));
  }
  EXPECT_LT(darkest, 16);
}

TEST(TextOutTest, InkBlendsTheSameWhateverTheBackgroundColourSays) {
  // Text drawn without its cell on a ground is blended pixel by pixel; the
  // ground being the context's background colour or not must not matter,
  // nor overlapping text (its edges are another ground).
  const COLORREF ground = RGB(200, 220, 240);
  auto draw = [&](COLORREF background) {
    // Returned by pointer because the canvas owns its font: a copy would delete the same font a
    // second time.
    auto canvas = std::make_unique<FontCanvas>(120, 24, 18, FW_BOLD);
    RECT all{0, 0, 120, 24};
    HBRUSH brush = CreateSolidBrush(ground);
    FillRect(canvas->dc(), &all, brush);
    DeleteObject(brush);
    SetBkMode(canvas->dc(), TRANSPARENT);
    SetBkColor(canvas->dc(), background);
    SetTextColor(canvas->dc(), RGB(20, 40, 160));
    TextOut(canvas->dc(), 3, 2, u"Wavy AVA", 8);
    // The second string, shifted by two pixels, lands partly on the first one's ink and edges.
    // There the pixel under a glyph differs from the background colour even in the canvas whose
    // ground matches it.
    TextOut(canvas->dc(), 5, 4, u"Wavy AVA", 8);
    return canvas;
  };
  // The first canvas takes RenderRun's table path for pixels still showing the ground; the second
  // has a background colour that differs from the ground, so its edges there go through Blend.
  // Both must round alike.
  const auto onItsGround = draw(ground);
  const auto elsewhere = draw(RGB(0, 65, 0));
  int blended = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 120; ++x) {
      ASSERT_EQ(onItsGround->At(x, y), elsewhere->At(x, y)) << x << ", " << y;
      const COLORREF c = onItsGround->At(x, y);
      // Guards against an empty success: two blank canvases, or two with solid ink only, would
      // also compare equal.
      if (c != ground && c != RGB(20, 40, 160)) ++blended;
    }
  }
  EXPECT_GT(blended, 20) << "the edges are blended, not plain ink";
}

TEST(TextOutTest, OpaqueRectangleAndClipping) {
  FontCanvas canvas(60, 20, 14);
  SetBkColor(canvas.dc(), RGB(0, 0, 127));
  RECT r{10, 2, 30, 18};
  ExtTextOut(canvas.dc(), 0, 2, ETO_OPAQUE | ETO_CLIPPED, &r, u"Wide text here", 14, nullptr);
  // The text starts ten pixels left of r, so without clipping its cell would widen these bounds.
  EXPECT_EQ(canvas.InkBounds(kWhite), r);
  // The text cell covers rows 2 to 15. Row 17 can only have been coloured by the ETO_OPAQUE fill
  // of r.
  EXPECT_EQ(canvas.At(10, 17), RGB(0, 0, 127));
}

TEST(DrawTextTest, AlignmentAndVerticalCentring) {
  struct Case {
    const char* name;
    UINT format;
    int expectedLeft;  // of the text's cell; -1: centred
  };
  // The last value is a code rather than a coordinate when negative: -1 is turned into a centred
  // left edge below and -2 into one flush with the right side.
  const Case cases[] = {
      {"left", DT_LEFT, 0},
      {"right", DT_RIGHT, -2},
      {"centre", DT_CENTER, -1},
  };
  for (const Case& c : cases) {
    FontCanvas canvas(120, 40, 14);
    SetBkColor(canvas.dc(), RGB(155, 255, 155));
    RECT r{10, 5, 110, 35};
    const int result =
        DrawText(canvas.dc(), u"Back", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER);
    const SIZE size = GetTextExtent(canvas.dc(), u"Back");
    int left = 10;
    if (c.expectedLeft == -1) left = 10 + (100 - size.cx) / 2;
    if (c.expectedLeft == -2) left = 110 - size.cx;
    // The cell's top is 5 + 8 = 13, and DrawText returns 13 + 14 - 5 = 22. Without DT_VCENTER it
    // would return the plain text height, 14.
    const int top = 5 + (30 - 14) / 2;
    EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{left, top, left + size.cx, top + 14})) << c.name;
    EXPECT_EQ(result, top + 14 - 5) << c.name;  // offset to the bottom of the text
  }
}

TEST(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
  FontCanvas canvas(200, 100, 14);
  // The rectangle may start with no height: DT_CALCRECT sets the bottom to 5 + 14 = 19.
  RECT single{5, 5, 200, 5};
  EXPECT_EQ(DrawText(canvas.dc(), u"Hello world", -1, &single, DT_CALCRECT | DT_SINGLELINE), 14);
  EXPECT_EQ(single, (RECT{5, 5, 5 + GetTextExtent(canvas.dc(), u"Hello world").cx, 19}));

  const int hello = GetTextExtent(canvas.dc(), u"Hello").cx;
  // One word fits and two do not. Whether or not the space fits in the spare 5 pixels, it is
  // trimmed at the break, so the widest line is exactly one "Hello".
  RECT wrapped{0, 0, hello + 5, 0};
  EXPECT_EQ(DrawText(canvas.dc(), u"Hello Hello Hello", -1, &wrapped, DT_CALCRECT | DT_WORDBREAK),
            3 * 14);
  EXPECT_EQ(wrapped.right, hello);
  EXPECT_EQ(wrapped.bottom, 3 * 14);

  RECT lines{0, 0, 200, 0};
  // CR LF must count as one break; taken as two it would add an empty line and give 4 * 14.
  EXPECT_EQ(DrawText(canvas.dc(), u"one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * 14);
  RECT empty{0, 0, 50, 0};
  EXPECT_EQ(DrawText(canvas.dc(), u"", 0, &empty, DT_CALCRECT | DT_SINGLELINE), 14);
  EXPECT_EQ(empty.right, 0);
  EXPECT_EQ(canvas.InkBounds(kWhite), (RECT{}));
}

TEST(DrawTextTest, WordBreakWrapsAtSpacesAndSplitsOverlongWords) {
  FontCanvas canvas(200, 100, 14, FW_BOLD);
  const int width = GetTextExtent(canvas.dc(), u"accumulated").cx;
  const int wider = std::max(width, GetTextExtent(canvas.dc(), u"depreciation").cx);
  // Two words that do not fit side by side: one a line, centred.
  RECT r{0, 0, wider + 5, 100};
  EXPECT_EQ(DrawText(canvas.dc(), u"accumulated depreciation", -1, &r,
                     DT_CENTER | DT_WORDBREAK | DT_NOPREFIX),
            2 * 14);
  // Ink on both lines, and no third line.
  const RECT ink = canvas.InkBounds(kWhite);
  EXPECT_LT(ink.top, 5);
  EXPECT_GT(ink.bottom, 14 + 10);
  EXPECT_LE(ink.bottom, 28 + 2);  // descenders may reach just below the cell
  // Even the wider word leaves 5 spare pixels, so centring moves its line right by 5 / 2 = 2.
  EXPECT_GT(ink.left, 0);         // centred
  // A single word wider than the rectangle is broken, not lost.
  RECT narrow{0, 0, width / 2, 0};
  // Two lines would need a character boundary exactly at half the width. The breaks fall between
  // characters, so a remainder spills onto a third line.
  EXPECT_EQ(DrawText(canvas.dc(), u"accumulated", -1, &narrow, DT_CALCRECT | DT_WORDBREAK),
            3 * 14);
  EXPECT_LE(narrow.right, width / 2);
}

TEST(DrawTextTest, PrefixProcessing) {
  FontCanvas canvas(100, 20, 14);
  RECT calc{0, 0, 100, 0};
  DrawText(canvas.dc(), u"&File", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  // GetTextExtent treats "&" as an ordinary character, so the expected strings are written as they
  // should appear after prefix processing.
  EXPECT_EQ(calc.right, GetTextExtent(canvas.dc(), u"File").cx);
  calc = RECT{0, 0, 100, 0};
  DrawText(canvas.dc(), u"AT&&T", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.right, GetTextExtent(canvas.dc(), u"AT&T").cx);
  calc = RECT{0, 0, 100, 0};
  DrawText(canvas.dc(), u"S&P", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(calc.right, GetTextExtent(canvas.dc(), u"S&P").cx);

  // The prefixed letter is underlined: a solid row below the baseline, as wide
  // as the F, and nothing under the rest.
  SetBkMode(canvas.dc(), TRANSPARENT);
  RECT r{0, 0, 100, 20};
  DrawText(canvas.dc(), u"&File", -1, &r, DT_SINGLELINE);
  TEXTMETRIC tm;
  GetTextMetrics(canvas.dc(), &tm);
  const int f = GetTextExtent(canvas.dc(), u"F").cx;
  int underlineRow = -1;
  // The text is drawn from row 0, so the baseline is at tmAscent and the search covers only the
  // descent rows.
  for (int y = tm.tmAscent; y < tm.tmHeight && underlineRow < 0; ++y) {
    bool full = true;
    // An exact match works because underline bars are filled with the plain text colour, without
    // the blending that glyph edges get.
    for (int x = 0; x < f; ++x) full &= canvas.At(x, y) == kBlack;
    if (full) underlineRow = y;
  }
  ASSERT_GE(underlineRow, tm.tmAscent);
  // The "i" that follows has no ink below the baseline, so black here would mean the underline ran
  // on past the F.
  EXPECT_NE(canvas.At(f + 1, underlineRow), kBlack);
}

TEST(DrawTextTest, ClipsToTheRectangleUnlessNoClip) {
  FontCanvas canvas(100, 20, 14);
  RECT r{0, 0, 20, 20};
  DrawText(canvas.dc(), u"abandonment", -1, &r, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_LE(canvas.InkBounds(kWhite).right, 20);
  // Shows that the text was clipped rather than left out.
  EXPECT_GT(canvas.InkBounds(kWhite).right, 10);
  RECT loose{0, 0, 20, 20};
  // A coloured cell makes the bounds reach the full advance width; glyph ink alone could end short
  // of it.
  SetBkColor(canvas.dc(), RGB(0, 0, 127));
  DrawText(canvas.dc(), u"abandonment", -1, &loose, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GE(canvas.InkBounds(kWhite).right, GetTextExtent(canvas.dc(), u"abandonment").cx);
}

TEST(DrawTextTest, WindowOriginTabsAndUnderlinedFonts) {
  // A context whose logical (0, 0) is at (30, 10) on the surface.
  Surface screen(100, 40);
  screen.Fill(kWhite);
  // The surface is declared before the context that draws on it and so outlives it.
  HDC dc = CreateSurfaceDC(&screen, POINT{30, 10}, Region(RECT{30, 10, 100, 40}));
  HFONT underlined = CreateFont(u"Tahoma", 14, FW_NORMAL, false, true);
  HFONT old = SelectObject(dc, underlined);
  SetBkColor(dc, RGB(0, 0, 127));
  RECT r{0, 0, 70, 30};
  DrawText(dc, u"ab", -1, &r, DT_SINGLELINE);
  const SIZE ab = GetTextExtent(dc, u"ab");
  EXPECT_EQ(screen.Pixel(30, 10), RGB(0, 0, 127));
  EXPECT_EQ(screen.Pixel(29, 10), kWhite);
  // The cell's right edge is exclusive, so the first column after the text stays untouched.
  EXPECT_EQ(screen.Pixel(30 + ab.cx, 10), kWhite);
  // The font's underline runs under the whole text, below the baseline.
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmUnderlined, 1);
  int underlineRows = 0;
  for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y) {
    bool full = true;
    for (int x = 30; x < 30 + ab.cx; ++x) full &= screen.Pixel(x, y) == kBlack;
    underlineRows += full;
  }
  EXPECT_GE(underlineRows, 1);

  // Tabs: nothing without DT_EXPANDTABS, the next 8-average-width stop with it.
  RECT calc{0, 0, 200, 0};
  DrawText(dc, u"a\tb", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(calc.right, ab.cx);
  calc = RECT{0, 0, 200, 0};
  DrawText(dc, u"a\tb", -1, &calc, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  // The tab fills up whatever "a" leaves of the stop, so "b" starts right at the stop. With an
  // average width of 6 and an "a" of 7, the stop is 48, the tab advances 48 - 7 = 41 and "b"
  // starts at 48.
  EXPECT_EQ(calc.right, 8 * tm.tmAveCharWidth + GetTextExtent(dc, u"b").cx);
  SelectObject(dc, old);
  DeleteObject(underlined);
  DeleteDC(dc);
}

}  // namespace

// A face that has seen more glyphs than its cache holds starts again and
// still renders every glyph as before.
TEST(FontTest, GlyphCacheStaysBoundedAndCorrect) {
  std::shared_ptr<FontFace> face = FontFace::Get(kRegularFontFile, 14, false, false);
  ASSERT_TRUE(face);
  // The glyph and its image are copied, because references into the cache need not survive its
  // starting again.
  const FontFace::Glyph a = face->GlyphFor(U'a');
  const std::vector<uint8_t> image(face->Image(a), face->Image(a) + a.width * a.rows);
  // Twice as many distinct characters as the cache holds, with the bound checked after each one
  // rather than just at the end.
  for (char32_t c = 0x4E00; c < 0x4E00 + 2 * FontFace::kMaxCachedGlyphs; ++c) {
    (void)face->GlyphFor(c);
    ASSERT_LE(face->CachedGlyphs(), FontFace::kMaxCachedGlyphs);
  }
  const FontFace::Glyph again = face->GlyphFor(U'a');
  EXPECT_EQ(again.advance, a.advance);
  // Must stop the test on a mismatch, since the comparison below reads as many bytes from the new
  // image as the old one had.
  ASSERT_EQ(again.width * again.rows, a.width * a.rows);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), face->Image(again)));
}

// IPA letters, which Tahoma lacks, are drawn from the fallback face at the
// same size; a character neither face has stays the missing-glyph box.
TEST(FontTest, CharactersTheFaceLacksComeFromTheFallbackFace) {
  std::shared_ptr<FontFace> tahoma = FontFace::Get(kRegularFontFile, 14, false, false);
  std::shared_ptr<FontFace> dejavu = FontFace::Get(kFallbackRegularFontFile, 14, false, false);
  ASSERT_TRUE(tahoma && dejavu);
  auto image = [](const std::shared_ptr<FontFace>& face, char32_t code) {
    const FontFace::Glyph g = face->GlyphFor(code);
    return std::vector<uint8_t>(face->Image(g), face->Image(g) + g.width * g.rows);
  };
  // A private-use code point that stands for a character neither face has, which gives the box to
  // compare against.
  const std::vector<uint8_t> box = image(tahoma, 0x10FFFD);
  for (char32_t ipa : {U'\u0252', U'\u02C8', U'\u0259'}) {
    EXPECT_NE(image(tahoma, ipa), box) << static_cast<uint32_t>(ipa);
    // Differing from the box would also be true of a wrong glyph, so the image must equal the one
    // the fallback face renders itself. The advance is compared too, because measuring depends on
    // it.
    EXPECT_EQ(image(tahoma, ipa), image(dejavu, ipa)) << static_cast<uint32_t>(ipa);
    EXPECT_EQ(tahoma->Advance(ipa), dejavu->Advance(ipa));
  }
}
