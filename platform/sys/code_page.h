#pragma once
// The device's default 8-bit code page, Windows-1252, and bounded UTF-8
// output for text that leaves the program as 8-bit bytes.

#include <cstddef>
#include <string>
#include <string_view>

// One byte of the default code page as a UTF-16 unit. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// characters of the same number, so every byte survives a round trip.
char16_t WidenCodePageByte(unsigned char byte);

// 8-bit text of the default code page as UTF-16, one unit per byte, up to
// the first NUL (if any).
std::u16string WidenCodePage(std::string_view text);

// Narrows text into out (capacity bytes, at least 1) in the default code
// page, always NUL-terminated. A unit the code page cannot hold becomes '?'.
// Returns the bytes written before the NUL; text that does not fit is cut.
size_t NarrowCodePage(std::u16string_view text, char* out, size_t capacity);

// Writes text as UTF-8 into out (capacity bytes, at least 1), always
// NUL-terminated, never splitting a character: the output stops at the last
// whole character that fits. An unpaired surrogate becomes U+FFFD. Returns
// the bytes written before the NUL and sets *complete (when given) to whether
// all of text fitted.
size_t Utf16ToUtf8Bounded(std::u16string_view text, char* out, size_t capacity,
                          bool* complete = nullptr);

// Case folding as the device applies it to names: A-Z and the Latin-1
// capitals (except the multiplication sign) become small letters.
char16_t FoldCaseUnit(char16_t unit);
std::u16string FoldCase(std::u16string_view text);
