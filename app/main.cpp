// The reader's program: picks a host, mounts the device folder and the
// storage cards, registers the resources and runs the application.
//
//   wordmere [--device DIR] [--card DIR]... [--headless --script FILE] [--help]
//
// Only the headless host exists so far, so the program always runs on it:
// with a script it plays the script (taps, keys, screenshots, `state`);
// without one it paints its first screen and ends. Besides the host's own
// script commands (and the input panel's `sip up` / `sip down`) a script may
// use `command ID` and `navigate ENTRY` (below).

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/lookup/lookup_script.h"
#include "app/lookup/page_messages.h"
#include "app/resources/strings.h"
#include "app/shell/glossa_app.h"
#include "app/shell/program_state.h"
#include "platform/device/input_panel_script.h"
#include "platform/fw/frame_wnd.h"
#include "platform/host/headless_host.h"
#include "platform/host/script_command.h"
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
               "usage: wordmere [--device DIR] [--card DIR]... [--headless --script FILE] "
               "[--help]\n"
               "  --device DIR   the device folder (default: %s)\n"
               "  --card DIR     insert DIR as a storage card (\"Storage Card\", then\n"
               "                 \"Storage Card2\", ...); may be given up to 5 times\n"
               "  --headless     run on the headless host\n"
               "  --script FILE  the headless host's script (taps, keys, shots, state)\n"
               "The headless host is the only host so far: the program runs on it with or\n"
               "without --headless; without a script it paints its first screen and ends.\n"
               "Script commands besides the host's: sip up|down, command ID, navigate ENTRY,\n"
               "clipboard-faults open|empty|both|none.\n",
               WORDMERE_DEVICE_DIR);
}

// A storage card is a link at the device's root to a folder elsewhere. The
// links this run made, removed again when the program ends however it ends.
std::vector<std::string> cardLinks;

void RemoveCardLinks() {
  for (const std::string& link : cardLinks) unlink(link.c_str());
  cardLinks.clear();
}

// An interrupted program takes its cards out too (unlink is safe here).
void RemoveCardLinksAndDie(int signalNumber) {
  for (const std::string& link : cardLinks) unlink(link.c_str());
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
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
    if (symlink(resolved, link.c_str()) != 0) {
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

}  // namespace

int main(int argc, char** argv) {
  std::string device = WORDMERE_DEVICE_DIR;
  std::vector<std::string> cards;
  const char* script = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return 0;
    } else if (arg == "--device" && hasValue) {
      device = argv[++i];
    } else if (arg == "--card" && hasValue) {
      cards.push_back(argv[++i]);
    } else if (arg == "--script" && hasValue) {
      script = argv[++i];
    } else if (arg == "--headless") {
      // The only host there is.
    } else {
      PrintUsage(stderr);
      return kUsageError;
    }
  }

  DeviceFileSystem fileSystem(device);
  if (!fileSystem.IsUsable()) {
    std::fprintf(stderr, "wordmere: %s: no device folder there\n", device.c_str());
    return kUsageError;
  }
  std::atexit(RemoveCardLinks);
  for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) signal(signalNumber, RemoveCardLinksAndDie);
  int slot = 0;
  for (const std::string& card : cards) {
    if (!InsertCard(device, card, &slot)) return kUsageError;
  }
  SetCurrentFileSystem(&fileSystem);

  if (!RegisterProgramResources() || !RegisterInputPanelScriptCommands() ||
      !RegisterLookupScriptCommands() || !RegisterProgramScriptCommands()) {
    std::fprintf(stderr, "wordmere: cannot register its resources\n");
    return 1;
  }
  HeadlessHost host;
  if (script && !host.LoadScript(script)) return kUsageError;
  host.SetStateProvider(ProgramStateJson);

  const int code = RunApplication(&host);
  SetCurrentFileSystem(nullptr);
  if (code != 0) return code;
  return host.Failed() ? kScriptError : 0;
}
