// qvx history FILE: a search history file in readable form.

#include <cstdio>
#include <memory>
#include <string>

#include "app/engine/history_store.h"
#include "platform/sys/file_system.h"
#include "platform/sys/little_endian.h"
#include "tools/qvx/command.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

// The first bytes of a history file, read again to say what a refused file
// holds.
struct FileHead {
  // The size of the whole file, which may be less or more than the 24 bytes kept below.
  int64_t length = 0;
  // Six little-endian int32 values: signature at 0, version at 4, head at 8, tail at 12, cursor at
  // 16 and count at 20. Bytes that a short file lacks stay zero.
  uint8_t bytes[24] = {};
};

bool ReadHead(const std::u16string& path, FileHead* head) {
  std::unique_ptr<ReadFile> file = CurrentFileSystem().OpenRead(path);
  if (!file) return false;
  head->length = file->Length();
  // A file shorter than 24 bytes is still accepted, because its length and few bytes are what the
  // refusal has to describe.
  return head->length >= 0 && ReadFully(*file, head->bytes, sizeof head->bytes) >= 0;
}

std::string Hex(uint32_t value) {
  char text[16];
  // Pads to eight digits, so 255 gives 0x000000FF; with the NUL that takes 11 of the 16
  // characters.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// The one-line reason a history file was refused, naming the check it failed.
std::string Refusal(HistoryStore::LoadResult result, const std::u16string& path) {
  FileHead head;
  // The file is opened a second time here, so it may have become unreadable since Load; that gets
  // the same reason as a missing file.
  if (result == HistoryStore::kNoFile || !ReadHead(path, &head)) {
    return "no such file or not readable";
  }
  const std::string length = std::to_string(head.length);
  const uint8_t* b = head.bytes;
  switch (result) {
    case HistoryStore::kForeign:
      // With under four bytes there is no whole signature, and printing one would show the zero
      // fill as if it came from the file.
      if (head.length < 4) return "not a history file (" + length + " bytes, no signature)";
      return "not a history file (signature " + Hex(static_cast<uint32_t>(GetInt32(b))) +
             ", not " + Hex(kHistorySignature) + ")";
    case HistoryStore::kOtherVersion:
      return "history file version " + std::to_string(GetInt32(b + 4)) +
             " is not supported (only " + std::to_string(kHistoryVersion) + ")";
    case HistoryStore::kWrongSize:
      return "damaged history file (" + length + " bytes, not " +
             std::to_string(kHistoryFileBytes) + ")";
    case HistoryStore::kInconsistent:
      return "damaged history file (head " + std::to_string(GetInt32(b + 8)) + ", tail " +
             std::to_string(GetInt32(b + 12)) + ", cursor " + std::to_string(GetInt32(b + 16)) +
             " and count " + std::to_string(GetInt32(b + 20)) + " do not describe a ring)";
    default:
      return "not a history file";
  }
}

int RunHistory(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE"})) return bad;
  const std::string& path = args.texts[0];
  HistoryStore history;
  const std::u16string hostPath = PathFromHost(path);
  const HistoryStore::LoadResult loaded = history.Load(hostPath);
  // The ring accessors below are used just after a successful load; any other result ends here
  // with its reason.
  if (loaded != HistoryStore::kLoaded) return Failure(path + ": " + Refusal(loaded, hostPath));
  std::string out;
  out += "head: " + std::to_string(history.Head()) + "\n";
  out += "tail: " + std::to_string(history.Tail()) + "\n";
  out += "cursor: " + std::to_string(history.Cursor()) + "\n";
  out += "count: " + std::to_string(history.Count()) + "\n";
  // Oldest first: logical position, slot, entry index, text.
  for (int32_t p = 0; p < history.Count(); ++p) {
    // Logical position 0 is the slot at head, and the remainder wraps the rest around: with head
    // at the last slot, position 1 falls on slot 0.
    const int slot = (history.Head() + p) % kHistorySlots;
    // Holds the numeric columns alone, at most 50 characters even with three 11-character
    // integers. The headword is appended to the string separately, so its length does not matter
    // here.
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
                                   "Prints a search history file (fn_history): its ring fields, then its "
     "entries.\n"
     "The ring fields are head, tail, cursor and count; each entry follows on a "
     "line of its own, oldest first, with its position, slot, entry index and "
     "headword text.",
                                   {},
                                   &RunHistory});

}  // namespace
}  // namespace qvx
