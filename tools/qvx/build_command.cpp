#include "tools/qvx/build_command.h"

#include <sys/stat.h>

#include <cstdio>

#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/import.h"
#include "tools/qvx/output_file.h"
#include "tools/qvx/source.h"

namespace qvx {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole content of a host file; false with a message when it cannot be read.
[[nodiscard]] bool ReadWhole(const std::string& path, std::string* text) {
  auto file = OpenHostRead(path);
  if (!file) {
    Failure(path + ": cannot open for reading");
    return false;
  }
  const int64_t length = file->Length();
  text->assign(static_cast<size_t>(length < 0 ? 0 : length), '\0');
  if (length < 0 || !file->Seek(0) || ReadFully(*file, text->data(), length) != length) {
    Failure(path + ": read failed");
    return false;
  }
  return true;
}

// Reads every source into reader; false after printing the first failure
// to read one or every problem the sources hold. A source that is the output
// itself, by name or as the same file under another name, is refused.
[[nodiscard]] bool ReadSources(const std::vector<std::string>& sources, const std::string& out,
                               const struct stat* output, SourceReader* reader) {
  for (const std::string& source : sources) {
    struct stat st;
    if (source == out || (output != nullptr && stat(source.c_str(), &st) == 0 &&
                          st.st_dev == output->st_dev && st.st_ino == output->st_ino)) {
      Failure(out + ": the output is also a source");
      return false;
    }
    std::string text;
    if (!ReadWhole(source, &text)) return false;
    reader->Read(text, source);
  }
  for (const auto& e : reader->errors) std::fprintf(stderr, "%s\n", e.c_str());
  return reader->errors.empty();
}


}  // namespace

int BuildFiles(const std::vector<std::string>& sources, const std::string& out,
               DeflateStep deflate, bool plainText) {
  if (EndsWith(out, ".tsv")) {
    return Failure(out + ": the last argument is the output; it must not be a source");
  }
  struct stat output;
  bool exists = false;
  const bool found = LookAt(out, &output, &exists);
  if (found && !S_ISREG(output.st_mode)) {
    return Failure(out + ": exists and is not a regular file; it is left alone");
  }
  SourceReader reader;
  reader.plainText = plainText;
  if (!ReadSources(sources, out, found ? &output : nullptr, &reader)) return kExitFailure;

  if (plainText) {
    ImportStats stats;
    NumberHomographs(&reader.entries, &stats);
  }
  BuildReport report;
  BuildOptions options = reader.options;
  options.deflate = deflate;
  std::vector<uint8_t> bytes = BuildDictionary(std::move(reader.entries), options, &report);
  for (const auto& w : report.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (bytes.empty()) return kExitFailure;
  std::string error;
  if (!ReplaceOutput(out, bytes, &error)) return Failure(error);
  return kExitOk;
}

}  // namespace qvx
