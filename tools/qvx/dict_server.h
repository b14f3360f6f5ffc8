#pragma once
// A DICT protocol server (dict_protocol.h) over TCP: one event loop (epoll) a
// worker process, every connection non-blocking with its own input and output
// buffers and a deadline, so that no client can hold up another.
//
// Limits: a command line is at most kMaxCommandBytes (a longer one is answered
// with 500 and skipped to its end); a connection's input is read only while
// its pending output is under kOutputHigh, so a client that does not read
// holds at most one reply; a connection with no complete command and no
// output taken for `timeoutSeconds` is closed; at most maxConnections a
// worker, later ones get 420 and are closed. SIGTERM, SIGINT and SIGHUP stop
// the server: connections are closed and workers are waited for.

#include <string>

#include "tools/qvx/dict_protocol.h"

namespace qvx {

constexpr size_t kOutputHigh = 64 * 1024;

struct ServeOptions {
  std::string listen = "127.0.0.1";
  int port = 2628;  // 0: any free port
  int workers = 1;
  int timeoutSeconds = 300;
  int maxConnections = 4096;
};

// Listens, prints "listening on ADDR:PORT" on stdout, and serves until a
// stopping signal. 0 after a clean stop; 1, with a line on stderr, when the
// address cannot be listened on.
int RunDictServer(const DictLibrary& library, const ServeOptions& options);

}  // namespace qvx
