// qvx build SOURCE.tsv [SOURCE.tsv ...] OUT.qvx: compiles TSV sources (read
// as one) into a dictionary file.

#include <cstdio>
#include <string>

#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/source.h"
#include "tools/qvx/writer.h"

namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole content of a host file; false with a message when it cannot be read.
bool ReadWhole(const std::string& path, std::string* text) {
  auto file = CurrentFileSystem().OpenRead(FromUtf8(path));
  if (!file) {
    Failure(path + ": cannot open for reading");
    return false;
  }
  const int64_t length = file->Length();
  text->assign(static_cast<size_t>(length < 0 ? 0 : length), '\0');
  if (length < 0 || !file->Seek(0) || file->Read(text->data(), length) != length) {
    Failure(path + ": read failed");
    return false;
  }
  return true;
}

int RunBuild(const Command& self, const CommandArgs& args) {
  if (args.texts.size() < 2) return UsageError(self);
  const std::string& out = args.texts.back();
  if (EndsWith(out, ".tsv")) return Failure(out + ": the last argument is the output; it must not be a source");
  SourceReader reader;
  for (size_t i = 0; i + 1 < args.texts.size(); ++i) {
    if (args.texts[i] == out) return Failure(out + ": the output is also a source");
    std::string text;
    if (!ReadWhole(args.texts[i], &text)) return kExitFailure;
    reader.Read(text, args.texts[i]);
  }
  for (const auto& e : reader.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (!reader.errors.empty()) return kExitFailure;

  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(std::move(reader.entries), reader.options, &report);
  for (const auto& w : report.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (bytes.empty()) return kExitFailure;

  auto file = CurrentFileSystem().OpenReplace(FromUtf8(out));
  if (!file) return Failure(out + ": cannot create");
  if (!file->Write(bytes.data(), static_cast<int64_t>(bytes.size())) || !file->Commit()) {
    return Failure(out + ": write failed; the previous file is unchanged");
  }
  return kExitOk;
}

const CommandRegistrar kRegistrar(
    {"build", "SOURCE.tsv [SOURCE.tsv ...] OUT.qvx",
     "Compiles TSV sources, read as one, into a dictionary file.\n"
     "Header lines \"#key: value\"\n"
     "(keys id, name, title, rights, about, string1, string2, string5; each once)\n"
     "may stand in any source; every other non-empty line is HEADWORD<TAB>DEFINITION.\n"
     "Markup is checked (each violation reported with its line), entries are sorted\n"
     "by the collation, and block sizes are chosen to fit the reader's limits.",
     {},
     &RunBuild});

}  // namespace
