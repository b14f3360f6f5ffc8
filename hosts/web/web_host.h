#pragma once
// The web host: serves the screen to a page on http://127.0.0.1:PORT/ and
// takes the page's pen and key input back.
//
// The HTTP server runs on threads of its own; the message loop stays on the
// program's one thread. Input from the page goes into a queue that NextEvent
// waits on (nothing runs while nothing comes); each frame Present is given
// that differs from the last is published to every open page, which is sent
// the changed rectangle as PNG. Every page sees the same device: a second
// tab shows the same screen and its input goes to the same queue.
//
// Requests (anything else is answered 404):
//   GET  /            the page            GET /page.js   its script
//   GET  /events      server-sent events: "frame" messages, data
//                     "X Y W H BASE64PNG"; the first one after connecting
//                     is the whole screen
//   POST /event       input, text/plain, web_events.h; 204, or 400 (and
//                     nothing done) for a malformed body
//   GET  /state       the program's state provider's JSON ("{}" without
//                     one), asked on the loop's thread; 503 when the loop
//                     does not answer within kStateWaitSeconds
//   GET  /screen.png  the screen as last presented
// A request whose Host is not this server's (127.0.0.1:PORT or
// localhost:PORT), or a POST from a page of another origin, is answered 403:
// no other site can drive the device through the user's browser.
//
// The clipboard stays the program's own: the page does not bridge it.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "hosts/web/web_events.h"
#include "platform/gfx/surface.h"
#include "platform/win/host.h"

constexpr int kDefaultWebPort = 8240;
constexpr int kStateWaitSeconds = 5;

enum class WebStartResult {
  kOk,
  kBadPort,       // not 0 ... 65535
  kPortInUse,     // another program listens there
  kCannotListen,  // any other failure to bind or listen
  kRunning,       // Start was called before
};

// A message for a result, naming the port ("port 8240 is in use ...").
std::string WebStartMessage(WebStartResult result, int port);

namespace httplib {
class Server;
}

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;  // stops the server
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Listens on 127.0.0.1:port (0: a free port the system picks) and serves
  // from a thread of its own. kOk, or a code above (nothing runs then).
  [[nodiscard]] WebStartResult Start(int port = kDefaultWebPort);
  // The port listened on, 0 before Start succeeded.
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/".
  std::string Address() const;
  // Ends the server: open pages are disconnected. The input queue stays:
  // NextEvent still hands out what was queued. Safe to call twice.
  void Stop();

  // Makes SIGINT, SIGTERM and SIGHUP end the input as Quit does, through a
  // thread that waits for them (the program then shuts down the device's
  // way); one already noted by termination_signals.h counts as well.
  // REQUIRES: called before Start and before any other thread is made, so
  // that every thread keeps the three signals blocked.
  void QuitOnTerminationSignals();

  // The JSON GET /state answers. Called on the loop's thread only.
  void SetStateProvider(std::function<std::string()> provider);
  // Ends the input: NextEvent gives a quit event once the events queued
  // before are out, and false afterwards. Any thread.
  void Quit();

  void Present(const Surface& screen) override;
  bool NextEvent(HostEvent* event) override;

  // For tests and the server: queues parsed events as POST /event does.
  void Enqueue(const std::vector<WebEvent>& events);
  // For tests: the number of frames published so far.
  uint64_t FramesPublished() const;

 private:
  struct Client;
  struct Item {
    HostEvent event;
    std::function<void()> task;  // run on the loop's thread instead, when set
  };

  void Route();
  void RunTask(std::function<void()> task);
  void TogglePanel();
  // Blocks until the client's copy of the screen is behind the published
  // one, the server stops or a heartbeat is due; fills *message with the
  // event-stream text to send. False once stopping.
  bool NextStreamMessage(Client* client, std::string* message);
  std::string StateOnLoop();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  // Input, filled by the server's threads and emptied by NextEvent.
  std::mutex inputMutex_;
  std::condition_variable inputReady_;
  std::deque<Item> input_;
  bool quitRequested_ = false;
  bool quitDelivered_ = false;

  // The published screen, written by the loop's thread in Present.
  mutable std::mutex frameMutex_;
  std::condition_variable frameReady_;
  Surface published_;
  uint64_t frameSerial_ = 0;
  bool stopping_ = false;

  const Surface* screen_ = nullptr;  // loop thread only
  std::function<std::string()> state_;
};
