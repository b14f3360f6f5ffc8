#include "app/pages/utf8_text.h"

#include <cstring>
#include <vector>

#include "app/engine/utf8.h"

std::u16string WideFromUtf8(const char* text) {
  if (!text) return {};
  const int length = static_cast<int>(std::strlen(text));
  // One byte never gives more than one unit, and the decoder adds a zero.
  std::vector<char16_t> buffer(static_cast<size_t>(length) + 1);
  const int n = Utf8ToWide(buffer.data(), text, length);
  return std::u16string(buffer.data(), static_cast<size_t>(n));
}
