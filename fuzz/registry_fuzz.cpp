// Registry text: parsed for a few keys, among them the first key line the
// text names, whose values are then queried into buffers of several sizes.

#include <string>

#include "app/engine/locator.h"
#include "app/engine/storage_values.h"
#include "fuzz/fuzz_support.h"
#include "platform/sys/registry.h"

namespace {

void Query(const RegistryKey& key, std::u16string_view name) {
  std::u16string whole;
  const bool present = key.QueryString(name, &whole);
  for (size_t capacity : {1, 2, 8, 260}) {
    char16_t buffer[260 + 4];
    for (char16_t& u : buffer) u = 0x5A5A;
    const RegistryResult r = key.QueryString(name, buffer, capacity);
    FUZZ_CHECK(buffer[capacity] == 0x5A5A);
    size_t n = 0;
    while (n < capacity && buffer[n] != 0) ++n;
    FUZZ_CHECK(n < capacity);
    FUZZ_CHECK((r == RegistryResult::kMissing) == !present);
    if (r == RegistryResult::kOk) FUZZ_CHECK(whole == std::u16string(buffer));
    if (r != RegistryResult::kOk) FUZZ_CHECK(buffer[0] == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::u16string> keys = {u"VEzaz\\Attachments", u"", u"\\", u"a"};
  // The key of the first "[HKEY_LOCAL_MACHINE\...]" line, so that its values
  // are reached.
  const size_t open = text.find("[HKEY_LOCAL_MACHINE\\");
  if (open != std::string_view::npos) {
    const size_t close = text.find(']', open);
    if (close != std::string_view::npos) {
      keys.push_back(FromUtf8(text.substr(open + 20, close - open - 20)));
    }
  }
  std::vector<std::u16string> names = {u"TopDir", u"", u"a"};
  const size_t quote = text.find('"');
  if (quote != std::string_view::npos) {
    const size_t end = text.find('"', quote + 1);
    if (end != std::string_view::npos) names.push_back(FromUtf8(text.substr(quote + 1, end - quote - 1)));
  }
  for (const std::u16string& k : keys) {
    std::unique_ptr<RegistryKey> key = RegistryKey::OpenInText(text, RegistryRoot::kLocalMachine, k);
    if (!key) continue;
    for (const std::u16string& n : names) Query(*key, n);
  }

  // The same text as the registry file.
  fuzz::MemoryFiles fs;
  fs.files[kRegistryFilePath].assign(data, data + size);
  std::unique_ptr<RegistryKey> fromFile =
      RegistryKey::OpenForReading(RegistryRoot::kLocalMachine, keys.back());
  std::unique_ptr<RegistryKey> fromText =
      RegistryKey::OpenInText(text, RegistryRoot::kLocalMachine, keys.back());
  FUZZ_CHECK((fromFile != nullptr) == (fromText != nullptr));

  // The data folder taken from the file: never more than a path holds, never
  // a way out of the folder tree.
  InitStoragePaths();
  for (const std::u16string* path : {&topDir, &installFolder, &wordListPath, &historyPath}) {
    FUZZ_CHECK(path->size() < static_cast<size_t>(kPathUnits));
    FUZZ_CHECK(path->find(u"..") == std::u16string::npos);
    FUZZ_CHECK(path->find(u'/') == std::u16string::npos);
  }
  FUZZ_CHECK(!topDir.empty() && topDir[0] == u'\\');
  ReleaseStoragePaths();
  return 0;
}
