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
#include "app/lookup/page_messages.h"
#include "app/resources/strings.h"
#include "app/shell/glossa_app.h"
#include "app/shell/program_state.h"
#include "app/user_device.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/web/web_host.h"
#include "platform/device/input_panel_script.h"
#include "platform/fw/frame_wnd.h"
#include "platform/host/headless_host.h"
#include "platform/host/script_command.h"
#include "platform/host/termination_signals.h"
#include "platform/sys/device_file_system.h"
#include "platform/sys/file_system.h"

#ifndef WORDMERE_DEVICE_DIR
#define WORDMERE_DEVICE_DIR "device"
#endif

namespace {

// Exit codes of the program itself; the application's own are 0 and 1.
constexpr int kUsageError = 2;
constexpr int kScriptError = 3;

// The one application object.
GlossaApp application;

void PrintUsage(FILE* to) {
  std::fprintf(to,
               "usage: wordmere [--window [--scale N] | --web [--port N] |\n"
               "                 --headless [--script FILE]] [--dictionary FILE.qvx]\n"
               "                [--device DIR] [--card DIR]... [--help]\n"
               "Hosts (with none named: the window when a display is there, else the page):\n"
               "  --window       the reader in a desktop window; mouse = pen, keyboard types,\n"
               "                 F2 raises or lowers the input panel, closing it saves\n"
               "  --scale N      the window's magnification, 1 to %d (default %d)\n"
               "  --web          the reader in a web page on http://127.0.0.1:PORT/\n"
               "  --port N       the page's port, 1 to 65535 (default %d)\n"
               "  --headless     no screen: plays a script, or paints the first screen and ends\n"
               "  --script FILE  the headless host's script (taps, keys, shots, state);\n"
               "                 implies --headless\n"
               "Files:\n"
               "  --dictionary FILE.qvx  read FILE instead of the bundled dictionary; its\n"
               "                 history and word list are its own, in the device folder's\n"
               "                 Dictionaries/NAME (NAME: the file's name without .qvx)\n"
               "  --device DIR   the device folder to use as it stands (default: the user's,\n"
               "                 $XDG_DATA_HOME/wordmere/device or\n"
               "                 ~/.local/share/wordmere/device, made on first start from\n"
               "                 %s; a newer dictionary there replaces the user's\n"
               "                 copy and its pictures, never the history or word list)\n"
               "  --card DIR     insert DIR as a storage card (\"Storage Card\", then\n"
               "                 \"Storage Card2\", ...); may be given up to 5 times\n"
               "  --help         this text\n"
               "Script commands besides the host's: sip up|down, command ID, navigate ENTRY,\n"
               "clipboard-faults open|empty|both|none.\n",
               kSdlMaxScale, kSdlDefaultScale, kDefaultWebPort, WORDMERE_DEVICE_DIR);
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
      "command", [](HeadlessHost&, const ScriptLine& line) -> std::string {
        int64_t id = 0;
        if (line.args.size() != 1 || !ParseScriptInt(line.args[0], 1, 0xFFFF, &id)) {
          return "`command` takes a command number 1 ... 65535";
        }
        CFrameWnd* frame = GetMainFrame();
        if (!IsWindow(frame)) return "`command`: no main window";
        SendMessage(frame, WM_COMMAND, MAKEWPARAM(static_cast<uint32_t>(id), 0), 0);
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

// Sets *choice to wanted unless another host was named already.
bool Choose(HostChoice wanted, HostChoice* choice) {
  if (*choice != HostChoice::kAny && *choice != wanted) return false;
  *choice = wanted;
  return true;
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
  std::string device;
  std::vector<std::string> cards;
  const char* script = nullptr;
  const char* dictionary = nullptr;
  HostChoice choice = HostChoice::kAny;
  int port = kDefaultWebPort;
  SdlOptions window;
  bool usable = true;
  for (int i = 1; i < argc && usable; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--device" && hasValue) {
      device = argv[++i];
    } else if (arg == "--dictionary" && hasValue) {
      dictionary = argv[++i];
    } else if (arg == "--card" && hasValue) {
      cards.push_back(argv[++i]);
    } else if (arg == "--script" && hasValue) {
      script = argv[++i];
      usable = Choose(HostChoice::kHeadless, &choice);
    } else if (arg == "--headless") {
      usable = Choose(HostChoice::kHeadless, &choice);
    } else if (arg == "--web") {
      usable = Choose(HostChoice::kWeb, &choice);
    } else if (arg == "--port" && hasValue) {
      usable = Choose(HostChoice::kWeb, &choice) && ParseNumber(argv[++i], 1, 65535, &port);
    } else if (arg == "--window") {
      usable = Choose(HostChoice::kWindow, &choice);
    } else if (arg == "--scale" && hasValue) {
      usable = Choose(HostChoice::kWindow, &choice) &&
               ParseNumber(argv[++i], 1, kSdlMaxScale, &window.scale);
    } else {
      usable = false;
    }
  }
  if (!usable) {
    PrintUsage(stderr);
    return kUsageError;
  }

  if (device.empty()) {
    device = UserDeviceFolder();
    if (device.empty()) {
      std::fprintf(stderr,
                   "wordmere: no home folder to keep the device in; name one with --device\n");
      return kUsageError;
    }
    if (!PrepareUserDevice(WORDMERE_DEVICE_DIR, device)) return 1;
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
