// Start-up and shut-down of the whole program: the first screen, a missing
// dictionary, damaged files, the files written at quit and read again, and
// a storage card holding the program's folder.

#include <gtest/gtest.h>

#include "tests/e2e/e2e_support.h"

namespace {

TEST(Startup, FirstScreenShowsTheLookupTab) {
  Device device;
  const RunResult run = device.Run("state\nshot start.png\n");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Json& s = run.State(0);
  EXPECT_EQ(s["screenMode"].Int(), 1);
  EXPECT_EQ(s["previousScreenMode"].Int(), 1);
  EXPECT_EQ(s["textSize"].Int(), 14);
  EXPECT_EQ(s["lookupView"].Int(), 1);
  EXPECT_EQ(s["tab"].Int(), 0);
  EXPECT_EQ(s["visiblePage"].text, "lookup");
  EXPECT_EQ(s["sip"].boolean, false);
  EXPECT_TRUE(s["modal"].IsNull());
  EXPECT_EQ(s["history"].size(), 0u);
  EXPECT_EQ(s["wordList"]["count"].Int(), 0);
  EXPECT_EQ(s["wordList"]["name"].text, "Default List");
}

}  // namespace
