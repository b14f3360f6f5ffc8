#pragma once
// The folded headwords of a dictionary, sorted, for suggestions on a miss and
// for patterns: one record for each distinct headword (homograph numbers such
// as "(2)" dropped), its key being the headword with letter case and the
// collation's letter folding removed (FoldKey).
//
// Kept in a sidecar file beside the dictionary, FILE.keys (in the user's cache
// folder when the dictionary's folder is read-only), rebuilt when the
// dictionary's length, modification time or count differ from those recorded.
// All numbers little-endian:
//
//   offset        size    field
//   0             8       magic "QVXKEYS2"
//   8             8       length of the dictionary file, bytes
//   16            8       modification time of the dictionary file, ns
//   24            4       the dictionary's entry count
//   28            4       N, the number of records
//   32            4       P, the number of key units in the pool
//   36            4       zero
//   40            4(N+1)  key start of record k, in units; ascending, last is P
//   44+4N         4N      entry of record k: its first entry, 0 <= entry < count
//   44+8N         2P      the pool: the keys' UTF-16 units
//   44+8N+2P      N       units record k shares with record k+1, at most 255
//                         (0 for the last)
//
// Records are sorted by key (unit by unit), then by entry. The file is
// accepted only when its length is exactly 44 + 9N + 2P and the header matches
// the dictionary; a key start past its successor reads as an empty key.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class FileDictionary;

namespace qvx {

constexpr int32_t kMaxKeyedEntries = 8'000'000;  // larger dictionaries get no keys

// text with ASCII upper case lowered and each letter the collation folds
// (FoldLetter) replaced by its lower-case base letter; other units unchanged.
std::u16string FoldKey(std::u16string_view text);
// The headword without a trailing "(N)" homograph number.
std::u16string HeadwordBase(std::u16string_view headword);

class HeadwordKeys {
 public:
  // The keys of d, read from the sidecar beside hostPath when it is current,
  // else built from d (and saved there when the folder takes it). Null when d
  // has more than kMaxKeyedEntries entries.
  static std::unique_ptr<HeadwordKeys> ForDictionary(FileDictionary& d,
                                                     const std::string& hostPath);
  // Keys made from (headword, entry) pairs, for tests and small lists.
  static std::unique_ptr<HeadwordKeys> FromHeadwords(
      const std::vector<std::pair<std::u16string, int32_t>>& headwords);

  ~HeadwordKeys();
  HeadwordKeys(const HeadwordKeys&) = delete;
  HeadwordKeys& operator=(const HeadwordKeys&) = delete;

  int32_t Size() const { return n_; }
  // REQUIRES: 0 <= k < Size().
  std::u16string_view Key(int32_t k) const;
  int32_t Entry(int32_t k) const;
  // The first record whose key is not less than key.
  int32_t LowerBound(std::u16string_view key) const;
  // The first record at or after from whose key does not start with prefix.
  // REQUIRES: the records from `from` on that start with prefix come first.
  int32_t PrefixEnd(int32_t from, std::u16string_view prefix) const;
  // The first record after k that does not share k's first `units` units
  // (at most 255): one step a record, over the shared-length bytes.
  int32_t RunEnd(int32_t k, size_t units) const;
  // The units records k and k + 1 share, at most 255. REQUIRES: k + 1 < Size().
  size_t SharedWithNext(int32_t k) const { return shared_[k]; }

  // The sidecar's path for a dictionary's host path: beside it, or in the
  // cache folder when its folder is read-only (DerivedFilePath).
  static std::string SidecarPath(const std::string& hostPath);

 private:
  HeadwordKeys() = default;
  // Points the views at image (which this then owns) or at a mapping.
  bool Adopt(const uint8_t* bytes, size_t length, int32_t count);

  std::vector<uint8_t> owned_;
  void* mapping_ = nullptr;
  size_t mappingLength_ = 0;
  int32_t n_ = 0;
  uint32_t poolUnits_ = 0;
  const uint8_t* starts_ = nullptr;
  const uint8_t* entries_ = nullptr;
  const char16_t* pool_ = nullptr;
  const uint8_t* shared_ = nullptr;
};

}  // namespace qvx
