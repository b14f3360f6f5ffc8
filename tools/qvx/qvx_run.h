#pragma once
// Test support: runs the qvx executable (QVX_BINARY) as a child process and
// captures what it prints and how it exits.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef QVX_BINARY
#error "QVX_BINARY names the qvx executable"
#endif

struct QvxRun {
  int code = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// One shell word holding s exactly.
inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs qvx with words, a command line of shell words (quote texts with
// ShellQuote), with the environment's NAME=VALUE words before it.
inline QvxRun RunQvxLine(const std::string& words, const std::string& environment = "") {
  QvxRun run;
  char errPath[] = "/tmp/qvx_stderr_XXXXXX";
  int fd = mkstemp(errPath);
  if (fd < 0) return run;
  close(fd);
  std::string command = environment + " " + ShellQuote(QVX_BINARY) + " " + words + " 2>" + ShellQuote(errPath);
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.out.append(buffer, n);
    int status = pclose(p);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::ifstream in(errPath, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  run.err = text.str();
  std::remove(errPath);
  return run;
}

// Runs qvx with each of args as one argument.
inline QvxRun RunQvx(const std::vector<std::string>& args) {
  std::string words;
  for (const auto& a : args) words += (words.empty() ? "" : " ") + ShellQuote(a);
  return RunQvxLine(words);
}
