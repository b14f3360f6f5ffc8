#include "tools/qvx/pattern.h"

#include "tools/qvx/headword_keys.h"

namespace qvx {
namespace {

// The end of the set starting at p (just after its '['): the index of its ']',
// or npos when it has none. A ']' first in the set (after any '!' or '^') is
// one of its members.
size_t SetEnd(std::u16string_view p, size_t at) {
  size_t k = at;
  if (k < p.size() && (p[k] == u'!' || p[k] == u'^')) ++k;
  if (k < p.size() && p[k] == u']') ++k;
  for (; k < p.size(); ++k) {
    if (p[k] == u'\\') {
      ++k;
    } else if (p[k] == u']') {
      return k;
    }
  }
  return std::u16string_view::npos;
}

bool InSet(std::u16string_view set, char16_t c) {
  bool negate = false;
  size_t k = 0;
  if (k < set.size() && (set[k] == u'!' || set[k] == u'^')) {
    negate = true;
    ++k;
  }
  bool in = false;
  while (k < set.size()) {
    char16_t lo = set[k];
    if (lo == u'\\' && k + 1 < set.size()) lo = set[++k];
    ++k;
    char16_t hi = lo;
    if (k + 1 < set.size() && set[k] == u'-') {
      hi = set[k + 1];
      if (hi == u'\\' && k + 2 < set.size()) {
        hi = set[k + 2];
        ++k;
      }
      k += 2;
    }
    if (c >= lo && c <= hi) in = true;
  }
  return in != negate;
}

}  // namespace

bool HasWildcards(std::u16string_view t) {
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k] == u'\\') {
      ++k;
    } else if (t[k] == u'*' || t[k] == u'?') {
      return true;
    } else if (t[k] == u'[' && SetEnd(t, k + 1) != std::u16string_view::npos) {
      return true;
    }
  }
  return false;
}

std::u16string Unescape(std::u16string_view t) {
  std::u16string out;
  for (size_t k = 0; k < t.size(); ++k) {
    if (t[k] == u'\\' && k + 1 < t.size()) ++k;
    out += t[k];
  }
  return out;
}

bool MatchPattern(std::u16string_view p, std::u16string_view s) {
  // Iterative matching with one remembered star: linear in practice, and
  // never more than |p| * |s| steps.
  size_t pi = 0, si = 0;
  size_t starP = std::u16string_view::npos, starS = 0;
  while (si < s.size()) {
    bool step = false;
    if (pi < p.size()) {
      const char16_t c = p[pi];
      if (c == u'*') {
        starP = ++pi;
        starS = si;
        continue;
      }
      if (c == u'?') {
        step = true;
        ++pi;
      } else if (c == u'[' && SetEnd(p, pi + 1) != std::u16string_view::npos) {
        const size_t end = SetEnd(p, pi + 1);
        if (InSet(p.substr(pi + 1, end - pi - 1), s[si])) {
          step = true;
          pi = end + 1;
        }
      } else {
        char16_t want = c;
        size_t next = pi + 1;
        if (c == u'\\' && pi + 1 < p.size()) {
          want = p[pi + 1];
          next = pi + 2;
        }
        if (want == s[si]) {
          step = true;
          pi = next;
        }
      }
    }
    if (step) {
      ++si;
    } else if (starP != std::u16string_view::npos) {
      pi = starP;
      si = ++starS;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

std::vector<int32_t> MatchRecords(const HeadwordKeys& keys, std::u16string_view pattern) {
  const std::u16string folded = FoldKey(pattern);
  // The literal text before the first wildcard narrows the records to a range.
  std::u16string prefix;
  for (size_t k = 0; k < folded.size(); ++k) {
    const char16_t c = folded[k];
    if (c == u'*' || c == u'?' || c == u'[') break;
    if (c == u'\\') {
      if (++k >= folded.size()) break;
    }
    prefix += folded[k];
  }
  std::vector<int32_t> out;
  int32_t from = keys.LowerBound(prefix);
  const int32_t to = keys.PrefixEnd(from, prefix);
  for (int32_t k = from; k < to; ++k) {
    if (MatchPattern(folded, keys.Key(k))) out.push_back(k);
  }
  return out;
}

}  // namespace qvx
