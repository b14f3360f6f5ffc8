/*
 * Builds, saves and reads a sorted table of folded headwords, so that a key or prefix is found by
 * search within one flat block of bytes. Headwords lose their homograph number and are folded,
 * MakeImage sorts them and lays them out as a file image, and Adopt checks an image and points the
 * table views into it. Memory and sidecar share this one layout, so both routes end in Adopt,
 * which must succeed before records can be read.
 */
#include "tools/qvx/headword_keys.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "app/engine/file_dictionary.h"
#include "app/engine/headword_search.h"
#include "tools/qvx/host_paths.h"
#include "tools/qvx/output_file.h"

namespace qvx {
namespace {

constexpr char kMagic[8] = {'Q', 'V', 'X', 'K', 'E', 'Y', 'S', '2'};
constexpr size_t kHeaderBytes = 40;

using Stamp = FileStamp;

template <typename T>
T Get(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void Put(std::vector<uint8_t>* out, size_t at, T v) {
  std::memcpy(out->data() + at, &v, sizeof v);
}

// The file image of the records made from (base headword, entry) pairs.
std::vector<uint8_t> MakeImage(std::vector<std::pair<std::u16string, int32_t>> records,
                               const Stamp& stamp) {
  // Sorting orders the pairs by key and then by entry, which the searches rely on, and brings
  // equal pairs together for unique. Headwords that fold to the same key but have different
  // entries both stay.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  const size_t n = records.size();
  size_t pool = 0;
  for (const auto& r : records) pool += r.first.size();
  // The vector starts zeroed, which leaves bytes 36 to 39 and the last shared length at 0 without
  // writing them. For the keys ab and abc, n is 2 and pool is 5, so the size is 40 + 12 + 8 + 10 +
  // 2 = 72 bytes.
  std::vector<uint8_t> image(kHeaderBytes + 4 * (n + 1) + 4 * n + 2 * pool + n);
  std::memcpy(image.data(), kMagic, sizeof kMagic);
  Put<uint64_t>(&image, 8, stamp.length);
  Put<uint64_t>(&image, 16, stamp.mtimeNs);
  Put<int32_t>(&image, 24, stamp.count);
  Put<uint32_t>(&image, 28, static_cast<uint32_t>(n));
  Put<uint32_t>(&image, 32, static_cast<uint32_t>(pool));
  const size_t starts = kHeaderBytes, entries = starts + 4 * (n + 1), units = entries + 4 * n;
  uint32_t at = 0;
  for (size_t k = 0; k < n; ++k) {
    Put<uint32_t>(&image, starts + 4 * k, at);
    Put<int32_t>(&image, entries + 4 * k, records[k].second);
    std::memcpy(image.data() + units + 2 * size_t{at}, records[k].first.data(),
                2 * records[k].first.size());
    at += static_cast<uint32_t>(records[k].first.size());
  }
  Put<uint32_t>(&image, starts + 4 * n, at);
  const size_t shared = units + 2 * pool;
  // Written as k + 1 < n because n - 1 would wrap around for an empty list. For cat followed by
  // cats the byte stored is 3.
  for (size_t k = 0; k + 1 < n; ++k) {
    const std::u16string& a = records[k].first;
    const std::u16string& b = records[k + 1].first;
    size_t common = 0;
    while (common < a.size() && common < b.size() && common < 255 && a[common] == b[common]) ++common;
    image[shared + k] = static_cast<uint8_t>(common);
  }
  return image;
}

// Every distinct headword base of d with its first entry, as keys.
std::vector<std::pair<std::u16string, int32_t>> KeysOf(FileDictionary& d) {
  std::vector<std::pair<std::u16string, int32_t>> records;
  const int32_t count = d.GetCount();
  records.reserve(static_cast<size_t>(count));
  std::u16string previous;
  for (int32_t i = 0; i < count; ++i) {
    std::u16string base = HeadwordBase(d.GetHeadwordText(i));
    // The comparison catches neighbours only: set(1) and set(2) in a row give one record with the
    // first one's entry, while a base that returns later gets a further record under its own
    // entry.
    if (base.empty() || (i > 0 && base == previous)) continue;
    records.emplace_back(FoldKey(base), i);
    previous = std::move(base);
  }
  return records;
}

}  // namespace

std::u16string FoldKey(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& u : out) {
    if (u >= 0x80) {
      if (const char16_t f = FoldLetter(u)) u = f;
    }
    if (u >= u'A' && u <= u'Z') u = static_cast<char16_t>(u - u'A' + u'a');
  }
  return out;
}

std::u16string HeadwordBase(std::u16string_view h) {
  if (h.size() >= 3 && h.back() == u')') {
    const size_t open = h.rfind(u'(');
    // At least one digit must stand between the brackets, so a() and a(b) are kept whole while
    // set(12) becomes set. A headword that is just (2) gives an empty base, which the callers here
    // skip.
    if (open != std::u16string_view::npos && open + 2 < h.size()) {
      bool digits = true;
      for (size_t k = open + 1; k + 1 < h.size(); ++k) digits = digits && h[k] >= u'0' && h[k] <= u'9';
      if (digits) return std::u16string(h.substr(0, open));
    }
  }
  return std::u16string(h);
}

std::string HeadwordKeys::SidecarPath(const std::string& hostPath) {
  return DerivedFilePath(hostPath, ".keys");
}

HeadwordKeys::~HeadwordKeys() {
  if (mapping_ != nullptr) munmap(mapping_, mappingLength_);
}

bool HeadwordKeys::Adopt(const uint8_t* bytes, size_t length, int32_t count) {
  if (length < kHeaderBytes + 4 || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) return false;
  const uint64_t n = Get<uint32_t>(bytes + 28);
  const uint64_t pool = Get<uint32_t>(bytes + 32);
  // The sizes are 64-bit, so counts read from a damaged file cannot wrap the sum round to a
  // matching length. Once the lengths agree the four tables lie inside bytes; the key starts are
  // not looked at here but in Key.
  if (Get<int32_t>(bytes + 24) != count || n > static_cast<uint64_t>(kMaxKeyedEntries) ||
      length != kHeaderBytes + 4 * (n + 1) + 4 * n + 2 * pool + n) {
    return false;
  }
  n_ = static_cast<int32_t>(n);
  poolUnits_ = static_cast<uint32_t>(pool);
  // These point into bytes without copying, so owned_ must not be resized, nor the mapping
  // removed, while they are in use. The pool begins at the even offset 44 + 8n, which keeps its
  // 16-bit units aligned.
  starts_ = bytes + kHeaderBytes;
  entries_ = starts_ + 4 * (n + 1);
  pool_ = reinterpret_cast<const char16_t*>(entries_ + 4 * n);
  shared_ = entries_ + 4 * n + 2 * pool;
  return true;
}

std::u16string_view HeadwordKeys::Key(int32_t k) const {
  const uint32_t start = Get<uint32_t>(starts_ + 4 * size_t(k));
  const uint32_t end = Get<uint32_t>(starts_ + 4 * (size_t(k) + 1));
  if (start > end || end > poolUnits_) return {};
  return std::u16string_view(pool_ + start, end - start);
}

int32_t HeadwordKeys::Entry(int32_t k) const { return Get<int32_t>(entries_ + 4 * size_t(k)); }

int32_t HeadwordKeys::LowerBound(std::u16string_view key) const {
  int32_t lo = 0, hi = n_;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (Key(mid) < key) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

// Sharing passes along an unbroken chain of neighbours, so no key text needs reading. The byte at
// j - 1 describes the pair j - 1 and j.
int32_t HeadwordKeys::RunEnd(int32_t k, size_t units) const {
  int32_t j = k + 1;
  while (j < n_ && shared_[j - 1] >= units) ++j;
  return j;
}

int32_t HeadwordKeys::PrefixEnd(int32_t from, std::u16string_view prefix) const {
  // Galloping first: the run is usually short, so its end is found in about
  // log(run) steps rather than log(N).
  auto starts = [&](int32_t k) { return Key(k).substr(0, prefix.size()) == prefix; };
  // lo is a record known to match, and step doubles after each hit. With a run of 6 from record 0,
  // records 1 and 3 match and 7 does not, so the end is searched for between 4 and 7 and found at
  // 6.
  int32_t lo = from, step = 1;
  while (lo < n_ && starts(lo)) {
    const int32_t next = lo + step;
    if (next >= n_ || !starts(next)) {
      int32_t hi = std::min(next, n_);
      ++lo;
      while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        if (starts(mid)) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      return lo;
    }
    lo = next;
    step *= 2;
  }
  return lo;
}

std::unique_ptr<HeadwordKeys> HeadwordKeys::FromHeadwords(
    const std::vector<std::pair<std::u16string, int32_t>>& headwords) {
  std::vector<std::pair<std::u16string, int32_t>> records;
  std::u16string previous;
  for (const auto& [text, entry] : headwords) {
    std::u16string base = HeadwordBase(text);
    if (base.empty() || (!records.empty() && base == previous)) continue;
    records.emplace_back(FoldKey(base), entry);
    previous = std::move(base);
  }
  std::unique_ptr<HeadwordKeys> keys(new HeadwordKeys());
  Stamp stamp;
  stamp.count = static_cast<int32_t>(headwords.size());
  keys->owned_ = MakeImage(std::move(records), stamp);
  if (!keys->Adopt(keys->owned_.data(), keys->owned_.size(), stamp.count)) return nullptr;
  return keys;
}

std::unique_ptr<HeadwordKeys> HeadwordKeys::ForDictionary(FileDictionary& d,
                                                          const std::string& hostPath) {
  const int32_t count = d.GetCount();
  if (count > kMaxKeyedEntries) return nullptr;
  Stamp stamp;
  const bool stamped = StampOf(hostPath, count, &stamp);
  std::unique_ptr<HeadwordKeys> keys(new HeadwordKeys());
  const std::string sidecar = SidecarPath(hostPath);
  if (stamped) {
    // O_NONBLOCK keeps a FIFO of that name from hanging the open. At least 40 bytes are asked for
    // because the stamp fields are read before Adopt checks the length.
    const int fd = open(sidecar.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 40) {
      const size_t length = static_cast<size_t>(st.st_size);
      void* map = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
      if (map != MAP_FAILED) {
        keys->mapping_ = map;
        keys->mappingLength_ = length;
        const auto* bytes = static_cast<const uint8_t*>(map);
        if (Get<uint64_t>(bytes + 8) == stamp.length && Get<uint64_t>(bytes + 16) == stamp.mtimeNs &&
            keys->Adopt(bytes, length, count)) {
          close(fd);
          return keys;
        }
        munmap(map, length);
        // Cleared so that the destructor does not unmap the same range again; the keys are then
        // built afresh below.
        keys->mapping_ = nullptr;
      }
    }
    if (fd >= 0) close(fd);
  }
  keys->owned_ = MakeImage(KeysOf(d), stamp);
  if (!keys->Adopt(keys->owned_.data(), keys->owned_.size(), count)) return nullptr;
  if (stamped) {
    std::string error;  // a folder that does not take the file only costs the next run time
    (void)ReplaceOutput(sidecar, keys->owned_, &error);
  }
  return keys;
}

}  // namespace qvx
