#pragma once
// The system clock as the program reads it: whole seconds since 1970-01-01
// UTC. Tests and scripts fix it with SetClock so that nothing depends on the
// wall clock.

#include <cstdint>

// Seconds since 1970 (UTC): the set value, or the host clock when none is set.
int32_t CurrentTime();
// Fixes the clock at seconds until ClearClock; later reads return exactly it.
void SetClock(int32_t seconds);
// Moves a set clock forward (or back, when negative) by seconds; no effect
// while the host clock is in use.
void AdvanceClock(int32_t seconds);
// Returns the clock to the host's time.
void ClearClock();
// True while a value set by SetClock is in force.
bool ClockIsSet();

// Called on the setting thread after every SetClock, AdvanceClock and
// ClearClock, so that what shows the time can draw it again. One listener;
// null removes it.
using ClockListener = void (*)();
void SetClockListener(ClockListener listener);
