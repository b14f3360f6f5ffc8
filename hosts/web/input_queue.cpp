/*
 * Hands input from other threads to a single message loop. Add, AddTask and Quit change the shared
 * state under one mutex and wake the loop, which takes the work out through Next. Next tries tasks
 * first, then one entry from the next client in id order, then the quit, and last its deadline.
 * Tasks and the room callback run inside Next with the mutex released, so they may call back into
 * the queue without a deadlock.
 */
#include "hosts/web/input_queue.h"

#include <chrono>
#include <utility>

bool WebInputQueue::Add(ClientId client, uint32_t batch, std::vector<Item> items) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (quitRequested_) return true;
    Client& c = clients_[client];
    // A client that adds again after Remove is live once more, so Next must not erase it when its
    // entries run out.
    c.gone = false;
    if (items.empty()) {
      // Nothing to run; the entry only marks the batch handled in its turn.
      c.entries.push_back(Entry{Item{}, batch, true, true});
    }
    for (size_t i = 0; i < items.size(); ++i) {
      c.entries.push_back(Entry{std::move(items[i]), batch, i + 1 == items.size(), false});
    }
    // Once set, the flag stays until Next has drained the client to half. With a limit of 8 and 8
    // queued, an Add of one item when 5 are left still returns false, although only 6 are then
    // waiting.
    if (c.entries.size() >= perClient_) c.waiting = true;
    const bool room = !c.waiting;
    ready_.notify_one();
    return room;
  }
}

void WebInputQueue::AddTask(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.push_back(std::move(task));
  ready_.notify_one();
}

void WebInputQueue::Remove(ClientId client) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client);
  if (it == clients_.end()) return;
  if (it->second.entries.empty()) {
    clients_.erase(it);
  } else {
    it->second.gone = true;
  }
}

void WebInputQueue::Quit() {
  std::lock_guard<std::mutex> lock(mutex_);
  quitRequested_ = true;
  ready_.notify_one();
}

bool WebInputQueue::Next(HostEvent* event, uint64_t deadlineMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (!tasks_.empty()) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
      continue;
    }
    // The client after the one served last, in id order, that has input.
    auto it = clients_.upper_bound(turn_);
    // Looks at each client at most once, wrapping from the highest id to the lowest. When none has
    // input the iterator may stop on an idle client or at the end, so both are tested again below.
    for (size_t looked = 0; looked < clients_.size(); ++looked, ++it) {
      if (it == clients_.end()) it = clients_.begin();
      if (!it->second.entries.empty()) break;
    }
    if (!clients_.empty() && it != clients_.end() && !it->second.entries.empty()) {
      const ClientId id = it->first;
      Client& c = it->second;
      Entry entry = std::move(c.entries.front());
      c.entries.pop_front();
      turn_ = id;
      // Set as the entry is taken, before the loop has acted on it.
      if (entry.lastOfBatch) c.handled = entry.batch;
      bool room = false;
      if (c.waiting && c.entries.size() <= perClient_ / 2) {
        c.waiting = false;
        room = true;
      }
      // The erase ends the life of c, so the id, the entry and the room flag are taken out before
      // it.
      if (c.gone && c.entries.empty()) clients_.erase(it);
      std::function<void(ClientId)> callback = room ? room_ : nullptr;
      if (entry.marker && !callback) continue;
      lock.unlock();
      if (callback) callback(id);
      if (entry.marker) {
        lock.lock();
        continue;
      }
      if (entry.item.task) {
        entry.item.task();
        lock.lock();
        continue;
      }
      *event = entry.item.event;
      return true;
    }
    if (quitRequested_) {
      if (quitDelivered_) return false;
      quitDelivered_ = true;
      *event = HostEvent{};
      event->kind = HostEvent::kQuit;
      return true;
    }
    if (deadlineMs == kNoDeadline) {
      ready_.wait(lock);
      continue;
    }
    const uint64_t now = SystemMonotonicMs();
    if (now >= deadlineMs) {
      *event = HostEvent{};
      event->kind = HostEvent::kTimeout;
      return true;
    }
    // A wait may end early or without cause, and the loop then tests everything again. The check
    // above keeps the unsigned subtraction from wrapping.
    ready_.wait_for(lock, std::chrono::milliseconds(deadlineMs - now));
  }
}

std::map<WebInputQueue::ClientId, uint32_t> WebInputQueue::Handled() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::map<ClientId, uint32_t> out;
  for (const auto& [id, c] : clients_) out[id] = c.handled;
  return out;
}

size_t WebInputQueue::Pending(ClientId client) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client);
  return it == clients_.end() ? 0 : it->second.entries.size();
}

void WebInputQueue::SetRoomCallback(std::function<void(ClientId)> callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  room_ = std::move(callback);
}
