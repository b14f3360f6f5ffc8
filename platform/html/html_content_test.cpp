/*
 * Feeds small HTML snippets to BuildPageContent and checks the page it makes: the visible text,
 * the style at an offset, the pictures and the gaps between blocks. LimitNesting is called
 * directly on source strings, while CopiedText and WordAt work on a page already built. Offsets in
 * the expectations count UTF-16 units of the built text, not bytes of the HTML, so tags and
 * collapsed spaces have no offsets. The tests share no state and need no window.
 */
#include "platform/html/html_content.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a fresh page and keeps just its text, for tests that don't look at styles, pictures or
// gaps.
std::u16string TextOf(const std::string& html) {
  PageContent c;
  BuildPageContent(html, &c);
  return c.text;
}

struct TextCase {
  const char* name;
  const char* html;
  std::u16string text;
};

TEST(HtmlContent, ShowsTheTextBrowsersShow) {
  // A literal such as "\x7F" "b" is written in two parts because a hex escape takes in all the hex
  // digits after it, and b is one. In the malformed case 0xC3 announces a second byte but '('
  // can't be one, so a single U+FFFD appears and the '(' is kept. An object character typed in the
  // source becomes U+FFFD, which leaves U+FFFC in the text to mean a picture.
  const TextCase cases[] = {
      {"whitespace collapses", "<body>  a \n\t b  </body>", u"a b"},
      {"br ends a line", "a<br>b", u"a\nb"},
      {"two br make an empty line", "a<br><br>b", u"a\n\nb"},
      {"no space at a line's edges", "a <br> b", u"a\nb"},
      {"a heading is a block", "<h3>Word</h3>text", u"Word\ntext"},
      {"the head is not shown",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">"
       "<title>Detail</title></head><body>x</body></html>",
       u"x"},
      {"references", "a &amp; b &#169; &#x263A; &lt;", u"a & b \u00A9 \u263A <"},
      {"a stray '<' is text", "x < y <3", u"x < y <3"},
      {"unclosed tags keep their text", "<b>unclosed <i>tags", u"unclosed tags"},
      {"an unknown tag shows its content", "<zork>in</zork>side", u"inside"},
      {"scripts are not shown", "<script>no()</script>yes", u"yes"},
      {"pre keeps spaces and lines", "<pre>a  b\nc</pre>", u"a  b\nc"},
      {"list items get bullets", "<ul><li>one<li>two</ul>", u"\u2022 one\n\u2022 two"},
      {"ordered items get numbers", "<ol><li>one<li>two</ol>", u"1. one\n2. two"},
      {"a picture is one object", "a<img src=\"x\">b", u"a\uFFFCb"},
      {"an object character in the text is not a picture", "a\xEF\xBF\xBC" "b",
       u"a\uFFFDb"},
      {"malformed UTF-8", "a\xC3(b", u"a\uFFFD(b"},
      {"control characters are dropped", "a\x01\x7F" "b", u"ab"},
      {"a trailing break is dropped", "a<br><br>", u"a"},
      {"cells are spaced", "<table><tr><td>a</td><td>b</td></tr></table>", u"a b"},
      {"characters outside the first plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(TextOf(c.html), c.text) << c.name;
}

TEST(HtmlContent, TagsSetTheStyleOfTheirText) {
  PageContent c;
  BuildPageContent(
      "n<b>B</b><i>I</i><u>U</u><s>S</s><font size=\"2\" color=\"#ff0000\">F</font>"
      "<sup>P</sup><sub>D</sub><h3>H</h3><font size=+2 color=navy>L</font>",
      &c);
  ASSERT_EQ(c.text, u"nBIUSFPD\nH\nL");
  // StyleAt gives an index into styles, not a style. In "nBIUSFPD\nH\nL" the line breaks take
  // offsets 8 and 10, so H is at 9 and L at 11.
  auto at = [&](uint32_t k) { return c.styles[c.StyleAt(k)]; };
  EXPECT_EQ(at(0), TextStyle{});
  EXPECT_TRUE(at(1).bold && !at(1).italic);
  EXPECT_TRUE(at(2).italic && !at(2).bold);
  EXPECT_TRUE(at(3).underline);
  EXPECT_TRUE(at(4).strike);
  EXPECT_LT(at(5).scale, 100);
  EXPECT_EQ(at(5).color, RGB(255, 0, 0));
  EXPECT_GT(at(6).raise, 0);
  EXPECT_LT(at(6).scale, 100);
  EXPECT_LT(at(7).raise, 0);
  EXPECT_TRUE(at(9).bold);
  EXPECT_GT(at(9).scale, 100);
  EXPECT_GT(at(11).scale, 100);
  EXPECT_EQ(at(11).color, RGB(0, 0, 128));
}

TEST(HtmlContent, PicturesKeepTheirSourceAndSize) {
  PageContent c;
  BuildPageContent(
      "/<img src=\"file://\\d\\pr_img\\716.bmp\" valign=\"absmiddle\">x"
      "<img width=20 height=\"7px\">/",
      &c);
  ASSERT_EQ(c.text, u"/\uFFFCx\uFFFC/");
  // Must hold before the pictures are indexed below. Their offsets are the places of the two
  // U+FFFC in the text, 1 and 3.
  ASSERT_EQ(c.images.size(), 2u);
  EXPECT_EQ(c.images[0].offset, 1u);
  EXPECT_EQ(c.images[0].src, "file://\\d\\pr_img\\716.bmp");
  EXPECT_EQ(c.images[1].offset, 3u);
  EXPECT_EQ(c.images[1].src, "");
  EXPECT_EQ(c.images[1].width, 20);
  EXPECT_EQ(c.images[1].height, 7);
}

TEST(HtmlContent, BlocksLeaveSpaceBetweenThemButNotAtThePageTop) {
  PageContent c;
  BuildPageContent("<h3>Word</h3>body<p>para</p>end", &c);
  ASSERT_EQ(c.text, u"Word\nbody\npara\nend");
  // Three gaps and not four: the heading also starts a block, but it stands at offset 0 and gets
  // none. "Word\n" is five units long, so body starts at 5, para at 10 and end at 15.
  ASSERT_EQ(c.gaps.size(), 3u);
  EXPECT_EQ(c.gaps[0].offset, 5u);   // below the heading
  EXPECT_EQ(c.gaps[1].offset, 10u);  // above the paragraph
  EXPECT_EQ(c.gaps[2].offset, 15u);  // below it
}

TEST(HtmlContent, DeepNestingIsCutBeforeParsing) {
  // Nesting this deep makes the parser crawl, and this pattern crashed it.
  std::string deep;
  // Makes 300,000 open elements with no end tag. The text after them has to survive even though
  // the nesting is cut.
  for (int i = 0; i < 100000; ++i) deep += "<i><b><u>";
  deep += "x";
  EXPECT_EQ(TextOf(deep), u"x");
  std::string divs;
  for (int i = 0; i < 100000; ++i) divs += "<div>";
  divs += "y";
  EXPECT_EQ(TextOf(divs), u"y");
}

TEST(HtmlContent, NestingWithinTheLimitIsLeftAlone) {
  const std::string page =
      "<html><head><title>T</title></head><body><h3>w</h3><b>a<i>b</i></b><br>"
      "<font size=\"2\"><i>E:</i> c &amp; d</font><img src=\"x\"><!-- <b> --></body></html>";
  // Compared byte for byte, so references, quotes, elements without an end tag and the tag inside
  // the comment must all come through unrewritten.
  EXPECT_EQ(LimitNesting(page, kMaxNesting), page);
  std::string nested;
  for (int i = 0; i < 5; ++i) nested += "<b>";
  nested += "x";
  for (int i = 0; i < 5; ++i) nested += "</b>";
  // With a limit of 3, two of the five start tags go and two end tags go with them, so the result
  // stays balanced.
  EXPECT_EQ(LimitNesting(nested, 3), "<b><b><b>x</b></b></b>");
}

TEST(HtmlContent, CopiedTextHasLineBreaksAsCrLfAndNoPictures) {
  PageContent c;
  BuildPageContent("<h3>gear</h3>/<img src=\"a\">g/ <i>noun</i><br>The ratio.", &c);
  EXPECT_EQ(CopiedText(c, 0, static_cast<uint32_t>(c.text.size())),
            u"gear\r\n/g/ noun\r\nThe ratio.");
  // Offsets 2 to 7 cover "ar", the line break, '/' and the picture at 6. The break grows to two
  // characters and the picture vanishes, so the copy's length differs from the range's.
  EXPECT_EQ(CopiedText(c, 2, 7), u"ar\r\n/");
  // An end beyond the text is cut to it.
  EXPECT_EQ(CopiedText(c, 5, 1000), u"/g/ noun\r\nThe ratio.");
}

TEST(HtmlContent, WordAtFindsTheWordUnderAnOffset) {
  struct Case {
    const char* name;
    const char* html;
    uint32_t offset;
    std::u16string word;
  };
  const Case cases[] = {
      {"inside a word", "the margin), and", 6, u"margin"},
      {"just after a word", "the margin), and", 10, u"margin"},
      {"an abbreviation keeps its full stop", "a U.S. law", 3, u"U.S."},
      {"a sentence's full stop is left", "the end. Next", 5, u"end"},
      {"hyphens join", "high-frequency trading", 2, u"high-frequency"},
      {"apostrophes join", "the fund's value", 6, u"fund's"},
      {"no word at a lone comma", "a , b", 2, u""},
      {"accented letters", "caf\xC3\xA9 au lait", 1, u"caf\u00E9"},
      {"styles do not split words", "<b>bo</b>ld", 1, u"bold"},
  };
  for (const Case& k : cases) {
    PageContent c;
    BuildPageContent(k.html, &c);
    // The value 99 lies beyond the end of these texts, so a WordAt that left start unset would
    // make substr throw instead of passing unnoticed. Where there is no word, start and end must
    // be equal.
    uint32_t start = 99, end = 99;
    WordAt(c, k.offset, &start, &end);
    EXPECT_EQ(c.text.substr(start, end - start), k.word) << k.name;
  }
}

}  // namespace
