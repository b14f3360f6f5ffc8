/*
 * Keeps the list of window timers and turns those that are due into posted WM_TIMER messages. The
 * message loop passes the host's time to PostDueTimers and uses NextTimerDue to bound its wait for
 * input.
 */
#include "platform/win/timer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/win/host.h"
#include "platform/win/queue.h"
#include "platform/win/window_system.h"

namespace {

// One timer, identified by window, serial and id; due is an absolute time in milliseconds,
// compared with the loop's clock.
struct Timer {
  Window* window;
  uint64_t serial;
  UINT_PTR id;
  uint64_t interval;
  uint64_t due;
};

std::vector<Timer>& Timers() {
  // Never freed, so the list stays usable while other static objects are destroyed.
  static auto* timers = new std::vector<Timer>();
  return *timers;
}

bool IsLiveTimer(const Timer& t) { return WindowSystem::Get().IsLive(t.window, t.serial); }

}  // namespace

uint64_t SystemMonotonicMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t GetTickCount64() {
  Host* host = CurrentHost();
  // Under a host this is the same clock that the loop hands to PostDueTimers.
  return host ? host->Now() : SystemMonotonicMs();
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
  Window* w = WindowSystem::Get().Checked(hwnd);
  if (!w || id == 0) return 0;
  const uint64_t interval = std::max<uint64_t>(elapseMs, 1);
  const uint64_t due = GetTickCount64() + interval;
  // Setting an id again restarts its countdown instead of adding a second timer.
  for (Timer& t : Timers()) {
    if (t.window == w && t.id == id && IsLiveTimer(t)) {
      t.interval = interval;
      t.due = due;
      return id;
    }
  }
  Timers().push_back(Timer{w, WindowSystem::SerialOf(w), id, interval, due});
  return id;
}

bool KillTimer(HWND hwnd, UINT_PTR id) {
  std::vector<Timer>& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
    return static_cast<HWND>(t.window) == hwnd && t.id == id && IsLiveTimer(t);
  });
  if (it == timers.end()) return false;
  timers.erase(it);
  return true;
}

bool PostDueTimers(uint64_t now) {
  std::vector<Timer>& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [](const Timer& t) { return !IsLiveTimer(t); }),
               timers.end());
  bool posted = false;
  // Posting runs no window code, so the list cannot change under the walk.
  for (Timer& t : timers) {
    if (t.due > now) continue;
    // Counted from now, so missed ticks merge: interval 10, due 100 and now 135 post one message
    // and set due to 145.
    t.due = now + t.interval;
    // The post stands first in the condition, or later timers would be skipped once one had
    // posted.
    posted = PostMessage(t.window, WM_TIMER, t.id, 0) || posted;
  }
  return posted;
}

uint64_t NextTimerDue() {
  uint64_t due = kNoDeadline;
  for (const Timer& t : Timers()) {
    // Timers of destroyed windows may linger until the next PostDueTimers and must not shorten the
    // wait.
    if (IsLiveTimer(t)) due = std::min(due, t.due);
  }
  return due;
}
