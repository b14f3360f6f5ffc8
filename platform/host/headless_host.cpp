/*
 * Plays a text script as if a user were at the device. WaitEvent gives out queued events first,
 * then lets scripted time pass, and only then hands the next line to RunLine. RunLine finds the
 * command in one process-wide table, and its handler queues events through Push, adds time through
 * Wait or does its work at once. An empty string from a handler means success; other text goes to
 * Fail, which drops the queue and stops the script. Scripted waits cost no real time, because the
 * host's clock is a number that WaitEvent moves.
 */
#include "platform/host/headless_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <streambuf>

#include "platform/gfx/png_writer.h"
#include "platform/host/termination_signals.h"
#include "platform/sys/clock.h"

namespace {

std::string Lower(std::string s) {
  // The cast keeps bytes above 0x7F, as in UTF-8 text, from reaching tolower as negative values,
  // which is undefined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  size_t b = 0;
  size_t e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Splits at runs of whitespace, so no word is ever empty; KeyCommand relies on that when it looks
// at the last character of its argument.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

}  // namespace

bool ParseScriptInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  // from_chars takes a minus sign but no plus sign or leading blank. It stops at the first
  // character that does not fit, so "12x" leaves end short of the text's end and is refused. A
  // number too big for int64_t shows up in ec.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The lead byte gives the sequence length and the first bits, and each continuation byte adds six
// more: C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9. On failure *out keeps what was decoded up to
// there, so look at the result first.
bool DecodeUtf8(const std::string& text, std::u16string* out) {
  out->clear();
  size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0;
    size_t extra = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte. Checking it here keeps the loop below
    // inside the text: a lone C3 has i + extra = 1 with size 1 and is refused.
    if (i + extra >= text.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Each length has a smallest value it may encode, so C0 AF, which decodes to 0x2F, is refused
    // as overlong. Surrogate values are refused too, since they mean something only in UTF-16.
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
      // Above 0xFFFF the value becomes a surrogate pair: 0x1D11E less 0x10000 is 0xD11E, whose
      // upper bits 0x34 give D834 and whose lower ten bits 0x11E give DD1E.
      cp -= 0x10000;
      out->push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

namespace {

// A stream's bytes handed to a C stream, in order with what else the program
// prints there.
class StdioBuffer : public std::streambuf {
 public:
  explicit StdioBuffer(FILE* file) : file_(file) {}

 protected:
  // No put area is set, so nothing is held back here: single characters come through this method
  // and runs through xsputn, both straight into the C stream's own buffer. An eof argument carries
  // no character and counts as success.
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    return std::fputc(c, file_) == EOF ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    return static_cast<std::streamsize>(std::fwrite(s, 1, static_cast<size_t>(n), file_));
  }
  int sync() override { return std::fflush(file_) == 0 ? 0 : -1; }

 private:
  // Borrowed, never closed here.
  FILE* file_;
};

// Standard output and error as streams, made when a headless host first
// needs them. The standard C++ streams are not used: a program that includes
// them builds all eight and their locale at every start, whichever host it
// then runs, and with the C++ library linked in that is a good part of the
// time a start takes.
struct StdioStream {
  explicit StdioStream(FILE* file) : buffer(file), stream(&buffer) {}
  // Must stay declared before the stream: members are built in this order, and the stream is given
  // the buffer's address.
  StdioBuffer buffer;
  std::ostream stream;
};

std::ostream* StandardOutput() {
  static StdioStream out(stdout);
  return &out.stream;
}

std::ostream* StandardError() {
  static StdioStream err(stderr);
  return &err.stream;
}

}  // namespace

// now_ is declared before waitUntil_ and so is set first. The two start equal, which means no time
// is owed before the first line.
HeadlessHost::HeadlessHost()
    : out_(StandardOutput()), err_(StandardError()), now_(SystemMonotonicMs()),
      waitUntil_(now_) {}

// Blank lines and comments are kept, so that an index into lines_ still matches the line number in
// the file. Queued events and the host's clock carry over from before the call.
void HeadlessHost::SetScript(std::string text, std::string name) {
  lines_.clear();
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
  }
  next_ = 0;
  name_ = std::move(name);
  ended_ = false;
}

bool HeadlessHost::LoadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // Marking the host as failed makes WaitEvent give no events beyond those already queued, even
    // when the caller goes on after a false result.
    failed_ = true;
    error_ = path + ": cannot read the script";
    *err_ << error_ << '\n';
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  SetScript(text.str(), path);
  return true;
}

