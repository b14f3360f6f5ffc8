// `qvx serve` as clients meet it: Debian's dict client for the commands, and
// raw sockets for what no polite client sends.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"
#include "tools/qvx/qvx_run.h"

namespace {

// A running `qvx serve`, stopped with SIGTERM when it goes.
class Server {
 public:
  // Starts the server with its stdout on a pipe and waits for its first line. That line is printed
  // after listen, so once the port is known clients can connect. On failure port_ stays 0, which
  // tests check.
  explicit Server(const std::vector<std::string>& args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      close(out[1]);
      std::vector<char*> argv = {const_cast<char*>(QVX_BINARY), const_cast<char*>("serve")};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(QVX_BINARY, argv.data());
      // Reached when exec fails; without it the child would go on as a second copy of the test
      // program.
      _exit(127);
    }
    // With the parent's write end open, the read below would never see the end of input if the
    // child died silently.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    // The last colon, since an IPv6 address has colons of its own.
    const size_t colon = line.rfind(':');
    if (line.compare(0, 13, "listening on ") == 0 && colon != std::string::npos) {
      port_ = std::stoi(line.substr(colon + 1));
    }
  }
  ~Server() { Stop(); }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // Sends SIGTERM and returns the exit status (-1 when it did not exit).
  int Stop() {
    // Makes a second call, such as the destructor's after a test's own Stop, return the kept
    // status. It also keeps kill from getting 0 or -1, which address a process group or every
    // process it may signal.
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -1;
};

// A client connection; every read gives up after 5 s.
class Client {
 public:
  explicit Client(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // Bounds the wait for a reply, so a stalled server shows up as an empty line, not as a hung
    // recv.
    timeval limit{5, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Client() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Send(const std::string& bytes) { (void)!send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  // The next line, without its CRLF; "" at the end of input or on a timeout.
  std::string Line() {
    while (true) {
      const size_t nl = buffer_.find("\r\n");
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 2);
        return line;
      }
      char chunk[4096];
      const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
      // Bytes of an unfinished line stay in buffer_ for a later call.
      if (got <= 0) return "";
      buffer_.append(chunk, static_cast<size_t>(got));
    }
  }
  // Lines up to and including the next one that starts with a final status
  // (2xx to 5xx) outside a text block.
  std::vector<std::string> Reply() {
    std::vector<std::string> lines;
    bool inText = false;
    while (true) {
      std::string line = Line();
      lines.push_back(line);
      if (line.empty() && !inText) return lines;
      if (inText) {
        if (line == ".") inText = false;
        continue;
      }
      // A line without a leading number gives 0 and also ends the reply.
      const int code = std::atoi(line.substr(0, 3).c_str());
      if (code >= 200 || code == 0) return lines;
      // 150 only announces the definitions, while the other 1xx lines open a text. For one
      // definition the path is 150, 151 and its text up to ".", then 250, which ends the reply.
      if (code != 150) inText = true;
    }
  }
  // Sends what the socket takes without waiting; returns the bytes sent.
  size_t SendSome(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      // The socket is a blocking one; MSG_DONTWAIT makes a full buffer end the loop, where a plain
      // send would wait for a server that has stopped reading.
      const ssize_t put = send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (put <= 0) break;
      sent += static_cast<size_t>(put);
    }
    return sent;
  }
  bool Closed() {
    char c;
    // True just for an orderly close. A timeout or reset gives -1 and an unread byte gives 1, so a
    // test must first read the replies it expects; buffer_ is not looked at.
    return recv(fd_, &c, 1, 0) == 0;
  }

