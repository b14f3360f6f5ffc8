// qvx serve [DICT...] [-d NAME] [--listen ADDR] [--port N] [--workers N] [--timeout S]:
// serves dictionaries to DICT protocol clients (dict_server.h).

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

#include "app/engine/storage_values.h"
#include "tools/qvx/command.h"
#include "tools/qvx/dict_server.h"
#include "tools/qvx/user_dictionaries.h"

namespace qvx {
namespace {

// Accepts a plain decimal number that fills the whole text and lies within low..high, both ends
// included. For a port, "70000" parses but is over 65535, and "80a" stops early; both give false.
// *value may have been overwritten even then, so a caller must not go on with it after false.
bool ParseNumber(const std::string& text, int low, int high, int* value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size() && *value >= low &&
         *value <= high;
}

int RunServe(const Command& self, const CommandArgs& args) {
  // Fields that no option sets keep the defaults of ServeOptions; only the worker count gets its
  // default here.
  ServeOptions options;
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf gives -1 when it can't tell the number of cores, and the clamp turns that into one
  // worker. A machine with 64 cores gets 16, though --workers may ask for as many as 256.
  options.workers = static_cast<int>(std::clamp<long>(cores, 1, 16));
  std::vector<std::string> paths;
  std::vector<std::string> texts = args.texts;
  std::vector<std::string> names;
  if (!TakeDictionaryPicks(&texts, &names)) return UsageError(self, "-d takes a dictionary name (NAME, or NAME,NAME...)");
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string& a = texts[k];
    // The command registers no options of its own, so these are sorted from the dictionary paths
    // by hand. A new option that takes a value must be named here as well as in the chain below,
    // or it is refused as unknown.
    const bool valued = a == "--listen" || a == "--port" || a == "--workers" || a == "--timeout";
    if (!valued) {
      if (a.size() > 2 && a.compare(0, 2, "--") == 0) return UsageError(self, "unknown option " + a);
      paths.push_back(a);
      continue;
    }
    if (k + 1 >= texts.size()) return UsageError(self, a + " takes a value");
    // Stepping k past the value keeps it from being read as a dictionary path on the next turn. An
    // option given twice keeps its last value.
    const std::string& v = texts[++k];
    bool ok = true;
    if (a == "--listen") {
      options.listen = v;
    } else if (a == "--port") {
      ok = ParseNumber(v, 0, 65535, &options.port);
    } else if (a == "--workers") {
      ok = ParseNumber(v, 1, 256, &options.workers);
    } else {
      ok = ParseNumber(v, 1, 86400, &options.timeoutSeconds);
    }
    if (!ok) {
      // These ranges repeat the bounds passed to ParseNumber above, and the two must change
      // together.
      const char* takes = a == "--listen"    ? "an address"
                          : a == "--port"    ? "a whole number from 0 to 65535"
                          : a == "--workers" ? "a whole number from 1 to 256"
                                             : "whole seconds from 1 to 86400";
      return UsageError(self, a + " takes " + takes + ", not " + v);
    }
  }
  // The user's dictionaries stand in only when no path was given.
  if (paths.empty()) {
    std::vector<UserDictionary> picked;
    std::string error;
    if (!PickDictionaries(UserDictionaries(), names, &picked, &error)) return Failure(error);
    for (const UserDictionary& u : picked) paths.push_back(u.path);
    if (paths.empty()) return Failure("no dictionaries: name a DICT file, or put one in $XDG_DATA_HOME/wordmere/dictionaries");
  }
  // Pronunciation pictures are named by number alone: no folder is needed.
  installFolder.clear();
  cardIndex = -1;
  DictLibrary library;
  // Every dictionary is added before the server starts, so one that can't be added ends the
  // command before any client is served. The library is a local variable and lasts until
  // RunDictServer returns.
  for (const std::string& path : paths) {
    std::string error;
    if (!library.Add(path, &error)) return Failure(error);
  }
  return RunDictServer(library, options) == 0 ? kExitOk : kExitFailure;
}

const CommandRegistrar kRegistrar(
    {"serve", "[DICT...] [-d NAME] [--listen ADDR] [--port N] [--workers N] [--timeout SECONDS]",
     "Serves the dictionaries to DICT protocol clients (RFC 2229): each DICT, or "
     "without one the user's dictionaries (qvx dictionaries), or those -d names.\n"
     "Listens on 127.0.0.1 port 2628 unless told otherwise (--port 0: any free port); "
     "prints \"listening on ADDR:PORT\" once ready. Each DICT is a database named by "
     "its file name without \".qvx\". Definitions are plain text with pronunciations "
     "in IPA, as `qvx lookup` prints them; MATCH takes the strategies exact, prefix, "
     "substring, suffix, re, regexp, soundex and lev (the default: the suggestions "
     "of `qvx lookup`). A connection idle for --timeout seconds (300) is closed.\n"
     "--workers processes (one a core, up to 16) share the connections. SIGTERM, "
     "SIGINT or SIGHUP stop the server.",
     {},
     &RunServe});

}  // namespace
}  // namespace qvx
