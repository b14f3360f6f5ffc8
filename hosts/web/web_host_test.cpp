#include "hosts/web/web_host.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <string>
#include <thread>
#include <vector>

#include "hosts/web/frame_delta.h"
#include "hosts/web/web_events.h"
#include "platform/device/device.h"
#include "platform/device/input_panel.h"
#include "platform/win/input.h"

namespace {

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

TEST(FrameDelta, Base64MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> kCases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}};
  for (auto [in, out] : kCases) {
    std::string s(in);
    EXPECT_EQ(EncodeBase64(std::vector<uint8_t>(s.begin(), s.end())), out);
  }
}

class WebHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(host_.Start(0), WebStartResult::kOk);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", host_.Port());
  }
  void TearDown() override { host_.Stop(); }

  // Every event NextEvent gives up to the quit that Quit queues last.
  std::vector<HostEvent> Drain() {
    host_.Quit();
    std::vector<HostEvent> events;
    HostEvent e;
    while (host_.NextEvent(&e) && e.kind != HostEvent::kQuit) events.push_back(e);
    return events;
  }

  WebHost host_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(WebHostTest, ServesThePageAndItsScript) {
  auto page = client_->Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("<canvas"), std::string::npos);
  EXPECT_NE(page->get_header_value("Content-Security-Policy").find("script-src 'self'"),
            std::string::npos);
  auto script = client_->Get("/page.js");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->status, 200);
  EXPECT_NE(script->body.find("EventSource"), std::string::npos);
}

TEST_F(WebHostTest, OtherRequestsAreNotFound) {
  for (const char* path : {"/index.html", "/page.js/x", "/../etc/passwd", "/favicon.ico"}) {
    auto res = client_->Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 404) << path;
  }
  auto wrongMethod = client_->Get("/event");
  ASSERT_TRUE(wrongMethod);
  EXPECT_EQ(wrongMethod->status, 404);
  auto post = client_->Post("/", "x", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 404);
}

TEST_F(WebHostTest, EventsReachTheQueueInOrder) {
  auto res = client_->Post("/event", "down 10 20\nmove 11 21\nup 12 22", "text/plain");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  res = client_->Post("/event", "char 233\nkeydown 8", "text/plain");
  ASSERT_TRUE(res);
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
  auto bad = client_->Post("/event", "down 1 2\ndown 999 2", "text/plain");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  auto good = client_->Post("/event", "up 3 4", "text/plain");
  ASSERT_TRUE(good);
  const std::vector<HostEvent> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, HostEvent::kPenUp);
  EXPECT_EQ(events[0].x, 3);
}

TEST_F(WebHostTest, OtherSitesCannotDriveTheDevice) {
  auto rebound = client_->Get("/", {{"Host", "example.test:" + std::to_string(host_.Port())}});
  ASSERT_TRUE(rebound);
  EXPECT_EQ(rebound->status, 403);
  auto crossSite =
      client_->Post("/event", {{"Origin", "http://example.test"}}, "char 65", "text/plain");
  ASSERT_TRUE(crossSite);
  EXPECT_EQ(crossSite->status, 403);
  const std::string self = "http://127.0.0.1:" + std::to_string(host_.Port());
  auto own = client_->Post("/event", {{"Origin", self}}, "char 66", "text/plain");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->status, 204);
  const std::vector<HostEvent> events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].ch, u'B');
}

TEST_F(WebHostTest, APortInUseIsReported) {
  WebHost second;
  EXPECT_EQ(second.Start(host_.Port()), WebStartResult::kPortInUse);
  EXPECT_NE(WebStartMessage(WebStartResult::kPortInUse, 8240).find("8240 on 127.0.0.1 is in use"),
            std::string::npos);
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
    auto res = client_->Get("/state");
    if (res && res->status == 200) body = res->body;
    host_.Quit();
  });
  HostEvent e;
  ASSERT_TRUE(host_.NextEvent(&e));  // runs the question, then takes the quit
  EXPECT_EQ(e.kind, HostEvent::kQuit);
  page.join();
  EXPECT_EQ(body, "{\"word\":\"yield\"}");
  EXPECT_EQ(asked, loop);
}

// A stream sends the whole screen first, then only what changed; an
// unchanged presentation publishes nothing.
TEST_F(WebHostTest, StreamSendsTheChangedRegion) {
  Surface screen(kScreenWidth, kScreenHeight);
  screen.Fill(RGB(255, 255, 255));
  host_.Present(screen);
  host_.Present(screen);
  EXPECT_EQ(host_.FramesPublished(), 1u);

  std::vector<std::string> frames;
  std::string buffer;
  std::thread page([&] {
    httplib::Client stream("127.0.0.1", host_.Port());
    stream.Get("/events", [&](const char* data, size_t length) {
      buffer.append(data, length);
      size_t end;
      while ((end = buffer.find("\n\n")) != std::string::npos) {
        const std::string message = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        const std::string prefix = "event: frame\ndata: ";
        if (message.rfind(prefix, 0) == 0) {
          // Keep "X Y W H"; the PNG's base64 follows.
          std::string fields = message.substr(prefix.size());
          size_t cut = 0;
          for (int spaces = 0; spaces < 4; ++spaces) cut = fields.find(' ', cut) + 1;
          frames.push_back(fields.substr(0, cut - 1));
          if (frames.size() == 1) {
            screen.FillRect(RECT{20, 40, 60, 50}, RGB(0, 0, 0));
            host_.Present(screen);
          }
        }
      }
      return frames.size() < 2;
    });
  });
  page.join();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], "0 0 240 320");
  EXPECT_EQ(frames[1], "20 40 40 10");
}

TEST_F(WebHostTest, PanelEventTogglesTheInputPanelOnTheLoop) {
  ASSERT_TRUE(InstallDeviceChrome());
  ASSERT_FALSE(IsInputPanelUp());
  auto res = client_->Post("/event", "keydown 113\nkeyup 113", "text/plain");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 204);
  EXPECT_TRUE(Drain().empty());
  EXPECT_TRUE(IsInputPanelUp());
  res = client_->Post("/event", "panel", "text/plain");
  ASSERT_TRUE(res);
  // Drain has ended the host's input; a new host takes the next toggle.
  WebHost again;
  again.Enqueue({WebEvent{WebEvent::kTogglePanel, {}}});
  again.Quit();
  HostEvent e;
  ASSERT_TRUE(again.NextEvent(&e));
  EXPECT_FALSE(IsInputPanelUp());
  RemoveDeviceChrome();
}

}  // namespace
