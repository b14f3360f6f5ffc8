// The reader's program: picks a host, mounts the device folder and the
// storage cards, registers the resources and runs the application.
//
//   wordmere [--window [--scale N] | --web [--port N] | --headless [--script FILE]]
//            [--dictionary FILE.qvx] [--device DIR] [--card DIR]... [--help]
//
// With no host named the reader opens its window when a display is there
// and serves its page otherwise. On the headless host it plays a script
// (taps, keys, screenshots, `state`), or without one paints its first
// screen and ends. Besides the host's own script commands (and the input
// panel's `sip up` / `sip down`) a script may use `command ID` and
// `navigate ENTRY` (below).

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/card_links.h"
#include "app/engine/locator.h"
#include "app/lookup/lookup_script.h"
#include "app/pages/page_messages.h"
#include "app/resources/strings.h"
#include "app/shell/glossa_app.h"
#include "app/shell/program_state.h"
#include "app/user_device.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/web/web_host.h"
#include "platform/device/input_panel_script.h"
#include "platform/fw/frame_wnd.h"
#include "platform/gfx/font_face.h"
#include "platform/gfx/glyph_cache.h"
#include "platform/host/headless_host.h"
#include "platform/host/script_command.h"
#include "platform/host/termination_signals.h"
#include "platform/sys/device_file_system.h"
#include "platform/sys/file_system.h"
#include "platform/sys/help_text.h"

#ifndef WORDMERE_DEVICE_DIR
#define WORDMERE_DEVICE_DIR "device"
#endif

namespace {

// Exit codes of the program itself; the application's own are 0 and 1.
constexpr int kUsageError = 2;
constexpr int kScriptError = 3;

// The one application object.
GlossaApp application;

void PrintUsage(FILE* to, const std::string& bundled) {
  struct Item {
    std::string option;  // empty: a heading or a paragraph of its own
    std::string text;
  };
  const std::vector<Item> items = {
      {"", "Hosts (with none named, the reader opens its window when a display is there "
           "and serves its page otherwise):"},
      {"--window", "Shows the reader in a desktop window: the mouse is the pen, the keyboard "
                   "types, F2 raises or lowers the input panel, and closing the window saves "
                   "the history and the word list."},
      {"--scale N", "Magnifies the window N times, from 1 to " + std::to_string(kSdlMaxScale) +
                        " (default " + std::to_string(kSdlDefaultScale) + ")."},
      {"--web", "Serves the reader as a web page on http://127.0.0.1:PORT/, for this "
                "machine only."},
      {"--port N", "Serves the page on port N, from 1 to 65535 (default " +
                       std::to_string(kDefaultWebPort) + ")."},
      {"--headless", "Runs with no screen: plays the script, or paints the first screen "
                     "and ends."},
      {"--script FILE", "Plays FILE on the headless host (taps, keys, screenshots, state); "
                        "implies --headless."},
      {"", "Files:"},
      {"--dictionary FILE.qvx",
       "Reads FILE instead of the bundled dictionary. Its history and word list are its "
       "own, kept in the device folder's Dictionaries/NAME, where NAME is the file's name "
       "without .qvx."},
      {"--device DIR",
       "Uses the device folder DIR as it stands. Without it the reader uses the user's "
       "own, $XDG_DATA_HOME/wordmere/device or ~/.local/share/wordmere/device, made on "
       "first start from " + bundled + "; a newer bundled dictionary replaces the user's "
       "copy and its pictures, never the history or the word list."},
      {"--card DIR", "Inserts DIR as a storage card (\"Storage Card\", then \"Storage Card2\", "
                     "...); it may be given up to five times."},
      {"--help", "Prints this text."},
      {"", "Besides the host's own commands a script may use sip up|down, command ID, "
           "navigate ENTRY and clipboard-faults open|empty|both|none."},
  };
  const size_t width = HelpWidth();
  constexpr size_t kTextColumn = 18;
  std::string out =
      "Usage: " + WrapText("wordmere [--window [--scale N] | --web [--port N] | --headless "
                       "[--script FILE]] [--dictionary FILE.qvx] [--device DIR] "
                       "[--card DIR]... [--help]",
                       width, 16, 7);
  for (const Item& item : items) {
    if (item.option.empty()) {
      out += WrapText(item.text, width, 0, 0);
      continue;
    }
    std::string line = "  " + item.option;
    if (line.size() + 2 > kTextColumn) {
      out += line + "\n";
      line.clear();
    }
    line.resize(kTextColumn, ' ');
    out += line + WrapText(item.text, width, kTextColumn, kTextColumn);
  }
  std::fputs(out.c_str(), to);
}

// A storage card is a link at the device's root to a folder elsewhere. The
// links this run made, removed again when the program ends; those of a run
// that was killed are removed by the next start (card_links.h).
std::string cardDevice;
std::vector<std::string> cardLinks;

void RemoveCardLinks() {
  for (const std::string& link : cardLinks) unlink(link.c_str());
  cardLinks.clear();
  ForgetCardLinks(cardDevice);
}

// Inserts hostFolder as the next free card of the device folder. A root
// entry of a card's name that exists already (a card inserted by other
// means, a real folder) is left alone and the next name is tried. False with
// a message when no card can be inserted.
bool InsertCard(const std::string& device, const std::string& hostFolder, int* nextSlot) {
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(hostFolder.c_str(), resolved) || stat(resolved, &st) != 0 ||
      !S_ISDIR(st.st_mode)) {
    std::fprintf(stderr, "wordmere: --card %s: not a folder\n", hostFolder.c_str());
    return false;
  }
  constexpr int kMaxSlots = 5;
  for (; *nextSlot < kMaxSlots; ++*nextSlot) {
    std::string name = "Storage Card";
    if (*nextSlot > 0) name += std::to_string(*nextSlot + 1);
    const std::string link = device + "/" + name;
    struct stat existing;
    if (lstat(link.c_str(), &existing) == 0) continue;
    // Recorded first: a run killed at any point leaves no link unrecorded.
    if (!RecordCardLink(device, name, resolved) || symlink(resolved, link.c_str()) != 0) {
      std::fprintf(stderr, "wordmere: --card %s: cannot link it into %s\n", hostFolder.c_str(),
                   device.c_str());
      return false;
    }
    cardLinks.push_back(link);
    ++*nextSlot;
    return true;
  }
  std::fprintf(stderr, "wordmere: --card %s: no free card slot\n", hostFolder.c_str());
  return false;
}

