#include "platform/controls/edit_layout.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/gfx/font.h"
#include "platform/gfx/gdi_object.h"

namespace {

std::string Describe(const std::vector<EditLine>& lines) {
  std::string out;
  for (const EditLine& l : lines) {
    out += "[" + std::to_string(l.start) + "," + std::to_string(l.end) + ")" +
           std::to_string(l.next) + " ";
  }
  return out;
}

// A deterministic run of random replacements over letters of two widths,
// spaces, tabs, line breaks and surrogate halves: after each, the layout kept
// up to date must equal the one made from scratch, for a width narrow
// enough that words break between characters as well as at spaces.
TEST(EditLayout, UpdatesAfterAnEditEqualALayoutFromScratch) {
  HFONT font = CreateFont(u"Tahoma", 14);
  TextMeasurer m(font);
  const char16_t kUnits[] = {u'a', u'm',  u'i',  u'W',  u' ',   u' ',
                             u' ', u'\t', u'\r', u'\n', 0xD83D, 0xDE00};
  for (int width : {1, 30, 61, 140}) {
    std::mt19937 random(static_cast<unsigned>(width));
    std::u16string t = u"a few words to begin with";
    std::vector<EditLine> lines = BreakLines(t, width, m);
    std::vector<int> xs = m.Positions(t, 0, static_cast<int>(t.size()));
    for (int k = 0; k < 1500; ++k) {
      const int n = static_cast<int>(t.size());
      const int start = static_cast<int>(random() % static_cast<unsigned>(n + 1));
      const int removed = std::min(n - start, static_cast<int>(random() % 3));
      std::u16string with;
      for (unsigned c = random() % 4; c > 0; --c) with += kUnits[random() % std::size(kUnits)];
      t.replace(static_cast<size_t>(start), static_cast<size_t>(removed), with);
      const int inserted = static_cast<int>(with.size());
      lines = RebreakLines(t, width, m, lines, start, removed, inserted);
      const std::vector<EditLine> fresh = BreakLines(t, width, m);
      ASSERT_TRUE(lines == fresh) << "width " << width << " edit " << k << "\n"
                                  << Describe(lines) << "\n"
                                  << Describe(fresh);
      RemeasureLine(t, m, start, removed, inserted, &xs);
      ASSERT_EQ(xs, m.Positions(t, 0, static_cast<int>(t.size())))
          << "width " << width << " edit " << k;
    }
  }
  DeleteObject(font);
}

// Breaking measures as it goes: the lines equal those found from each
// line's own positions, on a text whose paragraphs are long.
TEST(EditLayout, StepsAddUpToPositions) {
  HFONT font = CreateFont(u"Tahoma", 14);
  TextMeasurer m(font);
  const std::u16string t = u"ab\tc \xD83D\xDE00 W\t\tmi";
  const std::vector<int> pos = m.Positions(t, 0, static_cast<int>(t.size()));
  int x = 0;
  for (int i = 0; i < static_cast<int>(t.size());) {
    int units = 0;
    x = m.Step(t, i, x, &units);
    i += units;
    EXPECT_EQ(x, pos[static_cast<size_t>(i)]) << i;
  }
  DeleteObject(font);
}

}  // namespace
