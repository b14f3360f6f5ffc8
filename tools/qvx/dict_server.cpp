/*
 * Serves dictionary clients over TCP from an epoll loop, run in the calling process or in forked
 * workers that share one listening socket. RunDictServer binds the socket, fits the connection cap
 * to the descriptor limit and blocks the stopping signals, which must come before a Loop runs
 * because it takes them from a signalfd. In a Loop, Read moves bytes into a connection's input,
 * Serve turns complete lines into replies, and Flush sends them and picks whether epoll watches
 * for input or output next. Flush may destroy the connection, so a caller looks it up again before
 * further use.
 */
#include "tools/qvx/dict_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qvx {
namespace {

constexpr size_t kReadBytes = 4096;
constexpr int kEvents = 256;

// The monotonic clock does not jump when the system's date is set, so a deadline is neither cut
// short nor put off by that.
int64_t NowSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec;
}

// One client's state, owned by Loop's connections_ under its descriptor. Destroying it does not
// close fd: whoever drops a connection closes the descriptor as well.
struct Connection {
  Connection(int socket, const DictLibrary& library, DictCounters* counters, const std::string& host)
      : fd(socket), session(library, counters, host) {}
  int fd;
  DictSession session;
  std::string in;
  std::string out;
  size_t sent = 0;          // bytes of out already written
  bool skipping = false;    // inside a line that was too long
  bool quitting = false;    // QUIT answered or input ended: close once out is written
  bool wantWrite = false;   // EPOLLOUT is asked for
  // The second from which the sweep may close the connection. A complete line or sent bytes move
  // it on; bytes of an unfinished line do not, so a client trickling single characters still times
  // out.
  int64_t deadline = 0;
  size_t Pending() const { return out.size() - sent; }
};

class Loop {
 public:
  Loop(const DictLibrary& library, const ServeOptions& options, int listener, bool shared)
      : library_(library), options_(options), listener_(listener), shared_(shared) {
    // The zeroed buffer and the size less one keep the name terminated even when it is cut short.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == 0) std::strcpy(name, "localhost");
    host_ = name;
  }

