// qvx: makes and inspects dictionary files. Commands register themselves
// (command.h); this file only dispatches.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sys/file_system.h"
#include "tools/qvx/command.h"
#include "tools/qvx/host_paths.h"

namespace qvx {
namespace {

void PrintOverview(FILE* to) {
  std::fprintf(to, "usage: qvx COMMAND ARGS...   (qvx COMMAND --help for one command)\n\n");
  for (const Command& c : Commands()) {
    std::string line = std::string(c.name) + " " + c.usage;
    const char* help = c.help;
    const char* nl = std::strchr(help, '\n');
    std::string first = nl ? std::string(help, nl) : std::string(help);
    std::fprintf(to, "  %s\n      %s\n", line.c_str(), first.c_str());
  }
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
  if (argc < 2) {
    qvx::PrintOverview(stderr);
    return qvx::kExitUsage;
  }
  const std::string name = argv[1];
  if (name == "--help" || name == "-h") {
    qvx::PrintOverview(stdout);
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
        std::printf("usage: qvx %s %s\n\n%s\n", c.name, c.usage, c.help);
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
  std::fprintf(stderr, "qvx: unknown command '%s'\n", name.c_str());
  qvx::PrintOverview(stderr);
  return qvx::kExitUsage;
}
