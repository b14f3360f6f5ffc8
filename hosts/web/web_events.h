#pragma once
// The input the page sends: one event a line, in the order they happened.
//
//   down X Y | move X Y | up X Y   the pen at a screen point,
//                                  0 <= X < kScreenWidth, 0 <= Y < kScreenHeight
//   keydown K | keyup K            virtual key K (input.h), 1 ... 255, decimal
//   char C                         character input: Unicode code point C,
//                                  decimal, 1 ... 0x10FFFF, no surrogate; one
//                                  beyond 0xFFFF becomes two UTF-16 units
//   panel                          raises or lowers the input panel
//
// F2 is the input panel's key: "keydown 113" toggles the panel like
// "panel", and its "keyup 113" is dropped. Lines are separated by '\n' (a
// '\r' before it is allowed); an empty last line is ignored. Numbers are
// plain decimal digits with an optional '-' for pen points; words are
// lower case and separated by one space.

#include <string_view>
#include <vector>

#include "platform/win/host.h"

// Most events one request may carry.
constexpr size_t kMaxEventsPerRequest = 512;

struct WebEvent {
  enum Kind {
    kInput,        // event: for the message loop
    kTogglePanel,  // the input panel goes up when down, down when up
  };
  Kind kind = kInput;
  HostEvent event;
};

// Parses a request body into *out (replacing its contents). On a malformed
// or out-of-range line, an empty body or more than kMaxEventsPerRequest
// events returns false and leaves *out empty: nothing of a bad request is
// carried out.
[[nodiscard]] bool ParseWebEvents(std::string_view body, std::vector<WebEvent>* out);
