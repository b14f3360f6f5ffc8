#pragma once
// Test support: a dictionary that serves a list of headword texts from
// memory and counts how often one is read; every other text is empty.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/engine/dictionary.h"

class FakeDictionary : public Dictionary {
 public:
  explicit FakeDictionary(std::vector<std::u16string> words) : words_(std::move(words)) {}
  int Open() override { return 0; }
  int Close() override { return 0; }
  int32_t GetId() override { return 0; }
  int32_t GetCount() override { return static_cast<int32_t>(words_.size()); }
  const char* GetName() override { return ""; }
  const char16_t* GetPath() override { return u""; }
  const char* GetTitle() override { return ""; }
  const char* GetRightsNotice() override { return ""; }
  const char* GetHeaderString5() override { return ""; }
  const char* GetAboutText() override { return ""; }
  const char* GetHeaderString1() override { return ""; }
  const char* GetHeaderString2() override { return ""; }
  const char* GetHeadword(int32_t) override { return ""; }
  // Like the real reader: one shared buffer, overwritten by every call; an
  // index outside the list reads as empty.
  const char16_t* GetHeadwordText(int32_t index) override {
    ++reads;
    buffer_ = index >= 0 && index < GetCount() ? words_[static_cast<size_t>(index)]
                                               : std::u16string();
    return buffer_.c_str();
  }
  int ShowDefinition(HWND, int32_t, uint32_t) override { return -1; }
  const char* GetDefinitionText(int32_t) override { return ""; }

  int reads = 0;  // GetHeadwordText calls

 private:
  std::vector<std::u16string> words_;
  std::u16string buffer_;
};
