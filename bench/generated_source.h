#pragma once
// A made-up dictionary of any size for benchmarks: pronounceable headwords
// in collation-neutral random order and definitions of a chosen mean length
// with a little markup. The same count, mean and seed give the same entries.

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/engine/dictionary_encoder.h"

namespace bench_source {

inline const char* const kSyllables[] = {
    "an", "ba", "cor", "de", "fi", "gen", "in", "lo", "mar", "ne", "or", "pre", "qui", "ra",
    "sto", "tu", "ven", "ex", "al", "com", "di", "vi", "end", "ser", "ta", "pa", "li", "qui",
    "bon", "sha", "re", "yi", "eld", "cap", "it", "tal", "fu", "tur", "es", "op", "tion"};

inline std::string Word(std::mt19937& random) {
  std::string w;
  int syllables = 1 + static_cast<int>(random() % 4);
  for (int k = 0; k < syllables; ++k) w += kSyllables[random() % std::size(kSyllables)];
  return w;
}

inline std::string Headword(std::mt19937& random) {
  std::string h = Word(random);
  int shape = static_cast<int>(random() % 20);
  if (shape == 0) h[0] = static_cast<char>(h[0] - 'a' + 'A');
  if (shape == 1) h += "-" + Word(random);
  if (shape >= 2 && shape <= 6) h += " " + Word(random);
  if (shape == 7) h += " " + Word(random) + " " + Word(random);
  return h;
}

inline std::string Definition(std::mt19937& random, int meanBytes) {
  const int target = meanBytes / 2 + static_cast<int>(random() % (meanBytes + 1));
  std::string d;
  while (static_cast<int>(d.size()) < target) {
    int kind = static_cast<int>(random() % 40);
    if (kind == 0) {
      d += "<br>";
    } else if (kind == 1) {
      d += "<i>" + Word(random) + "</i> ";
    } else if (kind == 2) {
      d += "&#" + std::to_string(100 + random() % 50) + "; ";
    } else {
      d += Word(random) + " ";
    }
  }
  return d;
}

// count entries with distinct headwords, definitions of about meanBytes.
inline std::vector<DictionaryEntry> MakeEntries(int count, int meanBytes, unsigned seed = 1) {
  std::mt19937 random(seed);
  std::set<std::string> seen;
  std::vector<DictionaryEntry> entries;
  entries.reserve(count);
  while (static_cast<int>(entries.size()) < count) {
    std::string h = Headword(random);
    if (!seen.insert(h).second) continue;
    entries.push_back({h, Definition(random, meanBytes), ""});
  }
  return entries;
}

}  // namespace bench_source
