#include "hosts/web/web_host.h"

#include <gtest/gtest.h>
#define QOI_IMPLEMENTATION
#define QOI_NO_STDIO
#include <qoi.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "hosts/web/frame_delta.h"
#include "hosts/web/web_events.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/sys/clipboard.h"
#include "platform/win/input.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// How long a test client waits for any one answer before it gives up.
constexpr int kClientWaitMs = 3000;

void WaitAtMost(tcp::socket& socket, int ms) {
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

struct Reply {
  bool ok = false;  // an answer came
  int status = 0;
  std::string body;
  std::string security;  // Content-Security-Policy
};

// One request on a connection of its own; Host is this server's unless given.
Reply Request(int port, http::verb verb, const std::string& target, const std::string& body = "",
              std::vector<std::pair<http::field, std::string>> fields = {}) {
  net::io_context io;
  tcp::socket socket(io);
  beast::error_code ec;
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
  Reply reply;
  if (ec) return reply;
  WaitAtMost(socket, kClientWaitMs);
  http::request<http::string_body> req(verb, target, 11);
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [name, value] : fields) req.set(name, value);
  req.body() = body;
  if (verb == http::verb::post) req.set(http::field::content_type, "text/plain");
  req.prepare_payload();
  http::write(socket, req, ec);
  if (ec) return reply;
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(socket, buffer, res, ec);
  if (ec) return reply;
  reply.ok = true;
  reply.status = static_cast<int>(res.result_int());
  reply.body = res.body();
  reply.security = std::string(res["Content-Security-Policy"]);
  return reply;
}

Reply Get(int port, const std::string& target,
          std::vector<std::pair<http::field, std::string>> fields = {}) {
  return Request(port, http::verb::get, target, "", std::move(fields));
}

Reply Post(int port, const std::string& body,
           std::vector<std::pair<http::field, std::string>> fields = {}) {
  return Request(port, http::verb::post, "/event", body, std::move(fields));
}

// A frame message, its head read.
struct Frame {
  uint32_t ack = 0;
  int x = 0, y = 0, w = 0, h = 0;
  std::string pixels;  // R G B A
};

// Decodes the QOI image of a frame message into R G B A bytes.
std::string Pixels(const std::string& image) {
  qoi_desc desc{};
  void* rgba = qoi_decode(image.data(), static_cast<int>(image.size()), &desc, 4);
  if (!rgba) return "";
  std::string out(static_cast<const char*>(rgba), 4 * static_cast<size_t>(desc.width) * desc.height);
  std::free(rgba);
  return out;
}

Frame ReadFrame(const std::string& m) {
  auto u16 = [&](size_t at) {
    return static_cast<int>(static_cast<uint8_t>(m[at]) | (static_cast<uint8_t>(m[at + 1]) << 8));
  };
  Frame f;
  if (m.size() < kFrameHeadBytes) return f;
  f.ack = static_cast<uint32_t>(u16(0)) | (static_cast<uint32_t>(u16(2)) << 16);
  f.x = u16(4);
  f.y = u16(6);
  f.w = u16(8);
  f.h = u16(10);
  if (f.w > 0) f.pixels = Pixels(m.substr(kFrameHeadBytes));
  return f;
}

// A page's socket, as the page opens it.
class PageSocket {
 public:
  // Opens /socket with Origin origin (none when empty) and Host host (this
  // server's when empty). Opened() tells whether the server took it.
  explicit PageSocket(int port, std::string origin = "", std::string host = "") : ws_(io_) {
    if (origin.empty()) origin = "http://127.0.0.1:" + std::to_string(port);
    if (host.empty()) host = "127.0.0.1:" + std::to_string(port);
    beast::error_code ec;
    ws_.next_layer().connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    if (ec) return;
    WaitAtMost(ws_.next_layer(), kClientWaitMs);
    if (origin != "-") {
      ws_.set_option(websocket::stream_base::decorator(
          [origin](websocket::request_type& req) { req.set(http::field::origin, origin); }));
    }
    ws_.handshake(host, "/socket", ec);
    opened_ = !ec;
  }

  bool Opened() const { return opened_; }

