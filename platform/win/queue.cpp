/*
 * Delivers posted messages, paints, timers and host input, one step at a time, on behalf of the
 * outer loop and nested modal loops. All of them go through PumpOnce and share WindowSystem's
 * queue, host, quit flag and stack of modal frames. Handlers can destroy windows at any step, so a
 * window is kept together with its serial and checked for life before use.
 */
#include "platform/win/queue.h"

#include "platform/win/host.h"
#include "platform/win/input.h"
#include "platform/win/timer.h"
#include "platform/win/window_system.h"

namespace {

void Dispatch(const QueuedMessage& m) {
  if (WindowSystem::Get().IsLive(m.window, m.serial)) {
    SendMessage(m.window, m.msg, m.wParam, m.lParam);
  }
}

void SendToChildren(Window* w, UINT msg, WPARAM wParam, LPARAM lParam, bool deep) {
  WindowSystem& ws = WindowSystem::Get();
  // The children are copied with their serials first, since a handler may destroy windows or
  // change the child list during the walk.
  std::vector<std::pair<Window*, uint64_t>> children;
  for (Window* child : w->Children()) children.emplace_back(child, WindowSystem::SerialOf(child));
  for (auto [child, serial] : children) {
    if (!ws.IsLive(child, serial)) continue;
    SendMessage(child, msg, wParam, lParam);
    if (deep && ws.IsLive(child, serial)) SendToChildren(child, msg, wParam, lParam, deep);
  }
}

// One step of a loop: a posted message, or painting and one input event.
// False when the loop must end: WM_QUIT is pending or no input will come.
bool PumpOnce() {
  WindowSystem& ws = WindowSystem::Get();
  ws.EmptyGraveyard();
  if (!ws.Queue().empty()) {
    // The message leaves the queue before it is dispatched, so a modal loop started by its handler
    // does not take it again.
    QueuedMessage m = ws.Queue().front();
    ws.Queue().pop_front();
    Dispatch(m);
    return true;
  }
  // Looked at only once the queue is empty, so messages already posted are still delivered. The
  // flag stays set here, which lets nested loops end one after another.
  if (ws.quitPosted) return false;
  // Messages posted while painting are taken before timers and input.
  if (ws.PaintPending() && !ws.Queue().empty()) return true;
  if (!ws.host) return false;
  // A due timer is taken like a posted message, after the paints.
  if (PostDueTimers(ws.host->Now())) return true;
  ws.host->Present(ws.Screen());
  HostEvent event;
  if (!ws.host->WaitEvent(&event, NextTimerDue())) return false;
  DeliverHostEvent(event);
  return true;
}

}  // namespace

bool PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  ws.Queue().push_back(QueuedMessage{w, WindowSystem::SerialOf(w), msg, wParam, lParam});
  return true;
}

bool SendNotifyMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!AsWindow(hwnd)) return false;
  SendMessage(hwnd, msg, wParam, lParam);
  return true;
}

void SendMessageToDescendants(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool deep) {
  Window* w = AsWindow(hwnd);
  if (w) SendToChildren(w, msg, wParam, lParam, deep);
}

void PostQuitMessage(int exitCode) {
  WindowSystem& ws = WindowSystem::Get();
  // Only a flag is set and nothing enters the queue; a second call replaces the exit code.
  ws.quitPosted = true;
  ws.quitCode = exitCode;
}

void ProcessPendingMessages() {
  WindowSystem& ws = WindowSystem::Get();
  for (;;) {
    ws.EmptyGraveyard();
    if (!ws.Queue().empty()) {
      QueuedMessage m = ws.Queue().front();
      ws.Queue().pop_front();
      Dispatch(m);
      continue;
    }
    if (ws.PaintPending() && !ws.Queue().empty()) continue;
    break;
  }
}

int RunMessageLoop(Host* host) {
  WindowSystem& ws = WindowSystem::Get();
  Host* previous = ws.host;
  ws.host = host;
  while (PumpOnce()) {
  }
  int code = 0;
  if (ws.quitPosted) {
    code = ws.quitCode;
    // The quit request is used up here, so that a later loop does not end at once.
    ws.quitPosted = false;
    ws.quitCode = 0;
  }
  ws.host = previous;
  ws.EmptyGraveyard();
  return code;
}

Host* CurrentHost() { return WindowSystem::Get().host; }

void SetCurrentHost(Host* host) { WindowSystem::Get().host = host; }

int RunModalLoop(HWND hwnd) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w || !ws.host) return -1;
  const uint64_t serial = WindowSystem::SerialOf(w);
  ws.modal.push_back(ModalFrame{w, serial});
  // Kept as an index because a nested modal loop may grow the vector and move its frames.
  const size_t index = ws.modal.size() - 1;
  int result = 0;
  for (;;) {
    // Tested before the window's life, so a handler that ends the loop and then destroys the
    // window still delivers its result.
    if (ws.modal[index].ended) {
      result = ws.modal[index].result;
      break;
    }
    if (!ws.IsLive(w, serial) || !PumpOnce()) break;
  }
  ws.modal.resize(index);
  return result;
}

bool EndModalLoop(HWND hwnd, int result) {
  WindowSystem& ws = WindowSystem::Get();
  Window* w = ws.Checked(hwnd);
  if (!w) return false;
  for (auto it = ws.modal.rbegin(); it != ws.modal.rend(); ++it) {
    // Frames already ended are passed over, so a second call reaches the next outer loop of the
    // same window.
    if (it->window == w && !it->ended) {
      it->ended = true;
      it->result = result;
      return true;
    }
  }
  return false;
}
