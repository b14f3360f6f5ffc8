/*
 * Answers time reads from a fixed value or from the host clock, as one flag decides. Each change
 * is stored before the listener is called, so a listener that reads the time sees the new one.
 */
#include "platform/sys/clock.h"

#include <atomic>
#include <ctime>
#include <limits>

namespace {

std::atomic<bool> clockSet{false};
std::atomic<int32_t> clockValue{0};
std::atomic<ClockListener> listener{nullptr};

void Changed() {
  // Loaded once, so a listener removed between the test and the call cannot turn it into a null
  // call.
  if (ClockListener call = listener.load()) call();
}

}  // namespace

int32_t CurrentTime() {
  if (clockSet.load()) return clockValue.load();
  std::time_t now = std::time(nullptr);
  if (now < 0) return 0;
  if (now > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(now);
}

void SetClock(int32_t seconds) {
  clockValue.store(seconds);
  // Raised after the value is stored, so a reader on another thread that sees the flag also finds
  // a set value.
  clockSet.store(true);
  Changed();
}

void AdvanceClock(int32_t seconds) {
  if (!clockSet.load()) return;
  int64_t next = static_cast<int64_t>(clockValue.load()) + seconds;
  if (next > std::numeric_limits<int32_t>::max()) next = std::numeric_limits<int32_t>::max();
  if (next < std::numeric_limits<int32_t>::min()) next = std::numeric_limits<int32_t>::min();
  clockValue.store(static_cast<int32_t>(next));
  Changed();
}

void ClearClock() {
  clockSet.store(false);
  Changed();
}

void SetClockListener(ClockListener call) { listener.store(call); }

bool ClockIsSet() { return clockSet.load(); }
