#include "hosts/web/web_host.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "hosts/web/frame_delta.h"
#include "hosts/web/page_assets.h"
#include "platform/device/input_panel.h"
#include "platform/gfx/png_writer.h"
#include "platform/host/termination_signals.h"
#include "platform/sys/clipboard.h"
#include "platform/sys/file_system.h"
#include "platform/win/queue.h"

namespace {

// The client of POST /event and of Enqueue, whatever connection it comes on,
// so that its requests keep their order; sockets count from 1.
constexpr uint64_t kPostClient = 0;
constexpr char kClipboardMessage[] = "clipboard\n";
constexpr char kFarewell[] = "ended";
// The bytes of the encoder's room touched ahead of the first frame: a start
// screen's image takes about 28 KB.
constexpr size_t kFirstFrameImageBytes = 64 * 1024;

constexpr char kPageSecurity[] =
    "default-src 'none'; script-src 'self'; connect-src 'self'; img-src data:; "
    "style-src 'unsafe-inline'";

WebResponse Plain(int status, const char* text) {
  WebResponse res;
  res.status = status;
  res.body = text;
  return res;
}

// The host that SIGINT, SIGTERM and SIGHUP end, or null once it is gone.
std::mutex signalMutex;
WebHost* signalHost = nullptr;

}  // namespace

// The program's clipboard as the browser's: what the program sets goes to
// the pages at the next presentation; opening the clipboard finds what a
// page last reported (or what the program set since). Loop's thread only.
class WebHost::Bridge : public ClipboardBridge {
 public:
  explicit Bridge(WebHost* host) : host_(host) {}
  void Publish(const std::optional<std::u16string>& text) override {
    host_->browserClipboard_ = text;
    host_->clipboardOut_ = text;
    host_->clipboardDirty_ = true;
  }
  std::optional<std::u16string> Fetch() override {
    const std::optional<std::u16string>& text = host_->browserClipboard_;
    if (!text || text->empty()) return std::nullopt;
    return text;
  }

 private:
  WebHost* host_;
};

WebHost::WebHost(WebLimits limits) : server_(this, limits), bridge_(std::make_unique<Bridge>(this)) {
  input_.SetRoomCallback([this](uint64_t client) { OnRoom(client); });
}

WebHost::~WebHost() {
  {
    std::lock_guard<std::mutex> lock(signalMutex);
    if (signalHost == this) signalHost = nullptr;
  }
  Stop();
}

void WebHost::QuitOnTerminationSignals() {
  std::lock_guard<std::mutex> lock(signalMutex);
  const bool waiting = signalHost != nullptr;
  signalHost = this;
  if (waiting) return;
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // One that came before they were blocked was noted by the program's handler.
  if (TerminationRequested()) Quit();
  std::thread([signals] {
    for (;;) {
      int received = 0;
      if (sigwait(&signals, &received) != 0) continue;
      std::lock_guard<std::mutex> hostLock(signalMutex);
      if (signalHost) signalHost->Quit();
    }
  }).detach();
}

std::string WebHost::Address() const {
  return "http://127.0.0.1:" + std::to_string(port_) + "/";
}

WebStartResult WebHost::Start(int port) {
  const WebStartResult result = server_.Listen(port);
  if (result != WebStartResult::kOk) return result;
  port_ = server_.Port();
  SetClipboardBridge(bridge_.get());
  // The first frame's copy and its encoding would each wait for fresh
  // memory on the way to the first page; the server's thread, idle while
  // the program starts, gets both ready.
  server_.After(std::chrono::milliseconds(0), [this] { PrepareFrameMemory(); });
  return result;
}

void WebHost::PrepareFrameMemory() {
  auto surface = std::make_shared<Surface>(kScreenWidth, kScreenHeight);  // written black
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (!spare_) spare_ = std::move(surface);
  }
  frameRoom_.Prepare(kScreenWidth, kScreenHeight, kFirstFrameImageBytes);
}

void WebHost::Stop() {
  if (port_ == 0) return;
  SetClipboardBridge(nullptr);
  server_.Stop(kFarewell);
  port_ = 0;
  std::lock_guard<std::mutex> lock(heldMutex_);
  held_.clear();
}