// Script commands of the program, for tests and screenshots:
//   command ID     the main frame gets WM_COMMAND ID, as from a menu item
//   navigate ENTRY every descendant of the main view gets UM_NAVIGATE
//                  (ENTRY, 1), as the MyWord list and the Study page send it
bool RegisterProgramScriptCommands() {
  const bool command = RegisterScriptCommand(
      "command", [](HeadlessHost& host, const ScriptLine& line) -> std::string {
        int64_t id = 0;
        if (line.args.size() != 1 || !ParseScriptInt(line.args[0], 1, 0xFFFF, &id)) {
          return "`command` takes a command number 1 ... 65535";
        }
        CFrameWnd* frame = GetMainFrame();
        if (!IsWindow(frame)) return "`command`: no main window";
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(id), 0), 0);
        host.Settle();  // what the command posted runs before the next line
        return "";
      });
  const bool navigate = RegisterScriptCommand(
      "navigate", [](HeadlessHost&, const ScriptLine& line) -> std::string {
        int64_t entry = 0;
        if (line.args.size() != 1 || !ParseScriptInt(line.args[0], 0, INT32_MAX, &entry)) {
          return "`navigate` takes an entry index";
        }
        CFrameWnd* frame = GetMainFrame();
        CWnd* view = IsWindow(frame) ? frame->GetActiveView() : nullptr;
        if (!view) return "`navigate`: no main view";
        view->SendMessageToDescendants(UM_NAVIGATE, static_cast<WPARAM>(entry), 1, true, false);
        return "";
      });
  return command && navigate;
}

enum class HostChoice { kAny, kWindow, kWeb, kHeadless };

// What the command line asks for.
struct Arguments {
  bool help = false;
  std::string device;
  std::vector<std::string> cards;
  const char* script = nullptr;
  const char* dictionary = nullptr;
  HostChoice choice = HostChoice::kAny;
  const char* chosenBy = nullptr;  // the option that chose the host
  int port = kDefaultWebPort;
  SdlOptions window;
};

