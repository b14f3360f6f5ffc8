#pragma once
// Plain-text entries as flowing reader markup. dictd databases and the
// plain-text fields of StarDict dictionaries are wrapped by hand at some
// width; on the reader's narrow page those hard breaks make short, ragged
// lines. Reflow joins the lines back into the paragraphs the text means:
//
// - a blank line ends a paragraph;
// - a line that begins with a sense number or a list mark ("1.", "2:",
//   "n 1:", "(a)", "- ", "* ") begins one;
// - a line indented deeper than the paragraph's own lines begins one, and
//   so does one that steps back out of it;
// - a line that stops well short of the text's width was ended on purpose,
//   so the next one begins a paragraph (lists of short lines stay lines);
// - a block of columns or rules (a table) keeps its lines as they are.
//
// Paragraphs are separated by one "<br>". Words in braces ("{domestic
// dog}", dictd's cross-references) become bold, the braces dropped, so
// that the reader's Jump follows them; a first line that only repeats the
// headword is dropped, since the page heads the entry with it already.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace qvx {

struct ReflowOptions {
  // The width the source was wrapped at, in characters (FillWidth below);
  // 0 keeps every line break that is not plainly a wrap.
  int fillWidth = 0;
  bool braceReferences = true;  // "{word}" is a cross-reference
};

// The width that most of a source's wrapped lines reach: from a sample of
// its entries' texts, the 95th percentile of the lengths of lines that are
// followed by another line of the same block. 0 when the sample shows no
// wrapping: too few such lines, or fewer than half of them ending within 15
// columns of that width (lines broken by hand, as in word lists).
int FillWidth(const std::vector<std::string>& sample);

// One entry's text as markup; headword is the entry's own (as the source
// gives it), to drop a first line that only repeats it.
std::string Reflow(std::string_view text, std::string_view headword, const ReflowOptions& options);

// Text with "{word}" references as markup: escaped, each reference in bold.
// Line breaks are not touched (the caller has joined them).
std::string ReferencesToMarkup(std::string_view text, bool braceReferences);

// True when line only repeats headword: equal ignoring ASCII case, spaces
// and a trailing colon.
bool RepeatsHeadword(std::string_view line, std::string_view headword);

// Texts reflowed as they stream in, in any order: the first kFillSample
// are held until their width is known (FillWidth), the rest go straight
// through. Each text comes with the number its caller knows it by. With
// more than one thread, the texts are reflowed on that many threads in
// batches, and handed to emit on the caller's thread in the order they were
// added, as they are done (in Add) and at the latest in Finish; at most a
// few batches a thread are held.
constexpr size_t kFillSample = 4000;
class ReflowQueue {
 public:
  // emit(number, markup) takes each result; false from it stops the queue
  // (Add and Finish return false from then on, and what is not yet emitted
  // is dropped).
  using Emit = std::function<bool(int32_t, std::string)>;
  ReflowQueue(bool braceReferences, Emit emit, int threads = 1);
  ~ReflowQueue();
  ReflowQueue(const ReflowQueue&) = delete;
  ReflowQueue& operator=(const ReflowQueue&) = delete;

  // The text of number k, under headword (to drop a first line that only
  // repeats it).
  [[nodiscard]] bool Add(int32_t k, std::string text, std::string headword);
  // Reflows what is still held, and hands over every result.
  [[nodiscard]] bool Finish();

 private:
  struct Held {
    int32_t k;
    std::string text, headword;
  };
  struct Batch {
    std::vector<Held> held;
    std::vector<std::string> markup;  // held[i] reflowed
    size_t bytes = 0;
    bool done = false;
    std::exception_ptr failure;       // what a thread threw (std::bad_alloc)
  };
  [[nodiscard]] bool Flush();
  void Queue(Held held);
  void Submit();
  // Emits the batches done at the front; with wait, every batch queued.
  void EmitDone(bool wait);
  void Work();

  std::vector<Held> held_;
  ReflowOptions options_;
  bool widthKnown_ = false;
  bool ok_ = true;
  Emit emit_;
  int threadCount_;
  Batch open_;                    // texts added since the last batch was queued
  std::mutex mutex_;
  std::condition_variable work_;  // a batch was queued, or stop_ set
  std::condition_variable done_;  // a batch was reflowed
  std::deque<Batch> batches_;     // queued, in order, until emitted
  size_t started_ = 0;            // batches_[0, started_) are taken by a thread
  bool stop_ = false;
  std::vector<std::thread> threads_;  // started when the width is known
};

// StarDict's link markup as bold, before the HTML is reduced: an anchor to
// "bword://" (HTML fields) and <kref> (XDXF fields). Other anchors stay.
std::string LinksToBold(std::string_view html);

}  // namespace qvx
