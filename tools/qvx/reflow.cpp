/*
 * Turns plain-text entries into reader markup, optionally on worker threads, keeping their order.
 * Reflow measures a text's lines, gathers them into paragraphs or table rows, and escapes them
 * last, so that markup never upsets the column arithmetic. The queue holds its first texts until
 * FillWidth has read a width from them and starts its threads after that, so a worker never sees
 * the options change. Texts then pass through an open batch and a deque under one mutex, and
 * return to the caller's thread, which alone calls emit. Finish must follow the last Add, or held
 * texts are lost.
 */
#include "tools/qvx/reflow.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace qvx {
namespace {

// The text points into the string given to SplitLines, so a Line must not outlive it.
struct Line {
  std::string_view text;  // without its indentation and trailing spaces
  int indent = 0;         // columns, TABs to the next multiple of 8
  int end = 0;            // the column after its last character
  bool blank = true;
};

// Counts the bytes that are not UTF-8 continuation bytes, so a two-byte "é" is one column;
// counting bytes would make accented lines look longer than they were wrapped.
int Columns(std::string_view s) {
  int n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  // With <= an empty text still gives one blank line, and "a\n" gives "a" and a blank one.
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    std::string_view raw = text.substr(start, stop - start);
    start = stop + 1;
    Line l;
    size_t p = 0;
    for (; p < raw.size() && (raw[p] == ' ' || raw[p] == '\t' || raw[p] == '\r'); ++p) {
      // After three spaces a TAB goes to (3 / 8 + 1) * 8 = 8. A carriage return is skipped and
      // adds no column.
      l.indent = raw[p] == '\t' ? (l.indent / 8 + 1) * 8 : l.indent + (raw[p] == ' ');
    }
    size_t q = raw.size();
    while (q > p && (raw[q - 1] == ' ' || raw[q - 1] == '\t' || raw[q - 1] == '\r')) --q;
    l.text = raw.substr(p, q - p);
    l.blank = l.text.empty();
    l.end = l.indent + Columns(l.text);
    lines.push_back(l);
    if (stop == text.size()) break;
  }
  return lines;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// The width of a sense number or list mark that begins s, with the space
// after it; 0 when none does.
size_t MarkerLength(std::string_view s) {
  // Takes the length of the bare mark, which must end the line or have a space after it: "1. word"
  // gives 3, while "1.5" gives 0 and stays text.
  auto spaceAfter = [&](size_t n) -> size_t {
    if (n == s.size()) return n;
    if (s[n] != ' ') return 0;
    while (n < s.size() && s[n] == ' ') ++n;
    return n;
  };
  size_t p = 0;
  // "n 1:", "adj 2:" (a part of speech and a sense number)
  while (p < s.size() && p < 4 && IsLower(s[p])) ++p;
  if (p > 0 && p < s.size() && s[p] == ' ') {
    size_t d = p + 1, digits = d;
    while (d < s.size() && IsDigit(s[d])) ++d;
    // For "adj 2: x" p is 3 and the digit is at 4, so d stops at the colon at 5 and the mark with
    // its space is 7 long.
    if (d > digits && d - digits <= 3 && d < s.size() && s[d] == ':') {
      if (size_t n = spaceAfter(d + 1)) return n;
    }
  }
  // "1.", "12:", "3)"
  p = 0;
  while (p < s.size() && IsDigit(s[p])) ++p;
  // Three digits at most, so a year that a wrap put first on its line, as in "1998. Later", does
  // not begin a paragraph.
  if (p > 0 && p <= 3 && p < s.size() && (s[p] == '.' || s[p] == ':' || s[p] == ')')) {
    if (size_t n = spaceAfter(p + 1)) return n;
  }
  // "(a)", "(12)", "a)"
  if (!s.empty() && s[0] == '(') {
    size_t c = s.find(')');
    // Closing at index 2 to 4 leaves one to three characters inside: "(a)" and "(12)" pass,
    // "(also)" does not.
    if (c != std::string_view::npos && c >= 2 && c <= 4) {
      bool simple = true;
      for (size_t k = 1; k < c; ++k) simple = simple && (IsDigit(s[k]) || IsLower(s[k]));
      if (simple) {
        if (size_t n = spaceAfter(c + 1)) return n;
      }
    }
  }
  if (s.size() >= 2 && IsLower(s[0]) && s[1] == ')') {
    if (size_t n = spaceAfter(2)) return n;
  }
  // "- ", "* ", "• "
  if (s.size() >= 2 && (s[0] == '-' || s[0] == '*') && s[1] == ' ') return spaceAfter(1);
  if (s.substr(0, 4) == "\xE2\x80\xA2 ") return spaceAfter(3);
  return 0;
}

// A line of a table: columns apart by three spaces or more, or a rule.
bool Columnar(std::string_view s) {
  if (s.size() >= 3) {
    bool rule = true;
    for (char c : s) rule = rule && (c == '-' || c == '=' || c == '+' || c == '|' || c == ' ' || c == '_');
    if (rule) return true;
  }
  if (!s.empty() && s[0] == '|') return true;
  const size_t gap = s.find("   ");
  return gap != std::string_view::npos && gap > 0 && s.find_first_not_of(' ', gap) != std::string_view::npos;
}

void Escape(std::string* out, char c) {
  if (c == '&') {
    *out += "&amp;";
  } else if (c == '<') {
    *out += "&lt;";
  } else if (c == '>') {
    *out += "&gt;";
  } else {
    *out += c;
  }
}

std::string_view FirstWord(std::string_view s) {
  size_t e = s.find(' ');
  return e == std::string_view::npos ? s : s.substr(0, e);
}

}  // namespace

