// include_graph_check ROOT MODEL_SOURCES: checks the include graph of the
// tree at ROOT (rules in include_graph.h). MODEL_SOURCES lists the sources
// of the engine and word-list model libraries, one a line, each absolute or
// relative to the folder named by the last "dir FOLDER" line before it.
// Prints one line per violation and exits 1 when there is any; 0 and a
// summary line otherwise; 2 on a usage or reading error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/structure/include_graph.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: include_graph_check ROOT MODEL_SOURCES\n");
    return 2;
  }
  fs::path root = fs::absolute(argv[1]).lexically_normal();
  if (!root.has_filename()) root = root.parent_path();  // "/tree/" -> "/tree"
  std::ifstream list(argv[2]);
  if (!list) {
    std::fprintf(stderr, "include_graph_check: cannot read %s\n", argv[2]);
    return 2;
  }
  std::vector<std::string> model;
  fs::path base = root;
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty()) continue;
    if (line.rfind("dir ", 0) == 0) {
      base = fs::path(line.substr(4));
      continue;
    }
    fs::path source = fs::path(line).is_absolute() ? fs::path(line) : base / line;
    const std::string relative = source.lexically_normal().lexically_relative(root).generic_string();
    if (!relative.empty() && relative.rfind("..", 0) != 0) model.push_back(relative);
  }
  if (model.empty()) {
    std::fprintf(stderr, "include_graph_check: no model sources in %s\n", argv[2]);
    return 2;
  }

  const std::vector<structure::Violation> found = structure::CheckIncludeGraph(root.string(), model);
  for (const structure::Violation& v : found) {
    std::printf("%s:%d: includes %s: %s\n", v.file.c_str(), v.line, v.included.c_str(),
                v.rule.c_str());
  }
  if (!found.empty()) {
    std::printf("%zu include(s) break the allowed directions\n", found.size());
    return 1;
  }
  std::printf("include graph: every include follows the allowed directions (%zu model sources)\n",
              model.size());
  return 0;
}
