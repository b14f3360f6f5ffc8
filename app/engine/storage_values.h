#pragma once
// The process-wide storage values: where the program's files are. The
// document sets them at start (InitStoragePaths, Locate, FindCardFolder in
// locator.h) and releases them when it is destroyed; the page builder takes
// its image folder from them.

#include <cstdint>
#include <string>
#include <string_view>

// A path holds at most kPathUnits - 1 units (the last is the terminator's).
constexpr int kPathUnits = 260;

// "\\" followed by the registry value "TopDir".
extern std::u16string topDir;
// topDir + "\\Quarnel\\Wordmere\\Finance": the data folder in main memory.
extern std::u16string installFolder;
// The bare folder name until a card holding it is found, then its full path.
extern std::u16string cardFolder;
// -1 until a card folder is found, then that card's number (0 to 4).
extern int32_t cardIndex;
// The current MyWord list file and the search-history file.
extern std::u16string wordListPath;
extern std::u16string historyPath;

// 1 while the Lookup page shows text at 18 pixels (the large pronunciation
// images are used then), else 0.
extern int32_t largeText;

// Empties every storage value and sets cardIndex back to -1.
void ReleaseStoragePaths();

// The folder the pronunciation images are under: installFolder while no card
// folder is in use, cardFolder otherwise.
const std::u16string& ImageFolder();

// *out = folder + "\\" + name. False, leaving *out alone, when the result
// would not fit a path (kPathUnits - 1 units).
[[nodiscard]] bool JoinPath(std::u16string_view folder, std::u16string_view name, std::u16string* out);