// Both sides are lowered, their runs of whitespace shrunk to one space and trailing spaces and
// colons cut, so "New  York:" matches "new york". An empty line never matches, even when the
// headword is empty.
bool RepeatsHeadword(std::string_view line, std::string_view headword) {
  auto norm = [](std::string_view s) {
    std::string n;
    for (char c : s) {
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!n.empty() && n.back() != ' ') n += ' ';
      } else {
        // The cast matters: a byte of a UTF-8 sequence can be a negative char, for which tolower
        // is undefined.
        n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
    }
    while (!n.empty() && (n.back() == ' ' || n.back() == ':')) n.pop_back();
    return n;
  };
  const std::string a = norm(line);
  return !a.empty() && a == norm(headword);
}

std::string ReferencesToMarkup(std::string_view text, bool braceReferences) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t p = 0; p < text.size(); ++p) {
    const char c = text[p];
    if (braceReferences && c == '{') {
      const size_t close = text.find('}', p + 1);
      // Finds a brace opened before this one closes: in "{a {b}" the first brace is written as
      // text and the second starts the reference. Empty braces and long spans stay text too, so a
      // stray brace does not turn a whole passage bold.
      const size_t again = text.find('{', p + 1);
      if (close != std::string_view::npos && close > p + 1 && close - p <= 120 &&
          (again == std::string_view::npos || again > close)) {
        out += "<b>";
        for (size_t k = p + 1; k < close; ++k) Escape(&out, text[k]);
        out += "</b>";
        p = close;
        continue;
      }
    }
    Escape(&out, c);
  }
  return out;
}

// Measures lines with text right below them. A paragraph's last line, a table line or one before a
// list mark can stop anywhere, and would pull the figure down.
int FillWidth(const std::vector<std::string>& sample) {
  std::vector<int> ends;
  for (const std::string& t : sample) {
    std::vector<Line> lines = SplitLines(t);
    for (size_t k = 0; k + 1 < lines.size(); ++k) {
      if (!lines[k].blank && !lines[k + 1].blank && !Columnar(lines[k].text) &&
          MarkerLength(lines[k + 1].text) == 0) {
        ends.push_back(lines[k].end);
      }
    }
  }
  if (ends.size() < 20) return 0;
  std::sort(ends.begin(), ends.end());
  // With 20 ends the index is 19, the longest line; with 100 it is 95, which passes over the four
  // longest so that a few overlong lines do not set the width.
  const int width = ends[ends.size() * 95 / 100];
  // Wrapped text ends most of its lines near the width; lines that end
  // wherever they like were broken by hand, and keep their breaks.
  const auto near = ends.end() - std::lower_bound(ends.begin(), ends.end(), width - 15);
  // For a width of 72, near counts the ends at column 57 or later, and at least half must be
  // there.
  return near * 2 >= static_cast<std::ptrdiff_t>(ends.size()) ? width : 0;
}

