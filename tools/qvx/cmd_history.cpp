// qvx history FILE: a search history file in readable form.

#include <cstdio>
#include <string>

#include "app/engine/history_store.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"

namespace {

int RunHistory(const Command& self, const CommandArgs& args) {
  if (args.texts.size() != 1) return UsageError(self);
  const std::string& path = args.texts[0];
  HistoryStore history;
  switch (history.Load(FromUtf8(path))) {
    case HistoryStore::kLoaded:
      break;
    case HistoryStore::kNoFile:
      return Failure(path + ": no such file or not readable");
    case HistoryStore::kForeign:
      return Failure(path + ": not a history file (signature or version)");
    case HistoryStore::kInconsistent:
      return Failure(path + ": damaged history file (head, tail, cursor and count disagree)");
  }
  std::string out;
  out += "head: " + std::to_string(history.Head()) + "\n";
  out += "tail: " + std::to_string(history.Tail()) + "\n";
  out += "cursor: " + std::to_string(history.Cursor()) + "\n";
  out += "count: " + std::to_string(history.Count()) + "\n";
  // Oldest first: logical position, slot, entry index, text.
  for (int32_t p = 0; p < history.Count(); ++p) {
    const int slot = (history.Head() + p) % kHistorySlots;
    char line[64];
    std::snprintf(line, sizeof line, "%2d  slot %2d  entry %-7d  ", static_cast<int>(p), slot,
                  static_cast<int>(history.SlotAt(slot).entry));
    out += line;
    out += ToUtf8(history.SlotAt(slot).text);
    out += '\n';
  }
  WriteOut(out);
  return kExitOk;
}

const CommandRegistrar kRegistrar({"history", "FILE",
                                   "Prints a search history file: head, tail, cursor and count, "
                                   "then one line\nper entry, oldest first: position, slot, entry "
                                   "index and headword text.",
                                   {},
                                   &RunHistory});

}  // namespace
