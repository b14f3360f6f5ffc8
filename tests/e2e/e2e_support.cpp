/*
 * Runs the reader headless as a child process on a private copy of the device folder and turns
 * what it leaves behind into values a test can check. Device makes the copy, and its Run hands the
 * arguments to RunProgram, which writes the script, spawns the program, waits for it and reads its
 * output files back. Output lines that are JSON objects become the result's states, in order.
 * Looking up a missing state, field or item yields one shared null value, so a test can chain
 * lookups and fail on the comparison. The rest reads PNG pictures and builds word list files byte
 * by byte.
 */
#include "tests/e2e/e2e_support.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "app/engine/file_word_list.h"
#include "platform/sys/file_system.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Failed lookups return a reference to this object, so it has to outlive them and stay null.
const Json kNullJson;

// A recursive descent parser: i_ is the next unread byte, and each function moves it past what it
// accepted. After a failure neither the position nor the output is put back. The text is held by
// reference and must outlive the parser.
class JsonParser {
 public:
  explicit JsonParser(const std::string& s) : s_(s) {}
  bool Parse(Json* out) {
    // Anything but blanks after the value is an error, so "{} x" is refused.
    if (!Value(out, 0)) return false;
    Space();
    return i_ == s_.size();
  }

 private:
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool Literal(const char* word) {
    const size_t n = std::char_traits<char>::length(word);
    // compare cuts its range at the end of the text, so a word cut short just differs; i_ itself
    // must not be past the end, or it would throw.
    if (s_.compare(i_, n, word) != 0) return false;
    i_ += n;
    return true;
  }
  // Takes exactly four digits of either case: "00e9" gives 0xE9.
  bool Hex4(uint32_t* v) {
    if (i_ + 4 > s_.size()) return false;
    *v = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = s_[i_++];
      *v <<= 4;
      if (c >= '0' && c <= '9') *v |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f') *v |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') *v |= static_cast<uint32_t>(c - 'A' + 10);
      else return false;
    }
    return true;
  }
  // Appends to *out without clearing it, so callers pass an empty string. Text that ends before
  // the closing quote is a failure.
  bool String(std::string* out) {
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    while (i_ < s_.size()) {
      const char c = s_[i_++];
      if (c == '"') return true;
      if (c != '\\') {
        // Bytes outside escapes are copied unchanged, which lets UTF-8 text through as it is.
        out->push_back(c);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': out->push_back('"'); break;
        case '\\': out->push_back('\\'); break;
        case '/': out->push_back('/'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'u': {
          uint32_t v = 0;
          if (!Hex4(&v)) return false;
          if (v >= 0xD800 && v <= 0xDBFF && s_.compare(i_, 2, "\\u") == 0) {
            i_ += 2;
            uint32_t low = 0;
            if (!Hex4(&low)) return false;
            v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
          }
          AppendUtf8(out, v);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Value(Json* out, int depth) {
    // Bounds the recursion, so deeply nested input fails instead of using up the stack.
    if (depth > 64) return false;
    Space();
    if (i_ >= s_.size()) return false;
    const char c = s_[i_];
    if (c == '{') {
      out->kind = Json::kObject;
      ++i_;
      Space();
      // The empty object is handled apart because the loop below requires a member, also after a
      // comma: {"a":1,} is refused.
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      for (;;) {
        Space();
        std::string name;
        if (!String(&name)) return false;
        Space();
        if (i_ >= s_.size() || s_[i_++] != ':') return false;
        Json v;
        if (!Value(&v, depth + 1)) return false;
        // When a name occurs twice, the later value replaces the earlier one.
        out->fields[name] = std::move(v);
        Space();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == ',') { ++i_; continue; }
        if (s_[i_] == '}') return ++i_, true;
        return false;
      }
    }
    if (c == '[') {
      out->kind = Json::kArray;
      ++i_;
      Space();
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      for (;;) {
        Json v;
        if (!Value(&v, depth + 1)) return false;
        out->items.push_back(std::move(v));
        Space();
        if (i_ >= s_.size()) return false;
        if (s_[i_] == ',') { ++i_; continue; }
        if (s_[i_] == ']') return ++i_, true;
        return false;
      }
    }
    if (c == '"') {
      out->kind = Json::kString;
      return String(&out->text);
    }
    // The comma operator sets the kind and then returns true; a word that does not match leaves
    // *out and the position alone.
    if (Literal("null")) return out->kind = Json::kNull, true;
    if (Literal("true")) return out->kind = Json::kBool, out->boolean = true, true;
    if (Literal("false")) return out->kind = Json::kBool, out->boolean = false, true;
    size_t used = 0;
    try {
      // stod reads the longest number at the front and reports its length, so "12,3" gives 12 and
      // moves on by 2. It throws when there is no number or it is out of range, and it accepts
      // forms JSON lacks, such as inf.
      out->number = std::stod(s_.substr(i_), &used);
    } catch (...) {
      return false;
    }
    out->kind = Json::kNumber;
    i_ += used;
    return used > 0;
  }

  const std::string& s_;
  size_t i_ = 0;
};

}  // namespace

const Json& Json::operator[](const std::string& name) const {
  auto it = fields.find(name);
  return it == fields.end() ? kNullJson : it->second;
}

const Json& Json::operator[](size_t i) const { return i < items.size() ? items[i] : kNullJson; }

// *out is emptied first, but after a failure it may hold the part read so far.
bool ParseJson(const std::string& text, Json* out) {
  *out = Json();
  return JsonParser(text).Parse(out);
}

int Picture::Count(COLORREF c, int x0, int y0, int x1, int y1) const {
  int n = 0;
  // The right and bottom edges are not counted, and the rectangle is clipped to the picture: x
  // from -5 to 10 in a picture 8 wide covers columns 0 to 7.
  for (int y = std::max(0, y0); y < std::min(height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(width, x1); ++x) n += At(x, y) == c;
  }
  return n;
}

bool ReadPicture(const std::string& path, Picture* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // libpng converts whatever the file holds to three bytes a pixel. The format must be set before
  // PNG_IMAGE_SIZE, which computes the buffer from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means rows without padding, so pixel i starts at byte 3 * i.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  for (size_t i = 0; i < out->pixels.size(); ++i) {
    out->pixels[i] = RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
  }
  return true;
}

const Json& RunResult::State(size_t i) const { return i < states.size() ? states[i] : kNullJson; }
const Json& RunResult::Last() const { return states.empty() ? kNullJson : states.back(); }

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteHostFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

bool HostFileExists(const std::string& path) {
  std::error_code ignored;
  // The overload with an error code does not throw; a path that cannot be examined counts as
  // absent.
  return fs::exists(path, ignored);
}

Device::Device() : folder_("e2e") {
  path_ = folder_.Path() + "/device";
  // Scripts and outputs are kept beside the device folder, so they do not turn up among the files
  // the reader sees there.
  scratch_ = folder_.Path() + "/scratch";
  std::error_code error;
  fs::create_directories(scratch_, error);
  fs::copy(WORDMERE_DEVICE_DIR, path_, fs::copy_options::recursive, error);
  // An ASSERT cannot be used in a constructor because it returns from the function, so a failed
  // copy is recorded and the test goes on.
  EXPECT_FALSE(error) << "cannot copy the device folder: " << error.message();
}

std::string Device::InstallFolder() const {
  return path_ + "/Program Files/Quarnel/Wordmere/Finance";
}

std::string Device::MakeCard(const std::string& name) {
  const std::string card = folder_.Path() + "/" + name;
  std::error_code error;
  // A folder that already has this name is kept with its contents.
  fs::create_directories(card, error);
  return card;
}

RunResult RunProgram(const std::vector<std::string>& args, const std::string& script,
                     const std::string& stem, const std::string& folder,
                     const std::vector<std::string>* environment) {
  // The output goes to files rather than pipes, so the program cannot block on a full pipe while
  // the test sits in waitpid.
  const std::string scriptPath = stem + ".script";
  const std::string outPath = stem + ".out";
  const std::string errPath = stem + ".err";
  RunResult result;
  if (!WriteHostFile(scriptPath, script)) return result;

  std::vector<std::string> argv = {WORDMERE_PROGRAM};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--script", scriptPath});
  std::vector<char*> raw;
  // The pointers lead into argv's strings, so argv must not change from here until the spawn.
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  std::vector<std::string> env = environment ? *environment : std::vector<std::string>{};
  std::vector<char*> rawEnv;
  for (std::string& e : env) rawEnv.push_back(e.data());
  rawEnv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The actions run in order: the outputs are opened before the folder changes, while a relative
  // path to the program or script is looked up from the new folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  pid_t pid = 0;
  // A given environment replaces the test's own entirely rather than adding to it.
  const int spawned = posix_spawn(&pid, raw[0], &actions, nullptr, raw.data(),
                                  environment ? rawEnv.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  // A signal is reported as a shell does, so a crash by SIGSEGV (11) gives 139 and cannot pass for
  // a normal exit of 0.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadHostFile(outPath);
  result.err = ReadHostFile(errPath);
  std::istringstream lines(result.out);
  std::string line;
  while (std::getline(lines, line)) {
    Json state;
    // Other lines, and objects that do not parse, add no state and remain visible only in out.
    if (!line.empty() && line[0] == '{' && ParseJson(line, &state)) result.states.push_back(state);
  }
  return result;
}

RunResult ExpectSuccess(RunResult run) {
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return run;
}

RunResult Device::Run(const std::string& script, const std::vector<std::string>& args) const {
  // One counter serves all devices in the process, so successive runs get files of their own and
  // earlier outputs stay for inspection.
  static int runs = 0;
  std::vector<std::string> argv = {"--device", path_};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.push_back("--headless");
  return RunProgram(argv, script, scratch_ + "/run" + std::to_string(++runs), scratch_, nullptr);
}

RunResult RunOk(const Device& device, const std::string& script) {
  return ExpectSuccess(device.Run(script));
}

std::string WordListFileBytes(const WordListFile& list) {
  // The struct's offsets are used below as file offsets, which holds only while the struct is as
  // large as the header in the file.
  static_assert(sizeof(WordListHeader) == kWordListHeaderBytes);
  constexpr size_t kHeaderAt = 4;  // after the signature
  std::string bytes(kHeaderAt + kWordListHeaderBytes, '\0');
  auto put = [&bytes](size_t at, uint32_t v) {
    if (bytes.size() < at + 4) bytes.resize(at + 4, '\0');
    // Lowest byte first, whatever the host's order: 200 is stored as C8 00 00 00.
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto field = [](size_t offset) { return kHeaderAt + offset; };
  put(0, kWordListSignature);
  put(field(offsetof(WordListHeader, version)), 1);
  put(field(offsetof(WordListHeader, created)), static_cast<uint32_t>(list.created));
  put(field(offsetof(WordListHeader, spare2)), 200);
  put(field(offsetof(WordListHeader, sortOrder)), static_cast<uint32_t>(list.sortOrder));
  put(field(offsetof(WordListHeader, seed)), static_cast<uint32_t>(list.created));
  put(field(offsetof(WordListHeader, goal)), static_cast<uint32_t>(list.goal));
  const size_t name = field(offsetof(WordListHeader, name));
  // Stops one unit short of the field, so the zeros it was filled with still end a name that is
  // too long. Units are stored low byte first.
  for (size_t i = 0; i < list.name.size() && i + 1 < kWordListNameUnits; ++i) {
    bytes[name + 2 * i] = static_cast<char>(list.name[i] & 0xFF);
    bytes[name + 2 * i + 1] = static_cast<char>(list.name[i] >> 8);
  }
  for (const auto& [entry, time] : list.entries) {
    // The entry's offset is taken before the resize, which adds a zeroed record at the end; fields
    // not set here stay 0.
    const size_t at = bytes.size();
    bytes.resize(at + kWordListEntryBytes, '\0');
    put(at + offsetof(WordListEntry, entry), static_cast<uint32_t>(entry));
    put(at + offsetof(WordListEntry, timeAdded), static_cast<uint32_t>(time));
  }
  return bytes;
}

bool WriteDefaultWordList(const Device& device, const WordListFile& list) {
  // Replaces any such list in this device's copy, so other devices keep theirs.
  return WriteHostFile(device.InstallFolder() + "/fn_default.mwl", WordListFileBytes(list));
}
