#pragma once
// Shared by the control tests: a parent window that records what its
// controls tell it, and a runner that drives the message loop with a
// headless-host script.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/static_control.h"
#include "platform/host/headless_host.h"
#include "platform/sys/clipboard.h"
#include "platform/win/queue.h"
#include "platform/win/window.h"

struct CommandRecord {
  int id = 0;
  UINT code = 0;
  HWND from = nullptr;
  std::u16string text;  // the sender's text when the command arrived
};

class RecordingParent : public Window {
 public:
  std::vector<CommandRecord> commands;
  std::vector<NMHDR> notes;
  // Runs after a command is recorded, for tests that answer it.
  std::function<void(const CommandRecord&)> onCommand;

  std::vector<UINT> Codes(int id) const {
    std::vector<UINT> out;
    for (const CommandRecord& c : commands) {
      if (c.id == id) out.push_back(c.code);
    }
    return out;
  }
  int Count(int id, UINT code) const {
    int n = 0;
    for (const CommandRecord& c : commands) n += c.id == id && c.code == code;
    return n;
  }

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_COMMAND) {
      CommandRecord r{LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam),
                      GetWindowTextString(reinterpret_cast<HWND>(lParam))};
      commands.push_back(r);
      if (onCommand) onCommand(r);
      return 0;
    }
    if (msg == WM_NOTIFY) {
      notes.push_back(*reinterpret_cast<const NMHDR*>(lParam));
      return 0;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }
};

// A 240 x 320 parent on the whole screen, destroyed after each test.
class ControlFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetClipboard();
    ASSERT_TRUE(parent.Create(kStaticClass, u"", WS_VISIBLE, RECT{0, 0, 240, 320}, nullptr, 0));
  }
  void TearDown() override {
    DestroyWindow(&parent);
    ProcessPendingMessages();
    ResetClipboard();
  }
  // Runs the loop over the script's lines until they end.
  static void Run(const std::string& script) {
    HeadlessHost host;
    host.SetScript(script);
    RunMessageLoop(&host);
    EXPECT_FALSE(host.Failed()) << host.Error();
  }
  RecordingParent parent;
};
