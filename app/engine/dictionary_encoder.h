#pragma once
// The dictionary encoder: entries and header strings in, the bytes of a
// dictionary file out (layout in dictionary_format.h). It sorts the entries
// by the headword collation, chooses H and D within the reader's limits,
// compresses both streams and lays the file out. The same entries and options
// always give the same bytes. Checking a source's markup is its caller's
// business; the encoder refuses only what the format cannot hold.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct z_stream_s;

// One compression step with zlib's contract for deflate(); what the encoder
// calls to compress (zlib's own unless a test puts a failing one here).
// The blocks of both streams are compressed on several threads, so the step
// may be called from several threads at once, each on a stream of its own.
using DeflateStep = int (*)(z_stream_s* stream, int flush);

// Threads the encoder compresses with when it is not told: the processors,
// at most this many.
constexpr int kMaxDeflateThreads = 8;

// Largest block sizes the encoder chooses on its own.
constexpr int kChosenHeadwordsPerBlockMax = 16;
constexpr int kChosenDefinitionsPerBlockMax = 64;

struct DictionaryEntry {
  std::string headword;    // raw UTF-8 with markup
  std::string definition;  // raw UTF-8 with markup
  std::string origin;      // where it came from ("words.tsv:12"), for messages
};

struct BuildOptions {
  int32_t id = 0;
  std::string name;  // at most 49 bytes
  std::string title, rights, about, string1, string2, string5;
  std::string supplement;
  // 0: the encoder chooses. Otherwise used as given; a value that breaks a
  // hard bound is an error, one that only keeps a definition from fitting
  // the plain-text window is a warning.
  int headwordsPerBlock = 0;
  int definitionsPerBlock = 0;
  // Largest D the encoder considers when it chooses (the largest that keeps
  // every bound is taken).
  int definitionsPerBlockMax = kChosenDefinitionsPerBlockMax;
  // zlib level for the definition stream (-1: zlib's default).
  int definitionLevel = -1;
  // Store a definition block whose texts equal an earlier block's once, and
  // point both table elements at it: the reader seeks to the element and
  // resynchronises there, so a block may be read from anywhere after a
  // full-flush marker. Block 0, which starts at the zlib header, is never
  // shared.
  bool shareIdenticalBlocks = false;
  // End every definition block as a deflate stream of its own, then the
  // flush marker in an empty stored block: the reader resynchronises at a
  // block as before, but its inflate stops at the block's end instead of
  // running on through the following blocks to fill its 19,999-byte window.
  // (The definition stream is then no longer one zlib stream: block 0 has
  // the zlib header and its own checksum, the others are raw.)
  bool separateDefinitionBlocks = false;
  bool sort = true;               // order entries by the headword collation
  DeflateStep deflate = nullptr;  // null: zlib's deflate
  // Threads that compress the blocks (0: as many as there are processors,
  // at most kMaxDeflateThreads). The bytes are the same for any number.
  int threads = 0;
};

struct BuildReport {
  std::vector<std::string> errors;    // each "origin: message"
  std::vector<std::string> warnings;
  int headwordsPerBlock = 0;          // what was used
  int definitionsPerBlock = 0;
  int sharedDefinitionBlocks = 0;     // blocks stored once for several elements
};

// Encodes a dictionary. Returns its bytes, or an empty vector when any error
// was found (all of them are listed in report, which may be null).
// Errors: no entries, or more than 2^31 - 1; a name over 49 bytes; a NUL
// byte in an entry, the name or a header string; a headword too long for
// any block; forced block sizes outside 1..32767 or breaking a bound; a
// failed compression; a file over 2 GiB.
[[nodiscard]] std::vector<uint8_t> BuildDictionary(std::vector<DictionaryEntry> entries,
                                                   const BuildOptions& options,
                                                   BuildReport* report = nullptr);

// An entry given by reference, for callers whose entries share texts.
struct EntryRef {
  const std::string* headword;
  const std::string* definition;
};
// Where entry i came from ("words.tsv:12"), for messages.
using EntryOrigin = std::function<std::string(size_t index)>;
// Takes the next bytes of the file; false when they could not be kept.
using ByteSink = std::function<bool(const void* data, size_t size)>;

// Encodes the entries as BuildDictionary does and hands the file's bytes to
// sink in order: the compressed streams are held, the whole file never is.
// Returns the file's size, or -1 after an error (each listed in report, as
// for BuildDictionary) or when sink returned false (nothing listed: the sink
// knows why). The texts must outlive the call.
[[nodiscard]] int64_t WriteDictionary(const std::vector<EntryRef>& entries,
                                      const BuildOptions& options, const EntryOrigin& origin,
                                      const ByteSink& sink, BuildReport* report = nullptr);

// The plain UTF-16 text the reader gives for a raw headword; what the
// collation sorts by.
std::u16string PlainHeadword(const std::string& raw);