void HeadlessHost::SetStateProvider(std::function<std::string()> provider) {
  state_ = std::move(provider);
}

// The streams are borrowed and must outlive their use by the host. A null one puts the standard
// stream back.
void HeadlessHost::SetOutput(std::ostream* out, std::ostream* err) {
  out_ = out ? out : StandardOutput();
  err_ = err ? err : StandardError();
}

void HeadlessHost::Push(const HostEvent& event) {
  const bool pen = event.kind == HostEvent::kPenDown || event.kind == HostEvent::kPenMove ||
                   event.kind == HostEvent::kPenUp;
  if (pen) {
    // With the pen down at (1, 2), an up at (5, 6) queues a move to (5, 6) and then the up. An up
    // while the pen is already up adds no move.
    if (event.kind == HostEvent::kPenUp && penDown_ && (event.x != pen_.x || event.y != pen_.y)) {
      HostEvent move = event;
      move.kind = HostEvent::kPenMove;
      pending_.push_back(move);
    }
    pen_ = POINT{event.x, event.y};
    // A move leaves the down state as it was; only a down or an up changes it.
    if (event.kind != HostEvent::kPenMove) penDown_ = event.kind == HostEvent::kPenDown;
  }
  pending_.push_back(event);
}

// Keeps a pointer, not a copy: the surface must stay alive as long as a `shot` may read it, and a
// shot shows what it holds at that moment.
void HeadlessHost::Present(const Surface& screen) { screen_ = &screen; }

// The signals are caught for the whole process, but only a host with this flag set turns one into
// a quit event.
void HeadlessHost::QuitOnTerminationSignals() {
  CatchTerminationSignals();
  quitOnSignals_ = true;
}

bool HeadlessHost::NextEvent(HostEvent* event) { return WaitEvent(event, kNoDeadline); }

// Queued events come first. Then the time a `wait` or `clock` line asked
// for passes, up to the deadline when one falls inside it; only then is the
// next line run.
bool HeadlessHost::WaitEvent(HostEvent* event, uint64_t deadlineMs) {
  for (;;) {
    // Looked at on every turn, so a signal that comes between two calls or two lines is seen
    // before anything else is delivered. Setting ended_ below keeps this from queueing a second
    // quit.
    if (quitOnSignals_ && TerminationRequested() && !ended_) {
      // What is queued is dropped: the program ends now, as by its close box.
      pending_.clear();
      HostEvent quit;
      quit.kind = HostEvent::kQuit;
      pending_.push_back(quit);
      ended_ = true;
    }
    if (!pending_.empty()) {
      *event = pending_.front();
      pending_.pop_front();
      if (event->kind == HostEvent::kQuit) quitTaken_ = true;
      return true;
    }
    if (now_ < waitUntil_) {
      // Here now_ < waitUntil_. With now_ at 100, waitUntil_ at 250 and a deadline of 200, the
      // clock stops at 200 and the other 50 ms stay owed for later calls. A deadline equal to
      // waitUntil_ also gives a timeout first.
      if (deadlineMs <= waitUntil_) {
        // A deadline already past must not turn the clock back; it gives a timeout at the present
        // time.
        now_ = std::max(now_, deadlineMs);
        *event = HostEvent{};
        event->kind = HostEvent::kTimeout;
        return true;
      }
      now_ = waitUntil_;
    }
    // Reached only with the queue empty and no time owed, so the events and waits of the last line
    // have been dealt with before the host reports the end.
    if (ended_ || failed_ || next_ >= lines_.size()) {
      ended_ = true;
      // Only a box or dialog of the shut-down asks after the quit: the
      // script sees it in one last state line.
      if (quitTaken_ && !failed_) {
        *out_ << State() << '\n';
        out_->flush();
      }
      return false;
    }
    // next_ moves on before the line runs, so during the run it is the line's number counted from
    // 1, as Fail prints it.
    if (!RunLine(lines_[next_++])) return false;
  }
}

// The clock stays where it is, although the event has the same kind as one for a deadline reached.
void HeadlessHost::Settle() {
  HostEvent e;
  e.kind = HostEvent::kTimeout;
  pending_.push_back(e);
}

// Adds to time still owed instead of replacing it: two waits of 100 ms in one command make 200.
// Nothing passes here; WaitEvent moves now_ later.
void HeadlessHost::Wait(uint64_t ms) { waitUntil_ = std::max(waitUntil_, now_) + ms; }

