#pragma once
// The open dictionary as every page sees it. One implementation reads the
// compressed file (FileDictionary); the rest of the program holds only this
// interface. Operations are listed in their slot order.

#include <cstdint>

#include "platform/win/message.h"

class Dictionary {
 public:
  virtual ~Dictionary() = default;

  // Prepares the decompressor and the two headword caches. 0 on success; a
  // negative code when the dictionary cannot be read (see FileDictionary).
  virtual int Open() = 0;
  // Releases what Open made. Always 0.
  virtual int Close() = 0;

  virtual int32_t GetId() = 0;
  virtual int32_t GetCount() = 0;
  // The 50-byte name field, 8-bit, NUL-terminated.
  virtual const char* GetName() = 0;
  // The path the dictionary was opened from.
  virtual const char16_t* GetPath() = 0;

  // Header strings 3, 4, 5, 6, 1, 2: NUL-terminated, owned by the dictionary.
  virtual const char* GetTitle() = 0;
  virtual const char* GetRightsNotice() = 0;
  virtual const char* GetHeaderString5() = 0;
  virtual const char* GetAboutText() = 0;
  virtual const char* GetHeaderString1() = 0;
  virtual const char* GetHeaderString2() = 0;

  // Raw UTF-8 headword with its markup; valid until the next headword block
  // load. A bad index gives the empty string.
  virtual const char* GetHeadword(int32_t index) = 0;
  // Headword as plain UTF-16 text (at most 199 units) in a process-wide
  // buffer, valid until the next call on any dictionary.
  virtual const char16_t* GetHeadwordText(int32_t index) = 0;
  // Streams the entry's HTML page into an HTML control. 0, or -1 for a bad
  // index or while another page is being built.
  virtual int ShowDefinition(HWND htmlControl, int32_t index, uint32_t flags) = 0;
  // Definition as plain UTF-8 text (at most 19,999 bytes) in a process-wide
  // buffer, valid until the next call on any dictionary.
  virtual const char* GetDefinitionText(int32_t index) = 0;
};
