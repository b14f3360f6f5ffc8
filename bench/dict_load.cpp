// A load generator for DICT protocol servers: CLIENTS threads, each making one
// connection per request as the dict client does (greeting, one command, QUIT),
// for SECONDS; prints requests a second and the p50 and p99 latency of a
// request, connection included.
//   dict_load PORT CLIENTS SECONDS WORDS COMMAND
// COMMAND is a template with %s for the word ("DEFINE gcide %s"); WORDS a file
// of words, one a line, taken in turn.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reads one CRLF line from fd through buffer; false at the end of input.
bool ReadLine(int fd, std::string* buffer, std::string* line) {
  while (true) {
    const size_t nl = buffer->find('\n');
    if (nl != std::string::npos) {
      *line = buffer->substr(0, nl);
      buffer->erase(0, nl + 1);
      return true;
    }
    char chunk[16384];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) return false;
    buffer->append(chunk, static_cast<size_t>(got));
  }
}

// Reads replies up to the final status of a command; false on a broken reply.
bool ReadReply(int fd, std::string* buffer) {
  std::string line;
  while (ReadLine(fd, buffer, &line)) {
    if (line.size() < 3) return false;
    const int code = std::atoi(line.substr(0, 3).c_str());
    if (code >= 200) return true;
    const bool text = code != 150;
    if (text) {
      while (true) {
        if (!ReadLine(fd, buffer, &line)) return false;
        if (line == ".\r" || line == ".") break;
      }
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: dict_load PORT CLIENTS SECONDS WORDS COMMAND\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  const int clients = std::atoi(argv[2]);
  const double seconds = std::atof(argv[3]);
  std::vector<std::string> words;
  std::ifstream in(argv[4]);
  for (std::string w; std::getline(in, w);) {
    if (!w.empty()) words.push_back(w);
  }
  const std::string command = argv[5];
  if (words.empty()) return 2;
  std::atomic<long> failures{0};
  std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      size_t next = static_cast<size_t>(t) * 7919 % words.size();
      while (Clock::now() < end) {
        const std::string& word = words[next++ % words.size()];
        std::string request = command;
        request.replace(request.find("%s"), 2, "\"" + word + "\"");
        request += "\r\nQUIT\r\n";
        const auto start = Clock::now();
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A reply that does not come in 5 s counts as a failure, not a hang.
        timeval limit{5, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        std::string buffer, line;
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                  ReadLine(fd, &buffer, &line) && line.compare(0, 3, "220") == 0 &&
                  send(fd, request.data(), request.size(), MSG_NOSIGNAL) ==
                      static_cast<ssize_t>(request.size()) &&
                  ReadReply(fd, &buffer);
        close(fd);
        if (!ok) {
          ++failures;
          continue;
        }
        latencies[static_cast<size_t>(t)].push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      }
    });
  }
  for (auto& th : threads) th.join();
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto at = [&](double q) { return all.empty() ? 0.0 : all[static_cast<size_t>(q * (all.size() - 1))]; };
  std::printf("%9.0f req/s  p50 %7.0f us  p99 %7.0f us  (%zu requests, %ld failed)\n",
              static_cast<double>(all.size()) / seconds, at(0.5), at(0.99), all.size(), failures.load());
  return failures.load() > 0 && all.empty() ? 1 : 0;
}