  // The next message; false when none came (closed, or nothing in time).
  bool Read(std::string* message, bool* binary = nullptr) {
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws_.read(buffer, ec);
    if (ec) return false;
    *message = beast::buffers_to_string(buffer.data());
    if (binary) *binary = ws_.got_binary();
    return true;
  }

  // The next binary message as a frame; text messages are skipped.
  bool ReadFrameMessage(Frame* frame) {
    std::string m;
    bool binary = false;
    while (Read(&m, &binary)) {
      if (binary) {
        *frame = ReadFrame(m);
        return true;
      }
    }
    return false;
  }

  bool Send(const std::string& text) {
    beast::error_code ec;
    ws_.text(true);
    ws_.write(net::buffer(text), ec);
    return !ec;
  }

 private:
  net::io_context io_;
  websocket::stream<tcp::socket> ws_;
  bool opened_ = false;
};

// A raw connection that sends only what it is told to.
class RawClient {
 public:
  explicit RawClient(int port) : socket_(io_) {
    beast::error_code ec;
    socket_.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
    WaitAtMost(socket_, kClientWaitMs);
  }
  bool Send(const std::string& text) {
    beast::error_code ec;
    net::write(socket_, net::buffer(text), ec);
    return !ec;
  }
  // Everything the server sends until it closes the connection, or until
  // nothing came for ms (then *closed is false).
  std::string ReadToEnd(int ms, bool* closed) {
    WaitAtMost(socket_, ms);
    std::string out;
    char buffer[4096];
    for (;;) {
      beast::error_code ec;
      const size_t n = socket_.read_some(net::buffer(buffer), ec);
      out.append(buffer, n);
      if (ec) {
        *closed = ec == net::error::eof || ec == net::error::connection_reset;
        return out;
      }
    }
  }
  // True when the server has closed the connection (read gives end of file).
  bool ClosedByServer() {
    char c;
    beast::error_code ec;
    socket_.read_some(net::buffer(&c, 1), ec);
    return ec == net::error::eof || ec == net::error::connection_reset;
  }

 private:
  net::io_context io_;
  tcp::socket socket_;
};

// Events parsing: what each good line becomes.
TEST(WebEvents, GoodLinesBecomeEvents) {
  std::vector<WebEvent> events;
  ASSERT_TRUE(ParseWebEvents("down 0 0\nmove 239 319\r\nup 5 6\nkeydown 13\nkeyup 17\n"
                             "char 233\nchar 128512\npanel\nkeydown 113\nkeyup 113\n",
                             &events));
  ASSERT_EQ(events.size(), 10u);
  EXPECT_EQ(events[0].event.kind, HostEvent::kPenDown);
  EXPECT_EQ(events[1].event.kind, HostEvent::kPenMove);
  EXPECT_EQ(events[1].event.x, 239);
  EXPECT_EQ(events[1].event.y, 319);
  EXPECT_EQ(events[2].event.kind, HostEvent::kPenUp);
  EXPECT_EQ(events[3].event.kind, HostEvent::kKeyDown);
  EXPECT_EQ(events[3].event.key, VK_RETURN);
  EXPECT_EQ(events[4].event.kind, HostEvent::kKeyUp);
  EXPECT_EQ(events[5].event.kind, HostEvent::kChar);
  EXPECT_EQ(events[5].event.ch, u'\u00e9');
  // U+1F600 is two UTF-16 units.
  EXPECT_EQ(events[6].event.ch, 0xD83D);
  EXPECT_EQ(events[7].event.ch, 0xDE00);
  EXPECT_EQ(events[8].kind, WebEvent::kTogglePanel);
  // F2 down toggles the panel; its key-up is dropped.
  EXPECT_EQ(events[9].kind, WebEvent::kTogglePanel);

  ASSERT_TRUE(ParseWebEvents("wheel 10 20 -120\nwheel 239 319 30\n", &events));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event.kind, HostEvent::kWheel);
  EXPECT_EQ(events[0].event.x, 10);
  EXPECT_EQ(events[0].event.y, 20);
  EXPECT_EQ(events[0].event.delta, -120);
  EXPECT_EQ(events[1].event.delta, 30);  // a touchpad's quarter notch
}

