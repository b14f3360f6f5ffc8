// qvx: makes and inspects dictionary files. Commands register themselves
// (command.h); this file only dispatches.

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

void PrintOverview() {
  const size_t width = HelpWidth();
  std::string out = "Usage: qvx COMMAND ARGUMENTS...\n" +
                    WrapHelp("qvx makes and inspects the reader's dictionary files and reads "
                             "its history and word-list files. 'qvx COMMAND --help' describes "
                             "one command.",
                             width, 0) +
                    "\nCommands:\n";
  for (const Command& c : Commands()) {
    const std::string help = c.help;
    out += WrapHelp(std::string(c.name) + " " + c.usage, width, 2);
    out += WrapHelp(help.substr(0, help.find('\n')), width, 6);
  }
  std::fputs(out.c_str(), stdout);
}

// The help text with an empty line between its paragraphs.
std::string ParagraphsApart(const std::string& help) {
  std::string out;
  for (char c : help) out += c == '\n' ? std::string("\n\n") : std::string(1, c);
  return out;
}

void PrintCommandHelp(const Command& c) {
  const size_t width = HelpWidth();
  const std::string out =
      WrapHelp(std::string("Usage: qvx ") + c.name + " " + c.usage, width, 0) + "\n" +
      WrapHelp(ParagraphsApart(c.help), width, 0);
  std::fputs(out.c_str(), stdout);
}

// A usage error of the tool itself: the problem, then where help is.
int ToolUsageError(const std::string& problem) {
  std::fprintf(stderr, "qvx: %s\nTry 'qvx --help'.\n", problem.c_str());
  return kExitUsage;
}

// The exit code once standard output is flushed: a failed write or flush
// (a full disk, a closed pipe) turns success into failure.
int Finish(int rc) {
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    Failure("write error on standard output");
    return kExitFailure;
  }
  return rc;
}

}  // namespace
}  // namespace qvx

int main(int argc, char** argv) {
  // Paths from the command line reach the host byte for byte.
  static qvx::HostBytesFileSystem files;
  SetCurrentFileSystem(&files);
  if (argc < 2) return qvx::ToolUsageError("a command is missing");
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") {
    qvx::PrintOverview();
    return qvx::Finish(qvx::kExitOk);
  }
  for (const qvx::Command& c : qvx::Commands()) {
    if (name != c.name) continue;
    qvx::CommandArgs args;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
      std::string a = argv[i];
      if (!optionsEnded && a == "--") {
        optionsEnded = true;
      } else if (!optionsEnded && a == "--help") {
        qvx::PrintCommandHelp(c);
        return qvx::Finish(qvx::kExitOk);
      } else if (!optionsEnded &&
                 std::find(c.options.begin(), c.options.end(), a) != c.options.end()) {
        args.options.push_back(a);
      } else {
        args.texts.push_back(a);
      }
    }
    return qvx::Finish(c.run(c, args));
  }
  return qvx::ToolUsageError("unknown command '" + name + "'");
}
