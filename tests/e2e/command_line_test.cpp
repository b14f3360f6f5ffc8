// The reader's command line: every wrong argument gets one line naming it
// and what it takes, then where help is, and exit status 2; the help is
// wrapped to the width asked for.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

namespace {

struct Outcome {
  int code = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    std::fclose(in);
  }
  return text;
}

// Runs the reader with args, environment additions first (NAME=VALUE), on
// a device folder of the test's own so that no user's folder is touched.
Outcome RunReader(const std::vector<std::string>& args, const std::string& environment = "") {
  TempFolder folder("command_line");
  const std::string errPath = folder.Path() + "/stderr";
  std::string command = environment + " XDG_DATA_HOME=" + Quote(folder.Path()) + " " +
                        Quote(WORDMERE_PROGRAM);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " 2>" + Quote(errPath) + " </dev/null";
  Outcome outcome;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) outcome.out.append(buffer, n);
    const int status = pclose(p);
    outcome.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  outcome.err = ReadAll(errPath);
  return outcome;
}

TEST(CommandLine, EachWrongArgumentIsNamedWithWhatItTakes) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* line;
  };
  const std::vector<Case> cases = {
      {"an unknown option", {"--bogus"}, "wordmere: unknown option --bogus"},
      {"a stray word", {"bond"}, "wordmere: unexpected argument 'bond' (the reader takes options only)"},
      {"a port of 0", {"--port", "0"},
       "wordmere: --port takes a whole number from 1 to 65535, not 0"},
      {"a port past the last", {"--web", "--port", "65536"},
       "wordmere: --port takes a whole number from 1 to 65535, not 65536"},
      {"a port that is no number", {"--port", "80x"},
       "wordmere: --port takes a whole number from 1 to 65535, not 80x"},
      {"a scale of 9", {"--scale", "9"},
       "wordmere: --scale takes a whole number from 1 to 8, not 9"},
      {"a scale of 0", {"--window", "--scale", "0"},
       "wordmere: --scale takes a whole number from 1 to 8, not 0"},
      {"two hosts", {"--window", "--web"},
       "wordmere: --web is for the web page, but --window chose the window"},
      {"the window's option with the page", {"--web", "--scale", "2"},
       "wordmere: --scale is for the window, but --web chose the web page"},
      {"the page's option after the window's", {"--scale", "2", "--port", "80"},
       "wordmere: --port is for the web page, but --scale chose the window"},
      {"a script with the window", {"--window", "--script", "s"},
       "wordmere: --script is for the headless host, but --window chose the window"},
      {"a value left out at the end", {"--device"},
       "wordmere: --device takes a device folder, and none was given"},
      {"an option where a value stands", {"--port", "--web"},
       "wordmere: --port takes a whole number from 1 to 65535, and none was given"},
      {"a dictionary left out", {"--headless", "--dictionary"},
       "wordmere: --dictionary takes a dictionary file (FILE.qvx), and none was given"},
      {"a card left out", {"--card", "--help"},
       "wordmere: --card takes a folder, and none was given"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunReader(c.args);
    EXPECT_EQ(run.code, 2) << c.what;
    EXPECT_EQ(run.err, std::string(c.line) + "\nTry 'wordmere --help'.\n") << c.what;
    EXPECT_EQ(run.out, "") << c.what;
  }
}

TEST(CommandLine, HelpIsWrappedToTheWidthAskedFor) {
  for (int width : {50, 80, 120}) {
    const Outcome run = RunReader({"--help"}, "COLUMNS=" + std::to_string(width));
    EXPECT_EQ(run.code, 0) << width;
    EXPECT_EQ(run.err, "") << width;
    EXPECT_EQ(run.out.rfind("Usage: wordmere ", 0), 0u) << run.out;
    std::istringstream lines(run.out);
    std::string line;
    size_t widest = 0;
    while (std::getline(lines, line)) {
      // A path longer than the room left (the default device folder, which
      // depends on where the reader was built) stands alone on its line
      // rather than being broken.
      const size_t text = line.find_first_not_of(' ');
      const bool oneLongWord = text != std::string::npos &&
                               line.find(' ', text) == std::string::npos &&
                               line.size() - text > static_cast<size_t>(width) / 2;
      if (!oneLongWord) {
        EXPECT_LE(line.size(), static_cast<size_t>(width)) << width << ": " << line;
        widest = std::max(widest, line.size());
      }
    }
    // The text fills the width rather than keeping short lines of its own.
    EXPECT_GE(widest, static_cast<size_t>(width) - 12) << width;
    EXPECT_NE(run.out.find("--scale N"), std::string::npos);
    EXPECT_NE(run.out.find("(default 2)."), std::string::npos);
  }
}

}  // namespace