TEST(WebEvents, MalformedBodiesGiveNothing) {
  const char* const kBad[] = {
      "",                     // nothing at all
      "\n",                   // an empty line only
      "down 1",               // a coordinate missing
      "down 1 2 3",           // one too many
      "down 240 0",           // right of the screen
      "down 0 320",           // below it
      "down -1 0",            // left of it
      "down +1 0",            // a sign on a number
      "down 1  2",            // two spaces
      "down 0x10 2",          // not decimal
      "DOWN 1 2",             // words are lower case
      "keydown 0",            // no key 0
      "keydown 256",          // past the key table
      "keydown A",            // key names are the page's business
      "char 55357",           // a lone surrogate
      "char 1114112",         // past Unicode
      "char 0",               // no character
      "panel 1",              // panel takes nothing
      "tap 1 2",              // not an event
      "down 1 2\n\nup 1 2",   // an empty line inside
      "down 1 2\nbogus",      // one bad line spoils the request
      "wheel 1 2",            // no turn
      "wheel 1 2 0",          // a turn of nothing
      "wheel 1 2 --5",        // two signs
      "wheel 1 2 32768",      // past a turn's range
      "wheel 240 2 120",      // right of the screen
  };
  for (const char* body : kBad) {
    std::vector<WebEvent> events(1);
    EXPECT_FALSE(ParseWebEvents(body, &events)) << body;
    EXPECT_TRUE(events.empty()) << body;
  }
  std::string tooMany;
  for (size_t i = 0; i <= kMaxEventsPerRequest; ++i) tooMany += "move 1 1\n";
  std::vector<WebEvent> events;
  EXPECT_FALSE(ParseWebEvents(tooMany, &events));
}

TEST(FrameDelta, ChangedBoundsIsTheSmallestRectangle) {
  Surface a(240, 320), b(240, 320);
  EXPECT_EQ(ChangedBounds(a, b).right, 0);
  b.SetPixel(10, 20, RGB(1, 2, 3));
  b.SetPixel(30, 5, RGB(1, 2, 3));
  const RECT r = ChangedBounds(a, b);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 31);
  EXPECT_EQ(r.bottom, 21);
  const RECT whole = ChangedBounds(Surface(), b);
  EXPECT_EQ(whole.right, 240);
  EXPECT_EQ(whole.bottom, 320);
  Surface part;
  CopyRegion(b, r, &part);
  EXPECT_EQ(part.Width(), 21);
  EXPECT_EQ(part.Height(), 16);
  EXPECT_EQ(part.Pixel(0, 15), RGB(1, 2, 3));
  EXPECT_EQ(part.Pixel(20, 0), RGB(1, 2, 3));
}

TEST(FrameDelta, FrameMessageCarriesTheRectangleAsAnImage) {
  Surface s(4, 3);
  s.Fill(RGB(255, 255, 255));
  s.SetPixel(2, 1, RGB(10, 20, 30));
  const std::string m = EncodeFrameMessage(s, RECT{1, 1, 3, 3}, 0x00020001);
  const Frame f = ReadFrame(m);
  EXPECT_EQ(f.ack, 0x00020001u);
  EXPECT_EQ(f.x, 1);
  EXPECT_EQ(f.y, 1);
  EXPECT_EQ(f.w, 2);
  EXPECT_EQ(f.h, 2);
  ASSERT_EQ(f.pixels.size(), 16u);
  EXPECT_EQ(f.pixels.substr(4, 4), std::string("\x0a\x14\x1e\xff"));  // (2, 1)
  EXPECT_EQ(f.pixels.substr(0, 4), std::string("\xff\xff\xff\xff"));
  // Empty, or outside the surface: the head alone, 0 x 0.
  const Frame none = ReadFrame(EncodeFrameMessage(s, RECT{5, 5, 9, 9}, 7));
  EXPECT_EQ(none.w, 0);
  EXPECT_EQ(none.h, 0);
  EXPECT_EQ(none.ack, 7u);
  EXPECT_EQ(EncodeFrameMessage(s, RECT{0, 0, 0, 0}, 7).size(), kFrameHeadBytes);
}

