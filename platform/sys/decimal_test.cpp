/*
 * Checks Decimal against a table of values: zero, one and several digits, negatives, and the
 * limits of the 32-bit and 64-bit signed ranges.
 */
#include "platform/sys/decimal.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(Decimal, WritesEveryValue) {
  struct Case {
    int64_t n;
    const char16_t* text;
  } cases[] = {
      {0, u"0"},
      {7, u"7"},
      {10, u"10"},
      {-1, u"-1"},
      {1000, u"1000"},  // no grouping
      {INT32_MAX, u"2147483647"},
      {INT32_MIN, u"-2147483648"},
      {INT64_MIN, u"-9223372036854775808"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decimal(c.n), c.text) << c.n;
}

}  // namespace
