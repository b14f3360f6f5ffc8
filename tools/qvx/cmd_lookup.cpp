// qvx lookup FILE WORD: a definition for people, or the headwords around
// where the word would stand.

#include <algorithm>
#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

constexpr int kNeighbours = 5;  // headwords shown on each side of a miss

// Line breaks of the plain text as the terminal's own.
std::string ForTerminal(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '\r' && p[1] == '\n') continue;
    out += *p;
  }
  return out;
}

int RunLookup(const Command& self, const CommandArgs& args) {
  if (args.texts.size() != 2) return UsageError(self);
  auto d = OpenDictionary(args.texts[0]);
  if (!d) return kExitFailure;
  HeadwordSearch search;
  search.Attach(d.get());
  bool exact = false;
  const int32_t index = search.Find(FromUtf8(args.texts[1]).c_str(), &exact);
  if (exact) {
    std::string out = ToUtf8(d->GetHeadwordText(index)) + "\n" +
                      ForTerminal(d->GetDefinitionText(index)) + "\n";
    WriteOut(out);
    return kExitOk;
  }
  std::string out = "\"" + args.texts[1] + "\" is not in the dictionary; nearest headwords:\n";
  // index may be the count itself, and the count as large as int32_t holds.
  const int64_t first = std::max<int64_t>(0, int64_t{index} - kNeighbours);
  const int64_t last = std::min<int64_t>(d->GetCount(), int64_t{index} + kNeighbours);
  for (int64_t i = first; i < last; ++i) {
    if (i == index) out += "  -> (" + args.texts[1] + " would stand here)\n";
    out += "  " + ToUtf8(d->GetHeadwordText(static_cast<int32_t>(i))) + "\n";
  }
  if (index >= d->GetCount()) out += "  -> (" + args.texts[1] + " would stand here)\n";
  WriteOut(out);
  return kExitOk;
}

const CommandRegistrar kRegistrar({"lookup", "FILE WORD",
                                   "Shows WORD's definition, or the headwords around where it would stand.",
                                   {},
                                   &RunLookup});

}  // namespace
}  // namespace qvx
