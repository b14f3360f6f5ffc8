#include "hosts/web/web_server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using error_code = boost::system::error_code;

namespace {

// How long the sockets are given to take the farewell and close when the
// server stops.
constexpr auto kFarewellWait = std::chrono::milliseconds(500);
// How long accepting pauses after it failed (no file descriptors left).
constexpr auto kAcceptPause = std::chrono::milliseconds(50);
constexpr char kSocketPath[] = "/socket";

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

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

bool IsOwnHost(std::string_view host, int port) {
  const std::string h = Lower(host);
  const size_t colon = h.find(':');
  const std::string name = h.substr(0, colon);
  if (name != "127.0.0.1" && name != "localhost") return false;
  return colon == std::string::npos || h.substr(colon + 1) == std::to_string(port);
}

bool IsOwnOrigin(std::string_view origin, int port) {
  const std::string o = Lower(origin);
  for (const char* name : {"127.0.0.1", "localhost"}) {
    const std::string base = std::string("http://") + name;
    if (o == base + ":" + std::to_string(port)) return true;
    if (port == 80 && o == base) return true;
  }
  return false;
}

// One connection: a client's HTTP requests, or a page's socket. Owned by the
// core's table while open (and by the handlers of its pending operations);
// used on the server's thread only.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(WebServer::Core* core, uint64_t id) : core_(core), id_(id) {}
  virtual ~Connection() = default;
  uint64_t Id() const { return id_; }
  virtual bool IsSocket() const = 0;
  // Closes it at once; it leaves the core's table.
  virtual void Close() = 0;
  // The server stops: a socket sends the farewell and closes; a request
  // connection closes.
  virtual void Farewell() = 0;
  virtual void Wake() {}
  virtual void Resume() {}

 protected:
  WebServer::Core* const core_;
  const uint64_t id_;
};

// What a running server has: its loop and what lives on it. Owned by the
// WebServer alone; what runs in the loop refers to it by a plain pointer
// (it runs only while Stop or the server's thread holds the core) and what
// comes from other threads by a weak one.
class WebServer::Core : public std::enable_shared_from_this<WebServer::Core> {
 public:
  Core(WebService* served, WebLimits bounds)
      : service(served), limits(bounds), acceptor(ioc), pause(ioc), stopTimer(ioc) {}

  void Accept();
  void Adopt(tcp::socket socket);
  // A connection has closed. Stops the loop once the last one has gone
  // during a stop.
  void Forget(uint64_t id) {
    connections.erase(id);
    if (stopping && connections.empty()) ioc.stop();
  }

  WebService* const service;
  const WebLimits limits;
  net::io_context ioc{1};
  tcp::acceptor acceptor;
  net::steady_timer pause;
  net::steady_timer stopTimer;
  std::thread thread;
  int port = 0;
  // The server's thread only (and the stopping thread once it has ended).
  std::map<uint64_t, std::shared_ptr<Connection>> connections;
  std::set<std::shared_ptr<net::steady_timer>> timers;  // After's
  uint64_t nextId = 1;
  bool stopping = false;
  std::string farewell;
};

namespace {

class SocketConnection : public Connection {
 public:
  SocketConnection(WebServer::Core* core, uint64_t id, tcp::socket socket)
      : Connection(core, id), ws_(std::move(socket)), timer_(core->ioc) {}

  bool IsSocket() const override { return true; }

  void Accept(const http::request<http::string_body>& request) {
    websocket::stream_base::timeout timeouts;
    timeouts.handshake_timeout = core_->limits.requestDeadline;
    timeouts.idle_timeout = websocket::stream_base::none();  // idle stays idle
    timeouts.keep_alive_pings = false;
    ws_.set_option(timeouts);
    ws_.read_message_max(core_->limits.maxMessageBytes);
    ws_.auto_fragment(false);
    ws_.async_accept(request, [self = Self()](error_code ec) { self->OnAccept(ec); });
  }

  void Close() override {
    if (closed_) return;
    closed_ = true;
    timer_.cancel();
    beast::get_lowest_layer(ws_).close();
    if (open_) core_->service->OnSocketClosed(id_);
    core_->Forget(id_);
  }

  void Farewell() override {
    farewell_ = true;
    if (!open_) {
      Close();
      return;
    }
    Pump();
  }

  void Wake() override { Pump(); }

  void Resume() override {
    if (!paused_ || closed_) return;
    paused_ = false;
    Read();
  }

 private:
  std::shared_ptr<SocketConnection> Self() {
    return std::static_pointer_cast<SocketConnection>(shared_from_this());
  }

