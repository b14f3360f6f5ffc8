#include "hosts/web/web_host.h"

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>

#include "hosts/web/frame_delta.h"
#include "hosts/web/page_assets.h"
#include "platform/device/input_panel.h"
#include "platform/gfx/png_writer.h"
#include "platform/host/termination_signals.h"
#include "platform/win/queue.h"

namespace {

// Threads serving requests; every open page holds one for its stream.
constexpr size_t kServerThreads = 16;
// Largest request body taken.
constexpr size_t kMaxBodyBytes = 64 * 1024;
// A stream with nothing new sends a comment this often, so a page that went
// away is noticed and its thread freed.
constexpr auto kHeartbeat = std::chrono::seconds(20);

constexpr char kPageSecurity[] =
    "default-src 'none'; script-src 'self'; connect-src 'self'; img-src data:; "
    "style-src 'unsafe-inline'";

// Only SO_REUSEADDR (a restart finds the port free while old connections
// linger): sharing the port with another listener would hide that it is in
// use.
void ListenerOptions(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

void Plain(httplib::Response& res, int status, const char* text) {
  res.status = status;
  res.set_content(text, "text/plain; charset=utf-8");
}

// The host that SIGINT, SIGTERM and SIGHUP end, or null once it is gone.
std::mutex signalMutex;
WebHost* signalHost = nullptr;

}  // namespace

struct WebHost::Client {
  Surface seen;         // the screen as this page has it
  uint64_t serial = 0;  // the frame it was last brought to
};

std::string WebStartMessage(WebStartResult result, int port) {
  const std::string p = std::to_string(port);
  switch (result) {
    case WebStartResult::kOk: return "serving on http://127.0.0.1:" + p + "/";
    case WebStartResult::kBadPort: return "port " + p + " is not a port number (0 ... 65535)";
    case WebStartResult::kPortInUse:
      return "port " + p + " on 127.0.0.1 is in use by another program; choose another with --port";
    case WebStartResult::kCannotListen: return "cannot listen on 127.0.0.1:" + p;
    case WebStartResult::kRunning: return "the web host is already serving";
  }
  return "unknown result";
}

WebHost::WebHost() = default;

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
  if (server_) return WebStartResult::kRunning;
  if (port < 0 || port > 65535) return WebStartResult::kBadPort;
  auto server = std::make_unique<httplib::Server>();
  server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  server->set_socket_options(ListenerOptions);
  server->set_payload_max_length(kMaxBodyBytes);
  server->set_keep_alive_timeout(2);
  int bound = port;
  if (port == 0) {
    bound = server->bind_to_any_port("127.0.0.1");
    if (bound <= 0) return WebStartResult::kCannotListen;
  } else {
    errno = 0;
    if (!server->bind_to_port("127.0.0.1", port)) {
      return errno == EADDRINUSE ? WebStartResult::kPortInUse : WebStartResult::kCannotListen;
    }
  }
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    stopping_ = false;
  }
  server_ = std::move(server);
  port_ = bound;
  Route();
  auto ended = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, ended] {
    server_->listen_after_bind();
    *ended = true;
  });
  // A stop before the server runs would be lost: Start returns once it does.
  while (!server_->is_running() && !*ended) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (*ended) {
    thread_.join();
    server_.reset();
    port_ = 0;
    return WebStartResult::kCannotListen;
  }
  return WebStartResult::kOk;
}

void WebHost::Stop() {
  if (!server_) return;
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    stopping_ = true;
  }
  frameReady_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  server_.reset();
  port_ = 0;
}

void WebHost::Route() {
  httplib::Server& s = *server_;
  const std::string hostA = "127.0.0.1:" + std::to_string(port_);
  const std::string hostB = "localhost:" + std::to_string(port_);
  s.set_pre_routing_handler([hostA, hostB](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    const bool ours = host == hostA || host == hostB;
    bool sameOrigin = true;
    if (req.method == "POST" && req.has_header("Origin")) {
      const std::string origin = req.get_header_value("Origin");
      sameOrigin = origin == "http://" + hostA || origin == "http://" + hostB;
    }
    if (ours && sameOrigin) return httplib::Server::HandlerResponse::Unhandled;
    Plain(res, 403, "forbidden\n");
    return httplib::Server::HandlerResponse::Handled;
  });
  s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
    if (res.body.empty()) {
      res.set_content(res.status == 404 ? "not found\n" : "error\n", "text/plain; charset=utf-8");
    }
  });
  s.Get("/", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_header("Content-Security-Policy", kPageSecurity);
    res.set_content(kWebPageHtml, "text/html; charset=utf-8");
  });
  s.Get("/page.js", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    res.set_content(kWebPageScript, "text/javascript; charset=utf-8");
  });
  s.Post("/event", [this](const httplib::Request& req, httplib::Response& res) {
    std::vector<WebEvent> events;
    if (!ParseWebEvents(req.body, &events)) {
      Plain(res, 400, "malformed event\n");
      return;
    }
    Enqueue(events);
    res.status = 204;
  });
  s.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
    res.set_header("Cache-Control", "no-store");
    auto client = std::make_shared<Client>();
    res.set_chunked_content_provider(
        "text/event-stream", [this, client](size_t, httplib::DataSink& sink) {
          std::string message;
          if (!NextStreamMessage(client.get(), &message)) {
            sink.done();
            return false;
          }
          return sink.write(message.data(), message.size());
        });
  });
  s.Get("/state", [this](const httplib::Request&, httplib::Response& res) {
    std::string state = StateOnLoop();
    if (state.empty()) {
      Plain(res, 503, "the program does not answer\n");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(state, "application/json");
  });
  s.Get("/screen.png", [this](const httplib::Request&, httplib::Response& res) {
    Surface copy;
    {
      std::lock_guard<std::mutex> lock(frameMutex_);
      copy = published_;
    }
    std::vector<uint8_t> png;
    if (EncodePng(copy, &png) != kPngOk) {
      Plain(res, 503, "nothing presented yet\n");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::string(png.begin(), png.end()), "image/png");
  });
}

