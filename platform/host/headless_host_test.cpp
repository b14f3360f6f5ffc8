/*
 * Drives HeadlessHost through its public calls: each test gives it a script or pushed events,
 * takes events until the host has no more, and checks them along with the captured output and
 * errors. The system clock, the command table and the signal handling belong to the process and
 * not to a host. Tests therefore clear the clock after setting it, register commands under names
 * of their own, and raise signals only in child processes.
 */
#include "platform/host/headless_host.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/host/termination_signals.h"
#include "platform/sys/clock.h"
#include "platform/win/input.h"
#include "platform/testing/temp_folder.h"

namespace {

// Plays the script to its end, or to its first bad line. A quit event is collected like the
// others.
std::vector<HostEvent> Drain(HeadlessHost& host) {
  std::vector<HostEvent> events;
  HostEvent e;
  while (host.NextEvent(&e)) events.push_back(e);
  return events;
}

// Catches what the host prints, so that tests can check it and expected errors stay out of the
// test log.
struct Quiet {
  std::ostringstream out, err;
  void Attach(HeadlessHost& host) { host.SetOutput(&out, &err); }
};

TEST(HeadlessHostTest, PenAndKeyCommandsBecomeEvents) {
  HeadlessHost host;
  host.SetScript(
      "# a comment\n"
      "\n"
      "tap 10 20\n"
      "down 1 2\r\n"
      "move -3 4\n"
      "up 5 6\n"
      "key RETURN\n"
      "key ctrl+c\n");
  std::vector<HostEvent> e = Drain(host);
  // Two events for the tap, one each for down and move, two for the up away from the pen, two for
  // RETURN and four for ctrl+c. The comment and the blank line give none, and the \r after `down 1
  // 2` does no harm.
  ASSERT_EQ(e.size(), 12u);
  EXPECT_EQ(e[0].kind, HostEvent::kPenDown);
  EXPECT_EQ(e[1].kind, HostEvent::kPenUp);
  EXPECT_EQ(e[1].x, 10);
  EXPECT_EQ(e[1].y, 20);
  EXPECT_EQ(e[3].kind, HostEvent::kPenMove);
  EXPECT_EQ(e[3].x, -3);
  // The up away from the last move drags the pen to its own point first.
  EXPECT_EQ(e[4].kind, HostEvent::kPenMove);
  EXPECT_EQ(e[4].x, 5);
  EXPECT_EQ(e[4].y, 6);
  EXPECT_EQ(e[5].kind, HostEvent::kPenUp);
  EXPECT_EQ(e[5].x, 5);
  EXPECT_EQ(e[6].kind, HostEvent::kKeyDown);
  EXPECT_EQ(e[6].key, VK_RETURN);
  EXPECT_EQ(e[7].kind, HostEvent::kKeyUp);
  // ctrl+c: control down, C down, C up, control up.
  EXPECT_EQ(e[8].key, VK_CONTROL);
  EXPECT_EQ(e[9].key, static_cast<uint32_t>('C'));
  EXPECT_EQ(e[10].kind, HostEvent::kKeyUp);
  EXPECT_EQ(e[11].kind, HostEvent::kKeyUp);
  EXPECT_EQ(e[11].key, VK_CONTROL);
  EXPECT_FALSE(host.Failed());
}

TEST(HeadlessHostTest, AnUpWhereThePenIsMovesNothingFirst) {
  HeadlessHost host;
  // The first up is where the move left the pen, and the second comes with the pen already up;
  // these are the two cases in which Push adds no move.
  host.SetScript("down 1 2\nmove 7 8\nup 7 8\nup 9 9\n");
  std::vector<HostEvent> e = Drain(host);
  ASSERT_EQ(e.size(), 4u) << "a tap, a move and an up there; the pen already up moves nothing";
  EXPECT_EQ(e[2].kind, HostEvent::kPenUp);
  EXPECT_EQ(e[3].kind, HostEvent::kPenUp);
  EXPECT_EQ(e[3].x, 9);
}

TEST(HeadlessHostTest, SettleQueuesAnEmptyEventBeforeTheNextLine) {
  HeadlessHost host;
  // Settle works through the queue, so the handler needs no event of its own, and the tap's line
  // waits until the empty event has been taken.
  const auto settle = [](HeadlessHost& h, const ScriptLine&) -> std::string {
    h.Settle();
    return "";
  };
  (void)RegisterScriptCommand("settle-test", settle);
  host.SetScript("settle-test\ntap 1 1\n");
  std::vector<HostEvent> e = Drain(host);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].kind, HostEvent::kTimeout);
  EXPECT_EQ(e[1].kind, HostEvent::kPenDown);
}

