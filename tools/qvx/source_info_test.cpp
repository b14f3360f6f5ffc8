// Header strings from what a source says about itself.

#include "tools/qvx/source_info.h"

#include <gtest/gtest.h>

namespace {

// Covers the cleaning of dictd entries: the repeated entry name and the indentation go, wrapped
// lines are joined, and the address ends the about text as its own paragraph.
TEST(SourceInfo, FromDictdDatabaseEntries) {
  const std::map<std::string, std::string> entries = {
      {"00-database-short", "00-database-short\n     WordNet (r) 3.0 (2006)\n"},
      {"00-database-info",
       "00-database-info\nThe original data is available from a\nserver under a licence.\n\n"
       "WordNet 3.0 Copyright 2006 by Princeton\nUniversity.  All rights reserved.\n"},
      {"00-database-url", "00-database-url\nftp://example.org/wordnet\n"}};
  qvx::SourceInfo info = qvx::DictdSourceInfo(entries);
  EXPECT_EQ(info.title, "WordNet (r) 3.0 (2006)");
  EXPECT_EQ(info.about,
            "The original data is available from a server under a licence.\n\n"
            "WordNet 3.0 Copyright 2006 by Princeton University. All rights reserved.\n\n"
            "ftp://example.org/wordnet");
  EXPECT_EQ(info.rights, "&copy; WordNet 3.0 Copyright 2006 by Princeton University.");

  BuildOptions options;
  qvx::ApplySourceInfo(info, "", &options);
  EXPECT_EQ(options.title, "WordNet (r) 3.0 (2006)");
  EXPECT_EQ(options.name, "WordNet (r) 3.0 (2006)");
  EXPECT_EQ(options.rights.substr(0, 6), "&copy;");
  // Applied to the same options again, so the user's title must replace both the title and the
  // name already set.
  qvx::ApplySourceInfo(info, "My WordNet", &options);
  EXPECT_EQ(options.title, "My WordNet");
  EXPECT_EQ(options.name, "My WordNet");
}

// Covers StarDict values: tags dropped, "<br>" kept as a line break and "&amp;" decoded in the
// about text.
TEST(SourceInfo, FromAStardictIfo) {
  qvx::SourceInfo info = qvx::StardictSourceInfo(
      "Sample", "A <b>sample</b> dictionary.<br>Version 4.4.7 &amp; more.", "GPL, 2020 A. Author",
      "http://example.org");
  EXPECT_EQ(info.title, "Sample");
  EXPECT_EQ(info.about, "A sample dictionary.\nVersion 4.4.7 & more.\n\nhttp://example.org");
  EXPECT_EQ(info.rights, "&copy; GPL, 2020 A. Author");
  // Without a copyright, a sentence of the description that gives one.
  info = qvx::StardictSourceInfo("S", "Made by hand. Released to the public domain.", "", "");
  EXPECT_EQ(info.rights, "&copy; Released to the public domain.");
  info = qvx::StardictSourceInfo("S", "Nothing to say.", "", "");
  // No sentence gives rights, so the string is empty, without even the sign.
  EXPECT_EQ(info.rights, "");
}

// Covers the three limits: about, name and rights.
TEST(SourceInfo, LongTextIsCutOnABoundary) {
  std::string info = "00-database-info\n";
  for (int k = 0; k < 200; ++k) info += "Sentence number " + std::to_string(k) + " is here.\n";
  qvx::SourceInfo s = qvx::DictdSourceInfo({{"00-database-info", info}});
  EXPECT_LE(s.about.size(), qvx::kAboutBytes);
  // The sentences form one long paragraph, so Cut falls back to a sentence end: the text stops
  // after number 42, at 1193 bytes, as the next would end past 1200.
  EXPECT_EQ(s.about.back(), '.');
  // The title is 50 bytes and byte 49 is the second half of the last character, so that character
  // goes whole and 48 bytes are left.
  EXPECT_EQ(qvx::NameFromTitle(std::string(48, 'a') + "\xC3\xA9"), std::string(48, 'a'));
  // A leading "Copyright (C)" is what the sign says; a long one is cut at a word.
  qvx::SourceInfo cut = qvx::DictdSourceInfo(
      {{"00-database-info", "Copyright (C) 1995 A. Author <a@b.c>, " + std::string(150, 'x') + " end"},
       {"00-database-short", "Short"}});
  // The run of 150 letters passes the limit, so the last usable space is the one after the comma.
  EXPECT_EQ(cut.rights, "&copy; 1995 A. Author &lt;a@b.c&gt;,\xE2\x80\xA6");
  // The lead words are removed from rights only; about keeps them.
  EXPECT_EQ(cut.about.substr(0, 9), "Copyright");
}

}  // namespace
