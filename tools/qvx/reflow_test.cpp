// Plain-text entries reflowed into paragraphs, with their references.

#include "tools/qvx/reflow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools/qvx/markup.h"

namespace {

using qvx::Reflow;
using qvx::ReflowOptions;

// Wrapped at about 40 columns, as the cases below are.
constexpr int kWidth = 40;

// Each row gives a headword, the raw text and the exact markup expected. The headword matters only
// where the first line repeats it, so "x" stands in the rows whose first line is unlike it.
TEST(Reflow, JoinsWrappedLinesAndKeepsTheBreaksTheTextMeans) {
  struct Case {
    const char* name;
    const char* headword;
    const char* in;
    const char* out;
  } cases[] = {
      {"wrapped lines join", "x",
       "a paragraph that was wrapped by hand at\nforty columns goes on here\n",
       "a paragraph that was wrapped by hand at forty columns goes on here"},
      {"a blank line parts paragraphs", "x",
       "the first paragraph was wrapped at the\nwidth\n\nthe second one",
       "the first paragraph was wrapped at the width<br>the second one"},
      {"an indented line begins a paragraph", "x",
       "flush text that was wrapped at forty ab\nflush text that goes on to the end.\n"
       "   an indented line begins the next one\nand it goes on flush",
       "flush text that was wrapped at forty ab flush text that goes on to the end.<br>"
       "an indented line begins the next one and it goes on flush"},
      {"senses and hanging indents (WordNet)", "dog",
       "dog\n    n 1: a member of the genus Canis that\n         has been domesticated\n"
       "    2: a dull unattractive unpleasant girl\n       or woman\n    v 1: go after",
       "n 1: a member of the genus Canis that has been domesticated<br>"
       "2: a dull unattractive unpleasant girl or woman<br>v 1: go after"},
      {"a heading line hangs over its text (GCIDE)", "Bank",
       "Bank \\Bank\\, n. [OE. banke; akin to E.\n   bench. See {Bench}.]\n"
       "   1. A mound, pile, or ridge of earth,\n      raised above the level.\n"
       "      [1913 Webster]\n   (a) The face of the coal.",
       "Bank \\Bank\\, n. [OE. banke; akin to E. bench. See <b>Bench</b>.]<br>"
       "1. A mound, pile, or ridge of earth, raised above the level.<br>[1913 Webster]<br>"
       "(a) The face of the coal."},
      {"a sub-entry hangs deeper than its first line (GCIDE)", "x",
       "   {In banc}, {In banco} (the ablative of\n      bancus), in full court, or with\n"
       "      full judicial authority.\n      [1913 Webster]",
       "<b>In banc</b>, <b>In banco</b> (the ablative of bancus), in full court, or with full "
       "judicial authority.<br>[1913 Webster]"},
      {"a deeper line between two shallower ones stands alone", "x",
       "   They cast up a bank against the city.\n                                 15.\n"
       "   [1913 Webster]",
       "They cast up a bank against the city.<br>15.<br>[1913 Webster]"},
      {"lists of short lines stay lines", "x",
       "- one\n- two\nalpha\nbeta\n* three", "- one<br>- two<br>alpha<br>beta<br>* three"},
      {"a table keeps its lines and columns", "x",
       "name     value\n----     -----\nab       1\n\nafter",
       "name\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0 value<br>"
       "----\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0 -----<br>"
       "ab\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0\xC2\xA0 1<br>after"},
      {"a first line that repeats the headword goes", "New York",
       "new york\n  the largest city", "the largest city"},
      {"a first line that says more stays", "bit",
       "bit /bIt/\nnoun", "bit /bIt/<br>noun"},
      {"a word broken at its hyphen joins whole", "x",
       "the andirons were far too hot; see dog-\niron", "the andirons were far too hot; see dog-iron"},
      {"references across a wrap, escapes", "x",
       "see also {give chase}, {Canis\nfamiliaris} & <tags> {unclosed",
       "see also <b>give chase</b>, <b>Canis familiaris</b> &amp; &lt;tags&gt; {unclosed"},
  };
  // The checks are EXPECTs, so a failing row does not hide the ones after it, and its name is
  // printed with the failure.
  for (const Case& c : cases) {
    ReflowOptions o;
    // The width is set by hand because one short text is too little for FillWidth to measure.
    o.fillWidth = kWidth;
    const std::string got = Reflow(c.in, c.headword, o);
    EXPECT_EQ(got, c.out) << c.name;
    // An exact match is not enough: the output must also pass as definition markup, which covers
    // the escaped &, < and > and the unclosed brace left as it was.
    std::vector<std::string> problems;
    EXPECT_TRUE(qvx::CheckMarkup(got, qvx::EntryPart::kDefinition, &problems)) << c.name;
  }
}

// With fillWidth left at its default no lines join, short or long. The indent before "Note" still
// goes, and the first line stays because it says more than the headword.
TEST(Reflow, WithoutAWidthKeepsEveryLine) {
  ReflowOptions o;
  EXPECT_EQ(Reflow("Hund /h\xCB\x88\xCA\x8Ant/\nmine car, tub\n   Note: coll.", "Hund", o),
            "Hund /h\xCB\x88\xCA\x8Ant/<br>mine car, tub<br>Note: coll.");
  // With references off the braces are plain characters and come through unchanged, where the
  // default would turn {m} into bold.
  o.braceReferences = false;
  EXPECT_EQ(Reflow("a {m} b", "x", o), "a {m} b");
}

TEST(FillWidth, IsTheWidthWrappedLinesReach) {
  std::vector<std::string> wrapped;
  // First lines run from 60 to 67 characters and second lines are 62, so the right edge is
  // slightly ragged as in real wrapped text. The result may therefore fall anywhere from 64 to 68.
  for (int k = 0; k < 30; ++k) {
    wrapped.push_back(std::string(60 + k % 8, 'a') + "\n" + std::string(62, 'b') + "\nend");
  }
  const int w = qvx::FillWidth(wrapped);
  EXPECT_GE(w, 64);
  EXPECT_LE(w, 68);
  // 0 is the answer for no width found, here because one text of two short lines proves nothing.
  EXPECT_EQ(qvx::FillWidth({"too\nfew"}), 0);
  // Lines of every length, one thing to a line: not wrapped.
  std::vector<std::string> byHand;
  // First lines grow from 10 to 97 characters and second lines from 5 to 34, so the lengths gather
  // at no common edge.
  for (int k = 0; k < 30; ++k) {
    byHand.push_back(std::string(10 + k * 3, 'a') + "\n" + std::string(5 + k, 'b') + "\nend");
  }
  EXPECT_EQ(qvx::FillWidth(byHand), 0);
}

TEST(ReflowQueue, HoldsTheSampleThenStreams) {
  std::vector<std::pair<int32_t, std::string>> got;
  // The sink's return value steers the queue: true goes on, false stops it.
  qvx::ReflowQueue queue(true, [&](int32_t k, std::string m) {
    got.emplace_back(k, std::move(m));
    return k != 99999;
  });
  // Wrapped at 60: the first kFillSample texts show it, the later ones are
  // reflowed with it as they come.
  const std::string wrapped = std::string(55, 'a') + " {b}\n" + std::string(20, 'c');
  // The first line is 59 characters long, near enough to the width for the next to join it with a
  // space. Getting this text back shows that the width was measured, not only that the texts
  // passed through.
  const std::string joined = std::string(55, 'a') + " <b>b</b> " + std::string(20, 'c');
  const int32_t n = static_cast<int32_t>(qvx::kFillSample) + 10;
  for (int32_t k = 0; k < n; ++k) {
    ASSERT_TRUE(queue.Add(k, wrapped, "x"));
    // Nothing comes out until the sample is full. The Add that fills it releases all the held
    // texts at once, so the count jumps from 0 to kFillSample, and after that each Add emits its
    // own text before it returns.
    EXPECT_EQ(got.size(), k + 1 < static_cast<int32_t>(qvx::kFillSample) ? 0u : static_cast<size_t>(k + 1));
  }
  ASSERT_TRUE(queue.Finish());
  ASSERT_EQ(got.size(), static_cast<size_t>(n));
  for (auto& [k, m] : got) EXPECT_EQ(m, joined) << k;
  // A few texts are reflowed on Finish; a refusal stops the queue.
  got.clear();
  qvx::ReflowQueue few(false, [&](int32_t k, std::string m) {
    got.emplace_back(k, std::move(m));
    return k != 2;
  });
  // These Adds succeed although key 2 will be refused, because the sink sees nothing before
  // Finish.
  for (int32_t k = 0; k < 4; ++k) EXPECT_TRUE(few.Add(k, "x\n{y}", "x"));
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(few.Finish());
  // Keys 0, 1 and 2 reached the sink, which records a text before refusing it; key 3 was never
  // offered.
  ASSERT_EQ(got.size(), 3u);
  // The line "x" repeats the headword and goes, and the braces stay because this queue was made
  // with false.
  EXPECT_EQ(got[1].second, "{y}");
  // A refusal is lasting: later Adds fail too.
  EXPECT_FALSE(few.Add(5, "z", "z"));
}

TEST(ReflowQueue, ThreadsEmitWhatOneDoesInOrder) {
  // Texts of many lengths and shapes, past the sample; the last refusal
  // stops the queue there.
  const int32_t n = static_cast<int32_t>(qvx::kFillSample) + 6000;
  // The key is written into each text, so a swapped or repeated result cannot pass for the right
  // one. Line lengths vary with k, every thirteenth second line is empty and every fifth text has
  // a further paragraph.
  auto text = [](int32_t k) {
    return std::string(30 + k % 41, 'a' + k % 26) + " {w" + std::to_string(k) + "}\n" +
           std::string(k % 13, 'c') + (k % 5 == 0 ? "\n\n1. a sense" : "");
  };
  // Passing -1 as refuseAt refuses nothing, since keys start at 0.
  auto run = [&](int threads, int32_t refuseAt) {
    std::vector<std::pair<int32_t, std::string>> got;
    qvx::ReflowQueue queue(true, [&](int32_t k, std::string m) {
      got.emplace_back(k, std::move(m));
      return k != refuseAt;
    }, threads);
    bool ok = true;
    for (int32_t k = 0; k < n && ok; ++k) ok = queue.Add(k, text(k), "w");
    // Finish stands first in the condition so that it runs even after a failed Add; the other way
    // round, && would skip it.
    ok = queue.Finish() && ok;
    // A refusal may show up in a later Add or only in Finish, so the two results are judged
    // together.
    EXPECT_EQ(ok, refuseAt < 0) << threads;
    return got;
  };
  const auto one = run(1, -1);
  ASSERT_EQ(one.size(), static_cast<size_t>(n));
  EXPECT_EQ(run(4, -1), one);
  // Key 7000 must be below n for the refusal to happen, so this needs kFillSample to be over 1000.
  const auto stopped = run(4, 7000);
  // The refused text is counted, as the sink stores it before it answers: keys 0 to 7000 make
  // 7001.
  ASSERT_EQ(stopped.size(), 7001u);
  EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), one.begin()));
}

}  // namespace
