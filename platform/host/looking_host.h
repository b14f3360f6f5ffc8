#pragma once
// A headless host whose script is written at the last moment: the first time
// the loop asks for input (a modal dialog's loop, say), the callback looks at
// the program as it stands and returns the script to play from there. Tests
// and screenshot programs use it to answer a dialog they cannot script ahead.

#include <functional>
#include <string>
#include <utility>

#include "platform/host/headless_host.h"
#include "platform/win/host.h"

class LookingHost : public Host {
 public:
  explicit LookingHost(std::function<std::string()> look) : look_(std::move(look)) {}
  void Present(const Surface& screen) override { inner_.Present(screen); }
  bool NextEvent(HostEvent* event) override {
    if (!looked_) {
      looked_ = true;
      inner_.SetScript(look_());
    }
    return inner_.NextEvent(event);
  }

 private:
  std::function<std::string()> look_;
  bool looked_ = false;
  HeadlessHost inner_;
};
