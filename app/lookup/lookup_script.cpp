/*
 * Adds one headless-script command that switches simulated clipboard failures on and off. It is
 * looked up before it is registered, so a repeated call succeeds without adding it twice.
 */
#include "app/lookup/lookup_script.h"

#include "platform/host/headless_host.h"
#include "platform/host/script_command.h"
#include "platform/sys/clipboard.h"

namespace {

std::string ClipboardFaults(HeadlessHost&, const ScriptLine& line) {
  const std::string word = line.args.size() == 1 ? line.args[0] : "";
  if (word == "open") {
    // Each word sets both faults, so `open` after `empty` replaces it.
    SetClipboardFaults(true, false);
  } else if (word == "empty") {
    SetClipboardFaults(false, true);
  } else if (word == "both") {
    SetClipboardFaults(true, true);
  } else if (word == "none") {
    SetClipboardFaults(false, false);
  } else {
    return "`clipboard-faults` takes open, empty, both or none";
  }
  return "";
}

}  // namespace

bool RegisterLookupScriptCommands() {
  if (FindScriptCommand("clipboard-faults")) return true;
  return RegisterScriptCommand("clipboard-faults", ClipboardFaults);
}
