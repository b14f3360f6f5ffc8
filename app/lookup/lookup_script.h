#pragma once
// Headless-script commands for what the Lookup page's scenarios must reach
// that a user cannot make happen at will:
//   clipboard-faults open|empty|both|none
//       makes the next clipboard opens, empties or both fail until `none`.

// Adds the commands to the headless host's table; true when they are there
// (also when an earlier call added them).
bool RegisterLookupScriptCommands();
