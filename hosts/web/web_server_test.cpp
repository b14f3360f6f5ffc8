#include "hosts/web/web_server.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// How long a test waits for the server before it gives up.
constexpr auto kServerWait = std::chrono::seconds(3);

// Keeps the respond of the last request and the number of pages open.
class HoldingService : public WebService {
 public:
  void OnRequest(const WebRequest&, std::function<void(WebResponse)> respond) override {
    std::lock_guard<std::mutex> lock(mutex_);
    respond_ = std::move(respond);
    changed_.notify_all();
  }
  void OnSocketOpen(uint64_t) override {
    std::lock_guard<std::mutex> lock(mutex_);
    ++open_;
    changed_.notify_all();
  }
  bool OnSocketMessage(uint64_t, std::string) override { return true; }
  bool NextSocketMessage(uint64_t, std::string*, bool*) override { return false; }
  void OnSocketClosed(uint64_t) override {}

  bool WaitForPage() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kServerWait, [this] { return open_ > 0; });
  }
  // The respond of the request that came, once one has come.
  std::function<void(WebResponse)> WaitForRequest() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait_for(lock, kServerWait, [this] { return respond_ != nullptr; });
    return respond_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int open_ = 0;
  std::function<void(WebResponse)> respond_;
};

TEST(WebServer, OwnHostIsTheLoopbackWithThisPortOrNone) {
  const struct {
    const char* host;
    bool own;
  } kCases[] = {
      {"127.0.0.1:8240", true},
      {"localhost:8240", true},
      {"LocalHost:8240", true},  // names are not case-sensitive
      {"127.0.0.1", true},       // no port: names no other site
      {"localhost", true},
      {"127.0.0.1:8241", false},  // another port
      {"127.0.0.1:", false},
      {"127.0.0.1:08240", false},
      {"example.test:8240", false},  // a rebound name
      {"localhost.example.test:8240", false},
      {"127.0.0.2:8240", false},
      {"", false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsOwnHost(c.host, 8240), c.own) << c.host;
}

TEST(WebServer, OwnOriginIsThisServersPage) {
  const struct {
    const char* origin;
    int port;
    bool own;
  } kCases[] = {
      {"http://127.0.0.1:8240", 8240, true},
      {"http://localhost:8240", 8240, true},
      {"http://127.0.0.1", 8240, false},  // the page on port 80 is another site
      {"http://127.0.0.1", 80, true},
      {"http://127.0.0.1:80", 80, true},
      {"https://127.0.0.1:8240", 8240, false},
      {"http://example.test:8240", 8240, false},
      {"null", 8240, false},
      {"http://127.0.0.1:8240/", 8240, false},
  };
  for (const auto& c : kCases) EXPECT_EQ(IsOwnOrigin(c.origin, c.port), c.own) << c.origin;
}

TEST(WebServer, StartMessagesNameThePort) {
  EXPECT_NE(WebStartMessage(WebStartResult::kPortInUse, 8240).find("8240 on 127.0.0.1 is in use"),
            std::string::npos);
  EXPECT_NE(WebStartMessage(WebStartResult::kBadPort, 70000).find("70000"), std::string::npos);
}

// A page that takes the server's close at once lets the loop end before the
// farewell wait is over; the task After still has waiting is freed by Stop
// all the same, and does not keep the server's loop alive with it.
TEST(WebServer, StopFreesTheTasksStillWaiting) {
  HoldingService service;
  WebServer server(&service);
  ASSERT_EQ(server.Listen(0), WebStartResult::kOk);
  net::io_context io;
  websocket::stream<tcp::socket> page(io);
  page.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.Port()));
  page.handshake("127.0.0.1:" + std::to_string(server.Port()), "/socket");
  ASSERT_TRUE(service.WaitForPage());
  // Reads until the server closes, answering its close.
  std::thread reader([&page] {
    beast::flat_buffer buffer;
    beast::error_code ec;
    while (!ec) page.read(buffer, ec);
  });
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  server.After(std::chrono::hours(1), [token] {});
  token.reset();
  server.Stop("");
  reader.join();
  EXPECT_TRUE(held.expired());
  EXPECT_EQ(server.Port(), 0);
}

// A request's respond kept past Stop does nothing when it is called: the
// server it would answer on is gone.
TEST(WebServer, ARespondAfterStopDoesNothing) {
  HoldingService service;
  WebServer server(&service);
  ASSERT_EQ(server.Listen(0), WebStartResult::kOk);
  net::io_context io;
  tcp::socket client(io);
  client.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.Port()));
  net::write(client, net::buffer(std::string("GET /held HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")));
  std::function<void(WebResponse)> respond = service.WaitForRequest();
  ASSERT_TRUE(respond);
  server.Stop("");
  respond(WebResponse());
  // The connection was closed by Stop, unanswered.
  char c;
  beast::error_code ec;
  EXPECT_EQ(client.read_some(net::buffer(&c, 1), ec), 0u);
  EXPECT_TRUE(ec == net::error::eof || ec == net::error::connection_reset) << ec.message();
}

}  // namespace