std::string Reflow(std::string_view text, std::string_view headword, const ReflowOptions& options) {
  std::vector<Line> lines = SplitLines(text);
  size_t first = 0;
  while (first < lines.size() && lines[first].blank) ++first;
  if (first < lines.size() && RepeatsHeadword(lines[first].text, headword)) ++first;

  // Paragraphs as plain text, then the references and escapes.
  std::vector<std::string> paragraphs;
  // One flag for each paragraph; the two vectors are pushed together, since the output loop reads
  // both by the same index.
  std::vector<bool> preformatted;
  size_t k = first;
  while (k < lines.size()) {
    if (lines[k].blank) {
      ++k;
      continue;
    }
    size_t blockEnd = k;
    int columnar = 0;
    while (blockEnd < lines.size() && !lines[blockEnd].blank) {
      columnar += Columnar(lines[blockEnd].text);
      ++blockEnd;
    }
    // A single columnar line can be prose with a wide gap in it, so it takes two to make the block
    // a table.
    if (columnar >= 2) {
      // A table: its lines stay lines, the indentation beyond the block's
      // and the gaps between columns kept with no-break spaces.
      int least = lines[k].indent;
      for (size_t j = k; j < blockEnd; ++j) least = std::min(least, lines[j].indent);
      for (size_t j = k; j < blockEnd; ++j) {
        std::string p;
        for (int s = least; s < lines[j].indent; ++s) p += "\xC2\xA0";
        std::string_view t = lines[j].text;
        for (size_t c = 0; c < t.size(); ++c) {
          // Only the last space of a run stays plain: "a   b" becomes two no-break spaces and a
          // space, which keeps the gap's width and still lets the line break there.
          if (t[c] == ' ' && c + 1 < t.size() && t[c + 1] == ' ') {
            p += "\xC2\xA0";
          } else if (t[c] == '\t') {
            p += "\xC2\xA0\xC2\xA0 ";
          } else {
            p += t[c];
          }
        }
        paragraphs.push_back(std::move(p));
        preformatted.push_back(true);
      }
      k = blockEnd;
      continue;
    }
    while (k < blockEnd) {
      // One paragraph from line k.
      std::string p(lines[k].text);
      const int firstIndent = lines[k].indent;
      // For "1. word" at indent 2 the mark takes 3 columns, so hanging is 5, where the item's text
      // starts.
      const int hanging = firstIndent + Columns(lines[k].text.substr(0, MarkerLength(lines[k].text)));
      int continuation = -1;  // the indent of its second line, once known
      int lastEnd = lines[k].end;
      size_t j = k + 1;
      for (; j < blockEnd; ++j) {
        const Line& l = lines[j];
        if (MarkerLength(l.text) > 0) break;
        if (continuation < 0) {
          // The second line: deeper than a hanging indent is a line of
          // its own when the next one steps back out again; otherwise it
          // sets the paragraph's hanging indent.
          if (l.indent > std::max(hanging, firstIndent) && j + 1 < blockEnd &&
              lines[j + 1].indent < l.indent) {
            break;
          }
          // A first line indented a little is a paragraph's indent; one far
          // out to the right (a page number, an attribution's end) is not.
          if (l.indent + 8 < firstIndent) break;
        } else if (l.indent != continuation) {
          break;
        }
        // Where the line's first word would have ended on the line before. With a width of 72, a
        // line ending at 60 and a five-letter word give 66, under 70: the word would have fitted,
        // so the break was meant. Ending at 66 gives 72, and the lines are joined. Without a width
        // each line stays a paragraph.
        const int wanted = lastEnd + 1 + Columns(FirstWord(l.text));
        if (options.fillWidth > 0 ? wanted < options.fillWidth - 2 : true) break;
        if (continuation < 0) continuation = l.indent;
        // A word broken at its hyphen is joined whole.
        const bool hyphen = p.size() >= 2 && p.back() == '-' &&
                            std::isalpha(static_cast<unsigned char>(p[p.size() - 2])) &&
                            std::isalpha(static_cast<unsigned char>(l.text[0]));
        // The hyphen itself is kept: "yes-or-" and "no" give "yes-or-no", while "1990-" and "2000"
        // get a space.
        if (!hyphen) p += ' ';
        p += l.text;
        // The end in the source and not the length of p, because the next line is tested against
        // the line it was wrapped from.
        lastEnd = l.end;
      }
      paragraphs.push_back(std::move(p));
      preformatted.push_back(false);
      // j is at least k + 1, so the loop moves on even when nothing was joined.
      k = j;
    }
  }
  std::string out;
  for (size_t n = 0; n < paragraphs.size(); ++n) {
    if (n > 0) out += "<br>";
    std::string& p = paragraphs[n];
    if (!preformatted[n]) {
      // Runs of spaces are one, as the page shows them.
      std::string collapsed;
      for (char c : p) {
        if (c == '\t') c = ' ';
        if (c == ' ' && !collapsed.empty() && collapsed.back() == ' ') continue;
        collapsed += c;
      }
      p = std::move(collapsed);
    }
    // Done after joining, so that a reference wrapped between its braces is whole by now.
    out += ReferencesToMarkup(p, options.braceReferences);
  }
  return out;
}

