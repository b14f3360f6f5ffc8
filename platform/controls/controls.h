#pragma once
// The built-in control classes: "STATIC" and "BUTTON" (static_control.h,
// button.h) and the message box (message_box.h).
//
// RegisterControlClasses registers their class procedures; it may be called
// any number of times. Every file that includes a control header registers
// them before main runs, so code that creates controls through one of these
// headers needs no call of its own.

// Registers "STATIC" and "BUTTON" (and the message box's class). Returns true.
bool RegisterControlClasses();

namespace controls_detail {
inline const bool kRegistered = RegisterControlClasses();
}  // namespace controls_detail
