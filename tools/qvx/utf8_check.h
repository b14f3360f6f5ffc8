#pragma once
// Well-formed UTF-8: the shortest form of a code point up to U+10FFFF that is
// not a surrogate.

#include <cstddef>
#include <string_view>

namespace qvx {

// Length (1 to 4) of the well-formed sequence that starts text[at], or 0 when
// none does. REQUIRES: at < text.size().
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Offset of the first byte of text that starts no well-formed sequence, or
// std::string_view::npos when the whole text is well formed.
size_t FindInvalidUtf8(std::string_view text);

}  // namespace qvx
