/*
 * Walks the stored text once, copying plain bytes and replacing or skipping markup. The limit is
 * checked before each step, and a flag remembers which bracket comes next.
 */
#include "app/engine/plain_text.h"

int StripMarkup(const char* t, size_t length, MarkupKind kind, char* out, int limit,
                bool* stopped) {
  const bool definition = kind == MarkupKind::kDefinition;
  // Looking ahead past the end gives NUL, which matches no tag.
  auto at = [&](size_t k) { return k < length ? t[k] : '\0'; };
  *stopped = false;
  int c = 0;
  size_t p = 0;
  bool inside = false;
  while (p < length) {
    if (c >= limit) {
      *stopped = true;
      break;
    }
    const char c1 = at(p + 1);
    const char c2 = at(p + 2);
    if (t[p] == '<') {
      if (c1 == 'f') {
        p += 15;
      } else if (c1 == '/' && c2 == 'f') {
        p += 7;
      } else if (definition && c1 == 'b' && c2 == 'r') {
        if (c + 2 > limit) {
          *stopped = true;
          break;
        }
        out[c++] = '\r';
        out[c++] = '\n';
        p += 4;
      } else if (definition && (c1 == 'b' || c1 == 'i' || c1 == 'u')) {
        // The br test above has to come first, because that tag starts with b too.
        p += 3;
      } else if (definition && c1 == '/' && (c2 == 'b' || c2 == 'i' || c2 == 'u')) {
        p += 4;
      } else {
        out[c++] = inside ? ')' : '(';
        p += inside ? 6 : 5;
        inside = !inside;
      }
    } else if (definition && t[p] == '&') {
      out[c++] = '_';
      while (p < length && t[p] != ';') ++p;
      // Without a closing semicolon the rest of the text is consumed and only the underscore is
      // written.
      if (p < length) ++p;
    } else {
      out[c++] = t[p++];
    }
  }
  return c;
}
