#include "tools/qvx/command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "app/engine/file_dictionary.h"
#include "platform/sys/file_system.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

std::vector<Command>& Table() {
  static std::vector<Command> table;
  return table;
}

}  // namespace

bool CommandArgs::Has(const std::string& option) const {
  return std::find(options.begin(), options.end(), option) != options.end();
}

CommandRegistrar::CommandRegistrar(Command command) {
  auto& table = Table();
  auto at = std::find_if(table.begin(), table.end(), [&](const Command& c) {
    return std::string(c.name) > command.name;
  });
  table.insert(at, std::move(command));
}

const std::vector<Command>& Commands() { return Table(); }

int UsageError(const Command& command, const std::string& problem) {
  std::fprintf(stderr, "qvx: %s\nTry 'qvx %s --help'.\n", problem.c_str(), command.name);
  return kExitUsage;
}

int ExpectArguments(const Command& command, const std::vector<std::string>& texts,
                    const std::vector<std::string>& names, bool more, const char* usage) {
  const std::string takes =
      std::string(command.name) + " takes " + (usage ? usage : command.usage) + "; ";
  if (texts.size() < names.size()) {
    return UsageError(command, takes + names[texts.size()] + " is missing");
  }
  if (!more && texts.size() > names.size()) {
    return UsageError(command, takes + "'" + texts[names.size()] + "' is one argument too many");
  }
  return kExitOk;
}

std::string WrapHelp(const std::string& text, size_t width, size_t indent) {
  std::string out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string paragraph = text.substr(start, end - start);
    std::string line(indent, ' ');
    size_t column = indent;
    bool empty = true;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t space = paragraph.find(' ', at);
      if (space == std::string::npos) space = paragraph.size();
      const std::string word = paragraph.substr(at, space - at);
      at = space + 1;
      if (word.empty()) continue;
      size_t columns = 0;  // characters, not bytes
      for (unsigned char c : word) columns += (c & 0xC0) != 0x80;
      if (!empty && column + 1 + columns > width) {
        out += line + "\n";
        line.assign(indent, ' ');
        column = indent;
        empty = true;
      }
      if (!empty) {
        line += ' ';
        ++column;
      }
      line += word;
      column += columns;
      empty = false;
    }
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

size_t HelpWidth() {
  if (const char* columns = std::getenv("COLUMNS")) {
    char* end = nullptr;
    const long n = std::strtol(columns, &end, 10);
    if (end != columns && *end == '\0' && n >= 20 && n <= 1000) return static_cast<size_t>(n);
  }
  struct winsize size;
  if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col >= 20) {
    return size.ws_col;
  }
  return 80;
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "qvx: %s\n", message.c_str());
  return kExitFailure;
}

std::unique_ptr<FileDictionary> OpenDictionary(const std::string& path) {
  std::u16string wide = PathFromHost(path);
  auto d = std::make_unique<FileDictionary>(wide);
  if (!d->IsUsable()) {
    if (!CurrentFileSystem().Exists(wide)) {
      Failure(path + ": no such file");
    } else {
      Failure(path + ": not a readable dictionary file");
    }
    return nullptr;
  }
  if (d->Open() != 0) {
    Failure(path + ": the decompressor could not be prepared");
    return nullptr;
  }
  return d;
}

bool ParseIndex(const std::string& text, int32_t* index) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *index);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

int ParseEntryIndex(const std::string& text, FileDictionary& d, int32_t* index) {
  if (!ParseIndex(text, index)) return Failure("'" + text + "' is not an index");
  if (*index < 0 || *index >= d.GetCount()) {
    return Failure("index " + text + " is outside 0.." + std::to_string(d.GetCount() - 1));
  }
  return kExitOk;
}

void WriteOut(const std::string& bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

}  // namespace qvx