// The frame's image is the one libqoi makes of the same pixels, byte for
// byte, for every kind of chunk: runs (longer than one chunk holds, and up
// to the end), index hits, small and luma differences, whole colours, for a
// rectangle inside the surface, and with bits above the colour's 24 set in
// the surface's words (they are not part of the pixel).
TEST(FrameDelta, FrameImageIsLibqoisImage) {
  struct Case {
    const char* name;
    int w, h;
    RECT r;
    COLORREF (*pixel)(int x, int y);
    bool highBits = false;  // every other word carries bits above the 24
  };
  const Case cases[] = {
      {"one black pixel", 1, 1, {0, 0, 1, 1}, [](int, int) -> COLORREF { return 0; }},
      {"white, runs past 62", 240, 3, {0, 0, 240, 3}, [](int, int) { return RGB(255, 255, 255); }},
      {"two colours, index hits", 50, 4, {0, 0, 50, 4},
       [](int x, int y) { return (x + y) % 3 ? RGB(200, 10, 10) : RGB(10, 10, 200); }},
      {"gentle gradient, diffs", 64, 8, {0, 0, 64, 8},
       [](int x, int y) { return RGB(x, x + y, 2 * y); }},
      {"steeper, lumas", 64, 8, {0, 0, 64, 8},
       [](int x, int y) { return RGB(9 * x % 256, 7 * x % 256, (8 * x + y) % 256); }},
      {"noise, whole colours", 37, 29, {0, 0, 37, 29},
       [](int x, int y) {
         const uint32_t v = (static_cast<uint32_t>(x) * 2654435761u) ^ (static_cast<uint32_t>(y) * 40503u);
         return RGB(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
       }},
      {"a rectangle inside", 40, 30, {7, 3, 33, 29},
       [](int x, int y) { return (x / 4 + y / 3) % 2 ? RGB(255, 255, 255) : RGB(0, 0, x * 6); }},
      {"runs with bits above the colour", 150, 3, {5, 0, 140, 3},
       [](int x, int) { return x < 70 ? RGB(255, 255, 255) : RGB(0, 65, 0); }, true},
  };
  FrameRoom room;
  for (const Case& c : cases) {
    Surface s(c.w, c.h);
    std::string rgb;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        s.Row(y)[x] = c.pixel(x, y) | (c.highBits && x % 2 ? 0xFF000000u : 0u);
      }
    }
    for (int y = c.r.top; y < c.r.bottom; ++y) {
      for (int x = c.r.left; x < c.r.right; ++x) {
        const COLORREF p = s.Pixel(x, y);
        rgb += {static_cast<char>(p & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                static_cast<char>((p >> 16) & 0xFF)};
      }
    }
    const qoi_desc desc{static_cast<unsigned>(c.r.right - c.r.left),
                        static_cast<unsigned>(c.r.bottom - c.r.top), 3, QOI_SRGB};
    int length = 0;
    void* image = qoi_encode(rgb.data(), &desc, &length);
    ASSERT_NE(image, nullptr) << c.name;
    const std::string expected(static_cast<const char*>(image), static_cast<size_t>(length));
    std::free(image);
    EXPECT_EQ(EncodeFrameMessage(s, c.r, 1).substr(kFrameHeadBytes), expected) << c.name;
    // A room kept from other frames, larger and smaller, changes nothing.
    EXPECT_EQ(EncodeFrameMessage(s, c.r, 1, &room).substr(kFrameHeadBytes), expected) << c.name;
  }
}

class WebHostTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Start(0), WebStartResult::kOk); }
  void TearDown() override {
    host_.Stop();
    ResetClipboard();
  }
  int Port() const { return host_.Port(); }

  // Every event NextEvent gives up to the quit that Quit queues last.
  std::vector<HostEvent> Drain() {
    host_.Quit();
    std::vector<HostEvent> events;
    HostEvent e;
    while (host_.NextEvent(&e) && e.kind != HostEvent::kQuit) events.push_back(e);
    return events;
  }

  // Runs the message loop's side on a thread of its own: takes events,
  // waiting perEvent for each, until the quit.
  void RunLoop(std::chrono::microseconds perEvent = std::chrono::microseconds(0)) {
    loop_ = std::thread([this, perEvent] {
      HostEvent e;
      while (host_.NextEvent(&e) && e.kind != HostEvent::kQuit) {
        ++taken_;
        if (perEvent.count() > 0) std::this_thread::sleep_for(perEvent);
      }
    });
  }
  void EndLoop() {
    host_.Quit();
    if (loop_.joinable()) loop_.join();
  }

  WebHost host_;
  std::thread loop_;
  std::atomic<int> taken_{0};
};

