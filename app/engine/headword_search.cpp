// Headword search: the collation of the dictionary and a binary search over
// the stored headwords, which are in that collation's order.

#include "app/engine/headword_search.h"

#include <climits>

#include "app/engine/dictionary.h"

namespace {

// One row per unit: the fold table of FoldLetter.
struct FoldRange {
  char16_t first;
  char16_t last;
  char16_t letter;
};

// Sorted by first unit, ranges disjoint; anything at or above 0x80 and not
// listed folds to 0.
constexpr FoldRange kFoldTable[] = {
    {0x00C0, 0x00C6, u'A'}, {0x00C7, 0x00C7, u'C'}, {0x00C8, 0x00CB, u'E'},
    {0x00D2, 0x00D6, u'O'}, {0x00D8, 0x00D8, u'O'}, {0x00D9, 0x00DC, u'U'},
    {0x00E0, 0x00E6, u'a'}, {0x00E8, 0x00EB, u'e'}, {0x00F1, 0x00F1, u'n'},
    {0x00F2, 0x00F6, u'o'}, {0x00F8, 0x00F8, u'o'},
    {0x0100, 0x0105, u'A'}, {0x0106, 0x0106, u'C'}, {0x0107, 0x0107, u'c'},
    {0x0108, 0x0108, u'C'}, {0x0109, 0x0109, u'c'}, {0x010A, 0x010A, u'C'},
    {0x010B, 0x010B, u'c'}, {0x010C, 0x010C, u'C'}, {0x010D, 0x010D, u'c'},
    {0x0112, 0x0112, u'E'}, {0x0113, 0x0113, u'e'}, {0x0114, 0x0114, u'E'},
    {0x0115, 0x0115, u'e'}, {0x0116, 0x0116, u'E'}, {0x0117, 0x0117, u'e'},
    {0x0118, 0x0118, u'E'}, {0x0119, 0x0119, u'e'}, {0x011A, 0x011A, u'E'},
    {0x011B, 0x011B, u'e'}, {0x011C, 0x011C, u'G'}, {0x011D, 0x011D, u'g'},
    {0x011E, 0x011E, u'G'}, {0x011F, 0x011F, u'g'}, {0x0120, 0x0120, u'G'},
    {0x0121, 0x0121, u'g'}, {0x0122, 0x0122, u'G'}, {0x0123, 0x0123, u'g'},
    {0x0128, 0x0128, u'I'}, {0x0129, 0x0129, u'i'}, {0x012A, 0x012A, u'I'},
    {0x012B, 0x012B, u'i'}, {0x012C, 0x012C, u'I'}, {0x012D, 0x012D, u'i'},
    {0x012E, 0x012E, u'I'}, {0x012F, 0x012F, u'i'}, {0x0130, 0x0130, u'I'},
    {0x0131, 0x0131, u'i'}, {0x0144, 0x0144, u'n'}, {0x014C, 0x014C, u'O'},
    {0x014D, 0x014D, u'o'}, {0x014E, 0x014E, u'O'}, {0x014F, 0x014F, u'o'},
    {0x0150, 0x0150, u'O'}, {0x0151, 0x0151, u'o'}, {0x0152, 0x0152, u'O'},
    {0x0153, 0x0153, u'o'}, {0x0168, 0x0168, u'U'}, {0x0169, 0x0169, u'u'},
    {0x016A, 0x016A, u'U'}, {0x016B, 0x016B, u'u'}, {0x016C, 0x016C, u'U'},
    {0x016D, 0x016D, u'u'}, {0x016E, 0x016E, u'U'}, {0x016F, 0x016F, u'u'},
    {0x0170, 0x0170, u'U'}, {0x0171, 0x0171, u'u'}, {0x0172, 0x0172, u'U'},
    {0x0173, 0x0173, u'u'}, {0x01A0, 0x01A0, u'O'}, {0x01A1, 0x01A1, u'o'},
    {0x01AF, 0x01AF, u'U'}, {0x01B0, 0x01B0, u'u'}, {0x01FA, 0x01FA, u'A'},
    {0x01FB, 0x01FB, u'a'}, {0x01FC, 0x01FC, u'A'}, {0x01FD, 0x01FD, u'a'},
    {0x01FE, 0x01FE, u'O'}, {0x0259, 0x0259, u'e'}, {0x0386, 0x0386, u'A'},
    {0x038A, 0x038A, u'I'}, {0x038C, 0x038C, u'O'}, {0x038F, 0x038F, u'O'},
    {0x0390, 0x0390, u'i'}, {0x0391, 0x0391, u'A'}, {0x0392, 0x0392, u'B'},
    {0x0393, 0x0393, u'G'}, {0x0394, 0x0394, u'D'}, {0x0395, 0x0395, u'E'},
    {0x0396, 0x0396, u'Z'}, {0x0398, 0x0398, u'T'}, {0x039A, 0x039A, u'K'},
    {0x039B, 0x039B, u'L'}, {0x039F, 0x039F, u'O'}, {0x03A0, 0x03A0, u'P'},
    {0x03A4, 0x03A4, u'T'}, {0x03A6, 0x03A6, u'P'}, {0x03A7, 0x03A7, u'C'},
    {0x03A8, 0x03A8, u'P'}, {0x03A9, 0x03A9, u'O'}, {0x03AA, 0x03AA, u'I'},
    {0x03AC, 0x03AC, u'a'}, {0x03AD, 0x03AD, u'e'}, {0x03AF, 0x03AF, u'i'},
    {0x03B1, 0x03B1, u'a'}, {0x03B2, 0x03B2, u'b'}, {0x03B3, 0x03B3, u'g'},
    {0x03B4, 0x03B4, u'd'}, {0x03B5, 0x03B5, u'e'}, {0x03B6, 0x03B6, u'z'},
    {0x03B7, 0x03B7, u'e'}, {0x03B8, 0x03B8, u't'}, {0x03B9, 0x03B9, u'i'},
    {0x03BA, 0x03BA, u'k'}, {0x03BB, 0x03BB, u'l'}, {0x03BC, 0x03BC, u'm'},
    {0x03BD, 0x03BD, u'n'}, {0x03BE, 0x03BE, u'x'}, {0x03BF, 0x03BF, u'o'},
    {0x03C0, 0x03C0, u'p'}, {0x03C4, 0x03C4, u't'}, {0x03C5, 0x03C5, u'u'},
    {0x03C6, 0x03C6, u'p'}, {0x03C7, 0x03C7, u'c'}, {0x03C8, 0x03C8, u'p'},
    {0x03C9, 0x03C9, u'o'}, {0x03CA, 0x03CA, u'i'}, {0x03CC, 0x03CC, u'o'},
    {0x03CE, 0x03CE, u'o'},
};

char16_t LowerAscii(char16_t u) {
  return (u >= u'A' && u <= u'Z') ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

// Units before the terminator; null reads as empty.
int32_t TextLength(const char16_t* text) {
  int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

bool EndsWith(const char16_t* text, int32_t length, char16_t u) {
  return length > 0 && text[length - 1] == u;
}

bool Contains(const char16_t* text, char16_t u) {
  for (; *text != 0; ++text) {
    if (*text == u) return true;
  }
  return false;
}

// "Plain" for the shape rules: none of '.', '-', '/', '\\'.
bool IsPlain(const char16_t* text) {
  for (; *text != 0; ++text) {
    if (*text == u'.' || *text == u'-' || *text == u'/' || *text == u'\\') return false;
  }
  return true;
}

// One tie-break on a property: the text that has it sorts first (or last when
// hasSortsFirst is false). Both or neither having it decides nothing, so that
// the order stays antisymmetric.
int ByProperty(bool a, bool b, bool hasSortsFirst) {
  if (a == b) return 0;
  int r = a ? -1 : 1;
  return hasSortsFirst ? r : -r;
}

}  // namespace

char16_t FoldLetter(char16_t u) {
  if (u < 0x80) return u;
  // The table is small and sorted: a binary search over its ranges.
  int lo = 0;
  int hi = static_cast<int>(sizeof(kFoldTable) / sizeof(kFoldTable[0])) - 1;
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    if (u < kFoldTable[mid].first) {
      hi = mid - 1;
    } else if (u > kFoldTable[mid].last) {
      lo = mid + 1;
    } else {
      return kFoldTable[mid].letter;
    }
  }
  return 0;
}

bool IsKeySeparator(char16_t u) {
  switch (u) {
    case u' ':
    case u'-':
    case u'.':
    case u'\'':
    case u'/':
    case u'(':
    case u')':
      return true;
    default:
      return false;
  }
}

bool MakeSearchKey(const char16_t* text, char16_t* key) {
  bool changed = false;
  int n = 0;
  if (text != nullptr) {
    // n < 200 before an append leaves room for "and": at most 202 units.
    for (int p = 0; text[p] != 0 && n < kSearchKeyInputUnits && p < kSearchKeyInputUnits; ++p) {
      char16_t u = text[p];
      if (IsKeySeparator(u)) continue;
      char16_t f = FoldLetter(u);
      if (f == u'&') {
        key[n++] = u'a';
        key[n++] = u'n';
        key[n++] = u'd';
      } else {
        key[n++] = f;
      }
      if (f != u) changed = true;
    }
  }
  key[n] = 0;
  return changed;
}

int CompareNoCase(const char16_t* a, const char16_t* b, int n) {
  for (int i = 0; i < n; ++i) {
    char16_t ua = LowerAscii(a[i]);
    char16_t ub = LowerAscii(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
    if (ua == 0) return 0;
  }
  return 0;
}

int HeadwordSearch::Attach(Dictionary* d) {
  if (dictionary_ != nullptr) return -1;
  dictionary_ = d;
  return 0;
}

int HeadwordSearch::Detach() {
  dictionary_ = nullptr;
  return 0;
}

int32_t HeadwordSearch::EntryCount() const {
  return dictionary_ != nullptr ? dictionary_->GetCount() : 0;
}

int32_t HeadwordSearch::Find(const char16_t* text, bool* exact) const {
  if (exact != nullptr) *exact = false;
  if (text == nullptr) text = u"";
  int32_t n = EntryCount();
  if (n <= 0) return 0;
  char16_t key[kSearchKeyUnits];
  const bool changed = MakeSearchKey(text, key);
  int32_t lo = 0;
  int32_t hi = n - 1;
  int32_t m = 0;
  while (lo <= hi) {
    m = lo + (hi - lo) / 2;
    int r = CompareWithKey(text, key, changed, dictionary_->GetHeadwordText(m));
    if (r == 0) {
      if (exact != nullptr) *exact = true;
      return m;
    }
    if (r < 0) {
      hi = m - 1;
    } else {
      lo = m + 1;
    }
  }
  // No headword is equal: place text beside the last probe by the plain
  // comparison alone.
  const int32_t at =
      CompareNoCase(text, dictionary_->GetHeadwordText(m), INT_MAX) > 0 ? m + 1 : m;
  return FindCaseVariant(text, at, exact);
}

// A text that equals a headword but for the case of A-Z (typed "Equity" for
// "equity") shares its folded key, length and accents, so the collation's
// lower-case-first rule alone puts the headword before it: the binary search
// lands beside it, possibly one past. Headwords sharing a folded key stand
// together, so the case variants are found by walking that run outward from
// at, at most kCaseScan entries each way.
int32_t HeadwordSearch::FindCaseVariant(const char16_t* text, int32_t at, bool* exact) const {
  const int32_t n = EntryCount();
  char16_t want[kSearchKeyUnits];
  MakeSearchKey(text, want);
  // Reads headword i once: false when its key is not text's (the run ends),
  // else whether it equals text but for case in *variant.
  auto look = [&](int32_t i, bool* variant) {
    const char16_t* headword = dictionary_->GetHeadwordText(i);
    char16_t key[kSearchKeyUnits];
    MakeSearchKey(headword, key);
    if (CompareNoCase(want, key, kSearchKeyInputUnits) != 0) return false;
    *variant = CompareNoCase(text, headword, INT_MAX) == 0;
    return true;
  };
  int32_t first = -1;
  int32_t matches = 0;
  bool variant = false;
  const int32_t low = at > kCaseScan ? at - kCaseScan : 0;
  for (int32_t i = at - 1; i >= low && look(i, &variant); --i) {
    if (variant) {
      first = i;
      ++matches;
    }
  }
  const int32_t high = at < n - kCaseScan ? at + kCaseScan : n;
  for (int32_t i = at; i < high && look(i, &variant); ++i) {
    if (variant) {
      if (first < 0) first = i;
      ++matches;
    }
  }
  if (first < 0) return at;
  if (exact != nullptr) *exact = matches == 1;
  return first;
}

int HeadwordSearch::CompareHeadwords(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  char16_t ka[kSearchKeyUnits];
  const bool ca = MakeSearchKey(a, ka);
  return CompareWithKey(a, ka, ca, b);
}

// CompareHeadwords with a's key (and its "changed" flag) made already, so
// that a search builds the key of its text once, not once a probe.
// REQUIRES: a is not null.
int HeadwordSearch::CompareWithKey(const char16_t* a, const char16_t* ka, bool ca,
                                   const char16_t* b) {
  if (b == nullptr) b = u"";
  char16_t kb[kSearchKeyUnits];
  bool cb = MakeSearchKey(b, kb);

  // 1. The folded keys, case ignored.
  int r = CompareNoCase(ka, kb, kSearchKeyInputUnits);
  if (r != 0) return r;

  // 2. Identical texts.
  int32_t i = 0;
  while (a[i] != 0 && a[i] == b[i]) ++i;
  if (a[i] == b[i]) return 0;

  // 3. Lengths, not counting a trailing three-unit group such as "(2)".
  int32_t fullA = TextLength(a);
  int32_t fullB = TextLength(b);
  int32_t la = (fullA >= 3 && a[fullA - 1] == u')') ? fullA - 3 : fullA;
  int32_t lb = (fullB >= 3 && b[fullB - 1] == u')') ? fullB - 3 : fullB;
  if (lb > la) return -1;
  if (lb < la) return 1;

  // 4. A key that came from accented or Greek letters sorts after the plain one.
  r = ByProperty(ca, cb, false);
  if (r != 0) return r;

  // 5. The keys exactly, up to the first zero in either: lower case (the
  // larger unit) first.
  for (int k = 0; ka[k] != 0 && kb[k] != 0; ++k) {
    if (ka[k] != kb[k]) return ka[k] < kb[k] ? 1 : -1;
  }

  // 6. Full lengths.
  if (fullA != fullB) return fullA < fullB ? -1 : 1;

  // 7. Shape rules.
  r = ByProperty(IsPlain(a), IsPlain(b), true);
  if (r != 0) return r;
  r = ByProperty(EndsWith(a, fullA, u'.'), EndsWith(b, fullB, u'.'), true);
  if (r != 0) return r;
  r = ByProperty(Contains(a, u'/') || Contains(a, u'\\'), Contains(b, u'/') || Contains(b, u'\\'),
                 true);
  if (r != 0) return r;
  r = ByProperty(a[0] == u'-', b[0] == u'-', true);
  if (r != 0) return r;
  r = ByProperty(EndsWith(a, fullA, u'-'), EndsWith(b, fullB, u'-'), false);
  if (r != 0) return r;

  // 8. Otherwise equal: texts that differ only beyond their first 200 units,
  // or in ways no rule above looks at, collate together.
  return 0;
}
