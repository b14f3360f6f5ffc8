#pragma once
// Decimal conversion of whole numbers into UTF-16 text, as the run-time
// library carries it: "-12", "0", "2147483647".

#include <cstdint>
#include <string>

// n in decimal digits, with a leading '-' when negative; no grouping, no
// padding. Every int64_t value, INT64_MIN included.
std::u16string Decimal(int64_t n);
