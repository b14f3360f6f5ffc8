/*
 * Converts through std::to_string, whose ASCII characters widen unchanged to UTF-16.
 */
#include "app/pages/decimal.h"

std::u16string Decimal(int32_t n) {
  const std::string s = std::to_string(n);
  return std::u16string(s.begin(), s.end());
}
