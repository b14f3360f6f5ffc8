#pragma once
// The program's state as one line of JSON, for the headless host's `state`
// command: the document's modes and text size, the Lookup page's view and
// entry, the selected tab and visible page, the history oldest first, the
// MyWord list, the jump text, the clipboard, the input panel and the dialog
// or message box that is open. Fields that do not exist yet (no document,
// no page) are null.

#include <string>
#include <string_view>

std::string ProgramStateJson();

// text as a JSON string literal (UTF-8, quotes and control characters
// escaped); unpaired surrogates become U+FFFD.
std::string JsonString(std::u16string_view text);
