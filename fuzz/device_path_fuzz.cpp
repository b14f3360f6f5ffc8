// Device paths: split into elements, and resolved in a device folder that
// holds one file, beside a file outside it that no path may reach. The input
// is the path's UTF-16LE units.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/fuzz_support.h"
#include "platform/sys/device_file_system.h"

namespace {

// Removes the temporary folder when the process ends.
struct Remover {
  std::string base;
  ~Remover() {
    std::error_code ec;
    if (!base.empty()) std::filesystem::remove_all(base, ec);
  }
};

// <tmp>/outside.txt and <tmp>/device/Inside.txt, made once per process.
const std::string& DeviceFolder() {
  static Remover remover;
  static const std::string folder = [] {
    char pattern[] = "/tmp/fuzz_device_XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) fuzz::Broken("cannot make a temporary folder");
    const std::string base(made);
    remover.base = base;
    std::filesystem::create_directories(base + "/device/Sub");
    std::ofstream(base + "/outside.txt") << "OUTSIDE";
    std::ofstream(base + "/device/Inside.txt") << "INSIDE";
    std::ofstream(base + "/device/Sub/deep.txt") << "INSIDE";
    return base + "/device";
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string path;
  for (size_t k = 0; k + 1 < size; k += 2) path += static_cast<char16_t>(data[k] | data[k + 1] << 8);

  std::vector<std::string> elements;
  const bool split = DeviceFileSystem::SplitPath(path, &elements);
  if (split) {
    for (const std::string& e : elements) {
      FUZZ_CHECK(!e.empty() && e != "." && e != "..");
      for (unsigned char c : e) FUZZ_CHECK(c >= 0x20 && c != '/' && c != '\\' && c != ':');
    }
  }

  static DeviceFileSystem device(DeviceFolder());
  FUZZ_CHECK(device.IsUsable());
  const bool exists = device.Exists(path);
  FUZZ_CHECK(!exists || split);
  if (std::unique_ptr<ReadFile> file = device.OpenRead(path)) {
    FUZZ_CHECK(split);
    char bytes[16] = {};
    FUZZ_CHECK(ReadFully(*file, bytes, sizeof bytes - 1) == 6);
    FUZZ_CHECK(std::string(bytes) == "INSIDE");
  }
  return 0;
}
