/*
 * Adds a `sip` command to the headless host's table. Its handler checks the argument, switches the
 * panel and drains the message queue before it returns.
 */
#include "platform/device/input_panel_script.h"

#include <cctype>

#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/host/headless_host.h"
#include "platform/host/script_command.h"
#include "platform/win/queue.h"

namespace {

std::string RunSip(HeadlessHost&, const ScriptLine& line) {
  std::string word = line.args.size() == 1 ? line.args[0] : std::string();
  for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // A missing or surplus argument left word empty, so it ends here too; case is already folded, so
  // "UP" passes.
  if (word != "up" && word != "down") return "`sip` takes up or down";
  if (!InputPanelWindow()) return "the device has no input panel";
  SetInputPanel(word == "up");
  // The next line (a screenshot) sees the screen as the change left it.
  ProcessPendingMessages();
  return "";
}

}  // namespace

bool RegisterInputPanelScriptCommands() {
  if (FindScriptCommand("sip")) return true;
  return RegisterScriptCommand("sip", RunSip);
}