  void OnAccept(error_code ec) {
    if (closed_) return;
    if (ec) {
      Close();
      return;
    }
    open_ = true;
    core_->service->OnSocketOpen(id_);
    if (farewell_) {
      Pump();
      return;
    }
    Pump();
    Read();
  }

  void Read() {
    if (closed_ || reading_) return;
    reading_ = true;
    ws_.async_read(in_, [self = Self()](error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(error_code ec) {
    reading_ = false;
    if (closed_) return;
    if (ec) {
      Close();
      return;
    }
    std::string message = beast::buffers_to_string(in_.data());
    in_.consume(in_.size());
    if (farewell_) return;
    if (!core_->service->OnSocketMessage(id_, std::move(message))) {
      paused_ = true;
      return;
    }
    Read();
  }

  // Sends what is due, one message at a time.
  void Pump() {
    if (!open_ || closed_ || writing_ || closing_) return;
    if (farewell_) {
      if (farewellSent_ || core_->farewell.empty()) {
        closing_ = true;
        ws_.async_close(websocket::close_code::going_away,
                        [self = Self()](error_code) { self->Close(); });
        return;
      }
      farewellSent_ = true;
      out_ = core_->farewell;
      Send(false);
      return;
    }
    bool binary = false;
    if (!core_->service->NextSocketMessage(id_, &out_, &binary)) return;
    Send(binary);
  }

  void Send(bool binary) {
    writing_ = true;
    ws_.binary(binary);
    timer_.expires_after(core_->limits.writeDeadline);
    std::weak_ptr<SocketConnection> weak = Self();
    timer_.async_wait([weak](error_code ec) {
      if (ec) return;
      if (auto self = weak.lock()) self->Close();  // the page takes nothing
    });
    ws_.async_write(net::buffer(out_), [self = Self()](error_code ec, size_t) { self->OnWrite(ec); });
  }

  void OnWrite(error_code ec) {
    writing_ = false;
    timer_.cancel();
    if (closed_) return;
    if (ec) {
      Close();
      return;
    }
    Pump();
  }

  websocket::stream<beast::tcp_stream> ws_;
  net::steady_timer timer_;
  beast::flat_buffer in_;
  std::string out_;  // the message being sent
  bool open_ = false;
  bool closed_ = false;
  bool reading_ = false;
  bool writing_ = false;
  bool paused_ = false;
  bool farewell_ = false;
  bool farewellSent_ = false;
  bool closing_ = false;
};

class HttpConnection : public Connection {
 public:
  HttpConnection(WebServer::Core* core, uint64_t id, tcp::socket socket)
      : Connection(core, id), stream_(std::move(socket)) {}

  bool IsSocket() const override { return false; }
  void Start() { Read(); }

  void Close() override {
    if (closed_) return;
    closed_ = true;
    error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
    core_->Forget(id_);
  }

  void Farewell() override { Close(); }

  // Sends the response, then takes the next request or closes.
  void Write(WebResponse response) {
    if (closed_ || !waiting_) return;
    waiting_ = false;
    auto res = std::make_shared<http::response<http::string_body>>();
    res->version(version_);
    res->result(static_cast<unsigned>(response.status));
    res->set(http::field::content_type, response.contentType);
    for (const auto& [name, value] : response.headers) res->set(name, value);
    res->body() = std::move(response.body);
    // A refused request ends its connection: a client never waits on one.
    const bool keep = keepAlive_ && response.status < 400;
    res->keep_alive(keep);
    res->prepare_payload();
    stream_.expires_after(core_->limits.writeDeadline);
    http::async_write(stream_, *res, [self = Self(), res, keep](error_code ec, size_t) {
      if (self->closed_) return;
      if (ec || !keep) {
        self->Close();
        return;
      }
      self->Read();
    });
  }

 private:
  std::shared_ptr<HttpConnection> Self() {
    return std::static_pointer_cast<HttpConnection>(shared_from_this());
  }

  void Read() {
    parser_.emplace();
    parser_->header_limit(static_cast<uint32_t>(core_->limits.maxHeadBytes));
    parser_->body_limit(core_->limits.maxBodyBytes);
    // The whole request, head and body, within the deadline: a client that
    // sends it a line at a time is cut off.
    stream_.expires_after(core_->limits.requestDeadline);
    http::async_read(stream_, buffer_, *parser_,
                     [self = Self()](error_code ec, size_t) { self->OnRead(ec); });
  }

  void Refuse(int status, const char* text) {
    WebResponse res;
    res.status = status;
    res.body = text;
    waiting_ = true;
    keepAlive_ = false;
    Write(std::move(res));
  }

  void OnRead(error_code ec) {
    if (closed_) return;
    if (ec == http::error::header_limit || ec == http::error::body_limit) {
      Refuse(413, "request too large\n");
      return;
    }
    if (ec) {
      Close();
      return;
    }
    stream_.expires_never();
    http::request<http::string_body> req = parser_->release();
    version_ = req.version();
    keepAlive_ = req.keep_alive();
    const int port = core_->port;
    if (!IsOwnHost(std::string_view(req[http::field::host].data(), req[http::field::host].size()),
                   port)) {
      Refuse(403, "forbidden\n");
      return;
    }
    const bool upgrade = websocket::is_upgrade(req);
    auto origin = req.find(http::field::origin);
    if (origin != req.end() && (upgrade || req.method() != http::verb::get) &&
        !IsOwnOrigin(std::string_view(origin->value().data(), origin->value().size()), port)) {
      Refuse(403, "forbidden\n");
      return;
    }
    if (upgrade) {
      if (req.target() != kSocketPath) {
        Refuse(404, "not found\n");
        return;
      }
      // The connection becomes a page's socket under the same id.
      closed_ = true;
      auto socket = std::make_shared<SocketConnection>(core_, id_, stream_.release_socket());
      core_->connections[id_] = socket;
      socket->Accept(req);
      return;
    }
    WebRequest request;
    request.connection = id_;
    request.method = std::string(req.method_string());
    request.target = std::string(req.target());
    request.body = std::move(req.body());
    waiting_ = true;
    // Called from any thread, and maybe after the server stopped and its
    // core is gone: it holds the core weakly.
    std::weak_ptr<WebServer::Core> core = core_->weak_from_this();
    std::weak_ptr<HttpConnection> weak = Self();
    core_->service->OnRequest(request, [core, weak](WebResponse response) {
      std::shared_ptr<WebServer::Core> live = core.lock();
      if (!live) return;
      net::post(live->ioc, [weak, response = std::move(response)]() mutable {
        if (auto self = weak.lock()) self->Write(std::move(response));
      });
    });
  }

  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  unsigned version_ = 11;
  bool keepAlive_ = false;
  bool waiting_ = false;  // a request was handed on; its response is due
  bool closed_ = false;
};

}  // namespace

void WebServer::Core::Accept() {
  acceptor.async_accept([this](error_code ec, tcp::socket socket) {
    if (stopping || ec == net::error::operation_aborted) return;
    if (ec) {
      pause.expires_after(kAcceptPause);
      pause.async_wait([this](error_code waited) {
        if (!waited) Accept();
      });
      return;
    }
    Adopt(std::move(socket));
    Accept();
  });
}

void WebServer::Core::Adopt(tcp::socket socket) {
  error_code ec;
  socket.set_option(tcp::no_delay(true), ec);
  if (connections.size() >= limits.maxConnections) {
    std::shared_ptr<Connection> oldest;
    for (const auto& [id, c] : connections) {
      if (!c->IsSocket()) {
        oldest = c;
        break;
      }
    }
    if (!oldest) {
      socket.close(ec);
      return;
    }
    oldest->Close();
  }
  auto c = std::make_shared<HttpConnection>(this, nextId++, std::move(socket));
  connections[c->Id()] = c;
  c->Start();
}

WebServer::WebServer(WebService* service, WebLimits limits) : service_(service), limits_(limits) {}

WebServer::~WebServer() { Stop(""); }

std::shared_ptr<WebServer::Core> WebServer::Running() const {
  std::lock_guard<std::mutex> lock(coreMutex_);
  return core_;
}

WebStartResult WebServer::Listen(int port) {
  if (Running()) return WebStartResult::kRunning;
  if (port < 0 || port > 65535) return WebStartResult::kBadPort;
  auto core = std::make_shared<Core>(service_, limits_);
  error_code ec;
  const tcp::endpoint at(net::ip::make_address_v4("127.0.0.1"), static_cast<unsigned short>(port));
  core->acceptor.open(at.protocol(), ec);
  if (ec) return WebStartResult::kCannotListen;
  // Only SO_REUSEADDR (a restart finds the port free while old connections
  // linger): sharing the port with another listener would hide that it is
  // in use.
  core->acceptor.set_option(net::socket_base::reuse_address(true), ec);
  core->acceptor.bind(at, ec);
  if (ec) {
    return ec == net::error::address_in_use ? WebStartResult::kPortInUse
                                            : WebStartResult::kCannotListen;
  }
  core->acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return WebStartResult::kCannotListen;
  core->port = core->acceptor.local_endpoint(ec).port();
  core->Accept();
  Core* raw = core.get();
  core->thread = std::thread([raw] { raw->ioc.run(); });
  std::lock_guard<std::mutex> lock(coreMutex_);
  core_ = core;
  return WebStartResult::kOk;
}

int WebServer::Port() const {
  std::shared_ptr<Core> core = Running();
  return core ? core->port : 0;
}

void WebServer::Wake() {
  std::shared_ptr<Core> core = Running();
  if (!core) return;
  // Handlers posted to the loop hold the core weakly: one posted as the
  // server stops may never run, and must not keep the core (which owns the
  // loop) alive.
  net::post(core->ioc, [weak = std::weak_ptr<Core>(core)] {
    std::shared_ptr<Core> live = weak.lock();
    if (!live) return;
    std::vector<std::shared_ptr<Connection>> all;
    for (const auto& [id, c] : live->connections) all.push_back(c);
    for (const auto& c : all) c->Wake();
  });
}

void WebServer::Resume(uint64_t socket) {
  std::shared_ptr<Core> core = Running();
  if (!core) return;
  net::post(core->ioc, [weak = std::weak_ptr<Core>(core), socket] {
    std::shared_ptr<Core> live = weak.lock();
    if (!live) return;
    auto it = live->connections.find(socket);
    if (it != live->connections.end()) it->second->Resume();
  });
}

void WebServer::After(std::chrono::milliseconds delay, std::function<void()> task) {
  std::shared_ptr<Core> core = Running();
  if (!core) return;
  net::post(core->ioc, [weak = std::weak_ptr<Core>(core), delay, task = std::move(task)]() mutable {
    std::shared_ptr<Core> live = weak.lock();
    if (!live || live->stopping) return;
    auto timer = std::make_shared<net::steady_timer>(live->ioc, delay);
    live->timers.insert(timer);
    // The wait's handler stays in the loop until the timer fires or is
    // cancelled; it holds the core by a plain pointer, so that a handler
    // the loop still holds when it goes never keeps the core alive.
    Core* raw = live.get();
    timer->async_wait([raw, timer, task = std::move(task)](error_code ec) {
      raw->timers.erase(timer);
      if (!ec && !raw->stopping) task();
    });
  });
}

void WebServer::Stop(const std::string& farewell) {
  std::shared_ptr<Core> core = Running();
  if (!core) return;
  // This holds the core until the thread has ended and the loop has been
  // run out below: the handlers may use it by a plain pointer.
  Core* raw = core.get();
  net::post(raw->ioc, [raw, farewell] {
    raw->stopping = true;
    raw->farewell = farewell;
    error_code ec;
    raw->acceptor.close(ec);
    raw->pause.cancel();
    for (const auto& timer : raw->timers) timer->cancel();
    std::vector<std::shared_ptr<Connection>> all;
    for (const auto& [id, c] : raw->connections) all.push_back(c);
    for (const auto& c : all) c->Farewell();
    if (raw->connections.empty()) {
      raw->ioc.stop();
      return;
    }
    raw->stopTimer.expires_after(kFarewellWait);
    raw->stopTimer.async_wait([raw](error_code waited) {
      if (!waited) raw->ioc.stop();  // cancelled: the loop is being run out
    });
  });
  raw->thread.join();
  // What is still open is closed here, and the handlers it leaves are run
  // (they end at once), so nothing holds a socket past this point.
  std::vector<std::shared_ptr<Connection>> all;
  for (const auto& [id, c] : raw->connections) all.push_back(c);
  for (const auto& c : all) c->Close();
  raw->connections.clear();
  raw->stopTimer.cancel();
  // Each cancelled wait's handler holds its own timer, so the set can go.
  for (const auto& timer : raw->timers) timer->cancel();
  raw->timers.clear();
  // A handler that ends may close what leaves another one ready, and one
  // may stop the loop again (the last connection gone): run them until a
  // round finds none ready. What never becomes ready (a wait not
  // cancelled) goes with the loop when the core does.
  do {
    raw->ioc.restart();
  } while (raw->ioc.poll() > 0);
  raw->port = 0;
  std::lock_guard<std::mutex> lock(coreMutex_);
  if (core_ == core) core_.reset();
  // The last owner goes with `core` (or with a respond that holds it for a
  // moment): the loop and every handler left in it are freed.
}
