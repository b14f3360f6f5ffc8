#pragma once
// UTF-8 -> UTF-16 for the dictionary's text. The decoder never takes a NUL or
// a byte at or past its limit as part of a sequence, and turns malformed bytes
// into U+FFFD, one unit for each.

#include <cstdint>

constexpr char16_t kReplacementUnit = 0xFFFD;

// Decodes text until a NUL byte or until limit bytes have been consumed,
// writes the units and a terminating zero unit into out, and returns the
// number of units written (without the zero).
// REQUIRES: out holds at least limit + 1 units (one byte never gives more
// than one unit); limit >= 0.
// A sequence of two or three bytes gives its code unit; a byte that cannot
// start a sequence, a sequence cut short (by a NUL, by a byte that is not a
// continuation, or by the limit), an overlong form, a surrogate and a
// four-byte sequence each give one U+FFFD.
int Utf8ToWide(char16_t* out, const char* text, int limit);

// The largest m <= n such that text[0..m) does not end inside a sequence that
// text[0..n) starts but does not finish. Used to cut texts on a boundary.
int Utf8CutPoint(const char* text, int n);