TEST_F(WebHostTest, ServesThePageAndItsScript) {
  const Reply page = Get(Port(), "/");
  ASSERT_TRUE(page.ok);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("<canvas"), std::string::npos);
  EXPECT_NE(page.security.find("script-src 'self'"), std::string::npos);
  const Reply script = Get(Port(), "/page.js");
  ASSERT_TRUE(script.ok);
  EXPECT_EQ(script.status, 200);
  EXPECT_NE(script.body.find("WebSocket"), std::string::npos);
}

TEST_F(WebHostTest, OtherRequestsAreNotFound) {
  for (const char* path : {"/index.html", "/page.js/x", "/../etc/passwd", "/favicon.ico",
                           "/events", "/socket"}) {
    const Reply res = Get(Port(), path);
    ASSERT_TRUE(res.ok) << path;
    EXPECT_EQ(res.status, 404) << path;
  }
  const Reply wrongMethod = Get(Port(), "/event");
  ASSERT_TRUE(wrongMethod.ok);
  EXPECT_EQ(wrongMethod.status, 404);
  const Reply post = Request(Port(), http::verb::post, "/", "x");
  ASSERT_TRUE(post.ok);
  EXPECT_EQ(post.status, 404);
}

TEST_F(WebHostTest, EventsReachTheQueueInOrder) {
  Reply res = Post(Port(), "down 10 20\nmove 11 21\nup 12 22");
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(res.status, 204);
  res = Post(Port(), "char 233\nkeydown 8");
  ASSERT_TRUE(res.ok);
  const std::vector<HostEvent> events = Drain();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, HostEvent::kPenDown);
  EXPECT_EQ(events[0].x, 10);
  EXPECT_EQ(events[0].y, 20);
  EXPECT_EQ(events[2].kind, HostEvent::kPenUp);
  EXPECT_EQ(events[2].x, 12);
  EXPECT_EQ(events[3].ch, u'\u00e9');
  EXPECT_EQ(events[4].key, VK_BACK);
  // After the quit, no more input.
  HostEvent e;
  EXPECT_FALSE(host_.NextEvent(&e));
}

TEST_F(WebHostTest, MalformedEventIsRefusedAndChangesNothing) {
  const Reply bad = Post(Port(), "down 1 2\ndown 999 2");
  ASSERT_TRUE(bad.ok);
  EXPECT_EQ(bad.status, 400);
  const Reply good = Post(Port(), "up 3 4");
  ASSERT_TRUE(good.ok);
  const std::vector<HostEvent> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, HostEvent::kPenUp);
  EXPECT_EQ(events[0].x, 3);
}

TEST_F(WebHostTest, OtherSitesCannotDriveTheDevice) {
  const Reply rebound =
      Get(Port(), "/", {{http::field::host, "example.test:" + std::to_string(Port())}});
  ASSERT_TRUE(rebound.ok);
  EXPECT_EQ(rebound.status, 403);
  // A refusal ends its connection at once: a client never waits on it.
  RawClient refused(Port());
  ASSERT_TRUE(refused.Send("GET / HTTP/1.1\r\nHost: example.test\r\n\r\n"));
  bool closed = false;
  const std::string answer = refused.ReadToEnd(500, &closed);
  EXPECT_EQ(answer.rfind("HTTP/1.1 403", 0), 0u) << answer;
  EXPECT_TRUE(closed);
  const Reply crossSite = Post(Port(), "char 65", {{http::field::origin, "http://example.test"}});
  ASSERT_TRUE(crossSite.ok);
  EXPECT_EQ(crossSite.status, 403);
  const std::string self = "http://127.0.0.1:" + std::to_string(Port());
  const Reply own = Post(Port(), "char 66", {{http::field::origin, self}});
  ASSERT_TRUE(own.ok);
  EXPECT_EQ(own.status, 204);
  // The page's socket is refused to a page of another origin, and to a
  // rebound name.
  PageSocket foreign(Port(), "http://example.test");
  EXPECT_FALSE(foreign.Opened());
  const Reply upgrade = Get(Port(), "/socket",
                            {{http::field::origin, "http://example.test"},
                             {http::field::connection, "Upgrade"},
                             {http::field::upgrade, "websocket"},
                             {http::field::sec_websocket_version, "13"},
                             {http::field::sec_websocket_key, "dGhlIHNhbXBsZSBub25jZQ=="}});
  ASSERT_TRUE(upgrade.ok);
  EXPECT_EQ(upgrade.status, 403);
  PageSocket rebinding(Port(), "", "example.test:" + std::to_string(Port()));
  EXPECT_FALSE(rebinding.Opened());
  PageSocket ours(Port());
  EXPECT_TRUE(ours.Opened());
  ASSERT_TRUE(ours.Send("char 67"));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::u16string typed;
  for (const HostEvent& e : Drain()) typed.push_back(e.ch);
  std::sort(typed.begin(), typed.end());  // two clients: taken in turn
  EXPECT_EQ(typed, u"BC");
}

