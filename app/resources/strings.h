#pragma once
// The program's string table and its other resources, registered once at
// start-up; every message and label of the program is read from them by
// number.

#include <cstdint>
#include <string>

// The string numbers, each written here once; the table (strings.cpp) and
// every page take them by name.
constexpr uint32_t IDS_NEW = 65000;                   // "New"
constexpr uint32_t IDS_FILE = 65001;                  // "File"
constexpr uint32_t IDS_COPY = 65005;                  // "Copy"
constexpr uint32_t IDS_PASTE = 65006;                 // "Paste"
constexpr uint32_t IDS_ABOUT = 65007;                 // "About"
constexpr uint32_t IDS_LOOKUP_TAB = 65009;            // "Lookup"
constexpr uint32_t IDS_STUDY_TAB = 65010;             // "Study"
constexpr uint32_t IDS_MYWORD_TAB = 65011;            // "MyWord"
constexpr uint32_t IDS_SHOW = 65013;                  // "Show"
constexpr uint32_t IDS_MORE = 65014;                  // "More"
constexpr uint32_t IDS_MYWORD_LIST_TITLE = 65015;     // "MyWord List"
constexpr uint32_t IDS_GOAL_TITLE = 65016;            // "Goal"
constexpr uint32_t IDS_TOTAL = 65017;                 // "Total: "
constexpr uint32_t IDS_WORDS = 65018;                 // "words"
constexpr uint32_t IDS_DAYS = 65019;                  // "days"
constexpr uint32_t IDS_REMOVE = 65020;                // "Remove"
constexpr uint32_t IDS_CANCEL = 65021;                // "Cancel"
constexpr uint32_t IDS_PREF = 65022;                  // "Pref"
constexpr uint32_t IDS_BACK = 65026;                  // "Back"
constexpr uint32_t IDS_MY_WORD_BOX = 65027;           // "My Word"
constexpr uint32_t IDS_GOAL_LABEL = 65028;            // "Goal: "
constexpr uint32_t IDS_EMPTY_LIST = 65029;            // asks for words on the list
constexpr uint32_t IDS_PRONUNCIATION_KEY = 65030;     // "Pronunciation Key"
constexpr uint32_t IDS_ABOUT_TEXT = 65034;            // the About box's text
constexpr uint32_t IDS_NO_DICTIONARY = 65035;         // no dictionary file found
constexpr uint32_t IDS_NO_WORD_LIST = 65046;          // no MyWord list could be made
constexpr uint32_t IDS_NO_HTML_CONTROL = 65047;       // the HTML control could not be loaded
constexpr uint32_t IDS_DONE = 65048;                  // "Done"
constexpr uint32_t IDS_HIDE = 65050;                  // "Hide"
constexpr uint32_t IDS_LIST_NOT_STORED = 65051;       // the MyWord list was not written
constexpr uint32_t IDS_HISTORY_NOT_STORED = 65052;    // the history was not written
constexpr uint32_t IDS_CANNOT_OPEN_CLIPBOARD = 65053; // the clipboard could not be opened
constexpr uint32_t IDS_CANNOT_EMPTY_CLIPBOARD = 65054;// the clipboard could not be emptied
constexpr uint32_t IDS_NO_HISTORY = 65055;            // no history could be opened or made
constexpr uint32_t IDS_JUMP = 65056;                  // "Jump"
constexpr uint32_t IDS_SUPPORT_CONTACT = 65060;       // the address support messages name

// Registers the string table, the bitmaps and the interface resources
// (ui_resources.h) with the platform. Returns
// false when a table is refused (a programming error: a duplicate number).
[[nodiscard]] bool RegisterProgramResources();

// The text of string resource id as a string of its own (at most 999
// characters; empty for an unknown id).
std::u16string LoadText(uint32_t id);
