#include "platform/sys/decimal.h"

#include <algorithm>

std::u16string Decimal(int64_t n) {
  std::u16string digits;
  // Work on the magnitude as unsigned, so that INT64_MIN has one.
  uint64_t m = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  do {
    digits.push_back(static_cast<char16_t>(u'0' + m % 10));
    m /= 10;
  } while (m != 0);
  if (n < 0) digits.push_back(u'-');
  std::reverse(digits.begin(), digits.end());
  return digits;
}