// A client whose Host carries no port is served as one with it, at once:
// the page and its first frame.
TEST_F(WebHostTest, AHostWithoutPortIsServedAtOnce) {
  Surface screen(kScreenWidth, kScreenHeight);
  screen.Fill(RGB(255, 255, 255));
  host_.Present(screen);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    const Reply page = Get(Port(), "/", {{http::field::host, host}});
    ASSERT_TRUE(page.ok) << host;
    EXPECT_EQ(page.status, 200) << host;
    PageSocket socket(Port(), "", host);
    ASSERT_TRUE(socket.Opened()) << host;
    Frame first;
    ASSERT_TRUE(socket.ReadFrameMessage(&first)) << host;
    EXPECT_EQ(first.w, kScreenWidth);
  }
}

TEST_F(WebHostTest, APortInUseIsReported) {
  WebHost second;
  EXPECT_EQ(second.Start(Port()), WebStartResult::kPortInUse);
  EXPECT_EQ(second.Start(70000), WebStartResult::kBadPort);
  EXPECT_EQ(host_.Start(0), WebStartResult::kRunning);
}

TEST_F(WebHostTest, StateIsAskedOnTheLoopThread) {
  const std::thread::id loop = std::this_thread::get_id();
  std::thread::id asked;
  host_.SetStateProvider([&] {
    asked = std::this_thread::get_id();
    return std::string("{\"word\":\"yield\"}");
  });
  std::string body;
  std::thread page([&] {
    const Reply res = Get(Port(), "/state");
    if (res.ok && res.status == 200) body = res.body;
    host_.Quit();
  });
  HostEvent e;
  ASSERT_TRUE(host_.NextEvent(&e));  // runs the question, then takes the quit
  EXPECT_EQ(e.kind, HostEvent::kQuit);
  page.join();
  EXPECT_EQ(body, "{\"word\":\"yield\"}");
  EXPECT_EQ(asked, loop);
}

// The socket sends the whole screen first, then only what changed, with
// the number of the page's messages the picture shows handled; an unchanged
// presentation publishes nothing.
TEST_F(WebHostTest, SocketSendsTheChangedRegionAndWhatWasHandled) {
  Surface screen(kScreenWidth, kScreenHeight);
  screen.Fill(RGB(255, 255, 255));
  host_.Present(screen);
  host_.Present(screen);
  EXPECT_EQ(host_.FramesPublished(), 1u);

  PageSocket page(Port());
  ASSERT_TRUE(page.Opened());
  Frame first;
  ASSERT_TRUE(page.ReadFrameMessage(&first));
  EXPECT_EQ(first.x, 0);
  EXPECT_EQ(first.w, kScreenWidth);
  EXPECT_EQ(first.h, kScreenHeight);
  EXPECT_EQ(first.ack, 0u);
  EXPECT_EQ(first.pixels.size(), 4u * kScreenWidth * kScreenHeight);
  EXPECT_EQ(first.pixels.substr(0, 4), std::string("\xff\xff\xff\xff"));

  ASSERT_TRUE(page.Send("char 65"));
  HostEvent e;
  ASSERT_TRUE(host_.NextEvent(&e));
  EXPECT_EQ(e.ch, u'A');
  screen.FillRect(RECT{20, 40, 60, 50}, RGB(0, 0, 0));
  host_.Present(screen);
  Frame second;
  ASSERT_TRUE(page.ReadFrameMessage(&second));
  EXPECT_EQ(second.ack, 1u);
  EXPECT_EQ(second.x, 20);
  EXPECT_EQ(second.y, 40);
  EXPECT_EQ(second.w, 40);
  EXPECT_EQ(second.h, 10);
  EXPECT_EQ(second.pixels.substr(0, 4), std::string("\x00\x00\x00\xff", 4));

  // Input that changes nothing on the screen is still told handled.
  ASSERT_TRUE(page.Send("keyup 16"));
  ASSERT_TRUE(host_.NextEvent(&e));
  host_.Present(screen);
  Frame third;
  ASSERT_TRUE(page.ReadFrameMessage(&third));
  EXPECT_EQ(third.ack, 2u);
  EXPECT_EQ(third.w, 0);
}