namespace {

// Text gathered into one batch of the queue's threads, and its texts at most.
constexpr size_t kReflowBatchBytes = 64 * 1024;
constexpr size_t kReflowBatchTexts = 256;
// Batches queued or being reflowed, for each thread.
constexpr size_t kReflowBatchesPerThread = 3;

}  // namespace

// Starts no thread: Flush does, once the width is known. A count below 1 becomes 1, which means
// reflowing on the caller's thread.
ReflowQueue::ReflowQueue(bool braceReferences, Emit emit, int threads)
    : emit_(std::move(emit)), threadCount_(std::max(threads, 1)) {
  options_.braceReferences = braceReferences;
}

ReflowQueue::~ReflowQueue() {
  {
    // Set under the mutex so that a worker about to sleep cannot miss it. A worker finishes the
    // batch it has and leaves; batches not yet taken are dropped.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  work_.notify_all();
  for (std::thread& t : threads_) t.join();
}

bool ReflowQueue::Add(int32_t k, std::string text, std::string headword) {
  if (!ok_) return false;
  if (widthKnown_) {
    if (threads_.empty()) {
      ok_ = emit_(k, Reflow(text, headword, options_));
    } else {
      Queue({k, std::move(text), std::move(headword)});
    }
    return ok_;
  }
  held_.push_back({k, std::move(text), std::move(headword)});
  // The text that fills the sample runs Flush, so this one call can take much longer than the
  // others.
  return held_.size() < kFillSample || Flush();
}

bool ReflowQueue::Flush() {
  std::vector<std::string> sample;
  sample.reserve(held_.size());
  for (const Held& h : held_) sample.push_back(h.text);
  // Must come before the threads start: they read options_ without the lock.
  options_.fillWidth = FillWidth(sample);
  widthKnown_ = true;
  if (threadCount_ > 1) {
    // Fewer threads than asked for, or none, when the system will not start more.
    try {
      for (int t = 0; t < threadCount_; ++t) threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
    }
  }
  for (Held& h : held_) {
    if (!ok_) break;
    if (threads_.empty()) {
      ok_ = emit_(h.k, Reflow(h.text, h.headword, options_));
    } else {
      Queue(std::move(h));
    }
  }
  // The swap frees the sample's memory, which clear() would keep as capacity.
  std::vector<Held>().swap(held_);
  return ok_;
}

bool ReflowQueue::Finish() {
  // Fewer texts than the sample came, or none. Flush sets widthKnown_, so the inner call goes past
  // this line.
  if (!widthKnown_) return Flush() && Finish();
  if (ok_ && !threads_.empty()) {
    Submit();
    EmitDone(true);
  }
  return ok_;
}

void ReflowQueue::Queue(Held held) {
  open_.bytes += held.text.size();
  open_.held.push_back(std::move(held));
  if (open_.bytes >= kReflowBatchBytes || open_.held.size() >= kReflowBatchTexts) Submit();
  EmitDone(false);
  // Holds the caller back when workers lag: with 4 threads it waits at 12 batches. It waits for
  // the front one, since a later batch cannot be emitted first.
  while (ok_ && batches_.size() >= kReflowBatchesPerThread * threads_.size()) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return batches_.front().done; });
    // EmitDone locks the same mutex, which is not recursive, so holding it here would deadlock.
    lock.unlock();
    EmitDone(false);
  }
}