  int Run() {
    epoll_ = epoll_create1(EPOLL_CLOEXEC);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGHUP);
    signals_ = signalfd(-1, &stop, SFD_NONBLOCK | SFD_CLOEXEC);
    if (epoll_ < 0 || signals_ < 0) return 1;
    epoll_event ev{};
    // With several workers waiting on one listener, EPOLLEXCLUSIVE keeps a new connection from
    // waking them all.
    ev.events = EPOLLIN | (shared_ ? EPOLLEXCLUSIVE : 0u);
    ev.data.fd = listener_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &ev);
    ev.events = EPOLLIN;
    ev.data.fd = signals_;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, signals_, &ev);
    epoll_event events[kEvents];
    int64_t swept = NowSeconds();
    while (true) {
      // The wait ends after a second even with no events, so that the sweep below also runs on an
      // idle server.
      const int n = epoll_wait(epoll_, events, kEvents, 1000);
      if (n < 0 && errno != EINTR) break;
      for (int i = 0; i < n; ++i) {
        const int fd = events[i].data.fd;
        if (fd == signals_) {
          CloseAll();
          return 0;
        }
        if (fd == listener_) {
          Accept();
          continue;
        }
        auto it = connections_.find(fd);
        if (it == connections_.end()) continue;
        Connection& c = *it->second;
        if (events[i].events & (EPOLLERR | EPOLLHUP)) {
          // A hang-up reported together with input goes on to Read, so commands sent before it are
          // still taken in; without input the connection is dropped at once.
          if (!(events[i].events & EPOLLIN)) {
            Close(c);
            continue;
          }
        }
        if (events[i].events & EPOLLOUT) Flush(c);
        // Flush may have closed and freed c, so the descriptor is looked up again before c is
        // used.
        if (connections_.count(fd) && (events[i].events & EPOLLIN)) Read(c);
      }
      const int64_t now = NowSeconds();
      if (now != swept) {
        swept = now;
        // Collected first, because Close erases from connections_ and would invalidate the
        // iterator of the loop over it.
        std::vector<Connection*> late;
        for (auto& [fd, c] : connections_) {
          if (c->deadline <= now) late.push_back(c.get());
        }
        for (Connection* c : late) {
          static const char kBye[] = "421 timeout, closing the connection\r\n";
          (void)!send(c->fd, kBye, sizeof kBye - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          Close(*c);
        }
      }
    }
    CloseAll();
    return 1;
  }

 private:
  void Accept() {
    while (true) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;  // EAGAIN, or out of descriptors: the rest wait in the queue
      // A client over the cap is accepted all the same, to be told so and to leave the queue; left
      // there, it would keep the listener readable.
      if (static_cast<int>(connections_.size()) >= options_.maxConnections) {
        static const char kBusy[] = "420 server temporarily unavailable\r\n";
        (void)!send(fd, kBusy, sizeof kBusy - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        close(fd);
        continue;
      }
      const int one = 1;
      // Replies are often short; without this the kernel may hold a small segment back until
      // earlier data is acknowledged.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      ++counters_.connections;
      auto c = std::make_unique<Connection>(fd, library_, &counters_, host_);
      c->deadline = NowSeconds() + options_.timeoutSeconds;
      c->out = c->session.Banner();
      epoll_event ev{};
      ev.events = EPOLLIN | EPOLLRDHUP;
      ev.data.fd = fd;
      if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
        close(fd);
        continue;
      }
      // c is empty after the move, but the Connection stays where it is on the heap, so the
      // reference holds until Flush perhaps closes it.
      Connection& ref = *c;
      connections_[fd] = std::move(c);
      Flush(ref);
    }
  }

  // Answers the complete lines in c.in while c's output is under the mark.
  void Serve(Connection& c) {
    size_t at = 0;
    // The mark is tested before a command, not within its reply: with 65535 bytes pending one more
    // is answered in full, so out can pass 64 KiB by one reply.
    while (!c.quitting && c.Pending() < kOutputHigh) {
      const size_t nl = c.in.find('\n', at);
      if (nl == std::string::npos) break;
      std::string_view line(c.in.data() + at, nl - at);
      at = nl + 1;
      if (c.skipping) {
        c.skipping = false;  // the end of a line already answered
        continue;
      }
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      c.deadline = NowSeconds() + options_.timeoutSeconds;
      // The 2 stands for the line end already taken off: 1022 bytes make 1024 and pass, 1023 do
      // not.
      if (line.size() + 2 > kMaxCommandBytes) {
        c.out += "500 line too long\r\n";
        continue;
      }
      if (!c.session.Handle(line, &c.out)) c.quitting = true;
    }
    // Done once, after the loop, since each line is a view into c.in and erasing earlier would
    // shift the bytes under it.
    c.in.erase(0, at);
    if (!c.quitting && c.in.size() + 2 > kMaxCommandBytes && c.in.find('\n') == std::string::npos) {
      // Over the limit with no end in sight: answered now, the rest skipped.
      if (!c.skipping) c.out += "500 line too long\r\n";
      c.skipping = true;
      c.in.clear();
    }
  }

  void Read(Connection& c) {
    char buffer[kReadBytes];
    // Both buffers bound the reading: it stops when replies pile up, or when 2048 bytes of input
    // wait, and the rest stays in the kernel, where TCP slows the sender.
    while (!c.quitting && c.Pending() < kOutputHigh && c.in.size() < 2 * kMaxCommandBytes) {
      const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        c.in.append(buffer, static_cast<size_t>(got));
        // Served after each chunk, so that the loop's conditions see the new output and a QUIT
        // before more is received.
        Serve(c);
        continue;
      }
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (got < 0 && errno == EINTR) continue;
      c.quitting = true;  // end of input, or an error: what is pending still goes
      break;
    }
    Serve(c);
    Flush(c);
  }

  void Flush(Connection& c) {
    while (c.Pending() > 0) {
      // send may take just a part, so sent moves on by what went. MSG_NOSIGNAL turns a vanished
      // peer into an error, which ends in Close, instead of a SIGPIPE.
      const ssize_t put = send(c.fd, c.out.data() + c.sent, c.Pending(), MSG_NOSIGNAL);
      if (put > 0) {
        c.sent += static_cast<size_t>(put);
        c.deadline = NowSeconds() + options_.timeoutSeconds;
        continue;
      }
      if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (put < 0 && errno == EINTR) continue;
      Close(c);
      return;
    }
    if (c.Pending() == 0) {
      c.out.clear();
      c.sent = 0;
      if (c.quitting) {
        Close(c);
        return;
      }
      // Lines held back while the output was high.
      if (!c.in.empty() && c.in.find('\n') != std::string::npos) {
        // These lines have already left the socket, so epoll would not report them; unless served
        // here they would wait until the client sent something more.
        Serve(c);
        if (c.Pending() > 0) {
          Flush(c);
          return;
        }
      }
    } else if (c.sent > kOutputHigh) {
      // Drops the written front of a long reply. Waiting for more than 64 KiB of it avoids moving
      // the remainder after every small write.
      c.out.erase(0, c.sent);
      c.sent = 0;
    }
    const bool want = c.Pending() > 0;
    // epoll is told only of a change. It is level-triggered here, so input that arrived while only
    // output was watched is reported once EPOLLIN is back.
    if (want != c.wantWrite) {
      c.wantWrite = want;
      epoll_event ev{};
      // While output is pending no input is read: a reader that does not read
      // holds one reply, however much it sends.
      ev.events = want ? EPOLLOUT | EPOLLRDHUP : EPOLLIN | EPOLLRDHUP;
      ev.data.fd = c.fd;
      epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &ev);
    }
  }

  // Destroys c, so the descriptor is copied first and callers must not touch c afterwards.
  void Close(Connection& c) {
    const int fd = c.fd;
    epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    connections_.erase(fd);
  }

  // Closes the sockets directly and clears the map at the end, since Close would erase entries
  // from under this loop.
  void CloseAll() {
    static const char kBye[] = "421 server shutting down\r\n";
    for (auto& [fd, c] : connections_) {
      (void)!send(fd, kBye, sizeof kBye - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
    }
    connections_.clear();
  }

  const DictLibrary& library_;
  const ServeOptions& options_;
  int listener_;
  bool shared_;
  int epoll_ = -1;
  int signals_ = -1;
  std::string host_;
  // Belongs to this Loop, so with several workers each process counts its own connections.
  // Sessions hold a pointer to it; declared before connections_, it outlives them.
  DictCounters counters_;
  std::unordered_map<int, std::unique_ptr<Connection>> connections_;
};

}  // namespace

