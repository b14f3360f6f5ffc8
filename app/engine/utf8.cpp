#include "app/engine/utf8.h"

namespace {

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Bytes a sequence starting with b takes: 1 for ASCII and for bytes that
// cannot start a sequence, else 2, 3 or 4.
int SequenceLength(unsigned char b) {
  if (b >= 0xC0 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF7) return 4;
  return 1;
}

}  // namespace

int Utf8ToWide(char16_t* out, const char* text, int limit) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  int p = 0;
  int written = 0;
  while (p < limit && in[p] != 0) {
    unsigned char b0 = in[p];
    if (b0 < 0x80) {
      out[written++] = b0;
      ++p;
      continue;
    }
    int length = SequenceLength(b0);
    if (length == 1) {  // a continuation byte or 0xF8..0xFF where a sequence should start
      out[written++] = kReplacementUnit;
      ++p;
      continue;
    }
    // Take the continuation bytes that stand before the limit; a NUL is
    // never a continuation byte, so it ends the sequence too.
    int have = 1;
    while (have < length && p + have < limit && IsContinuation(in[p + have])) ++have;
    if (have < length) {
      out[written++] = kReplacementUnit;
      p += have;
      continue;
    }
    uint32_t value = 0;
    if (length == 2) {
      value = ((b0 & 0x1Fu) << 6) | (in[p + 1] & 0x3Fu);
      if (value < 0x80) value = kReplacementUnit;
    } else if (length == 3) {
      value = ((b0 & 0x0Fu) << 12) | ((in[p + 1] & 0x3Fu) << 6) | (in[p + 2] & 0x3Fu);
      if (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF)) value = kReplacementUnit;
    } else {
      value = kReplacementUnit;  // outside the 16-bit range the program works in
    }
    out[written++] = static_cast<char16_t>(value);
    p += length;
  }
  out[written] = 0;
  return written;
}

int Utf8CutPoint(const char* text, int n) {
  const auto* in = reinterpret_cast<const unsigned char*>(text);
  // Look back over at most three continuation bytes for the sequence's lead.
  int lead = n - 1;
  while (lead >= 0 && lead > n - 4 && IsContinuation(in[lead])) --lead;
  if (lead < 0) return n;
  int length = SequenceLength(in[lead]);
  if (length == 1) return n;
  return lead + length > n ? lead : n;
}
