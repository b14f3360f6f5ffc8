#pragma once
// The qvx command table. Each command lives in its own cmd_<name>.cpp and adds
// itself with a file-scope registrar:
//
//   static const CommandRegistrar kRegistrar({"info", "FILE", "Prints ...",
//                                             {}, &RunInfo});
//
// Exit codes: 0 success, 1 a bad file or argument (one line on stderr),
// 2 usage (one line naming the argument at fault, then where help is).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/help_text.h"

class FileDictionary;

namespace qvx {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct CommandArgs {
  std::vector<std::string> texts;    // every argument that is not an option
  std::vector<std::string> options;  // the command's own options that were given
  bool Has(const std::string& option) const;
};

struct Command {
  const char* name;
  const char* usage;  // arguments after the name, e.g. "FILE INDEX [--raw]"
  // What it does, in whole sentences: its first line is the summary `qvx --help`
  // lists, each further line a paragraph; `qvx NAME --help` wraps them to the
  // terminal's width.
  const char* help;
  std::vector<std::string> options;  // the command's own options besides --help
  int (*run)(const Command& self, const CommandArgs& args);
};

class CommandRegistrar {
 public:
  explicit CommandRegistrar(Command command);
};

// Every registered command, sorted by name.
const std::vector<Command>& Commands();

// Prints "qvx: PROBLEM" and "Try 'qvx NAME --help'." to stderr; returns
// kExitUsage.
int UsageError(const Command& command, const std::string& problem);
// kExitOk when texts are exactly the arguments names lists (with more, any
// number beyond them too); else the usage error naming the first argument
// missing or the first one too many, with what the command takes (usage,
// by default the command's own).
[[nodiscard]] int ExpectArguments(const Command& command, const std::vector<std::string>& texts,
                                  const std::vector<std::string>& names, bool more = false,
                                  const char* usage = nullptr);
// The help text's paragraphs (split at line feeds) broken at spaces into
// lines of at most width columns, every line indented by indent spaces.
std::string WrapHelp(const std::string& text, size_t width, size_t indent);
// The width help is wrapped to: $COLUMNS when it holds a number, else the
// width of the terminal on standard output, else 80.

// Prints "qvx: message" to stderr; returns kExitFailure.
int Failure(const std::string& message);
// Opens and checks a dictionary named by a UTF-8 host path. Null, with the
// one-line message printed, when it does not open or is refused.
[[nodiscard]] std::unique_ptr<FileDictionary> OpenDictionary(const std::string& path);
// Parses a decimal entry index; false when text is not one.
[[nodiscard]] bool ParseIndex(const std::string& text, int32_t* index);
// Parses text as an entry index of d: kExitOk, or kExitFailure with the one-line
// message printed when text is not a number or names no entry.
[[nodiscard]] int ParseEntryIndex(const std::string& text, FileDictionary& d, int32_t* index);
// Writes bytes to stdout as they are.
void WriteOut(const std::string& bytes);

}  // namespace qvx