void WebHost::OnRequest(const WebRequest& request, std::function<void(WebResponse)> respond) {
  const std::string& m = request.method;
  const std::string& t = request.target;
  if (m == "GET" && t == "/") {
    WebResponse res;
    res.contentType = "text/html; charset=utf-8";
    res.body = kWebPageHtml;
    res.headers = {{"Cache-Control", "no-store"}, {"Content-Security-Policy", kPageSecurity}};
    respond(std::move(res));
  } else if (m == "GET" && t == "/page.js") {
    WebResponse res;
    res.contentType = "text/javascript; charset=utf-8";
    res.body = kWebPageScript;
    res.headers = {{"Cache-Control", "no-store"}};
    respond(std::move(res));
  } else if (m == "POST" && t == "/event") {
    std::vector<WebEvent> events;
    if (!ParseWebEvents(request.body, &events)) {
      respond(Plain(400, "malformed event\n"));
      return;
    }
    bool room;
    {
      // Held before the events are queued, so that the room callback finds it.
      std::lock_guard<std::mutex> lock(heldMutex_);
      room = input_.Add(kPostClient, ++postBatches_, Items(events));
      if (!room) held_.push_back(respond);
    }
    if (room) respond(Plain(204, ""));
  } else if (m == "GET" && t == "/state") {
    AskState(std::move(respond));
  } else if (m == "GET" && t == "/screen.png") {
    std::shared_ptr<const Surface> shown;
    {
      std::lock_guard<std::mutex> lock(frameMutex_);
      shown = published_;
    }
    std::vector<uint8_t> png;
    if (!shown || EncodePng(*shown, &png) != kPngOk) {
      respond(Plain(503, "nothing presented yet\n"));
      return;
    }
    WebResponse res;
    res.contentType = "image/png";
    res.body.assign(png.begin(), png.end());
    res.headers = {{"Cache-Control", "no-store"}};
    respond(std::move(res));
  } else {
    respond(Plain(404, "not found\n"));
  }
}

void WebHost::AskState(std::function<void(WebResponse)> respond) {
  // Answered once: by the loop, or by the deadline when the loop is busy.
  auto once = std::make_shared<std::atomic<bool>>(false);
  auto answer = std::make_shared<std::function<void(WebResponse)>>(std::move(respond));
  input_.AddTask([this, once, answer] {
    std::string state = state_ ? state_() : std::string();
    if (state.empty()) state = "{}";
    if (once->exchange(true)) return;
    WebResponse res;
    res.contentType = "application/json";
    res.body = std::move(state);
    res.headers = {{"Cache-Control", "no-store"}};
    (*answer)(std::move(res));
  });
  server_.After(std::chrono::seconds(kStateWaitSeconds), [once, answer] {
    if (!once->exchange(true)) (*answer)(Plain(503, "the program does not answer\n"));
  });
}

void WebHost::OnSocketOpen(uint64_t socket) {
  Page& page = pages_[socket];
  std::lock_guard<std::mutex> lock(frameMutex_);
  page.clipboard = clipboardSerial_;  // a new page is not handed an old copy
}

bool WebHost::OnSocketMessage(uint64_t socket, std::string message) {
  Page& page = pages_[socket];
  const uint32_t batch = ++page.batches;
  std::vector<WebInputQueue::Item> items;
  if (message.rfind(kClipboardMessage, 0) == 0) {
    std::u16string text = FromUtf8(std::string_view(message).substr(std::strlen(kClipboardMessage)));
    WebInputQueue::Item item;
    item.task = [this, text = std::move(text)] { browserClipboard_ = text; };
    items.push_back(std::move(item));
  } else {
    std::vector<WebEvent> events;
    if (ParseWebEvents(message, &events)) items = Items(events);
  }
  return input_.Add(socket, batch, std::move(items));
}

bool WebHost::NextSocketMessage(uint64_t socket, std::string* message, bool* binary) {
  Page& page = pages_[socket];
  std::shared_ptr<const Surface> frame;
  uint32_t handled = 0;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    if (page.clipboard != clipboardSerial_) {
      page.clipboard = clipboardSerial_;
      *message = kClipboardMessage + clipboardText_;
      *binary = false;
      return true;
    }
    if (page.serial == frameSerial_ || !published_) return false;
    page.serial = frameSerial_;
    frame = published_;
    auto ack = acks_.find(socket);
    handled = ack == acks_.end() ? page.ack : ack->second;
  }
  // The frame is never changed once published: compared and encoded unlocked.
  const RECT r = page.seen ? ChangedBounds(*page.seen, *frame) : frame->Bounds();
  if (r.right <= r.left && handled == page.ack) return false;
  page.ack = handled;
  *message = EncodeFrameMessage(*frame, r, handled, &frameRoom_);
  if (message->empty()) return false;
  *binary = true;
  if (r.right > r.left) page.seen = std::move(frame);
  return true;
}

