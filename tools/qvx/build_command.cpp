#include "tools/qvx/build_command.h"

#include <cstdio>

#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/source.h"

namespace qvx {
namespace {

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The whole content of a host file; false with a message when it cannot be read.
[[nodiscard]] bool ReadWhole(const std::string& path, std::string* text) {
  auto file = CurrentFileSystem().OpenRead(FromUtf8(path));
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
// to read one or every problem the sources hold.
[[nodiscard]] bool ReadSources(const std::vector<std::string>& sources, const std::string& out,
                               SourceReader* reader) {
  for (const std::string& source : sources) {
    if (source == out) {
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

// Replaces out with bytes; false with a message, the old file left whole.
[[nodiscard]] bool WriteOutput(const std::string& out, const std::vector<uint8_t>& bytes) {
  auto file = CurrentFileSystem().OpenReplace(FromUtf8(out));
  if (!file) {
    Failure(out + ": cannot create");
    return false;
  }
  if (!file->Write(bytes.data(), static_cast<int64_t>(bytes.size())) || !file->Commit()) {
    Failure(out + ": write failed; the previous file is unchanged");
    return false;
  }
  return true;
}

}  // namespace

int BuildFiles(const std::vector<std::string>& sources, const std::string& out,
               DeflateStep deflate) {
  if (EndsWith(out, ".tsv")) {
    return Failure(out + ": the last argument is the output; it must not be a source");
  }
  SourceReader reader;
  if (!ReadSources(sources, out, &reader)) return kExitFailure;

  BuildReport report;
  BuildOptions options = reader.options;
  options.deflate = deflate;
  std::vector<uint8_t> bytes = BuildDictionary(std::move(reader.entries), options, &report);
  for (const auto& w : report.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
  for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
  if (bytes.empty()) return kExitFailure;
  return WriteOutput(out, bytes) ? kExitOk : kExitFailure;
}

}  // namespace qvx
