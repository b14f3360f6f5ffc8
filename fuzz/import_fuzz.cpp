// The importers: a dictd database or a StarDict dictionary, its files made
// from the input, each plain or gzip, the data also as dictzip. An import
// that succeeds must write a file that passes the integrity check; one that
// fails must leave the previous output as it was and no temporary behind.
//
// Input: a mode byte, a chunk byte, then the files separated by "\n--\n"
// (dictd: index, data; StarDict: .ifo, .idx, .dict). Mode bits:
//   0  StarDict (else dictd)
//   1  the data gzip          2  the data dictzip, chunks of 16 + chunk byte
//   3  the index gzip         4  the .ifo gzip (StarDict)
//   5  bytes after the gzip members
//   6  an output file is there before the import

#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "tools/qvx/check.h"
#include "tools/qvx/import_formats.h"
#include "tools/qvx/testing/dictzip_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxInput = 1 << 16;
constexpr std::string_view kSeparator = "\n--\n";
constexpr char kPrevious[] = "previous output";

// One folder for the whole run, emptied before every input and removed at
// the end.
class RunFolder {
 public:
  RunFolder() {
    char name[] = "/tmp/fuzz_import_XXXXXX";
    const char* made = mkdtemp(name);
    if (made == nullptr) fuzz::Broken("cannot make a folder");
    path_ = made;
  }
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const fs::path& Folder() {
  static const RunFolder folder;
  return folder.path();
}

std::string Gzip(std::string_view text, int flags) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, static_cast<uLong>(text.size())) + 16, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  if (flags & 32) out += std::string("\0\0junk", 6);
  return out;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > kMaxInput) return 0;
  const int mode = data[0];
  const size_t chunk = 16 + data[1];
  const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::vector<std::string_view> parts;
  for (size_t at = 0;;) {
    const size_t next = rest.find(kSeparator, at);
    parts.push_back(rest.substr(at, next == std::string_view::npos ? next : next - at));
    if (next == std::string_view::npos) break;
    at = next + kSeparator.size();
  }
  const bool stardict = mode & 1;
  parts.resize(stardict ? 3 : 2);
  const std::string_view index = parts[stardict ? 1 : 0];
  const std::string_view dict = parts[stardict ? 2 : 1];

  const fs::path& folder = Folder();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) fs::remove(e.path(), ec);
  auto asData = [&] {
    if (mode & 4) return MakeDictzip(dict, chunk) + (mode & 32 ? "junk" : "");
    if (mode & 2) return Gzip(dict, mode);
    return std::string(dict);
  };
  const bool indexGzip = mode & 8;
  const std::string indexBytes = indexGzip ? Gzip(index, mode) : std::string(index);
  const fs::path out = folder / "out.qvx";
  if (mode & 64) Write(out, kPrevious);

  int code;
  if (stardict) {
    const std::string ifo(parts[0]);
    Write(folder / "d.ifo", mode & 16 ? Gzip(ifo, mode) : ifo);
    Write(folder / (indexGzip ? "d.idx.gz" : "d.idx"), indexBytes);
    Write(folder / (mode & 6 ? "d.dict.dz" : "d.dict"), asData());
    code = qvx::ImportStardict((folder / "d.ifo").string(), out.string());
  } else {
    Write(folder / "d.index", indexBytes);
    Write(folder / "d.dict", asData());
    code = qvx::ImportDictd((folder / "d.index").string(), (folder / "d.dict").string(),
                            out.string());
  }

  FUZZ_CHECK(code == 0 || code == 1);
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    // Only the inputs and the output: no temporary left behind.
    const std::string name = e.path().filename().string();
    FUZZ_CHECK(name.rfind("d.", 0) == 0 || name == "out.qvx");
  }
  if (code == 0) {
    const std::string bytes = Read(out);
    qvx::CheckSummary summary;
    const std::string problem =
        qvx::CheckDictionary(std::vector<uint8_t>(bytes.begin(), bytes.end()), &summary);
    if (!problem.empty()) std::fprintf(stderr, "check: %s\n", problem.c_str());
    FUZZ_CHECK(problem.empty());
    FUZZ_CHECK(summary.count >= 1);
  } else if (mode & 64) {
    FUZZ_CHECK(Read(out) == kPrevious);
  } else {
    FUZZ_CHECK(!fs::exists(out));
  }
  return 0;
}
