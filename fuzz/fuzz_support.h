#pragma once
// What the fuzz targets share: files held in memory, made current for one
// input, that can also be written (a write lands only on Commit, as on the
// host), and a reader of operation bytes taken from the front of an input.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/file_system.h"

namespace fuzz {

class MemoryFiles : public FileSystem {
 public:
  std::map<std::u16string, std::vector<uint8_t>> files;

  MemoryFiles() { SetCurrentFileSystem(this); }
  ~MemoryFiles() override { SetCurrentFileSystem(nullptr); }
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  std::unique_ptr<ReadFile> OpenRead(std::u16string_view path) override {
    auto it = files.find(std::u16string(path));
    if (it == files.end()) return nullptr;
    return std::make_unique<Reader>(&it->second);
  }
  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override {
    return std::make_unique<Writer>(this, std::u16string(path));
  }
  bool Exists(std::u16string_view path) override { return files.count(std::u16string(path)) != 0; }
  bool ListRoot(std::vector<DirectoryEntry>* entries) override {
    entries->clear();
    return true;
  }

 private:
  class Reader : public ReadFile {
   public:
    explicit Reader(const std::vector<uint8_t>* bytes) : bytes_(bytes) {}
    int64_t Length() override { return static_cast<int64_t>(bytes_->size()); }
    bool Seek(int64_t position) override {
      if (position < 0) return false;
      position_ = position;
      return true;
    }
    int64_t Read(void* buffer, int64_t n) override {
      if (n < 0) return -1;
      const int64_t size = static_cast<int64_t>(bytes_->size());
      const int64_t got = position_ >= size ? 0 : (n < size - position_ ? n : size - position_);
      if (got > 0) std::memcpy(buffer, bytes_->data() + position_, static_cast<size_t>(got));
      position_ += got;
      return got;
    }

   private:
    const std::vector<uint8_t>* bytes_;
    int64_t position_ = 0;
  };

  class Writer : public WriteFile {
   public:
    Writer(MemoryFiles* fs, std::u16string path) : fs_(fs), path_(std::move(path)) {}
    bool Write(const void* data, int64_t n) override {
      if (n < 0) return false;
      const auto* p = static_cast<const uint8_t*>(data);
      bytes_.insert(bytes_.end(), p, p + n);
      return true;
    }
    bool Commit() override {
      fs_->files[path_] = bytes_;
      return true;
    }

   private:
    MemoryFiles* fs_;
    std::u16string path_;
    std::vector<uint8_t> bytes_;
  };
};

// Operation bytes: the first byte of an input says how many of the bytes
// after it are operations; the rest of the input is the file. Reads past the
// operations give 0.
class Operations {
 public:
  Operations(const uint8_t* data, size_t size) {
    const size_t n = size == 0 ? 0 : (data[0] < size - 1 ? data[0] : size - 1);
    ops_.assign(data + (size == 0 ? 0 : 1), data + (size == 0 ? 0 : 1) + n);
    const size_t fileStart = size == 0 ? 0 : 1 + n;
    file_.assign(data + fileStart, data + size);
  }
  const std::vector<uint8_t>& File() const { return file_; }
  bool More() const { return at_ < ops_.size(); }
  uint8_t Byte() { return at_ < ops_.size() ? ops_[at_++] : 0; }
  // A small signed number, mostly near the ends of a range of `span` slots.
  int32_t Position(int32_t span) {
    const uint8_t b = Byte();
    switch (b >> 6) {
      case 0: return static_cast<int32_t>(b & 0x3F) - 2;
      case 1: return span - 1 - static_cast<int32_t>(b & 0x3F) + 2;
      case 2: return span > 0 ? static_cast<int32_t>((b & 0x3F) * int64_t{span} / 63) : 0;
      default: return static_cast<int32_t>(Word());
    }
  }
  uint32_t Word() {
    uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(Byte()) << (8 * k);
    return v;
  }

 private:
  std::vector<uint8_t> ops_;
  std::vector<uint8_t> file_;
  size_t at_ = 0;
};

// Stops a run the way a sanitizer would, with a message, when a property
// the code promises does not hold.
[[noreturn]] void Broken(const char* what);

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                                   \
  do {                                                                     \
    if (!(cond)) ::fuzz::Broken(__FILE__ ":" FUZZ_STR(__LINE__) ": " #cond); \
  } while (0)
#define FUZZ_STR(x) FUZZ_STR2(x)
#define FUZZ_STR2(x) #x
