#pragma once
// The dictionary file reader. The layout of the file is in
// dictionary_format.h.
//
// A file is refused at construction (IsUsable() false, every text empty,
// count 0, fault() naming the reason) unless it passes the three stages of
// dictionary_validator.h and every read of its header, strings and headword
// table succeeds.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/engine/block_inflater.h"
#include "app/engine/definition_block_cache.h"
#include "app/engine/dictionary.h"
#include "app/engine/dictionary_format.h"
#include "app/engine/dictionary_validator.h"
#include "app/engine/headword_cache.h"
#include "platform/sys/file_system.h"

class FileDictionary : public virtual Dictionary {
 public:
  // Opens the file through CurrentFileSystem() and reads its header and index
  // header. A file that does not open, is not a regular file, or fails a
  // check above leaves the dictionary refused.
  explicit FileDictionary(std::u16string_view path);
  ~FileDictionary() override;
  FileDictionary(const FileDictionary&) = delete;
  FileDictionary& operator=(const FileDictionary&) = delete;

  // Results of Open.
  static constexpr int kOpenOk = 0;
  static constexpr int kOpenRefused = -1;         // construction refused the file
  static constexpr int kOpenNoDecompressor = -2;  // zlib could not prepare a stream

  // True when construction accepted the file.
  bool IsUsable() const { return usable_; }
  // Why the file cannot be read: the reason construction refused it, or
  // kNoDecompressor after an Open that failed so; kNone otherwise.
  DictionaryFault fault() const { return fault_; }

  // kOpenOk on success (also when already open), kOpenRefused or
  // kOpenNoDecompressor. After a failure every headword and definition reads
  // as empty.
  [[nodiscard]] int Open() override;
  // Releases the caches, the buffers and the decompressors. Always 0.
  int Close() override;

  int32_t GetId() override { return id_; }
  int32_t GetCount() override { return count_; }
  const char* GetName() override { return name_; }
  const char16_t* GetPath() override { return path_.c_str(); }
  const char* GetTitle() override { return strings_[2]; }
  const char* GetRightsNotice() override { return strings_[3]; }
  const char* GetHeaderString5() override { return strings_[4]; }
  const char* GetAboutText() override { return strings_[5]; }
  const char* GetHeaderString1() override { return strings_[0]; }
  const char* GetHeaderString2() override { return strings_[1]; }

  // Raw headword i, or "" for a bad index, an unopened dictionary or a block
  // that could not be read. Valid until the next headword block load.
  const char* GetHeadword(int32_t index) override;
  const char16_t* GetHeadwordText(int32_t index) override;
  int ShowDefinition(HWND htmlControl, int32_t index, uint32_t flags) override;
  const char* GetDefinitionText(int32_t index) override;

  // The plain text of a raw headword, as GetHeadwordText gives it: font tags
  // dropped, three-letter tag pairs as "(" and ")", at most 199 bytes cut on a
  // sequence boundary, decoded into out (kHeadwordTextUnits units).
  // Returns the number of units written.
  static int MakeHeadwordText(const char* raw, char16_t* out);

  // Whether one of the two headword caches holds block k. For tests.
  bool HoldsHeadwordBlock(int32_t block) const {
    return (caches_[0] && caches_[0]->block() == block) ||
           (caches_[1] && caches_[1]->block() == block);
  }

  // Headword blocks decoded whole since Open. For tests.
  int headwordBlocksDecodedWhole() const { return headwordBlocksDecodedWhole_; }

  // Values of the index header and the supplement, for inspection tools.
  int32_t headwordsPerBlock() const { return headwordsPerBlock_; }
  int32_t definitionsPerBlock() const { return definitionsPerBlock_; }
  int32_t supplementLength() const { return supplementLength_; }
  const uint8_t* supplement() const { return supplement_.get(); }

 private:
  // Reads and checks everything construction needs; anything but kNone
  // refuses the file.
  [[nodiscard]] DictionaryFault ReadHeader();
  // Back to the refused state: no file, count 0, every string empty.
  void Refuse();

