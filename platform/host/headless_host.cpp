#include "platform/host/headless_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/gfx/png_writer.h"
#include "platform/sys/clock.h"

namespace {

// Virtual key codes the script names (the window layer's numbering).
constexpr uint32_t kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10,
                   kVkControl = 0x11, kVkMenu = 0x12, kVkEscape = 0x1B, kVkSpace = 0x20,
                   kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
                   kVkDown = 0x28, kVkDelete = 0x2E, kVkF1 = 0x70;

std::string Lower(std::string s) {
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

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ParseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

uint32_t ModifierKey(const std::string& name) {
  if (name == "ctrl" || name == "control") return kVkControl;
  if (name == "shift") return kVkShift;
  if (name == "alt") return kVkMenu;
  return 0;
}

}  // namespace

uint32_t KeyCodeFromName(const std::string& raw) {
  const std::string name = Lower(raw);
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c);
    return 0;
  }
  static const std::pair<const char*, uint32_t> kNames[] = {
      {"return", kVkReturn}, {"back", kVkBack},   {"tab", kVkTab},     {"escape", kVkEscape},
      {"space", kVkSpace},   {"delete", kVkDelete}, {"left", kVkLeft}, {"right", kVkRight},
      {"up", kVkUp},         {"down", kVkDown},   {"home", kVkHome},   {"end", kVkEnd},
  };
  for (const auto& [n, code] : kNames) {
    if (name == n) return code;
  }
  if (name[0] == 'f') {
    int64_t n = 0;
    if (ParseInt(name.substr(1), 1, 12, &n)) return kVkF1 + static_cast<uint32_t>(n - 1);
  }
  return 0;
}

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
    if (i + extra >= text.size() && extra > 0) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(text[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    static const uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp >= 0x10000) {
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

HeadlessHost::HeadlessHost() : out_(&std::cout), err_(&std::cerr) {}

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

void HeadlessHost::SetOutput(std::ostream* out, std::ostream* err) {
  out_ = out ? out : &std::cout;
  err_ = err ? err : &std::cerr;
}

void HeadlessHost::Push(const HostEvent& event) { pending_.push_back(event); }

void HeadlessHost::Present(const Surface& screen) { screen_ = &screen; }

bool HeadlessHost::NextEvent(HostEvent* event) {
  while (pending_.empty()) {
    if (ended_ || failed_ || next_ >= lines_.size()) {
      ended_ = true;
      return false;
    }
    if (!RunLine(lines_[next_++])) return false;
  }
  *event = pending_.front();
  pending_.pop_front();
  return true;
}

bool HeadlessHost::Fail(const std::string& message) {
  failed_ = true;
  error_ = name_ + ":" + std::to_string(next_) + ": " + message;
  *err_ << error_ << '\n';
  pending_.clear();
  return false;
}

bool HeadlessHost::RunLine(const std::string& raw) {
  const std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return true;
  const size_t space = line.find_first_of(" \t");
  const std::string command = Lower(line.substr(0, space));
  const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
  const std::vector<std::string> args = Words(rest);

  auto point = [&](int64_t* x, int64_t* y) {
    return args.size() == 2 && ParseInt(args[0], -32768, 32767, x) &&
           ParseInt(args[1], -32768, 32767, y);
  };
  auto pen = [&](HostEvent::Kind kind, int64_t x, int64_t y) {
    HostEvent e;
    e.kind = kind;
    e.x = static_cast<int>(x);
    e.y = static_cast<int>(y);
    pending_.push_back(e);
  };

  if (command == "tap" || command == "down" || command == "move" || command == "up") {
    int64_t x = 0, y = 0;
    if (!point(&x, &y)) return Fail("`" + command + "` takes two whole numbers X Y");
    if (command == "tap" || command == "down") pen(HostEvent::kPenDown, x, y);
    if (command == "move") pen(HostEvent::kPenMove, x, y);
    if (command == "tap" || command == "up") pen(HostEvent::kPenUp, x, y);
    return true;
  }
  if (command == "key") {
    if (args.size() != 1) return Fail("`key` takes one key name, such as RETURN or ctrl+c");
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(args[0]);
    while (std::getline(in, part, '+')) parts.push_back(Lower(part));
    if (parts.empty() || parts.back().empty() || args[0].back() == '+') {
      return Fail("`key` needs a key name after its modifiers");
    }
    std::vector<uint32_t> modifiers;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
      const uint32_t m = ModifierKey(parts[i]);
      if (!m) return Fail("unknown modifier `" + parts[i] + "` (ctrl, shift or alt)");
      modifiers.push_back(m);
    }
    const uint32_t key = KeyCodeFromName(parts.back());
    if (!key) return Fail("unknown key `" + parts.back() + "`");
    auto keyEvent = [&](HostEvent::Kind kind, uint32_t code) {
      HostEvent e;
      e.kind = kind;
      e.key = code;
      pending_.push_back(e);
    };
    for (uint32_t m : modifiers) keyEvent(HostEvent::kKeyDown, m);
    keyEvent(HostEvent::kKeyDown, key);
    keyEvent(HostEvent::kKeyUp, key);
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) {
      keyEvent(HostEvent::kKeyUp, *it);
    }
    return true;
  }
  if (command == "type") {
    std::u16string text;
    if (!DecodeUtf8(rest, &text)) return Fail("`type` text is not valid UTF-8");
    for (char16_t ch : text) {
      HostEvent e;
      e.kind = HostEvent::kChar;
      e.ch = ch;
      pending_.push_back(e);
    }
    return true;
  }
  if (command == "clock") {
    int64_t seconds = 0;
    if (args.size() != 1 || !ParseInt(args[0], INT32_MIN, INT32_MAX, &seconds)) {
      return Fail("`clock` takes whole seconds since 1970");
    }
    SetClock(static_cast<int32_t>(seconds));
    return true;
  }
  if (command == "shot") {
    if (args.size() != 1) return Fail("`shot` takes one file name");
    const std::string& path = args[0];
    if (path.size() < 5 || Lower(path.substr(path.size() - 4)) != ".png") {
      return Fail("`shot` writes a .png file");
    }
    if (!screen_) return Fail("no screen has been presented yet");
    const int result = WritePng(*screen_, path);
    if (result != kPngOk) {
      return Fail("cannot write " + path + " (code " + std::to_string(result) + ")");
    }
    return true;
  }
  if (command == "state") {
    if (!args.empty()) return Fail("`state` takes nothing");
    *out_ << (state_ ? state_() : std::string("{}")) << '\n';
    out_->flush();
    return true;
  }
  if (command == "quit") {
    if (!args.empty()) return Fail("`quit` takes nothing");
    HostEvent e;
    e.kind = HostEvent::kQuit;
    pending_.push_back(e);
    ended_ = true;
    return true;
  }
  return Fail("unknown command `" + command + "`");
}