TEST_F(WebHostTest, PanelEventTogglesTheInputPanelOnTheLoop) {
  ASSERT_TRUE(InstallDeviceChrome());
  ASSERT_FALSE(IsInputPanelUp());
  Reply res = Post(Port(), "keydown 113\nkeyup 113");
  ASSERT_TRUE(res.ok);
  EXPECT_EQ(res.status, 204);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(IsInputPanelUp());
  // Drain has ended the host's input; a new host takes the next toggle.
  WebHost again;
  again.Enqueue({WebEvent{WebEvent::kTogglePanel, {}}});
  again.Quit();
  HostEvent e;
  ASSERT_TRUE(again.NextEvent(&e));
  EXPECT_FALSE(IsInputPanelUp());
  RemoveDeviceChrome();
}

// Twenty open pages and twenty clients that send their request a line at
// a time, and never finish, hold nothing: the page and the state are still
// answered.
TEST_F(WebHostTest, OpenPagesAndSlowClientsShutNobodyOut) {
  Surface screen(kScreenWidth, kScreenHeight);
  host_.Present(screen);
  RunLoop();
  std::vector<std::unique_ptr<PageSocket>> pages;
  std::vector<std::unique_ptr<RawClient>> slow;
  for (int i = 0; i < 20; ++i) {
    pages.push_back(std::make_unique<PageSocket>(Port()));
    ASSERT_TRUE(pages.back()->Opened()) << i;
    slow.push_back(std::make_unique<RawClient>(Port()));
    ASSERT_TRUE(slow.back()->Send("GET /state HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  }
  for (auto& client : slow) ASSERT_TRUE(client->Send("X-Slow: 1\r\n"));
  const Reply page = Get(Port(), "/");
  ASSERT_TRUE(page.ok);
  EXPECT_EQ(page.status, 200);
  const Reply state = Get(Port(), "/state");
  ASSERT_TRUE(state.ok);
  EXPECT_EQ(state.status, 200);
  EndLoop();
}

// A request that is not whole within the deadline ends its connection,
// however steadily its lines come.
TEST(WebHostLimits, ASlowRequestIsCutOffAtTheDeadline) {
  WebLimits limits;
  limits.requestDeadline = std::chrono::milliseconds(300);
  WebHost host(limits);
  ASSERT_EQ(host.Start(0), WebStartResult::kOk);
  RawClient client(host.Port());
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\n"));
  bool cut = false;
  for (int line = 0; line < 20 && !cut; ++line) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cut = !client.Send("X-Line: " + std::to_string(line) + "\r\n");
  }
  EXPECT_TRUE(cut || client.ClosedByServer());
  // A request that comes whole is served as before.
  const Reply page = Get(host.Port(), "/");
  ASSERT_TRUE(page.ok);
  EXPECT_EQ(page.status, 200);
}

// At the limit of connections, a new one closes the oldest that is not a
// page's socket; the pages stay.
TEST(WebHostLimits, ConnectionsPastTheLimitCloseTheOldestRequestFirst) {
  WebLimits limits;
  limits.maxConnections = 4;
  WebHost host(limits);
  ASSERT_EQ(host.Start(0), WebStartResult::kOk);
  Surface screen(kScreenWidth, kScreenHeight);
  host.Present(screen);
  PageSocket page1(host.Port());
  ASSERT_TRUE(page1.Opened());
  RawClient oldest(host.Port());
  ASSERT_TRUE(oldest.Send("GET / HTTP/1.1\r\n"));
  PageSocket page2(host.Port());
  ASSERT_TRUE(page2.Opened());
  RawClient younger(host.Port());
  ASSERT_TRUE(younger.Send("GET / HTTP/1.1\r\n"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const Reply fifth = Get(host.Port(), "/");
  ASSERT_TRUE(fifth.ok);
  EXPECT_EQ(fifth.status, 200);
  EXPECT_TRUE(oldest.ClosedByServer());
  Frame f;
  EXPECT_TRUE(page1.ReadFrameMessage(&f));
  EXPECT_TRUE(page2.ReadFrameMessage(&f));
}

// One page that types a flood never holds up another's state: the state
// is answered while the flood still waits, and what one page may have
// waiting is bounded.
TEST_F(WebHostTest, OnePagesFloodLeavesTheStateAnswered) {
  host_.SetStateProvider([] { return std::string("{}"); });
  std::string batch;
  for (size_t i = 0; i < kMaxEventsPerRequest; ++i) batch += "char 97\n";
  RunLoop(std::chrono::microseconds(200));  // a slow field: 0.2 ms a character
  PageSocket flood(Port());
  ASSERT_TRUE(flood.Opened());
  std::atomic<bool> sent{false};
  std::thread typist([&] {
    for (int i = 0; i < 40; ++i) flood.Send(batch);  // 20,480 characters, ~4 s to type
    sent = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  size_t most = 0;
  for (int i = 0; i < 3; ++i) {
    const Reply state = Get(Port(), "/state");
    ASSERT_TRUE(state.ok);
    EXPECT_EQ(state.status, 200);
    // The page's own input still waits, and no more than its bound.
    const size_t pending = host_.PendingInput(1);  // the first connection
    most = std::max(most, pending);
    EXPECT_LT(taken_.load(), 40 * static_cast<int>(kMaxEventsPerRequest));
  }
  EXPECT_GT(most, 0u);
  EXPECT_LE(most, kInputPerClient + kMaxEventsPerRequest);
  typist.join();
  EndLoop();
}

// The program's copy reaches the page; the browser's clipboard, reported by
// the page, is what the program finds when it opens the clipboard.
TEST_F(WebHostTest, ClipboardGoesBothWays) {
  Surface screen(kScreenWidth, kScreenHeight);
  host_.Present(screen);
  PageSocket page(Port());
  ASSERT_TRUE(page.Opened());
  Frame f;
  ASSERT_TRUE(page.ReadFrameMessage(&f));
  ASSERT_TRUE(page.Send("clipboard\nfrom the browser \xc3\xa9"));
  ASSERT_TRUE(page.Send("char 65"));
  HostEvent e;
  ASSERT_TRUE(host_.NextEvent(&e));  // the report is taken in its turn
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardText().value_or(u""), u"from the browser \u00e9");
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardText(u"from the device"));
  ASSERT_TRUE(CloseClipboard());
  host_.Present(screen);
  std::string m;
  bool binary = true;
  do {
    ASSERT_TRUE(page.Read(&m, &binary));
  } while (binary);
  EXPECT_EQ(m, "clipboard\nfrom the device");
  // The program's own rules stay: opening finds its own copy, not an old
  // report.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardText().value_or(u""), u"from the device");
  ASSERT_TRUE(CloseClipboard());
}

TEST_F(WebHostTest, PagesAreToldTheProgramHasEnded) {
  Surface screen(kScreenWidth, kScreenHeight);
  host_.Present(screen);
  PageSocket page(Port());
  ASSERT_TRUE(page.Opened());
  Frame f;
  ASSERT_TRUE(page.ReadFrameMessage(&f));
  host_.Stop();
  std::string m;
  bool binary = true;
  ASSERT_TRUE(page.Read(&m, &binary));
  EXPECT_FALSE(binary);
  EXPECT_EQ(m, "ended");
  EXPECT_FALSE(page.Read(&m));  // then the socket closes
}

}  // namespace