 private:
  int fd_ = -1;
  std::string buffer_;
};

// The peak resident memory of a process, KiB (VmHWM); 0 when unknown.
long PeakKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // atol skips the blanks after the label and stops at the unit: "VmHWM:   5120 kB" gives 5120.
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

// Returns what the command wrote to stdout, "" when it could not be started. Its exit status is
// dropped, so callers judge by the text.
std::string RunShell(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// One server and its two dictionaries serve all tests of the suite, so a test must leave the
// server running and usable for the next.
class DictServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    temp_ = new TempFolder("dict_server");
    const std::string dir = temp_->Path();
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the build reads it. The entries serve particular cases: two numbered banks for two
    // definitions, a line starting with a dot for escaping, Robert for Soundex. Six in all, as the
    // tests expect.
    std::ofstream(dir + "/words.tsv", std::ios::binary)
        << "#id: 9\n#name: Words\n#title: Words Title\n#rights: Us\n#about: A few words.\n"
           "bank<sup>1</sup>\t&#601;-&#331; The side of a river.\n"
           "bank<sup>2</sup>\tA place for money.\n"
           "dog\tA hound.<br>.a line that begins with a dot\n"
           "doge\tA magistrate.\n"
           "Robert\tA name.\n"
           "cat\tA feline.\n";
    // dog is in both dictionaries, which tells a search of all of them from one that stops at the
    // first.
    std::ofstream(dir + "/more.tsv", std::ios::binary)
        << "#id: 10\n#name: More\n#title: More Title\n#rights: Us\n#about: More words.\n"
           "dog\tMan's friend.\n"
           "hotdog\tA sausage.\n";
    RunQvx({"build", dir + "/words.tsv", dir + "/words.qvx"});
    // A name in capitals, as some file systems write them, still names "more".
    RunQvx({"build", dir + "/more.tsv", dir + "/more.QVX"});
    // One worker: every bad client shares the event loop of the polite one.
    server_ = new Server({dir + "/words.qvx", dir + "/more.QVX", "--port", "0", "--workers", "1"});
  }
  static void TearDownTestSuite() {
    // The server goes first, while the folder with its open dictionaries still exists.
    delete server_;
    delete temp_;
  }
  static std::string Dict(const std::string& args) {
    // The arguments pass through a shell, so cases quote characters such as ! and ^ for it. 2>&1
    // brings in messages the client writes to stderr.
    return RunShell("dict -h 127.0.0.1 -p " + std::to_string(server_->port()) + " " + args + " 2>&1");
  }
  static TempFolder* temp_;
  static Server* server_;
};
TempFolder* DictServerTest::temp_ = nullptr;
Server* DictServerTest::server_ = nullptr;

TEST_F(DictServerTest, TheDictClientGetsWhatItAsks) {
  ASSERT_GT(server_->port(), 0);
  // Fails, not skips, where the client is not installed.
  ASSERT_EQ(access("/usr/bin/dict", X_OK), 0) << "Debian's dict client is needed (package dict)";
  struct Case {
    const char* args;
    std::vector<std::string> has;
  };
  const std::vector<Case> cases = {
      {"-d words dog", {"1 definition found", "From Words Title [words]:", "  dog\n  A hound.\n  .a line"}},
      {"-d words bank", {"2 definitions found", "\xC9\x99-\xC5\x8B The side of a river.", "A place for money."}},
      {"-d words DOG", {"1 definition found", "A hound."}},
      {"dog", {"2 definitions found", "[words]", "[more]", "Man's friend."}},
      {"-d '!' dog", {"1 definition found", "[words]"}},
      {"-m -s lev -d words dgo", {"words:  dog"}},
      {"-m -s prefix dog", {"words:  dog  doge", "more:  dog"}},
      {"-m -s suffix -d more dog", {"more:  dog  hotdog"}},
      {"-m -s substring -d words an", {"words:  bank"}},
      {"-m -s re -d words '^d.g'", {"words:  dog  doge"}},
      {"-m -s soundex -d words Rupert", {"words:  Robert"}},
      {"-D", {"Databases available:", " words      Words Title", " more       More Title"}},
      {"-S", {"Strategies available:", " lev ", " soundex "}},
      {"-I", {"qvx dictionary server", "words: 6 entries"}},
      {"-i words", {"Words Title", "A few words.", "6 entries"}},
      {"-d words zzzz", {"No definitions found for \"zzzz\""}},
  };
  for (const Case& c : cases) {
    const std::string out = Dict(c.args);
    // Looks for fragments, so the client's own layout around them may vary.
    for (const std::string& want : c.has) EXPECT_NE(out.find(want), std::string::npos) << c.args << "\n" << out;
  }
}

