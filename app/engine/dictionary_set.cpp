/*
 * Fills and searches a fixed row of owned dictionaries. AddDictionary tests the place and the name
 * before it touches the file, and keeps the new FileDictionary only if its header passed. Lookups
 * lend pointers that stop being valid at RemoveAll.
 */
#include "app/engine/dictionary_set.h"

#include "app/engine/file_dictionary.h"

namespace {

char16_t LowerAscii(char16_t u) { return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u; }

bool HasDictionaryExtension(const char16_t* path) {
  size_t n = 0;
  while (path[n] != 0) ++n;
  // The length is unsigned, so n - 3 would wrap on a shorter path.
  if (n < 3) return false;
  return LowerAscii(path[n - 3]) == 'q' && LowerAscii(path[n - 2]) == 'v' &&
         LowerAscii(path[n - 1]) == 'x';
}

}  // namespace

int DictionarySet::AddDictionary(int32_t place, const char16_t* path) {
  if (place < 0 || place >= kDictionaryPlaces) return -1;
  if (places_[place]) return -2;
  if (path == nullptr || !HasDictionaryExtension(path)) return -3;
  auto dictionary = std::make_unique<FileDictionary>(path);
  // A refused dictionary is destroyed on return, and the place stays free.
  if (!dictionary->IsUsable()) return -3;
  places_[place] = std::move(dictionary);
  ++count_;
  return 0;
}

Dictionary* DictionarySet::GetDictionary(int32_t place) const {
  if (place < 0 || place >= kDictionaryPlaces) return nullptr;
  return places_[place].get();
}

Dictionary* DictionarySet::FindDictionary(int32_t id) const {
  for (const auto& d : places_) {
    if (d && d->GetId() == id) return d.get();
  }
  return nullptr;
}

void DictionarySet::RemoveAll() {
  for (auto& d : places_) {
    if (d) {
      d.reset();
      --count_;
    }
  }
}