TEST(HeadlessHostTest, TypeSendsEveryCharacterOfUtf8Text) {
  HeadlessHost host;
  host.SetScript("type café 𝄞 x\n");
  std::vector<HostEvent> e = Drain(host);
  std::u16string got;
  for (const HostEvent& ev : e) {
    EXPECT_EQ(ev.kind, HostEvent::kChar);
    got.push_back(ev.ch);
  }
  // Nine events in all: the clef lies above 0xFFFF and arrives as two units, which together make
  // up the same string again.
  EXPECT_EQ(got, u"café 𝄞 x");

  std::u16string out;
  EXPECT_FALSE(DecodeUtf8("\xC3", &out));          // cut short
  EXPECT_FALSE(DecodeUtf8("\xC0\xAF", &out));      // overlong
  EXPECT_FALSE(DecodeUtf8("\xED\xA0\x80", &out));  // a surrogate
  // FF fits none of the lead byte patterns.
  EXPECT_FALSE(DecodeUtf8("\xFF", &out));
}

TEST(HeadlessHostTest, ABadLineStopsTheScriptWithItsLineNumber) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"tap 10", "two whole numbers"},
      {"tap 10 x", "two whole numbers"},
      {"tap 10 99999", "two whole numbers"},
      {"key ctrl+", "key name"},
      {"key hyper+a", "unknown modifier"},
      {"key ENTERR", "unknown key"},
      {"clock soon", "whole seconds"},
      {"shot picture.bmp", ".png"},
      {"jump 1 2", "unknown command"},
      {"type \xFF", "UTF-8"},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    Quiet quiet;
    quiet.Attach(host);
    // The bad line is always the third, after a good line and a comment, which shows that comments
    // count towards the line number.
    host.SetScript(std::string("tap 1 1\n# fine\n") + c.line + "\ntap 2 2\n", "run.script");
    std::vector<HostEvent> e = Drain(host);
    EXPECT_EQ(e.size(), 2u) << c.line;  // the line after the bad one never runs
    EXPECT_TRUE(host.Failed()) << c.line;
    // rfind with position 0 matches only at the start, so the message must begin with the script's
    // name and line.
    EXPECT_EQ(host.Error().rfind("run.script:3: ", 0), 0u) << host.Error();
    EXPECT_NE(host.Error().find(c.says), std::string::npos) << host.Error();
    EXPECT_NE(quiet.err.str().find("run.script:3:"), std::string::npos);
  }
}

TEST(HeadlessHostTest, StateClockShotAndQuit) {
  HeadlessHost host;
  Quiet quiet;
  quiet.Attach(host);
  TempFolder folder("headless_shot");
  ASSERT_FALSE(folder.Path().empty());
  const std::string path = folder.Path() + "/shot.png";
  host.SetStateProvider([] { return std::string("{\"screenMode\":1}"); });
  host.SetScript("state\nclock 86400\nshot " + path + "\nquit\ntap 1 1\n");
  // The host keeps only a pointer to this surface, so it has to live until the shot has been
  // taken.
  Surface screen(240, 320);
  host.Present(screen);
  HostEvent e;
  // One call runs the first four lines: state, clock and shot queue nothing, so the loop goes on
  // until quit gives it an event to return.
  ASSERT_TRUE(host.NextEvent(&e));
  EXPECT_EQ(e.kind, HostEvent::kQuit);
  EXPECT_EQ(quiet.out.str(), "{\"screenMode\":1}\n");
  // Nothing after quit; who asks now is a box of the shut-down, and the
  // script sees it in one more state line.
  EXPECT_FALSE(host.NextEvent(&e));
  EXPECT_EQ(quiet.out.str(), "{\"screenMode\":1}\n{\"screenMode\":1}\n");
  EXPECT_EQ(CurrentTime(), 86400);
  // Leaves the process-wide clock unset, as later tests may expect.
  ClearClock();
  std::ifstream png(path, std::ios::binary);
  char signature[8] = {};
  png.read(signature, 8);
  // A PNG file starts with one other byte and then these three letters.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
  EXPECT_FALSE(host.Failed());
}

