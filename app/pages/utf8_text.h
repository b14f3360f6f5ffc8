#pragma once
// The dictionary's 8-bit strings (title, about text, definitions, the rights
// notice) as the pages show them: UTF-8, decoded by the reader's own rules.

#include <string>

// text decoded from UTF-8 up to its NUL: malformed bytes each give U+FFFD
// (Utf8ToWide). Null gives the empty string.
std::u16string WideFromUtf8(const char* text);