const char* HostName(HostChoice host) {
  switch (host) {
    case HostChoice::kWindow: return "the window";
    case HostChoice::kWeb: return "the web page";
    default: return "the headless host";
  }
}

// A whole number from low to high, all of text; false otherwise.
bool ParseNumber(const char* text, int low, int high, int* out) {
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || value < low || value > high) return false;
  *out = static_cast<int>(value);
  return true;
}

// Reads the command line into *out. Empty when it is sound, else one line
// naming the argument at fault and what it takes. --help ends the reading.
std::string ParseArguments(int argc, char** argv, Arguments* out) {
  struct Option {
    const char* name;
    const char* takes;   // what its value is; null for an option without one
    HostChoice host;     // the host it is for; kAny for any
  };
  const std::string scaleTakes =
      "a whole number from 1 to " + std::to_string(kSdlMaxScale);
  const Option options[] = {
      {"--window", nullptr, HostChoice::kWindow},
      {"--scale", scaleTakes.c_str(), HostChoice::kWindow},
      {"--web", nullptr, HostChoice::kWeb},
      {"--port", "a whole number from 1 to 65535", HostChoice::kWeb},
      {"--headless", nullptr, HostChoice::kHeadless},
      {"--script", "a script file", HostChoice::kHeadless},
      {"--dictionary", "a dictionary file (FILE.qvx)", HostChoice::kAny},
      {"--device", "a device folder", HostChoice::kAny},
      {"--card", "a folder", HostChoice::kAny},
  };
  auto find = [&options](const std::string& name) -> const Option* {
    for (const Option& option : options) {
      if (name == option.name) return &option;
    }
    return nullptr;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      out->help = true;
      return "";
    }
    const Option* option = find(arg);
    if (!option) {
      if (arg.size() > 1 && arg[0] == '-') return "unknown option " + arg;
      return "unexpected argument '" + arg + "' (the reader takes options only)";
    }
    const char* value = nullptr;
    if (option->takes) {
      // An option of the program's own in its place is a value left out.
      if (i + 1 >= argc || find(argv[i + 1]) || std::strcmp(argv[i + 1], "--help") == 0) {
        return arg + " takes " + option->takes + ", and none was given";
      }
      value = argv[++i];
    }
    if (option->host != HostChoice::kAny) {
      if (out->choice != HostChoice::kAny && out->choice != option->host) {
        return arg + " is for " + HostName(option->host) + ", but " + out->chosenBy +
               " chose " + HostName(out->choice);
      }
      out->choice = option->host;
      if (!out->chosenBy) out->chosenBy = option->name;
    }
    if (arg == "--scale" && !ParseNumber(value, 1, kSdlMaxScale, &out->window.scale)) {
      return arg + " takes " + option->takes + ", not " + value;
    }
    if (arg == "--port" && !ParseNumber(value, 1, 65535, &out->port)) {
      return arg + " takes " + option->takes + ", not " + value;
    }
    if (arg == "--script") out->script = value;
    if (arg == "--dictionary") out->dictionary = value;
    if (arg == "--device") out->device = value;
    if (arg == "--card") out->cards.push_back(value);
  }
  return "";
}

int RunHeadless(const char* script) {
  HeadlessHost host;
  if (script && !host.LoadScript(script)) return kUsageError;
  host.QuitOnTerminationSignals();
  host.SetStateProvider(ProgramStateJson);
  const int code = RunApplication(&host);
  if (code != 0) return code;
  return host.Failed() ? kScriptError : 0;
}

int RunWeb(int port) {
  // The server's threads allocate little: in the one heap they leave no
  // arena of their own half used.
#if defined(M_ARENA_MAX)
  mallopt(M_ARENA_MAX, 1);
#endif
  WebHost host;
  // Before the server's threads exist, so that all of them leave the two
  // signals to the host's waiting thread.
  host.QuitOnTerminationSignals();
  const WebStartResult started = host.Start(port);
  if (started != WebStartResult::kOk) {
    std::fprintf(stderr, "wordmere: %s\n", WebStartMessage(started, port).c_str());
    return 1;
  }
  host.SetStateProvider(ProgramStateJson);
  std::printf("Wordmere is on %s (Ctrl+C ends it)\n", host.Address().c_str());
  std::fflush(stdout);
  const int code = RunApplication(&host);
  host.Stop();
  return code;
}