  // Reads the 32-bit table element at an absolute file position. False, with
  // *value 0, when the seek or the 4-byte read fails.
  [[nodiscard]] bool ReadTableElement(int64_t position, int32_t* value);
  // Position the definition stream is read from for block b: its table
  // element, less 5 when b > 0. False when the element cannot be read or the
  // position is negative. REQUIRES: 0 <= b < ceil(count / D).
  [[nodiscard]] bool DefinitionBlockStart(int32_t block, int64_t* start);
  // As DefinitionBlockStart, and also where the block's data ends for the
  // cache (definition_block_cache.h): for a block b >= 1 with blocks after
  // it, the first of the next 8 elements that lies past b's own (read with
  // it and the elements of up to 64 blocks from b in one read, which later
  // calls for those blocks use) and b's entries; no end otherwise, or when
  // that read fails.
  [[nodiscard]] bool DefinitionBlockExtent(int32_t block, int64_t* start,
                                           DefinitionBlockCache::Extent* extent);
  // Entries block b holds in a stream of per entries a block: per, fewer
  // only for the last. REQUIRES: 0 <= b < ceil(count / per).
  int EntriesInBlock(int32_t block, int32_t per) const;
  // Loads headword block k into a cache (the block loaded first is dropped)
  // and returns that cache. Reads nothing when the block's span lies in the
  // headword window, else one read of at most 2,000 bytes: the window about
  // the span (or the span alone when no window holds it). A block whose span
  // is negative or too long, or whose read fails, loads as empty.
  HeadwordCache* LoadBlock(int32_t block);
  // Copies file bytes [start, start + length) into out from the headword
  // window, reading the window afresh about them when it does not hold them.
  // The window lies within the headword stream (element 0 to definition
  // element 0) and the file. False when the bytes cannot be had so.
  // REQUIRES: 0 <= length <= kHeadwordSpanBytes.
  bool ReadFromWindow(int64_t start, int64_t length, unsigned char* out);
  // Decodes headword block input[0..n) (a block k >= 1 read from kMarkerLead
  // bytes before its element through the byte before the next element) whole
  // into out (kHeadwordBlockBytes), as the definition cache decodes a sound
  // block (definition_block_cache.h): only a block whose lead and last four
  // bytes are the flush marker, that decodes without fault into that room and
  // comes out as exactly `entries` NUL-terminated headwords. Returns the bytes
  // made, or 0 (the block is then read the plain way, as any other block
  // is). input must have room for a final empty block after n.
  int DecodeWholeHeadwordBlock(unsigned char* input, int n, int entries, char* out);

  // What the page builder (ShowDefinition) works with: the open file, its own
  // decompressor (both prepared by Open), the entry count, D, the
  // definition table position, the helpers above, GetHeadword and
  // GetRightsNotice. The page has a decompressor of its own, and seeks before
  // every read, because a control answering its messages may read headwords
  // or definitions while a page is being built.
  std::unique_ptr<ReadFile> file_;
  BlockInflater inflater_;      // headword blocks and plain definitions
  BlockInflater pageInflater_;  // the page builder
  int32_t count_ = 0;
  int32_t definitionsPerBlock_ = 0;    // D
  int64_t definitionTablePosition_ = 0;

  // Set while a page is being built, by any dictionary; defined beside
  // ShowDefinition.
  static bool showDefinitionBusy_;

  bool usable_ = false;
  DictionaryFault fault_ = DictionaryFault::kNone;
  std::u16string path_;
  int64_t fileLength_ = 0;
  int32_t id_ = 0;
  char name_[kNameBytes] = {};
  int32_t indexPosition_ = 0;
  int32_t supplementLength_ = 0;
  std::unique_ptr<uint8_t[]> supplement_;
  std::unique_ptr<char[]> stringBlock_;
  const char* strings_[6];
  int32_t headwordsPerBlock_ = 0;      // H
  int64_t headwordTablePosition_ = 0;
  // The headword block table and the value after it (definition element 0),
  // read once at construction so that a block load is one read.
  std::unique_ptr<int32_t[]> headwordTable_;
  std::unique_ptr<HeadwordCache> caches_[2];
  // The whole-block decoder for headword blocks, made on first use and
  // released by Close. Not the definition cache's: headword blocks are
  // mostly of the fixed codes, whose tables a decoder keeps from one block
  // to the next.
  std::unique_ptr<libdeflate_decompressor, DefinitionBlockCache::FreeDecoder> headwordDecoder_;
  int headwordBlocksDecodedWhole_ = 0;
  // File bytes [windowStart_, windowStart_ + windowLength_) of the headword
  // stream, read last by LoadBlock: a search's probes close together read
  // the file once. Made by Open, released by Close.
  std::unique_ptr<unsigned char[]> window_;
  int64_t windowStart_ = 0;
  int64_t windowLength_ = 0;
  // The first passes of the definition blocks read last (GetDefinitionText,
  // and the page of an entry that ends in its block's first pass); the text
  // GetDefinitionText returns is the shared result buffer.
  DefinitionBlockCache definitionBlocks_;
  // Definition table elements [tableWindowFirst_, + tableWindowCount_), read
  // last by DefinitionBlockExtent.
  static constexpr int kTableWindowElements = 64;
  uint8_t tableWindow_[4 * kTableWindowElements];
  int64_t tableWindowFirst_ = 0;
  int64_t tableWindowCount_ = 0;
};
