#pragma once
// The document's dictionaries: sixteen numbered places, each empty or owning
// one dictionary.

#include <cstdint>
#include <memory>

#include "app/engine/dictionary.h"

constexpr int kDictionaryPlaces = 16;

class DictionarySet {
 public:
  DictionarySet() = default;
  ~DictionarySet() { RemoveAll(); }
  DictionarySet(const DictionarySet&) = delete;
  DictionarySet& operator=(const DictionarySet&) = delete;

  // Opens the dictionary file at path and stores it in the place.
  // 0 stored; -1 place outside 0..15; -2 place in use; -3 path not accepted:
  // null, shorter than three units, not ending in "qvx" (any letter case), or
  // naming a file that does not open, is a folder, or fails the reader's
  // checks. Nothing is stored on failure.
  [[nodiscard]] int AddDictionary(int32_t place, const char16_t* path);
  // The dictionary in the place, or null for an empty place or a number
  // outside 0..15.
  Dictionary* GetDictionary(int32_t place) const;
  // The dictionary in the lowest-numbered place whose id equals id, or null.
  Dictionary* FindDictionary(int32_t id) const;
  // Destroys every dictionary held and empties its place.
  void RemoveAll();

  int32_t count() const { return count_; }

 private:
  int32_t count_ = 0;
  std::unique_ptr<Dictionary> places_[kDictionaryPlaces];
};
