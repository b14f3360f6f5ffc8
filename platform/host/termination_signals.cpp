/*
 * Turns the first termination signal into state the program can poll: the handler stores its
 * number and writes a byte to a pipe made by CatchTerminationSignals, and the query functions
 * return that number or the pipe's read end. A repeated signal gets its default action instead.
 */
#include "platform/host/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t requested = 0;  // the first signal's number, 0 before
int wakeRead = -1;
int wakeWrite = -1;
bool installed = false;

// Async-signal-safe only: a flag, write(2), sigaction(2) and raise(3).
void OnTerminationSignal(int number) {
  if (requested != 0) {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(number, &fallback, nullptr);
    // The signal is blocked while its handler runs, so the raised one stays pending and takes
    // effect on return.
    raise(number);
    return;
  }
  requested = number;
  if (wakeWrite >= 0) {
    const int saved = errno;
    const char byte = 1;
    (void)!write(wakeWrite, &byte, 1);
    errno = saved;
  }
}

}  // namespace

void CatchTerminationSignals() {
  if (installed) return;
  installed = true;
  int ends[2];
  // Made before the handlers are installed; non-blocking, so the handler's write cannot hang.
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead = ends[0];
    wakeWrite = ends[1];
  }
  for (int number : kSignals) {
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
        current.sa_handler == SIG_IGN) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    action.sa_flags = SA_RESTART;
    sigaction(number, &action, nullptr);
  }
}

bool TerminationRequested() { return requested != 0; }

int TerminationSignal() { return requested; }

int TerminationWakeFd() { return wakeRead; }
