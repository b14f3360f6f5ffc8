#pragma once
// The web host's input: one bounded queue for each page (a client), filled
// by the server's thread and emptied by the message loop's thread.
//
// The loop takes the clients in turn, one item from each that has any, so a
// page that sends a flood of text never holds up another; tasks (questions
// for the loop's thread, such as the program's state) come before any input.
// A client that holds kInputPerClient items or more is told so by Add and
// should stop sending; the room callback says when it may go on.
//
// Each batch a client sends carries a number (1, 2, ... in the order sent);
// once the loop has taken the last item of a batch, Handled reports it, so
// that a frame can tell a page which of its input the picture shows.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win/host.h"

// Items one client may have waiting before it is asked to wait.
constexpr size_t kInputPerClient = 1024;

class WebInputQueue {
 public:
  using ClientId = uint64_t;
  struct Item {
    HostEvent event;
    std::function<void()> task;  // run on the loop's thread instead, when set
  };

  explicit WebInputQueue(size_t perClient = kInputPerClient) : perClient_(perClient) {}
  WebInputQueue(const WebInputQueue&) = delete;
  WebInputQueue& operator=(const WebInputQueue&) = delete;

  // Queues batch number `batch` of client's input, in order (an empty batch
  // is only counted as handled in its turn). False when the client now holds
  // its limit or more: it should send nothing more until the room callback
  // names it. After Quit nothing is queued and Add returns true. Any thread.
  bool Add(ClientId client, uint32_t batch, std::vector<Item> items);
  // Queues a task that runs on the loop's thread before any input. Any thread.
  void AddTask(std::function<void()> task);
  // The client has gone: it is forgotten once the loop has taken what it
  // sent. Any thread.
  void Remove(ClientId client);
  // Ends the input: Next gives a quit event once what was queued is out, and
  // false afterwards. Any thread.
  void Quit();

  // The loop's thread: waits for the next item, runs tasks itself and gives
  // the next event; an event of kind kTimeout once the system's monotonic
  // clock (host.h) reaches deadlineMs with nothing to give. False once the
  // quit event has been given.
  bool Next(HostEvent* event, uint64_t deadlineMs = kNoDeadline);
  // The last batch of each client that the loop has taken whole.
  std::map<ClientId, uint32_t> Handled() const;
  // Items the client has waiting.
  size_t Pending(ClientId client) const;
  // Called on the loop's thread, outside the queue's lock, when a client that
  // Add asked to wait has half its room again.
  void SetRoomCallback(std::function<void(ClientId)> callback);

 private:
  struct Entry {
    Item item;
    uint32_t batch = 0;
    bool lastOfBatch = false;
    bool marker = false;  // an empty batch: nothing to run
  };
  struct Client {
    std::deque<Entry> entries;
    uint32_t handled = 0;
    bool waiting = false;  // Add refused room; the callback is due
    bool gone = false;
  };

  const size_t perClient_;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::map<ClientId, Client> clients_;
  ClientId turn_ = 0;  // the client served last; the next one in order goes next
  bool quitRequested_ = false;
  bool quitDelivered_ = false;
  std::function<void(ClientId)> room_;
};
