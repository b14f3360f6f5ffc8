/*
 * Collects decimal character references from the text after each line's first tab. ScanSourceFile
 * loads the file, ScanDefinitionReferences splits it into lines, and ScanLine adds codes to the
 * caller's set, so repeats collapse and several sources can share one set.
 */
#include "tools/prpics/reference_scan.h"

#include <fstream>
#include <sstream>

namespace {

void ScanLine(const std::string& line, std::set<uint32_t>& codes) {
  if (line.empty() || line[0] == '#') return;
  size_t tab = line.find('\t');
  if (tab == std::string::npos) return;
  // Resuming at p + 1 lets a malformed start be passed over: "&#&#65;" still yields 65.
  for (size_t p = line.find("&#", tab); p != std::string::npos; p = line.find("&#", p + 1)) {
    size_t q = p + 2;
    uint32_t code = 0;
    // Seven digits reach at most 9999999, which fits; an eighth digit then fails the ';' test.
    while (q < line.size() && q - (p + 2) < 7 && line[q] >= '0' && line[q] <= '9') {
      code = code * 10 + static_cast<uint32_t>(line[q] - '0');
      ++q;
    }
    if (q > p + 2 && q < line.size() && line[q] == ';') codes.insert(code);
  }
}

}  // namespace

void ScanDefinitionReferences(const std::string& text, std::set<uint32_t>& codes) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ScanLine(line, codes);
  }
}

int ScanSourceFile(const std::string& path, std::set<uint32_t>& codes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return -1;
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return -1;
  ScanDefinitionReferences(all.str(), codes);
  return 0;
}
