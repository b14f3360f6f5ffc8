// The headless host's script lines as the program's tests rely on them: a
// `command` whose handler posts, an `up` that ends a drag where it is, and a
// box shown while the program shuts down after `quit`.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "tests/e2e/e2e_support.h"

namespace {

TEST(HeadlessScript, WhatACommandPostsIsHandledBeforeTheNextLine) {
  Device device;
  // "portfolio" goes to the clipboard; Jump with nothing selected in the
  // definition takes it from there and posts the exact entry.
  const RunResult run = RunOk(device,
                              "type portfolio\nkey ctrl+a\nkey ctrl+c\n"
                              "type bond ladder\nkey RETURN\nstate\ncommand 32778\nstate\n");
  ASSERT_EQ(run.states.size(), 2u);
  EXPECT_EQ(run.State(0)["searchText"].text, "bond ladder");
  EXPECT_EQ(run.State(1)["jumpText"].text, "portfolio");
  EXPECT_EQ(run.State(1)["searchText"].text, "portfolio");
  EXPECT_NE(run.State(1)["currentEntry"].Int(), run.State(0)["currentEntry"].Int());
}

TEST(HeadlessScript, AnUpEndsADragAtItsOwnPoint) {
  Device device;
  const RunResult run =
      RunOk(device, "type bond ladder\nkey RETURN\ndown 25 100\nup 200 160\n"
                    "key HOME\ncommand 57634\n"
                    "state\n");
  ASSERT_EQ(run.states.size(), 1u);
  const Json& clip = run.State(0)["clipboard"];
  ASSERT_FALSE(clip.IsNull()) << "the drag selected from the down to the up";
  EXPECT_GT(clip.text.size(), 20u);
}

TEST(HeadlessScript, ABoxOfTheShutDownShowsInALastState) {
  Device device;
  // A damaged history that cannot be kept aside is not written over, and
  // the shut-down says so.
  const std::string folder = device.InstallFolder();
  ASSERT_TRUE(WriteHostFile(folder + "/fn_history", "damaged"));
  std::error_code error;
  ASSERT_TRUE(std::filesystem::create_directory(folder + "/fn_history.bad", error));
  const RunResult run = device.Run("state\nquit\n");
  EXPECT_EQ(run.exitCode, 1) << "a history that is not stored ends the program with 1";
  ASSERT_EQ(run.states.size(), 2u);
  EXPECT_TRUE(run.State(0)["modal"].IsNull());
  EXPECT_NE(run.Last()["modal"].text.find("search history"), std::string::npos)
      << run.Last()["modal"].text;
}

}  // namespace