void WebHost::OnSocketClosed(uint64_t socket) {
  pages_.erase(socket);
  input_.Remove(socket);
}

std::vector<WebInputQueue::Item> WebHost::Items(const std::vector<WebEvent>& events) {
  std::vector<WebInputQueue::Item> items;
  items.reserve(events.size());
  for (const WebEvent& e : events) {
    WebInputQueue::Item item;
    if (e.kind == WebEvent::kTogglePanel) {
      item.task = [this] { TogglePanel(); };
    } else {
      item.event = e.event;
    }
    items.push_back(std::move(item));
  }
  return items;
}

void WebHost::OnRoom(uint64_t client) {
  if (client != kPostClient) {
    server_.Resume(client);
    return;
  }
  std::vector<std::function<void(WebResponse)>> held;
  {
    std::lock_guard<std::mutex> lock(heldMutex_);
    held.swap(held_);
  }
  for (auto& respond : held) respond(Plain(204, ""));
}

void WebHost::Enqueue(const std::vector<WebEvent>& events) {
  std::lock_guard<std::mutex> lock(heldMutex_);
  input_.Add(kPostClient, ++postBatches_, Items(events));
}

void WebHost::TogglePanel() {
  SetInputPanel(!IsInputPanelUp());
  ProcessPendingMessages();
  if (screen_) Present(*screen_);
}

void WebHost::SetStateProvider(std::function<std::string()> provider) {
  state_ = std::move(provider);
}

void WebHost::Quit() { input_.Quit(); }

void WebHost::Present(const Surface& screen) {
  screen_ = &screen;
  bool wake = false;
  if (clipboardDirty_) {
    clipboardDirty_ = false;
    std::lock_guard<std::mutex> lock(frameMutex_);
    clipboardText_ = clipboardOut_ ? ToUtf8(*clipboardOut_) : std::string();
    ++clipboardSerial_;
    wake = true;
  }
  std::map<uint64_t, uint32_t> handled = input_.Handled();
  // Only this thread replaces published_, and a published frame does not
  // change, so reading it unlocked is safe.
  const Surface* shown = published_.get();
  const bool same = shown && screen.Width() == shown->Width() &&
                    screen.Height() == shown->Height() &&
                    std::memcmp(screen.Data(), shown->Data(),
                                sizeof(COLORREF) * static_cast<size_t>(screen.Width()) *
                                    screen.Height()) == 0;
  if (screen.Width() > 0 && (!same || handled != handled_)) {
    std::shared_ptr<Surface> next;
    if (!same) {
      {
        std::lock_guard<std::mutex> lock(frameMutex_);
        next = std::move(spare_);
      }
      if (!next) next = std::make_shared<Surface>();
      *next = screen;  // into memory no one else sees yet
    }
    std::shared_ptr<Surface> old;
    {
      std::lock_guard<std::mutex> lock(frameMutex_);
      if (next) {
        old = std::move(published_);
        published_ = std::move(next);
        // The frame before, when no page still shows it, holds the next.
        // (The fence orders this thread's later writes to it after the last
        // reads of the thread that let it go.)
        if (old && old.use_count() == 1) {
          std::atomic_thread_fence(std::memory_order_acquire);
          spare_ = std::move(old);
        }
      }
      acks_ = handled;
      ++frameSerial_;
    }
    wake = true;
  }
  handled_ = std::move(handled);
  if (wake && port_ != 0) server_.Wake();
}

uint64_t WebHost::FramesPublished() const {
  std::lock_guard<std::mutex> lock(frameMutex_);
  return frameSerial_;
}

bool WebHost::NextEvent(HostEvent* event) { return input_.Next(event); }

bool WebHost::WaitEvent(HostEvent* event, uint64_t deadlineMs) {
  return input_.Next(event, deadlineMs);
}
