// qvx check FILE: verifies a whole dictionary file (check.h).

#include <string>
#include <vector>

#include "app/engine/dictionary_format.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/check.h"
#include "tools/qvx/command.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

int RunCheck(const Command& self, const CommandArgs& args) {
  if (int bad = ExpectArguments(self, args.texts, {"FILE"})) return bad;
  const std::string& path = args.texts[0];
  // The file system takes the converted path, while messages keep the path as the user typed it.
  auto file = CurrentFileSystem().OpenRead(PathFromHost(path));
  if (!file) return Failure(path + ": no such file or not readable");
  const int64_t length = file->Length();
  // Tested before the conversion to size_t, where a negative length would turn into a huge
  // allocation.
  if (length < 0 || length > kMaxFileBytes) return Failure(path + ": longer than 2 GiB");
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // The read must deliver exactly the length the buffer was sized for; a short read fails here
  // rather than being reported as a format problem.
  if (!file->Seek(0) || ReadFully(*file, bytes.data(), length) != length) {
    return Failure(path + ": read failed");
  }
  CheckSummary s;
  const std::string problem = CheckDictionary(bytes, &s);
  // An empty string means no problem, and just then are the summary's fields filled for the line
  // below.
  if (!problem.empty()) return Failure(path + ": " + problem);
  // Six entries with H = 3 and D = 2 read "sound: 6 entries, 2 headword blocks of 3, 3 definition
  // blocks of 2", then the file's length.
  WriteOut(path + ": sound: " + std::to_string(s.count) + " entries, " +
           std::to_string(s.headwordBlocks) + " headword blocks of " +
           std::to_string(s.headwordsPerBlock) + ", " + std::to_string(s.definitionBlocks) +
           " definition blocks of " + std::to_string(s.definitionsPerBlock) + ", " +
           std::to_string(length) + " bytes\n");
  return kExitOk;
}

const CommandRegistrar kRegistrar(
    {"check", "FILE",
     "Verifies a whole dictionary file: exit status 0 with a one-line summary, or "
     "1 naming the first problem.\n"
     "Checked are the header and its strings, the order of the block tables, "
     "every block inflated on its own to its number of entries within the "
     "reader's limits, and the ends and checksums of both streams.",
     {},
     &RunCheck});

}  // namespace
}  // namespace qvx
