/*
 * Keeps two process-wide tables, texts and bitmaps, filled by the register functions and read by
 * id. Only views and pointers are stored, so the text and data that rows point at must stay in
 * place while lookups can reach them; the row arrays themselves need not. A registration is all or
 * nothing: rows are checked and gathered in a local map, and the shared table changes only when
 * all have passed.
 */
#include "platform/sys/resources.h"

#include <algorithm>
#include <unordered_map>

namespace {

struct Bytes {
  const uint8_t* data;
  size_t size;
};

struct Tables {
  std::unordered_map<uint32_t, std::u16string_view> texts;
  std::unordered_map<uint32_t, Bytes> bitmaps;
};

Tables& Get() {
  // Built on first use and never destroyed, so static constructors and destructors elsewhere can
  // use it in any order.
  static Tables* tables = new Tables();
  return *tables;
}

}  // namespace

ResourceResult RegisterStringTable(const StringResource* rows, size_t count) {
  if (count > 0 && !rows) return ResourceResult::kNullData;
  auto& texts = Get().texts;
  std::unordered_map<uint32_t, std::u16string_view> adding;
  for (size_t i = 0; i < count; ++i) {
    if (!rows[i].text) return ResourceResult::kNullData;
    const std::u16string_view text(rows[i].text);
    // Equality is refused too, so an accepted text and its terminator fit in kMaxResourceText
    // units.
    if (text.size() >= static_cast<size_t>(kMaxResourceText)) return ResourceResult::kTextTooLong;
    auto known = texts.find(rows[i].id);
    // Registering an id again with equal text is accepted, and the emplace below then keeps the
    // earlier view.
    if (known != texts.end() && known->second != text) return ResourceResult::kDuplicate;
    auto [it, fresh] = adding.emplace(rows[i].id, text);
    if (!fresh && it->second != text) return ResourceResult::kDuplicate;
  }
  for (const auto& [id, text] : adding) texts.emplace(id, text);
  return ResourceResult::kOk;
}

ResourceResult RegisterBitmapTable(const BitmapResource* rows, size_t count) {
  if (count > 0 && !rows) return ResourceResult::kNullData;
  auto& bitmaps = Get().bitmaps;
  auto same = [](const Bytes& a, const BitmapResource& b) {
    // Compares address and size, where texts compare content: equal bytes at another address count
    // as a duplicate.
    return a.data == b.data && a.size == b.size;
  };
  std::unordered_map<uint32_t, Bytes> adding;
  for (size_t i = 0; i < count; ++i) {
    if (!rows[i].data) return ResourceResult::kNullData;
    auto known = bitmaps.find(rows[i].id);
    if (known != bitmaps.end() && !same(known->second, rows[i])) return ResourceResult::kDuplicate;
    auto [it, fresh] = adding.emplace(rows[i].id, Bytes{rows[i].data, rows[i].size});
    if (!fresh && !same(it->second, rows[i])) return ResourceResult::kDuplicate;
  }
  for (const auto& [id, bytes] : adding) bitmaps.emplace(id, bytes);
  return ResourceResult::kOk;
}

std::u16string_view FindText(uint32_t id) {
  const auto& texts = Get().texts;
  auto it = texts.find(id);
  return it == texts.end() ? std::u16string_view() : it->second;
}

bool HasText(uint32_t id) { return Get().texts.count(id) != 0; }

int LoadString(uint32_t id, char16_t* buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  const std::u16string_view text = FindText(id);
  // One unit is held back for the terminator: "abcdef" with maxCount 4 copies 3 and returns 3. An
  // unknown id gives an empty string and 0, as an empty text does; HasText tells them apart.
  const size_t n = std::min(text.size(), static_cast<size_t>(maxCount) - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = u'\0';
  return static_cast<int>(n);
}

std::u16string LoadStringText(uint32_t id) { return std::u16string(FindText(id)); }

bool FindBitmapResource(uint32_t id, const uint8_t** data, size_t* size) {
  const auto& bitmaps = Get().bitmaps;
  auto it = bitmaps.find(id);
  // *data and *size keep their old values when the id is unknown.
  if (it == bitmaps.end()) return false;
  if (data) *data = it->second.data;
  if (size) *size = it->second.size;
  return true;
}

// Views and pointers handed out earlier stay usable, as they refer to the registered memory and
// not to the tables.
void ResetResources() {
  Get().texts.clear();
  Get().bitmaps.clear();
}
