#pragma once
// The web host's transport: HTTP/1.1 and WebSocket on 127.0.0.1 (Boost.Beast
// over Asio). One thread of the server's own serves every connection and no
// connection holds a thread, so any number of open pages and slow clients
// are served side by side.
//
// Every connection has its limits (WebLimits): a request's head and body
// must be within their sizes and the whole request must arrive within
// requestDeadline of the connection being ready for it; a response or a
// socket message must be taken by the client within writeDeadline; else the
// connection is closed. At most maxConnections are open at once: one more
// closes the oldest that is not a page's socket (one waiting for a request
// or idle between two), or is itself closed when all of them are sockets.
//
// A request whose Host is not this server's (IsOwnHost), or that carries an
// Origin other than this server's (IsOwnOrigin), is answered 403 and its
// connection closed: no other site can drive the device through the user's
// browser. GET /socket with an upgrade becomes a WebSocket (a page's socket);
// any other request goes to the service.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class WebStartResult {
  kOk,
  kBadPort,       // not 0 ... 65535
  kPortInUse,     // another program listens there
  kCannotListen,  // any other failure to bind or listen
  kRunning,       // Start was called before
};

// A message for a result, naming the port ("port 8240 is in use ...").
std::string WebStartMessage(WebStartResult result, int port);

// True for "127.0.0.1" or "localhost" (any letter case), alone or with
// ":port". A Host without a port names no other site, so it is taken.
bool IsOwnHost(std::string_view host, int port);
// True for "http://127.0.0.1:port" or "http://localhost:port" (":80" may be
// left out for port 80): the pages this server serves.
bool IsOwnOrigin(std::string_view origin, int port);

struct WebLimits {
  std::chrono::milliseconds requestDeadline{10000};
  std::chrono::milliseconds writeDeadline{10000};
  size_t maxConnections = 512;
  size_t maxHeadBytes = 8 * 1024;
  size_t maxBodyBytes = 64 * 1024;
  size_t maxMessageBytes = 512 * 1024;  // one message from a page's socket
};

struct WebRequest {
  uint64_t connection = 0;  // the connection it came on
  std::string method;       // "GET", "POST", ...
  std::string target;       // "/state"
  std::string body;
};

struct WebResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// What the server serves. Its calls come on the server's thread.
class WebService {
 public:
  virtual ~WebService() = default;
  // A request other than a socket's. respond is called once, then or later,
  // from any thread; the connection takes its next request only after it.
  virtual void OnRequest(const WebRequest& request, std::function<void(WebResponse)> respond) = 0;
  // A page's socket is open; socket ids and connection ids share one count.
  virtual void OnSocketOpen(uint64_t socket) = 0;
  // A message from the socket. False: read no more from it until Resume.
  virtual bool OnSocketMessage(uint64_t socket, std::string message) = 0;
  // The socket can send: true with *message (binary or text) to send it,
  // false when nothing is due. Asked again after each send and after Wake.
  virtual bool NextSocketMessage(uint64_t socket, std::string* message, bool* binary) = 0;
  // The socket has closed; it is not asked anything more.
  virtual void OnSocketClosed(uint64_t socket) = 0;
};

class WebServer {
 public:
  explicit WebServer(WebService* service, WebLimits limits = WebLimits());
  ~WebServer();  // Stop("")
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  // Listens on 127.0.0.1:port (0: a free port the system picks) and serves
  // from a thread of its own. kOk, or a code (nothing runs then).
  [[nodiscard]] WebStartResult Listen(int port);
  // The port listened on; 0 before Listen succeeded and after Stop.
  int Port() const;
  // Every socket free to send asks NextSocketMessage again. Any thread.
  void Wake();
  // The socket reads messages again. Any thread.
  void Resume(uint64_t socket);
  // Runs task on the server's thread after delay (never once it stopped).
  // Any thread.
  void After(std::chrono::milliseconds delay, std::function<void()> task);
  // Sends farewell (when not empty) as a last text message to every socket,
  // closes every connection, the sockets cleanly within a short wait, ends
  // the thread and frees what the server held, the tasks After still had
  // waiting with it. A respond called later does nothing. Safe to call twice.
  void Stop(const std::string& farewell);

  class Core;

 private:
  std::shared_ptr<Core> Running() const;

  // Set by Listen, dropped by Stop; the only owner of the core: the loop's
  // handlers hold it by a plain or weak pointer, never a shared one, since
  // the core owns the loop and with it every handler still waiting there.
  mutable std::mutex coreMutex_;
  std::shared_ptr<Core> core_;
  WebService* service_;
  WebLimits limits_;
};
