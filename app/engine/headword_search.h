#pragma once
// Text -> entry index under the dictionary's collation: a folded key first
// (accents and Greek letters reduced to Latin letters, separators ignored,
// '&' read as "and", case ignored), then a fixed sequence of tie-breaks.

#include <cstdint>

class Dictionary;

constexpr int kSearchKeyInputUnits = 200;   // input units a key is built from
constexpr int kSearchKeyUnits = 203;        // 202 units at most, plus the zero

// Maps one unit to its Latin base letter: below 0x80 unchanged, the fold
// table's units to their letter, everything else to 0.
char16_t FoldLetter(char16_t u);
// True for space, '-', '.', '\'', '/', '(' and ')'.
bool IsKeySeparator(char16_t u);
// Builds the zero-terminated key of text into key (kSearchKeyUnits units).
// Returns the "changed" flag: some unit folded to something other than itself.
bool MakeSearchKey(const char16_t* text, char16_t* key);
// Case-insensitive comparison mapping only A-Z to a-z, on unsigned 16-bit
// units, over at most n units. Negative, 0 or positive.
int CompareNoCase(const char16_t* a, const char16_t* b, int n);

class HeadwordSearch {
 public:
  HeadwordSearch() = default;
  HeadwordSearch(const HeadwordSearch&) = delete;
  HeadwordSearch& operator=(const HeadwordSearch&) = delete;

  // 0; or -1, changing nothing, when already attached. Does not own d.
  int Attach(Dictionary* d);
  // Forgets the dictionary. Always 0.
  int Detach();
  // The attached dictionary's count, or 0 when detached.
  int32_t EntryCount() const;
  // REQUIRES: attached; text is not the dictionary's shared headword buffer.
  // The index of the headword equal to text under the collation (exact set
  // true). Else, when headwords equal text but for the case of A-Z, the
  // first of them, exact only when it is the one such headword. Else where
  // text would stand (exact false): beside the last probe, by the plain
  // case-insensitive comparison. 0 for an empty dictionary.
  int32_t Find(const char16_t* text, bool* exact) const;
  // Negative, 0 or positive: a sorts before, equal to or after b. The folded
  // keys (case ignored) decide first; equal keys go through the tie-breaks:
  // length without a trailing ")" group, accented after plain, lower case
  // first, full length, then the shape of the text. A tie-break decides only
  // when one text has the property and the other has not, so the order stays
  // antisymmetric; texts that no rule tells apart compare equal (0). Null
  // reads as the empty text.
  static int CompareHeadwords(const char16_t* a, const char16_t* b);

 private:
  static int CompareWithKey(const char16_t* a, const char16_t* ka, bool ca, const char16_t* b);

  // Case variants are looked for this many entries either side of a miss.
  static constexpr int32_t kCaseScan = 32;

  // The first headword within kCaseScan of at that equals text but for the
  // case of A-Z, setting *exact when it is the only one; at when none does.
  int32_t FindCaseVariant(const char16_t* text, int32_t at, bool* exact) const;

  Dictionary* dictionary_ = nullptr;
};
