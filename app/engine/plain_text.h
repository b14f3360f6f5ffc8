#pragma once
// The plain text of a stored headword or definition: the one walk over the
// markup of dictionary_format.h that every plain-text reader shares. Tags are
// skipped by their fixed lengths, never by looking for '>':
//
//   construct                      headword        definition
//   "<f" font tag, 15 bytes        nothing         nothing
//   "</f" closing font tag, 7      nothing         nothing
//   "<br", 4 bytes                 (other tag)     CR LF
//   "<b" "<i" "<u", 3 bytes        (other tag)     nothing
//   "</b" "</i" "</u", 4 bytes     (other tag)     nothing
//   other '<': 5 bytes, then 6     "(" then ")"    "(" then ")"
//   '&' up to the next ';'         copied          "_"
//   any other byte                 copied          copied

#include <cstddef>

enum class MarkupKind { kHeadword, kDefinition };

// Writes the plain text of text[0..length) into out, at most limit bytes, and
// returns the number written (no NUL is added). A skip never reads past
// text[length - 1]. *stopped is set when the limit ended the walk before the
// end of the text (a CR LF that would not fit whole counts too); the caller
// then cuts the result on a sequence boundary. REQUIRES: limit >= 0.
int StripMarkup(const char* text, size_t length, MarkupKind kind, char* out, int limit,
                bool* stopped);