// The signals are process-wide, so each case runs in a child of its own.
// The first signal ends the script before its next line and drops what was
// queued, as `quit` does; a second ends the program at once.
void PlayUntilSignalled(int number) {
  HeadlessHost host;
  Quiet quiet;
  quiet.Attach(host);
  host.QuitOnTerminationSignals();
  // Taking the first event leaves the tap's pen up in the queue; the quit must come in its place.
  host.SetScript("tap 1 1\nstate\ntap 2 2\n");
  HostEvent e;
  if (!host.NextEvent(&e) || e.kind != HostEvent::kPenDown) std::exit(10);
  raise(number);
  if (!TerminationRequested() || TerminationSignal() != number) std::exit(11);
  if (!host.NextEvent(&e) || e.kind != HostEvent::kQuit) std::exit(12);
  // This call gives no event, but it is the one that prints the last state line checked below.
  if (host.NextEvent(&e)) std::exit(13);
  // The script's state line never ran; asking after the quit (as a box of
  // the shut-down would) gives the one last state.
  if (quiet.out.str() != "{}\n") std::exit(14);
}

TEST(HeadlessHostTest, ATerminationSignalEndsTheScriptAsQuitDoes) {
  // With the same steps for each signal, all three are shown to end the script alike.
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    EXPECT_EXIT(
        {
          PlayUntilSignalled(number);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << number;
  }
}

TEST(HeadlessHostTest, ASecondTerminationSignalEndsTheProgramAtOnce) {
  // The second signal differs from the first, so it need not be the same one twice to end the
  // program. A child that survived it would exit with 0 and fail the match.
  EXPECT_EXIT(
      {
        PlayUntilSignalled(SIGTERM);
        raise(SIGHUP);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGHUP), "");
}

TEST(HeadlessHostTest, StateWithoutProviderAndShotBeforeAnyScreen) {
  HeadlessHost host;
  Quiet quiet;
  quiet.Attach(host);
  // No name is given, so the error starts with the default "script". The first line must still
  // print before the second one fails.
  host.SetScript("state\nshot early.png\n");
  Drain(host);
  EXPECT_EQ(quiet.out.str(), "{}\n");
  EXPECT_TRUE(host.Failed());
  EXPECT_NE(host.Error().find("script:2:"), std::string::npos);
}

TEST(HeadlessHostTest, MissingScriptFileIsAnError) {
  HeadlessHost host;
  Quiet quiet;
  quiet.Attach(host);
  EXPECT_FALSE(host.LoadScript("/nonexistent/dir/none.script"));
  EXPECT_TRUE(host.Failed());
  HostEvent e;
  // No script was set and none is needed: the failed load alone makes the host give no events.
  EXPECT_FALSE(host.NextEvent(&e));
}

TEST(HeadlessHostTest, PushedEventsComeBeforeTheNextLine) {
  HeadlessHost host;
  host.SetScript("tap 5 5\n");
  // Pushed after the script is set but before a line has run, so it goes out ahead of the tap's
  // two events.
  host.Push(HostEvent{HostEvent::kChar, 0, 0, 0, u'q'});
  std::vector<HostEvent> e = Drain(host);
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].kind, HostEvent::kChar);
}

// A command from outside the host: "lamp on" and "lamp off" type 'n' or 'f'.
std::string LampCommand(HeadlessHost& host, const ScriptLine& line) {
  // Only command names are lowered, not arguments, so `lamp ON` would be refused.
  if (line.args.size() != 1 || (line.args[0] != "on" && line.args[0] != "off")) {
    return "`lamp` takes on or off";
  }
  host.Push(HostEvent{HostEvent::kChar, 0, 0, 0, line.args[0] == "on" ? u'n' : u'f'});
  return "";
}

TEST(ScriptCommandTest, ARegisteredCommandRunsLikeTheHostsOwn) {
  // Kept in a static because the table lasts as long as the process: a second registration, as
  // when the tests are repeated, would find the name taken and return false.
  static const bool registered = RegisterScriptCommand("lamp", LampCommand);
  ASSERT_TRUE(registered);
  ASSERT_NE(FindScriptCommand("lamp"), nullptr);

  HeadlessHost host;
  // The second line shows that capitals and extra blanks make no difference to the lookup or the
  // argument.
  host.SetScript("lamp on\nLAMP   off\ntap 1 1\n");
  std::vector<HostEvent> e = Drain(host);
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].ch, u'n');
  EXPECT_EQ(e[1].ch, u'f');
  EXPECT_EQ(e[2].kind, HostEvent::kPenDown);
  EXPECT_FALSE(host.Failed());

  // Its message stops the script like any bad line.
  HeadlessHost bad;
  Quiet quiet;
  quiet.Attach(bad);
  bad.SetScript("lamp on\nlamp dim\nlamp off\n", "lamps");
  // Only the first line's character arrives: it had been taken before the second line failed, and
  // the third never runs.
  EXPECT_EQ(Drain(bad).size(), 1u);
  EXPECT_TRUE(bad.Failed());
  EXPECT_EQ(bad.Error(), "lamps:2: `lamp` takes on or off");
}