int RunWindow(std::unique_ptr<SdlHost> host) { return RunApplication(host.get()); }

bool DisplayNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  const std::string problem = ParseArguments(argc, argv, &arguments);
  // Found only when needed: a start with --device never looks for it.
  auto bundled = [] { return BundledDeviceFolder(WORDMERE_DEVICE_DIR); };
  if (arguments.help) {
    PrintUsage(stdout, bundled());
    return 0;
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "wordmere: %s\nTry 'wordmere --help'.\n", problem.c_str());
    return kUsageError;
  }
  std::string device = arguments.device;
  const std::vector<std::string>& cards = arguments.cards;
  const char* script = arguments.script;
  const char* dictionary = arguments.dictionary;
  HostChoice choice = arguments.choice;
  const int port = arguments.port;
  const SdlOptions window = arguments.window;

  if (device.empty()) {
    device = UserDeviceFolder();
    if (device.empty()) {
      std::fprintf(stderr,
                   "wordmere: no home folder to keep the device in; name one with --device\n");
      return kUsageError;
    }
    if (!PrepareUserDevice(bundled(), device)) return 1;
  }
  DeviceFileSystem fileSystem(device);
  if (!fileSystem.IsUsable()) {
    std::fprintf(stderr, "wordmere: %s: no device folder there\n", device.c_str());
    return kUsageError;
  }
  if (dictionary) {
    DictionaryFolder other;
    if (!PrepareDictionaryFolder(device, dictionary, &other)) return 1;
    if (!SetOtherDictionary(other.file, other.folder)) {
      std::fprintf(stderr, "wordmere: --dictionary %s: the file's name is too long\n", dictionary);
      return 1;
    }
  }
  // Glyphs an earlier run rendered are drawn from the user's cache.
  FontFace::UseDiskCache(UserGlyphCacheFile());
  // SIGINT, SIGTERM and SIGHUP end every host the way its close box does.
  CatchTerminationSignals();
  cardDevice = device;
  RemoveStaleCardLinks(device);
  std::atexit(RemoveCardLinks);
  int slot = 0;
  for (const std::string& card : cards) {
    if (!InsertCard(device, card, &slot)) return kUsageError;
  }
  // The window is opened after the program's own signal handlers are set,
  // so that the host can set them aside while it stands.
  std::unique_ptr<SdlHost> windowHost;
  if (choice == HostChoice::kWindow || (choice == HostChoice::kAny && DisplayNamed())) {
    std::string error;
    windowHost = SdlHost::Create(window, &error);
    if (windowHost && !windowHost->ScaleNotice().empty()) {
      std::fprintf(stderr, "wordmere: %s\n", windowHost->ScaleNotice().c_str());
    }
    if (!windowHost && choice == HostChoice::kWindow) {
      std::fprintf(stderr, "wordmere: no window: %s\n", error.c_str());
      return 1;
    }
    if (!windowHost) {
      std::fprintf(stderr, "wordmere: no window (%s); serving the page instead\n",
                   error.c_str());
    }
  }
  if (choice == HostChoice::kAny) choice = windowHost ? HostChoice::kWindow : HostChoice::kWeb;

  SetCurrentFileSystem(&fileSystem);

  // The Lookup page registers its commands itself as well; a second
  // registration finds them there and changes nothing.
  if (!RegisterProgramResources() || !RegisterInputPanelScriptCommands() ||
      !RegisterLookupScriptCommands() || !RegisterProgramScriptCommands()) {
    std::fprintf(stderr, "wordmere: cannot register its resources\n");
    return 1;
  }
  int code = 0;
  switch (choice) {
    case HostChoice::kWindow:
      code = RunWindow(std::move(windowHost));
      break;
    case HostChoice::kWeb:
      code = RunWeb(port);
      break;
    default:
      code = RunHeadless(script);
      break;
  }
  SetCurrentFileSystem(nullptr);
  return code;
}