int RunDictServer(const DictLibrary& library, const ServeOptions& options) {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_INET;
  // A colon marks an IPv6 address, such as ::1. Host names are not looked up: "localhost" fails in
  // inet_pton.
  if (options.listen.find(':') != std::string::npos) {
    family = AF_INET6;
    auto* a6 = reinterpret_cast<sockaddr_in6*>(&address);
    a6->sin6_family = AF_INET6;
    a6->sin6_port = htons(static_cast<uint16_t>(options.port));
    if (inet_pton(AF_INET6, options.listen.c_str(), &a6->sin6_addr) != 1) {
      std::fprintf(stderr, "qvx: '%s' is not an address\n", options.listen.c_str());
      return 1;
    }
    length = sizeof *a6;
  } else {
    auto* a4 = reinterpret_cast<sockaddr_in*>(&address);
    a4->sin_family = AF_INET;
    a4->sin_port = htons(static_cast<uint16_t>(options.port));
    if (inet_pton(AF_INET, options.listen.c_str(), &a4->sin_addr) != 1) {
      std::fprintf(stderr, "qvx: '%s' is not an address\n", options.listen.c_str());
      return 1;
    }
    length = sizeof *a4;
  }
  // Room for every connection's descriptor.
  // Room for every connection's descriptor; fewer connections where the
  // system gives fewer descriptors, so that accept never runs out of them
  // (a listener left readable would keep the loop spinning).
  ServeOptions bounded = options;
  rlimit files;
  if (getrlimit(RLIMIT_NOFILE, &files) == 0) {
    if (files.rlim_cur < files.rlim_max) {
      files.rlim_cur = files.rlim_max;
      setrlimit(RLIMIT_NOFILE, &files);
      // Read again, so that the cap follows the limit really in force even when raising it was
      // refused.
      getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur != RLIM_INFINITY) {
      // Leaves 32 descriptors out of the connections' share: a limit of 1024 gives 992 when 4096
      // were asked for. The cap does not go below 1.
      const long room = static_cast<long>(files.rlim_cur) - 32;
      bounded.maxConnections = static_cast<int>(std::max(1L, std::min<long>(room, options.maxConnections)));
    }
  }
  const int listener = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  // SO_REUSEADDR lets a restarted server bind while connections of the previous one linger in
  // TIME_WAIT.
  if (listener < 0 || setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener, 1024) != 0) {
    std::fprintf(stderr, "qvx: cannot listen on %s port %d: %s\n", options.listen.c_str(), options.port,
                 std::strerror(errno));
    if (listener >= 0) close(listener);
    return 1;
  }
  // Port 0 lets the kernel choose, so the number to print is read back from the socket.
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port)
                                     : ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port);
  std::printf("listening on %s:%d\n", options.listen.c_str(), port);
  // A piped stdout is buffered; flushing lets a parent waiting for this line read the port now.
  std::fflush(stdout);

  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGHUP);
  // Blocked signals stay pending for signalfd or sigwait instead of killing the process, and
  // forked workers inherit the mask.
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  signal(SIGPIPE, SIG_IGN);

  if (options.workers <= 1) {
    Loop loop(library, bounded, listener, false);
    const int rc = loop.Run();
    close(listener);
    return rc;
  }
  std::vector<pid_t> workers;
  for (int w = 0; w < options.workers; ++w) {
    const pid_t pid = fork();
    if (pid == 0) {
      Loop loop(library, bounded, listener, true);
      // _exit keeps the worker from running the parent's exit handlers or flushing its copied
      // stdio buffers.
      _exit(loop.Run());
    }
    if (pid > 0) workers.push_back(pid);
  }
  // The workers have their own copies; the parent accepts nothing and must not keep the port open
  // after they stop.
  close(listener);
  int signal = 0;
  sigwait(&stop, &signal);
  for (pid_t pid : workers) kill(pid, SIGTERM);
  int rc = 0;
  for (pid_t pid : workers) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A worker killed by a signal counts as a failure, just like one that returned 1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) rc = 1;
  }
  return rc;
}

}  // namespace qvx
