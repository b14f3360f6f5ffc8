#pragma once
// SIGINT, SIGTERM and SIGHUP as a request to end the program the way its
// close box does: the loop ends, the document is closed and its files are
// written. The handler only notes the signal and writes one byte to a pipe
// (nothing else is safe inside it); hosts look at the note before they wait
// for input, and a host that waits on descriptors can wait on the pipe too.
// A second signal, for a program that no longer answers, takes the
// signal's default action.

// Installs the handler for the three signals; a signal the parent set to
// be ignored stays ignored. Safe to call again (nothing changes).
void CatchTerminationSignals();

// True once one of the signals came after CatchTerminationSignals.
bool TerminationRequested();

// The signal that asked, or 0.
int TerminationSignal();

// The pipe's read end, readable once a signal came (never read by this
// module); -1 before CatchTerminationSignals or when no pipe could be made.
int TerminationWakeFd();
