#include "tools/qvx/suggest.h"

#include <algorithm>
#include <cstdlib>

#include "tools/qvx/headword_keys.h"

namespace qvx {
namespace {

constexpr size_t kMaxUnits = 200;  // longer words and keys are not suggested for

// The rows of the distance table: row d is for the first d units of a key,
// column j for the first j units of the word.
class Rows {
 public:
  explicit Rows(std::u16string_view word) : word_(word), width_(word.size() + 1) {
    cells_.resize(width_ * (kMaxUnits + 1));
    for (size_t j = 0; j < width_; ++j) cells_[j] = static_cast<int>(j);
  }
  // Fills row d (>= 1) from the rows above it for key unit key[d-1]; returns
  // the smallest value in the row.
  int Fill(std::u16string_view key, size_t d) {
    int* row = &cells_[d * width_];
    const int* up = row - width_;
    const int* up2 = d >= 2 ? up - width_ : nullptr;
    const char16_t c = key[d - 1];
    row[0] = static_cast<int>(d);
    int low = row[0];
    for (size_t j = 1; j < width_; ++j) {
      int v = std::min(up[j] + 1, row[j - 1] + 1);
      v = std::min(v, up[j - 1] + (word_[j - 1] == c ? 0 : 1));
      if (up2 && j >= 2 && word_[j - 1] == key[d - 2] && word_[j - 2] == c) {
        v = std::min(v, up2[j - 2] + 1);
      }
      row[j] = v;
      low = std::min(low, v);
    }
    return low;
  }
  int Last(size_t d) const { return cells_[d * width_ + width_ - 1]; }

 private:
  std::u16string_view word_;
  size_t width_;
  std::vector<int> cells_;
};

}  // namespace

int SuggestionDistance(size_t units) { return units <= 4 ? 1 : 2; }

std::vector<Suggestion> Suggest(const HeadwordKeys& keys, std::u16string_view word, int limit) {
  std::vector<Suggestion> found;
  if (word.empty() || word.size() > kMaxUnits) return found;
  const int most = SuggestionDistance(word.size());
  Rows rows(word);
  std::u16string_view previous;  // rows 1..filled hold previous's prefix
  size_t filled = 0;
  for (int32_t k = 0; k < keys.Size();) {
    const std::u16string_view key = keys.Key(k);
    if (key.size() > kMaxUnits) {
      ++k;
      continue;
    }
    // The key shares with the one before it what the table says (with the
    // one pruned before it, too: every key skipped shared more with it).
    size_t shared = k > 0 ? std::min(filled, keys.SharedWithNext(k - 1)) : 0;
    if (shared == 255) {
      const size_t limitShared = std::min(filled, key.size());
      while (shared < limitShared && key[shared] == previous[shared]) ++shared;
    }
    bool pruned = false;
    size_t d = shared + 1;
    for (; d <= key.size(); ++d) {
      if (rows.Fill(key, d) > most) {
        pruned = true;
        break;
      }
    }
    previous = key;
    if (pruned) {
      // Every key that starts with key[0..d) is as far away or further.
      filled = d - 1;
      k = d <= 255 ? keys.RunEnd(k, d) : keys.PrefixEnd(k, key.substr(0, d));
      continue;
    }
    filled = key.size();
    const int distance = rows.Last(key.size());
    if (distance <= most) found.push_back({k, distance});
    ++k;
  }
  auto lengthGap = [&](const Suggestion& s) {
    return std::abs(static_cast<long>(keys.Key(s.record).size()) - static_cast<long>(word.size()));
  };
  // A key that begins the word is what an inflected form ("dogs") was made from.
  auto begins = [&](const Suggestion& s) {
    return word.substr(0, keys.Key(s.record).size()) == keys.Key(s.record);
  };
  std::stable_sort(found.begin(), found.end(), [&](const Suggestion& a, const Suggestion& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    if (begins(a) != begins(b)) return begins(a);
    return lengthGap(a) < lengthGap(b);
  });
  if (found.size() > static_cast<size_t>(limit)) found.resize(static_cast<size_t>(limit));
  return found;
}

int EditDistance(std::u16string_view a, std::u16string_view b) {
  std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) t[i][0] = static_cast<int>(i);
  for (size_t j = 0; j <= b.size(); ++j) t[0][j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      t[i][j] = std::min({t[i - 1][j] + 1, t[i][j - 1] + 1,
                          t[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        t[i][j] = std::min(t[i][j], t[i - 2][j - 2] + 1);
      }
    }
  }
  return t[a.size()][b.size()];
}

}  // namespace qvx