TEST_F(DictServerTest, EachCommandGetsItsStatus) {
  struct Case {
    std::string line;
    std::string status;
  };
  // Escapes are undone twice: the back-reference case sends "(a)\\1" in quotes, and word splitting
  // leaves the pattern (a)\1, which is refused with 501.
  const std::vector<Case> cases = {
      {"FROB", "500 "},
      {"", "500 "},
      {"\x01\xFF\xFE", "500 "},
      {"DEFINE words", "501 "},
      {"DEFINE words \"dog", "500 "},
      {"DEFINE nowhere dog", "550 "},
      {"MATCH words nostrat dog", "551 "},
      {"MATCH words re \"(\"", "501 "},
      {"MATCH words re \"(a)\\\\1\"", "501 "},
      {"DEFINE words zzzz", "552 "},
      {"OPTION FOO", "503 "},
      {"AUTH user secret", "502 "},
      {"CLIENT test suite", "250 "},
      {"STATUS", "210 "},
      {"HELP", "113 "},
      {"SHOW INFO nowhere", "550 "},
      {"SHOW NOTHING", "501 "},
      {"show db", "110 "},
      {"MATCH * . dgo", "152 "},
  };
  // One connection takes all the cases in turn, so an error reply must also leave the session
  // usable for the next command.
  Client client(server_->port());
  ASSERT_TRUE(client.ok());
  ASSERT_EQ(client.Line().substr(0, 4), "220 ");
  for (const Case& c : cases) {
    client.Send(c.line + "\r\n");
    // The whole reply is read though just its first line is checked; leftovers would be taken for
    // the next case's answer.
    const std::vector<std::string> reply = client.Reply();
    EXPECT_EQ(reply[0].substr(0, 4), c.status) << c.line;
  }
  client.Send("QUIT\r\n");
  EXPECT_EQ(client.Line().substr(0, 4), "221 ");
  // The 221 line has been read, so the next thing on the socket must be the end of input.
  EXPECT_TRUE(client.Closed());
}

TEST_F(DictServerTest, TextIsDotEscapedAndMimeHeaded) {
  Client client(server_->port());
  client.Line();
  client.Send("DEFINE words dog\r\n");
  const std::vector<std::string> reply = client.Reply();
  ASSERT_GE(reply.size(), 6u);
  EXPECT_EQ(reply[0], "150 1 definition retrieved");
  EXPECT_EQ(reply[1], "151 \"dog\" words \"Words Title\"");
  EXPECT_EQ(reply[4], "..a line that begins with a dot");
  EXPECT_EQ(reply[5], ".");
  // Two commands in one send: both must be answered, in order, and the option must already hold
  // for the second.
  client.Send("OPTION MIME\r\nSHOW DB\r\n");
  EXPECT_EQ(client.Line().substr(0, 4), "250 ");
  EXPECT_EQ(client.Line(), "110 2 databases present");
  EXPECT_EQ(client.Line(), "Content-type: text/plain; charset=utf-8");
}

