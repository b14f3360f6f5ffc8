/*
 * Turns the text a page sends into events for the message loop, all or nothing. ParseWebEvents
 * cuts the body into lines, and ParseLine splits each at spaces, checks the count and range of its
 * fields and appends what it means. A line may add no event, one or two. The first bad line, or
 * too many events, empties the result.
 */
#include "hosts/web/web_events.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "platform/gfx/surface.h"
#include "platform/win/input.h"

namespace {

constexpr uint32_t kPanelKey = VK_F1 + 1;  // F2

// Splits a line at single spaces.
std::vector<std::string_view> Fields(std::string_view line) {
  // There is at least one field, even for an empty line, so the caller may read the first
  // unchecked. Two spaces in a row give an empty field, which no number or word matches.
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    fields.push_back(line.substr(start, space == std::string_view::npos ? line.npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return fields;
}

bool Number(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
  // Twelve characters are far below what an int64_t holds, so the parse cannot overflow.
  if (text.empty() || text.size() > 12) return false;
  if (text[0] == '+') return false;
  int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be used up, so 12a fails. The result is written only on success.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// As Number, with one leading '-' allowed.
bool NumberSigned(std::string_view text, int64_t lo, int64_t hi, int64_t* out) {
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  int64_t v = 0;
  // First bounds the size without its sign, then the signed value below. For a range of -5 to 3, a
  // 4 passes here and fails there. A second minus sign fails here, as the lower bound is 0.
  if (!Number(text, 0, std::max(-lo, hi), &v)) return false;
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Each check comes before the first push, so a line that returns false has added nothing.
bool ParseLine(std::string_view line, std::vector<WebEvent>* out) {
  const std::vector<std::string_view> f = Fields(line);
  const std::string_view name = f[0];
  WebEvent e;
  if (name == "down" || name == "move" || name == "up") {
    int64_t x = 0, y = 0;
    if (f.size() != 3 || !Number(f[1], 0, kScreenWidth - 1, &x) ||
        !Number(f[2], 0, kScreenHeight - 1, &y)) {
      return false;
    }
    e.event.kind = name == "down"   ? HostEvent::kPenDown
                   : name == "move" ? HostEvent::kPenMove
                                    : HostEvent::kPenUp;
    e.event.x = static_cast<int>(x);
    e.event.y = static_cast<int>(y);
    out->push_back(e);
    return true;
  }
  if (name == "keydown" || name == "keyup") {
    int64_t key = 0;
    if (f.size() != 2 || !Number(f[1], 1, 255, &key)) return false;
    // Both directions count as well formed. A body holding only the key's release therefore
    // succeeds with no events.
    if (key == kPanelKey) {
      if (name == "keydown") out->push_back(WebEvent{WebEvent::kTogglePanel, {}});
      return true;
    }
    e.event.kind = name == "keydown" ? HostEvent::kKeyDown : HostEvent::kKeyUp;
    e.event.key = static_cast<uint32_t>(key);
    out->push_back(e);
    return true;
  }
  if (name == "wheel") {
    int64_t x = 0, y = 0, delta = 0;
    // The turn may go either way but not be zero, so a wheel event always carries a movement.
    if (f.size() != 4 || !Number(f[1], 0, kScreenWidth - 1, &x) ||
        !Number(f[2], 0, kScreenHeight - 1, &y) || !NumberSigned(f[3], -32767, 32767, &delta) ||
        delta == 0) {
      return false;
    }
    e.event.kind = HostEvent::kWheel;
    e.event.x = static_cast<int>(x);
    e.event.y = static_cast<int>(y);
    e.event.delta = static_cast<int>(delta);
    out->push_back(e);
    return true;
  }
  if (name == "char") {
    int64_t cp = 0;
    if (f.size() != 2 || !Number(f[1], 1, 0x10FFFF, &cp)) return false;
    // Half of a surrogate pair is not a character by itself; characters beyond 0xFFFF arrive as
    // one number and are split below.
    if (cp >= 0xD800 && cp <= 0xDFFF) return false;
    e.event.kind = HostEvent::kChar;
    if (cp < 0x10000) {
      e.event.ch = static_cast<char16_t>(cp);
      out->push_back(e);
      return true;
    }
    // For 128512 (0x1F600) the rest is 0xF600: its upper ten bits, 0x3D, give D83D and its lower
    // ten, 0x200, give DE00. The two halves are two events and count twice towards the limit.
    cp -= 0x10000;
    e.event.ch = static_cast<char16_t>(0xD800 + (cp >> 10));
    out->push_back(e);
    e.event.ch = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    out->push_back(e);
    return true;
  }
  if (name == "panel" && f.size() == 1) {
    out->push_back(WebEvent{WebEvent::kTogglePanel, {}});
    return true;
  }
  return false;
}

}  // namespace

bool ParseWebEvents(std::string_view body, std::vector<WebEvent>* out) {
  out->clear();
  // Removes one line end only. After a second one an empty line remains, which ParseLine rejects.
  if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
  if (body.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = body.find('\n', start);
    std::string_view line = body.substr(start, end == std::string_view::npos ? body.npos : end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The limit is tested after each line, so the list can run over by at most two events before
    // it is cleared.
    if (!ParseLine(line, out) || out->size() > kMaxEventsPerRequest) {
      out->clear();
      return false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}
