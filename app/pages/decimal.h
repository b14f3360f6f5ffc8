#pragma once
// Numbers as the pages show them.

#include <cstdint>
#include <string>

// n in decimal digits, with a leading "-" when negative ("0" for 0).
std::u16string Decimal(int32_t n);
