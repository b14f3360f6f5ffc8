/*
 * Holds the table of commands and the helpers they share for checking arguments, opening
 * dictionaries and reporting errors. Each command's file defines a registrar object at namespace
 * scope, whose constructor adds the command to the table during static initialization. The helpers
 * print their own message to standard error and return an exit status or null, so a command only
 * has to pass the failure on. Results go to standard output through WriteOut.
 */
#include "tools/qvx/command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/engine/file_dictionary.h"
#include "platform/sys/file_system.h"
#include "platform/sys/help_text.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

// A function-local static is built on first use, so registrars in other source files can run in
// any order.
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
  // Inserts before the first greater name, which keeps the table sorted: "info" goes between
  // "index" and "page".
  auto at = std::find_if(table.begin(), table.end(), [&](const Command& c) {
    return std::strcmp(c.name, command.name) > 0;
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
  // The count of texts indexes the first missing name: one text for FILE and INDEX reports INDEX.
  // With more set, extra texts are allowed.
  if (texts.size() < names.size()) {
    return UsageError(command, takes + names[texts.size()] + " is missing");
  }
  if (!more && texts.size() > names.size()) {
    return UsageError(command, takes + "'" + texts[names.size()] + "' is one argument too many");
  }
  return kExitOk;
}

std::string WrapHelp(const std::string& text, size_t width, size_t indent) {
  return WrapParagraphs(text, width, indent);
}

int Failure(const std::string& message) {
  std::fprintf(stderr, "qvx: %s\n", message.c_str());
  return kExitFailure;
}

std::unique_ptr<FileDictionary> OpenDictionary(const std::string& path) {
  std::u16string wide = PathFromHost(path);
  auto d = std::make_unique<FileDictionary>(wide);
  if (!d->IsUsable()) {
    // The file's existence is checked only after a failure, to choose the message.
    if (!CurrentFileSystem().Exists(wide)) {
      Failure(path + ": no such file");
    } else {
      Failure(path + ": not a readable dictionary file (" + DictionaryFaultText(d->fault()) + ")");
    }
    return nullptr;
  }
  if (d->Open() != FileDictionary::kOpenOk) {
    Failure(path + ": " + DictionaryFaultText(d->fault()));
    return nullptr;
  }
  return d;
}

bool ParseIndex(const std::string& text, int32_t* index) {
  // "-1" passes here and is refused by ParseEntryIndex's range check; "12x" and "+5" fail.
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
