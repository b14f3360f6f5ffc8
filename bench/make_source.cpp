// Writes a made-up TSV dictionary source to stdout:
//   make_source COUNT MEAN_DEFINITION_BYTES [SEED]

#include <cstdio>
#include <cstdlib>

#include "bench/generated_source.h"

// Turns a count, a mean definition size and an optional seed into generated entries and prints
// them as four # header lines, then one line per entry with a tab between headword and definition.
int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_source COUNT MEAN_DEFINITION_BYTES [SEED]\n");
    return 2;
  }
  const int count = std::atoi(argv[1]);
  const int mean = std::atoi(argv[2]);
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atoi(argv[3])) : 1;
  std::printf("#id: 1\n#name: Generated\n#title: Generated dictionary\n#rights: &#169; nobody\n");
  for (const DictionaryEntry& e : bench_source::MakeEntries(count, mean, seed)) {
    // Written by length, so a percent sign in the text is not taken as a format.
    std::fwrite(e.headword.data(), 1, e.headword.size(), stdout);
    std::fputc('\t', stdout);
    std::fwrite(e.definition.data(), 1, e.definition.size(), stdout);
    std::fputc('\n', stdout);
  }
  return 0;
}