// Events the bad line or others left in the queue are dropped, so nothing follows the error. It
// returns false so that RunLine can pass the result straight on.
bool HeadlessHost::Fail(const std::string& message) {
  failed_ = true;
  error_ = name_ + ":" + std::to_string(next_) + ": " + message;
  *err_ << error_ << '\n';
  pending_.clear();
  return false;
}

// The host's own commands. Each returns "" or the message the script stops
// with.
namespace {

std::string PenCommand(HeadlessHost& host, const ScriptLine& line) {
  int64_t x = 0, y = 0;
  if (line.args.size() != 2 || !ParseScriptInt(line.args[0], -32768, 32767, &x) ||
      !ParseScriptInt(line.args[1], -32768, 32767, &y)) {
    return "`" + line.name + "` takes two whole numbers X Y";
  }
  auto pen = [&](HostEvent::Kind kind) {
    HostEvent e;
    e.kind = kind;
    e.x = static_cast<int>(x);
    e.y = static_cast<int>(y);
    host.Push(e);
  };
  // `tap` matches the first and the last test, so it queues a down and then an up at one point,
  // with no move between.
  if (line.name == "tap" || line.name == "down") pen(HostEvent::kPenDown);
  if (line.name == "move") pen(HostEvent::kPenMove);
  if (line.name == "tap" || line.name == "up") pen(HostEvent::kPenUp);
  return "";
}

// Modifiers go down in order before the key and up in reverse after it.
std::string KeyCommand(HeadlessHost& host, const ScriptLine& line) {
  if (line.args.size() != 1) return "`key` takes one key name, such as RETURN or ctrl+c";
  const std::string& chord = line.args[0];
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(chord);
  while (std::getline(in, part, '+')) parts.push_back(Lower(part));
  // getline yields no empty last part, so "ctrl+" splits into "ctrl" alone; only the look at the
  // chord's last character tells it from a plain key name.
  if (parts.empty() || parts.back().empty() || chord.back() == '+') {
    return "`key` needs a key name after its modifiers";
  }
  std::vector<uint32_t> modifiers;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const uint32_t m = ModifierKeyFromName(parts[i]);
    if (!m) return "unknown modifier `" + parts[i] + "` (ctrl, shift or alt)";
    modifiers.push_back(m);
  }
  // Names are all looked up before the first event is queued, so a chord with a bad name presses
  // nothing.
  const uint32_t key = KeyCodeFromName(parts.back());
  if (!key) return "unknown key `" + parts.back() + "`";
  auto keyEvent = [&](HostEvent::Kind kind, uint32_t code) {
    HostEvent e;
    e.kind = kind;
    e.key = code;
    host.Push(e);
  };
  for (uint32_t m : modifiers) keyEvent(HostEvent::kKeyDown, m);
  keyEvent(HostEvent::kKeyDown, key);
  keyEvent(HostEvent::kKeyUp, key);
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
    keyEvent(HostEvent::kKeyUp, *it);
  }
  return "";
}

std::string TypeCommand(HeadlessHost& host, const ScriptLine& line) {
  std::u16string text;
  // Works on rest rather than args, which keeps the spacing between words. Blanks at both ends
  // have been trimmed by RunLine.
  if (!DecodeUtf8(line.rest, &text)) return "`type` text is not valid UTF-8";
  // One event for each UTF-16 unit: a character above 0xFFFF arrives as two, high surrogate first.
  for (char16_t ch : text) {
    HostEvent e;
    e.kind = HostEvent::kChar;
    e.ch = ch;
    host.Push(e);
  }
  return "";
}

// A clock moved forward moves the monotonic clock with it, so the timers
// due in between fire; the first setting and moves back only fix the clock.
std::string ClockCommand(HeadlessHost& host, const ScriptLine& line) {
  int64_t seconds = 0;
  if (line.args.size() != 1 || !ParseScriptInt(line.args[0], INT32_MIN, INT32_MAX, &seconds)) {
    return "`clock` takes whole seconds since 1970";
  }
  // Both values must be read before SetClock changes them. Going from 1000 to 1002 owes 2000 ms;
  // going from 1002 to 900 owes none.
  const bool wasSet = ClockIsSet();
  const int64_t before = CurrentTime();
  SetClock(static_cast<int32_t>(seconds));
  if (wasSet && seconds > before) host.Wait(static_cast<uint64_t>(seconds - before) * 1000);
  return "";
}

