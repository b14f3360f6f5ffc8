#pragma once
// The program's resources by number: texts of its string table and the BMP
// bytes of its bitmaps. The program registers its tables once at start-up;
// everything else reads them by number.
//
// Texts are UTF-16 and hold at most kMaxResourceText - 1 (999) units, so a
// buffer of kMaxResourceText units always takes a whole text and its
// terminator. Bitmaps are kept as the bytes of a BMP file (or of a bare
// device-independent bitmap, the info header first); turning them into
// drawable bitmaps is the drawing layer's work (LoadBitmap in
// platform/device/resource_bitmap.h).
//
// The registry keeps references: the texts and bytes handed to it must stay
// valid for the life of the process (string literals and arrays with static
// storage do).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Room for the longest text and its terminator.
constexpr int kMaxResourceText = 1000;

struct StringResource {
  uint32_t id;
  const char16_t* text;  // NUL-terminated
};

struct BitmapResource {
  uint32_t id;
  const uint8_t* data;
  size_t size;
};

// Result codes of the registering functions.
enum class ResourceResult {
  kOk = 0,
  kTextTooLong,  // a text of kMaxResourceText units or more
  kNullData,     // a null text, or null bytes for a bitmap
  kDuplicate,    // the number is taken already by a different text or bitmap
};

// Registers each row. A row with a bad text or a number already taken
// refuses the whole table: nothing of it is registered. Registering the very
// same table again is accepted and changes nothing.
[[nodiscard]] ResourceResult RegisterStringTable(const StringResource* rows, size_t count);
[[nodiscard]] ResourceResult RegisterBitmapTable(const BitmapResource* rows, size_t count);

// The text of string resource id, or an empty view when there is none. The
// view stays valid for the life of the process.
std::u16string_view FindText(uint32_t id);
// True when the string table holds id (an empty text counts).
bool HasText(uint32_t id);
// Copies the text of string resource id into buffer: at most maxCount - 1
// units and a terminator. Returns the units copied; 0 for an unknown id, a
// null buffer or maxCount <= 0 (buffer[0] is then 0 when there is room).
int LoadString(uint32_t id, char16_t* buffer, int maxCount);
// The whole text as a string (empty for an unknown id).
std::u16string LoadStringText(uint32_t id);

// The bytes of bitmap resource id; false when there is none.
bool FindBitmapResource(uint32_t id, const uint8_t** data, size_t* size);

// Forgets every registered table (for tests).
void ResetResources();
