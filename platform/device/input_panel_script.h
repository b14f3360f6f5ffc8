#pragma once
// The headless host's script commands for the input panel:
//   sip up | sip down   raises or lowers the panel (nothing when it is so
//                       already); fails when the device's chrome is not up.
// The device library itself knows no host: a program that runs under the
// headless host calls RegisterInputPanelScriptCommands once before its
// script runs.

// Adds `sip` to the host's command table. True when it is there afterwards
// (registering twice is harmless).
bool RegisterInputPanelScriptCommands();