std::string WaitCommand(HeadlessHost& host, const ScriptLine& line) {
  int64_t ms = 0;
  if (line.args.size() != 1 || !ParseScriptInt(line.args[0], 0, INT32_MAX, &ms)) {
    return "`wait` takes whole milliseconds";
  }
  host.Wait(static_cast<uint64_t>(ms));
  return "";
}

std::string WheelCommand(HeadlessHost& host, const ScriptLine& line) {
  int64_t x = 0, y = 0, notches = 0;
  if (line.args.size() != 3 || !ParseScriptInt(line.args[0], -32768, 32767, &x) ||
      !ParseScriptInt(line.args[1], -32768, 32767, &y) ||
      !ParseScriptInt(line.args[2], -100, 100, &notches)) {
    return "`wheel` takes X Y and whole notches from -100 to 100";
  }
  HostEvent e;
  e.kind = HostEvent::kWheel;
  e.x = static_cast<int>(x);
  e.y = static_cast<int>(y);
  e.delta = static_cast<int>(notches) * kWheelDelta;
  host.Push(e);
  return "";
}

std::string ShotCommand(HeadlessHost& host, const ScriptLine& line) {
  if (line.args.size() != 1) return "`shot` takes one file name";
  const std::string& path = line.args[0];
  // At least one character must stand before the extension, so a bare ".png" is refused. Upper
  // case passes as well.
  if (path.size() < 5 || Lower(path.substr(path.size() - 4)) != ".png") {
    return "`shot` writes a .png file";
  }
  if (!host.LastScreen()) return "no screen has been presented yet";
  const int result = WritePng(*host.LastScreen(), path);
  if (result != kPngOk) return "cannot write " + path + " (code " + std::to_string(result) + ")";
  return "";
}

std::string StateCommand(HeadlessHost& host, const ScriptLine& line) {
  if (!line.args.empty()) return "`state` takes nothing";
  host.Out() << host.State() << '\n';
  host.Out().flush();
  return "";
}

std::string QuitCommand(HeadlessHost& host, const ScriptLine& line) {
  if (!line.args.empty()) return "`quit` takes nothing";
  HostEvent e;
  e.kind = HostEvent::kQuit;
  // The event is still delivered after EndScript, because WaitEvent empties the queue before it
  // looks at ended_.
  host.Push(e);
  host.EndScript();
  return "";
}

// Every command by name, the host's own first; built on first use so that
// registrations from any file's start-up find it ready.
std::map<std::string, ScriptCommand>& Table() {
  static std::map<std::string, ScriptCommand> table = {
      {"tap", PenCommand},     {"down", PenCommand},   {"move", PenCommand},
      {"up", PenCommand},      {"key", KeyCommand},    {"type", TypeCommand},
      {"clock", ClockCommand}, {"shot", ShotCommand},  {"state", StateCommand},
      {"quit", QuitCommand},   {"wait", WaitCommand},  {"wheel", WheelCommand},
  };
  return table;
}

// Capitals are refused because RunLine lowers a name before the lookup and would never find them;
// blanks, because a name ends at the first one.
bool IsCommandName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool RegisterScriptCommand(const std::string& name, ScriptCommand command) {
  if (!IsCommandName(name) || !command) return false;
  // emplace leaves an existing entry alone and reports false, so a taken name keeps its first
  // handler.
  return Table().emplace(name, std::move(command)).second;
}

// Map entries do not move when others are added, so the pointer stays good after later
// registrations.
const ScriptCommand* FindScriptCommand(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : &it->second;
}

std::string HeadlessHost::State() const { return state_ ? state_() : std::string("{}"); }

bool HeadlessHost::RunLine(const std::string& raw) {
  const std::string text = Trim(raw);
  if (text.empty() || text[0] == '#') return true;
  // "LAMP   off" gives the name "lamp" and the rest "off". Without a blank, space is npos and the
  // whole text is the name.
  const size_t space = text.find_first_of(" \t");
  ScriptLine line;
  line.name = Lower(text.substr(0, space));
  line.rest = space == std::string::npos ? "" : Trim(text.substr(space + 1));
  line.args = Words(line.rest);
  const ScriptCommand* command = FindScriptCommand(line.name);
  if (!command) return Fail("unknown command `" + line.name + "`");
  const std::string error = (*command)(*this, line);
  // Fail runs only for a non-empty message and returns false, which ends the script.
  return error.empty() || Fail(error);
}
