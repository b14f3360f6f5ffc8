#include "hosts/web/web_server.h"

#include <gtest/gtest.h>

namespace {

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

}  // namespace
