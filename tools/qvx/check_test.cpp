/*
 * Runs the checker over one small good dictionary and over copies damaged in one way each,
 * comparing the whole problem text. Sound() builds the good bytes in memory; the test reads the
 * table and block positions out of them, and each patch uses those positions to damage its own
 * copy. The expected messages are built from the same positions, so they follow the encoder's
 * layout.
 */
#include "tools/qvx/check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/engine/dictionary_encoder.h"
#include "platform/sys/little_endian.h"

namespace qvx {
namespace {

// Six entries in blocks of 3 headwords and 2 definitions.
std::vector<uint8_t> Sound() {
  BuildOptions options;
  options.title = "Title";
  // Six entries give 6 / 3 = 2 headword blocks and 6 / 2 = 3 definition blocks; the table
  // arithmetic and the expected counts in the test depend on these sizes.
  options.headwordsPerBlock = 3;
  options.definitionsPerBlock = 2;
  std::vector<DictionaryEntry> entries;
  for (const char* w : {"ant", "bee", "cat", "dog", "eel", "fox"}) {
    entries.push_back({w, std::string("the ") + w, ""});
  }
  return BuildDictionary(entries, options);
}

int32_t At(const std::vector<uint8_t>& b, size_t at) { return GetInt32(&b[at]); }
void Put(std::vector<uint8_t>* b, size_t at, int32_t v) { PutInt32(&(*b)[at], v); }

TEST(CheckDictionary, FindsTheFirstProblem) {
  const std::vector<uint8_t> good = Sound();
  // Stops here on an empty result, since the offset reads that follow index straight into the
  // vector.
  ASSERT_FALSE(good.empty());
  // The header's int32 at 64 is the index position. The entry count stands at p and the tables
  // start at p + 8, so the definition table is at p + 16 and the tables end at p + 28.
  const size_t p = static_cast<size_t>(At(good, 64));
  const size_t hwTable = p + 8;           // 2 elements
  const size_t dfTable = hwTable + 4 * 2;  // 3 elements
  const size_t hw1 = static_cast<size_t>(At(good, hwTable + 4));
  const size_t df0 = static_cast<size_t>(At(good, dfTable));
  const size_t df2 = static_cast<size_t>(At(good, dfTable + 8));
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>*)> patch;
    std::string problem;
  };
  // Count 5 leaves 5 - 3 = 2 entries for headword block 1, which still holds 3. Likewise, moving
  // df0 up by one leaves one byte between the headword stream's end and the definitions.
  const std::vector<Case> cases = {
      {"sound", [](auto*) {}, ""},
      {"cut after the tables", [&](auto* b) { b->resize(dfTable + 12 + 3); },
       "headword block 0: table element " + std::to_string(dfTable + 12) + " is not before the next at " +
           std::to_string(hw1)},
      {"cut inside the last definition block", [&](auto* b) { b->resize(b->size() - 6); },
       "definition block 2: definition stream ends before its final block"},
      {"cut before the checksum", [&](auto* b) { b->resize(b->size() - 2); },
       "definition stream: its checksum is cut off"},
      {"bytes after the end", [&](auto* b) { b->push_back(0); },
       "definition stream: 1 byte after its end"},
      {"checksum wrong", [&](auto* b) { b->back() ^= 1; },
       "definition stream: checksum does not match its text"},
      {"string block without its NUL", [&](auto* b) { (*b)[p - 1] = 'x'; },
       "the string block does not end with a NUL"},
      {"string offset past the block", [&](auto* b) { Put(b, 72 + 8, 1000); },
       "header string 3 at offset 1000 lies outside the string block"},
      {"count smaller than the blocks hold", [&](auto* b) { Put(b, p, 5); },
       "headword block 1: holds 3 entries; 2 expected"},
      {"tables out of order", [&](auto* b) { Put(b, dfTable + 4, static_cast<int32_t>(df2 + 1)); },
       "definition block 2: table element " + std::to_string(df2) +
           " is neither after the previous one nor an earlier block's"},
      {"block not ending with the marker", [&](auto* b) { Put(b, hwTable + 4, static_cast<int32_t>(hw1 + 1)); },
       "headword block 0: does not end with a full flush (00 00 FF FF before " +
           std::to_string(hw1 + 1) + ")"},
      {"headword stream not ending where the definitions begin",
       [&](auto* b) { Put(b, dfTable, static_cast<int32_t>(df0 + 1)); },
       "headword stream: 1 byte after its end"},
  };
  for (const auto& c : cases) {
    // A fresh copy keeps one case's damage out of the next.
    std::vector<uint8_t> bytes = good;
    c.patch(&bytes);
    CheckSummary summary;
    EXPECT_EQ(CheckDictionary(bytes, &summary), c.problem) << c.what;
    if (c.problem.empty()) {
      EXPECT_EQ(summary.count, 6) << c.what;
      EXPECT_EQ(summary.headwordBlocks, 2) << c.what;
      EXPECT_EQ(summary.definitionBlocks, 3) << c.what;
    }
  }
}

}  // namespace
}  // namespace qvx