TEST(ScriptCommandTest, RegistrationRefusesBadAndTakenNames) {
  struct Case {
    const char* shows;
    std::string name;
  } cases[] = {
      {"a name of the host's own", "tap"},
      {"another of the host's own", "quit"},
      {"empty", ""},
      {"upper case", "Beam"},
      {"two words", "beam up"},
      {"punctuation", "beam!"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(RegisterScriptCommand(c.name, LampCommand)) << c.shows;
  }
  EXPECT_FALSE(RegisterScriptCommand("beam", ScriptCommand())) << "no handler";
  // A refused registration leaves no empty entry behind that RunLine could find and call.
  EXPECT_EQ(FindScriptCommand("beam"), nullptr);
  // Uses every kind of character a name may hold: letters, a digit, a hyphen and an underscore.
  ASSERT_TRUE(RegisterScriptCommand("beam-2_x", LampCommand));
  EXPECT_FALSE(RegisterScriptCommand("beam-2_x", LampCommand)) << "taken";

  // The host's own commands are untouched by the refused registrations.
  HeadlessHost host;
  // If the lamp handler had replaced the host's own, this line would stop with its message instead
  // of giving a pen event.
  host.SetScript("tap 3 4\n");
  std::vector<HostEvent> e = Drain(host);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].x, 3);
}

}  // namespace

namespace {

// The script's time passes only by `wait` and a forward `clock`, and stops
// at each deadline it crosses.
TEST(HeadlessHostTest, WaitAndClockMoveTheMonotonicClockStoppingAtDeadlines) {
  // With the clock unset, the script's first `clock` line counts as a first setting and owes no
  // time.
  ClearClock();
  HeadlessHost host;
  Quiet quiet;
  quiet.Attach(host);
  host.SetScript(
      "clock 1000\n"   // the first setting moves nothing
      "wait 250\n"
      "clock 1002\n"   // two seconds on
      "clock 900\n"    // back: the clock only
      "wheel 5 6 -2\n");
  // Time is measured from here because the host's clock starts at the system's value, not at 0. No
  // line has run yet.
  const uint64_t start = host.Now();
  HostEvent e;
  // Runs the first two lines, after which 250 ms are owed, and stops at 100 with 150 still to
  // pass.
  ASSERT_TRUE(host.WaitEvent(&e, start + 100));
  EXPECT_EQ(e.kind, HostEvent::kTimeout);
  EXPECT_EQ(host.Now(), start + 100);
  // Passes the remaining 150 ms, then `clock 1002` owes 2000 more, up to 2250. The deadline at
  // 2000 falls inside that and stops the clock again.
  ASSERT_TRUE(host.WaitEvent(&e, start + 2000));
  EXPECT_EQ(e.kind, HostEvent::kTimeout);
  EXPECT_EQ(host.Now(), start + 2000);
  ASSERT_TRUE(host.WaitEvent(&e, kNoDeadline));
  EXPECT_EQ(e.kind, HostEvent::kWheel);
  EXPECT_EQ(e.delta, -2 * kWheelDelta);
  EXPECT_EQ(e.x, 5);
  // 250 ms from the wait and 2000 from the clock; the move back to 900 has added nothing.
  EXPECT_EQ(host.Now(), start + 2250);
  EXPECT_FALSE(host.WaitEvent(&e, kNoDeadline));
  EXPECT_EQ(CurrentTime(), 900);
  ClearClock();

  // A new script clears the ended state, so the same host can run it. The earlier script had no
  // quit, so no state line is printed at either end.
  host.SetScript("wait x\n");
  EXPECT_FALSE(host.NextEvent(&e));
  EXPECT_NE(quiet.err.str().find("`wait` takes whole milliseconds"), std::string::npos);
}

}  // namespace