TEST_F(DictServerTest, BadClientsStallNoOne) {
  // A half line, a line over the limit, binary bytes and a reader that never
  // reads, all open at once.
  Client half(server_->port());
  half.Line();
  // Left without a line end, so the server has to keep it until the rest is sent further down.
  half.Send("DEFINE words d");
  Client longLine(server_->port());
  longLine.Line();
  longLine.Send(std::string(5000, 'x'));
  Client binary(server_->port());
  binary.Line();
  // The length is given because the text starts with a zero byte, which would otherwise end it at
  // once.
  binary.Send(std::string("\0\xFF\r\n", 4));
  // Taken before the flood. VmHWM is a peak and does not fall, so a later reading still shows
  // memory the server has given back.
  [[maybe_unused]] const long before = PeakKiB(server_->pid());
  Client slow(server_->port());
  slow.Line();
  std::string flood;
  // Each command is 14 bytes, so the flood is 1.4 MB; the 100000 bytes required below are over
  // 7000 commands.
  for (int i = 0; i < 100000; ++i) flood += "DEFINE * dog\r\n";
  // As much as the sockets take: answered in full, these would be about 30 MB.
  const size_t sent = slow.SendSome(flood);
  EXPECT_GT(sent, 100000u);

  Client polite(server_->port());
  ASSERT_EQ(polite.Line().substr(0, 4), "220 ");
  // Must be answered while the other four connections are open in the same event loop.
  polite.Send("DEFINE words cat\r\n");
  EXPECT_EQ(polite.Reply()[0], "150 1 definition retrieved");

  // The line end closes the overlong line, which was already answered: one 500 must come, not two,
  // and then the reply to STATUS.
  longLine.Send("\r\nSTATUS\r\n");
  EXPECT_EQ(longLine.Line(), "500 line too long");
  EXPECT_EQ(longLine.Line().substr(0, 4), "210 ");
  EXPECT_EQ(binary.Line().substr(0, 4), "500 ");
  // Completes "DEFINE words d" to "DEFINE words dog", proving that the first half was kept.
  half.Send("og\r\n");
  EXPECT_EQ(half.Reply()[0], "150 1 definition retrieved");
  // The reader that does not read holds about one reply of the server's
  // memory. (Under the address sanitizer freed memory is held back on
  // purpose, so there the growth says nothing.)
#ifndef __SANITIZE_ADDRESS__
  EXPECT_LT(PeakKiB(server_->pid()) - before, 4096) << before;
#endif
}

TEST_F(DictServerTest, AThousandIdleConnectionsLeaveRoomForMore) {
  rlimit files;
  getrlimit(RLIMIT_NOFILE, &files);
  // The client sockets live in this process, so its own soft limit is raised, up to 4096 or the
  // hard limit: 1024 becomes 4096 where the hard limit allows. A higher soft limit is kept.
  files.rlim_cur = std::max<rlim_t>(files.rlim_cur, std::min<rlim_t>(files.rlim_max, 4096));
  setrlimit(RLIMIT_NOFILE, &files);
  ASSERT_GE(files.rlim_cur, 1100u);
  std::vector<std::unique_ptr<Client>> idle;
  for (int i = 0; i < 1000; ++i) {
    idle.push_back(std::make_unique<Client>(server_->port()));
    ASSERT_TRUE(idle.back()->ok()) << i;
  }
  Client polite(server_->port());
  ASSERT_EQ(polite.Line().substr(0, 4), "220 ");
  polite.Send("MATCH words prefix do\r\n");
  // do begins dog and doge.
  EXPECT_EQ(polite.Reply()[0], "152 2 matches found");
  // The last idle client was greeted too, so it was really accepted and not just left in the
  // listen queue.
  EXPECT_EQ(idle.back()->Line().substr(0, 4), "220 ");
}

TEST(DictServerStopTest, AnIdleClientIsDroppedAndSigtermStopsCleanly) {
  TempFolder temp("dict_server_stop");
  std::ofstream(temp.Path() + "/w.tsv") << "#id: 1\n#name: W\n#title: W\n#rights: R\n#about: A\nword\tA word.\n";
  RunQvx({"build", temp.Path() + "/w.tsv", temp.Path() + "/w.qvx"});
  // A server of its own, since this test needs a one-second timeout and stops it. Two workers take
  // the forking path, where the parent passes the stop on.
  Server server({temp.Path() + "/w.qvx", "--port", "0", "--timeout", "1", "--workers", "2"});
  ASSERT_GT(server.port(), 0);
  Client idle(server.port());
  EXPECT_EQ(idle.Line().substr(0, 4), "220 ");
  // The sweep runs about once a second, so the notice comes well within the client's five-second
  // read limit.
  EXPECT_EQ(idle.Line(), "421 timeout, closing the connection");
  Client open(server.port());
  EXPECT_EQ(open.Line().substr(0, 4), "220 ");
  // 0 means that both workers ended cleanly as well, as the parent returns 1 if one did not.
  EXPECT_EQ(server.Stop(), 0);
  // The server is gone by now; its farewell was sent before the close and waits in this socket's
  // receive buffer.
  EXPECT_EQ(open.Line(), "421 server shutting down");
}

}  // namespace
