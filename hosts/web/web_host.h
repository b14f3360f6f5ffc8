#pragma once
// The web host: serves the screen to a page on http://127.0.0.1:PORT/ and
// takes the page's pen and key input back (web_server.h is the transport).
//
// The server runs on a thread of its own; the message loop stays on the
// program's one thread. A page keeps one WebSocket open: its input comes in
// on it and goes into that page's own queue (input_queue.h), which
// NextEvent waits on (nothing runs while nothing comes); the frames go out
// on it, each the rectangle where the screen differs from what that page
// shows. Every page sees the same device: a second tab shows the same
// screen and its input goes to the same program.
//
// Requests (anything else is answered 404):
//   GET  /            the page            GET /page.js   its script
//   GET  /socket      the page's WebSocket (below)
//   POST /event       input, text/plain, web_events.h; 204, or 400 (and
//                     nothing done) for a malformed body. Every request
//                     shares one queue, in the order they came; the answer
//                     waits while that queue is full
//   GET  /state       the program's state provider's JSON ("{}" without
//                     one), asked on the loop's thread before any waiting
//                     input; 503 when the loop does not answer within
//                     kStateWaitSeconds
//   GET  /screen.png  the screen as last presented
//
// The socket. From the page, text messages, each one batch numbered 1, 2,
// ... in the order sent:
//   lines of input as POST /event takes them (a malformed message is
//   dropped whole and only counted)
//   "clipboard\n" TEXT     the browser's clipboard holds TEXT (UTF-8)
// To the page:
//   binary frame: offset 0 u32 the number of this page's batches the
//     picture shows handled; 4 u16 x; 6 u16 y; 8 u16 width; 10 u16 height
//     (little-endian); 12 the rectangle's pixels as a QOI image (its own
//     14-byte head, 3 channels, then its chunks and 8-byte end). The first
//     frame is the whole screen; a frame 0 x 0 (the head alone) only tells
//     that input was handled and nothing changed.
//   "clipboard\n" TEXT     the program put TEXT on its clipboard (empty
//                          when it emptied it): the browser's takes it
//   "ended"                the program has ended; the socket closes
//
// The clipboard: the program's is bridged to the browser's (ClipboardBridge)
// while the host serves: what the program copies goes to the pages, and
// opening the clipboard finds the text the page last reported.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "hosts/web/frame_delta.h"
#include "hosts/web/input_queue.h"
#include "hosts/web/web_events.h"
#include "hosts/web/web_server.h"
#include "platform/gfx/surface.h"
#include "platform/win/host.h"

constexpr int kDefaultWebPort = 8240;
constexpr int kStateWaitSeconds = 5;

class WebHost : public Host, private WebService {
 public:
  explicit WebHost(WebLimits limits = WebLimits());
  ~WebHost() override;  // stops the server
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Listens on 127.0.0.1:port (0: a free port the system picks) and serves
  // from a thread of its own. kOk, or a code (nothing runs then).
  [[nodiscard]] WebStartResult Start(int port = kDefaultWebPort);
  // The port listened on, 0 before Start succeeded.
  int Port() const { return port_; }
  // "http://127.0.0.1:PORT/".
  std::string Address() const;
  // Ends the server: open pages are told "ended" and disconnected. The
  // input queue stays: NextEvent still hands out what was queued. Safe to
  // call twice.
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
  bool WaitEvent(HostEvent* event, uint64_t deadlineMs) override;

  // For tests: queues parsed events as POST /event does.
  void Enqueue(const std::vector<WebEvent>& events);
  // For tests: the number of frames published so far.
  uint64_t FramesPublished() const;
  // For tests: the input a socket (or, for 0, POST /event) has waiting.
  size_t PendingInput(uint64_t client) const { return input_.Pending(client); }

 private:
  class Bridge;
  // What the server's thread knows of one open page.
  struct Page {
    std::shared_ptr<const Surface> seen;  // the screen as the page has it; null: nothing
    uint64_t serial = 0;   // the frame it was last brought to
    uint32_t batches = 0;  // messages it has sent
    uint32_t ack = 0;      // batches it was last told were handled
    uint64_t clipboard = 0;
  };

  // WebService, on the server's thread.
  void OnRequest(const WebRequest& request, std::function<void(WebResponse)> respond) override;
  void OnSocketOpen(uint64_t socket) override;
  bool OnSocketMessage(uint64_t socket, std::string message) override;
  bool NextSocketMessage(uint64_t socket, std::string* message, bool* binary) override;
  void OnSocketClosed(uint64_t socket) override;

  std::vector<WebInputQueue::Item> Items(const std::vector<WebEvent>& events);
  void AskState(std::function<void(WebResponse)> respond);
  void OnRoom(uint64_t client);
  void TogglePanel();
  // On the server's thread: a spare screen and the encoder's room, touched.
  void PrepareFrameMemory();

  WebInputQueue input_;
  WebServer server_;
  int port_ = 0;
  std::unique_ptr<Bridge> bridge_;

  // The published screen (null until the first), replaced by the loop's
  // thread in Present and never changed once published, so that a page's
  // `seen` and the server's encoding share it; the batches handled as of
  // it; the clipboard's last text. spare_ is a screen's worth of memory no
  // one else holds, for Present to copy the next screen into.
  mutable std::mutex frameMutex_;
  std::shared_ptr<Surface> published_;
  std::shared_ptr<Surface> spare_;
  uint64_t frameSerial_ = 0;
  std::map<uint64_t, uint32_t> acks_;
  std::string clipboardText_;
  uint64_t clipboardSerial_ = 0;

  // The server's thread only; frameRoom_ is the encoder's (frame_delta.h).
  std::map<uint64_t, Page> pages_;
  FrameRoom frameRoom_;

  // POST /event answers held until its queue has room again; the batches
  // it and Enqueue have queued.
  std::mutex heldMutex_;
  std::vector<std::function<void(WebResponse)>> held_;
  uint32_t postBatches_ = 0;

  // The loop's thread only.
  const Surface* screen_ = nullptr;
  std::map<uint64_t, uint32_t> handled_;  // as last published
  std::function<std::string()> state_;
  std::optional<std::u16string> browserClipboard_;  // what the page last reported
  std::optional<std::u16string> clipboardOut_;      // what the program last set
  bool clipboardDirty_ = false;
};