bool WebHost::NextStreamMessage(Client* client, std::string* message) {
  Surface region;
  RECT r;
  {
    std::unique_lock<std::mutex> lock(frameMutex_);
    for (;;) {
      const bool woke = frameReady_.wait_for(lock, kHeartbeat, [&] {
        return stopping_ || (frameSerial_ != client->serial && published_.Width() > 0);
      });
      if (stopping_) return false;
      if (!woke) {
        *message = ": still here\n\n";
        return true;
      }
      client->serial = frameSerial_;
      r = ChangedBounds(client->seen, published_);
      if (r.right > r.left) break;  // else it changed back to what the page shows
    }
    CopyRegion(published_, r, &region);
    client->seen = published_;
  }
  std::vector<uint8_t> png;
  if (EncodePng(region, &png) != kPngOk) return false;
  *message = "event: frame\ndata: " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
             std::to_string(r.right - r.left) + " " + std::to_string(r.bottom - r.top) + " " +
             EncodeBase64(png) + "\n\n";
  return true;
}

void WebHost::Enqueue(const std::vector<WebEvent>& events) {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    for (const WebEvent& e : events) {
      if (e.kind == WebEvent::kTogglePanel) {
        input_.push_back(Item{{}, [this] { TogglePanel(); }});
      } else {
        input_.push_back(Item{e.event, {}});
      }
    }
  }
  inputReady_.notify_one();
}

void WebHost::RunTask(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    input_.push_back(Item{{}, std::move(task)});
  }
  inputReady_.notify_one();
}

void WebHost::TogglePanel() {
  SetInputPanel(!IsInputPanelUp());
  ProcessPendingMessages();
  if (screen_) Present(*screen_);
}

std::string WebHost::StateOnLoop() {
  auto promise = std::make_shared<std::promise<std::string>>();
  std::future<std::string> answer = promise->get_future();
  RunTask([this, promise] {
    std::string state = state_ ? state_() : std::string();
    promise->set_value(state.empty() ? "{}" : state);
  });
  if (answer.wait_for(std::chrono::seconds(kStateWaitSeconds)) != std::future_status::ready) {
    return "";
  }
  try {
    return answer.get();
  } catch (const std::future_error&) {
    return "";
  }
}

void WebHost::SetStateProvider(std::function<std::string()> provider) {
  state_ = std::move(provider);
}

void WebHost::Quit() {
  {
    std::lock_guard<std::mutex> lock(inputMutex_);
    quitRequested_ = true;
  }
  inputReady_.notify_one();
}

void WebHost::Present(const Surface& screen) {
  screen_ = &screen;
  // Only this thread writes published_, so reading it unlocked is safe.
  if (screen.Width() > 0 && screen.Width() == published_.Width() && screen.Height() == published_.Height() &&
      std::memcmp(screen.Data(), published_.Data(),
                  sizeof(COLORREF) * static_cast<size_t>(screen.Width()) * screen.Height()) == 0) {
    return;
  }
  {
    std::lock_guard<std::mutex> lock(frameMutex_);
    published_ = screen;
    ++frameSerial_;
  }
  frameReady_.notify_all();
}

uint64_t WebHost::FramesPublished() const {
  std::lock_guard<std::mutex> lock(frameMutex_);
  return frameSerial_;
}

bool WebHost::NextEvent(HostEvent* event) {
  std::unique_lock<std::mutex> lock(inputMutex_);
  for (;;) {
    if (!input_.empty()) {
      Item item = std::move(input_.front());
      input_.pop_front();
      if (item.task) {
        lock.unlock();
        item.task();
        lock.lock();
        continue;
      }
      *event = item.event;
      return true;
    }
    if (quitRequested_) {
      if (quitDelivered_) return false;
      quitDelivered_ = true;
      *event = HostEvent{};
      event->kind = HostEvent::kQuit;
      return true;
    }
    inputReady_.wait(lock);
  }
}
