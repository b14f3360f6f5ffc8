#pragma once
// The qvx command table. Each command lives in its own cmd_<name>.cpp and adds
// itself with a file-scope registrar:
//
//   static const CommandRegistrar kRegistrar({"info", "FILE", "Prints ...",
//                                             {}, &RunInfo});
//
// Exit codes: 0 success, 1 a bad file or argument (one line on stderr),
// 2 usage.

#include <memory>
#include <string>
#include <vector>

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
  const char* help;   // what it does; its first line is the summary in `qvx --help`
  std::vector<std::string> options;  // the command's own options besides --help
  int (*run)(const Command& self, const CommandArgs& args);
};

class CommandRegistrar {
 public:
  explicit CommandRegistrar(Command command);
};

// Every registered command, sorted by name.
const std::vector<Command>& Commands();

// Prints "usage: qvx NAME USAGE" to stderr; returns kExitUsage.
int UsageError(const Command& command);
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