void ReflowQueue::Submit() {
  if (open_.held.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Adding at the end of a deque leaves its elements in place, so the pointers workers hold stay
    // good.
    batches_.push_back(std::move(open_));
  }
  work_.notify_one();
  // A fresh Batch also resets bytes, which a move leaves at its old count.
  open_ = Batch();
}

void ReflowQueue::EmitDone(bool wait) {
  while (ok_ && !batches_.empty()) {
    Batch& batch = batches_.front();
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (wait) done_.wait(lock, [&] { return batch.done; });
      // Stops at the first unfinished batch even if later ones are done, which keeps the order of
      // Add.
      if (!batch.done) return;
    }
    // Brings a worker's exception to the caller's thread. Once done was seen under the lock, the
    // worker no longer touches the batch.
    if (batch.failure) std::rethrow_exception(batch.failure);
    // Runs without the lock, so a slow emit does not keep workers from taking batches.
    for (size_t i = 0; i < batch.held.size() && ok_; ++i) {
      ok_ = emit_(batch.held[i].k, std::move(batch.markup[i]));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    batches_.pop_front();
    // Popping shifts the indexes down by one, so both change under one lock: with started_ at 3,
    // the next free batch moves from index 3 to 2.
    --started_;
  }
}

void ReflowQueue::Work() {
  for (;;) {
    Batch* batch;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_.wait(lock, [&] { return stop_ || started_ < batches_.size(); });
      if (stop_) return;
      // The pointer is used outside the lock; the batch stays in the deque until done is set.
      batch = &batches_[started_++];
    }
    std::exception_ptr failure;
    // An exception that left the thread's function would end the program.
    try {
      batch->markup.reserve(batch->held.size());
      for (const Held& h : batch->held) batch->markup.push_back(Reflow(h.text, h.headword, options_));
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      batch->failure = failure;
      // Set last and under the mutex, so a caller that sees it also sees the finished markup.
      batch->done = true;
    }
    // One is enough, as only the caller's thread waits on done_.
    done_.notify_one();
  }
}

std::string LinksToBold(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::vector<bool> anchors;  // open <a>: whether it was a link to a word
  auto lower = [](std::string_view s) {
    std::string l;
    for (char c : s) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l;
  };
  for (size_t p = 0; p < html.size();) {
    if (html[p] != '<') {
      out += html[p++];
      continue;
    }
    const size_t gt = html.find('>', p);
    // A "<" that is never closed is no tag, so the rest is copied as it stands.
    if (gt == std::string_view::npos) {
      out.append(html.substr(p));
      break;
    }
    // Lowered for the comparisons alone; tags that stay are copied from html with their case kept.
    const std::string tag = lower(html.substr(p + 1, gt - p - 1));
    if (tag == "kref" || tag.rfind("kref ", 0) == 0) {
      out += "<b>";
    } else if (tag == "/kref") {
      out += "</b>";
    } else if (tag.rfind("a ", 0) == 0) {
      const bool word = tag.find("bword://") != std::string::npos;
      anchors.push_back(word);
      if (word) {
        out += "<b>";
      } else {
        out.append(html.substr(p, gt + 1 - p));
      }
    } else if (tag == "/a" && !anchors.empty()) {
      // The closing tag does not say what it closes, so the stack decides between </b> and </a>.
      out += anchors.back() ? "</b>" : "</a>";
      anchors.pop_back();
    } else {
      out.append(html.substr(p, gt + 1 - p));
    }
    p = gt + 1;
  }
  return out;
}

}  // namespace qvx
