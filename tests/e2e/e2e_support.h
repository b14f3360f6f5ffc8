#pragma once
// Support for the whole-program tests: a fresh copy of the build's device
// folder, a run of the program on it with a script, the JSON `state` lines
// it printed, and the screenshots it wrote.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/color.h"
#include "platform/testing/temp_folder.h"

// A parsed JSON value; enough of JSON for the state lines.
struct Json {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::map<std::string, Json> fields;

  // The field (a null value when missing or when this is no object).
  const Json& operator[](const std::string& name) const;
  const Json& operator[](size_t i) const;
  size_t size() const { return kind == kArray ? items.size() : fields.size(); }
  bool IsNull() const { return kind == kNull; }
  int Int() const { return static_cast<int>(number); }
  bool Has(const std::string& name) const { return fields.count(name) > 0; }
};

// Parses one JSON text; false for anything malformed.
bool ParseJson(const std::string& text, Json* out);

// A screenshot read back: 0xRRGGBB as COLORREF per pixel.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;
  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // Pixels of colour c inside [x0, x1) x [y0, y1).
  int Count(COLORREF c, int x0, int y0, int x1, int y1) const;
};
bool ReadPicture(const std::string& path, Picture* out);

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
  std::vector<Json> states;  // every stdout line that parsed as a JSON object
  const Json& State(size_t i) const;
  const Json& Last() const;
};

// Runs the program with args and then "--script" and the script (written to
// stem + ".script"), in folder, with its standard output and error in
// stem + ".out" and ".err"; environment replaces this process's environment
// when given. The result holds the exit code (128 + the signal for a killed
// program, -1 when it could not be started), both outputs and the state
// lines.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& script,
                     const std::string& stem, const std::string& folder,
                     const std::vector<std::string>* environment);

// run, after a test failure that shows its standard error unless it exited 0.
RunResult ExpectSuccess(RunResult run);

// A copy of the build's device folder in a temporary folder, with cards
// beside it, for one test.
class Device {
 public:
  Device();
  const std::string& Path() const { return path_; }
  // The data folder in main memory.
  std::string InstallFolder() const;
  // A new empty folder outside the device, to be inserted as a card.
  std::string MakeCard(const std::string& name);
  // Where the test's scripts and screenshots go.
  std::string Scratch() const { return scratch_; }

  // Runs the program on this device with the script (lines joined by \n)
  // and the extra arguments (--card DIR ...).
  RunResult Run(const std::string& script, const std::vector<std::string>& args = {}) const;

 private:
  TempFolder folder_;
  std::string path_;
  std::string scratch_;
};

// device.Run(script), expected to exit 0 (ExpectSuccess).
RunResult RunOk(const Device& device, const std::string& script);

// A MyWord list file as the program stores it (app/engine/file_word_list.h):
// version 1, spare2 200, the seed equal to created.
struct WordListFile {
  int32_t created = 0;
  int32_t sortOrder = 4;
  int32_t goal = 30;
  std::u16string name;
  std::vector<std::pair<int32_t, int32_t>> entries;  // entry index, time added; unmarked
};
// The file's bytes, laid out from the list format's own constants and header.
std::string WordListFileBytes(const WordListFile& list);
// Writes list as the device's default MyWord list file in the data folder.
bool WriteDefaultWordList(const Device& device, const WordListFile& list);

// Reads a whole host file; empty when it cannot.
std::string ReadHostFile(const std::string& path);
bool WriteHostFile(const std::string& path, const std::string& bytes);
bool HostFileExists(const std::string& path);
