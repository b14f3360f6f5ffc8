#include "tests/structure/include_graph.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace structure {
namespace {

const char* const kTopFolders[] = {"app", "platform", "hosts", "tools",
                                   "tests", "bench", "fuzz", "data"};
const char* const kSourceExtensions[] = {".h", ".hpp", ".cpp", ".cc", ".c", ".inc"};

// Stands for any GoogleTest or GoogleMock header.
const std::string kGoogleTest = "<gtest>";

std::vector<std::string> Parts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string Top(const std::string& path) {
  const size_t slash = path.find('/');
  return path.substr(0, slash);
}

// "platform/gfx" for "platform/gfx/dc.h"; the file itself when it sits at
// the top of its folder ("app/main.cpp").
std::string Sub(const std::string& path) {
  const std::vector<std::string> parts = Parts(path);
  if (parts.size() < 2) return path;
  return parts[0] + "/" + parts[1];
}

bool IsTopFolder(const std::string& name) {
  return std::any_of(std::begin(kTopFolders), std::end(kTopFolders),
                     [&](const char* t) { return name == t; });
}

// True when a folder on the path (not the file's own name) is testing/.
bool InTestingFolder(const std::string& path) {
  const std::vector<std::string> parts = Parts(path);
  if (parts.size() < 2) return false;
  return std::find(parts.begin(), parts.end() - 1, "testing") != parts.end() - 1;
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool IsTestFile(const std::string& path) {
  const std::string top = Top(path);
  return top == "tests" || top == "bench" || top == "fuzz" || InTestingFolder(path) ||
         EndsWith(path, "_test.cpp") || EndsWith(path, "_test.h");
}

bool IsSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return std::any_of(std::begin(kSourceExtensions), std::end(kSourceExtensions),
                     [&](const char* e) { return ext == e; });
}

// Rules 1 to 5 for one include; the broken rule in words, or empty.
std::string DirectRule(const std::string& file, const std::string& target) {
  const std::string from = Top(file);
  const std::string to = target == kGoogleTest ? "" : Top(target);
  if (target == kGoogleTest || InTestingFolder(target)) {
    if (!IsTestFile(file)) return "test support (testing/ folders, GoogleTest) outside a test";
  }
  if (from == "platform" && to != "platform" && !to.empty()) {
    return "platform/ includes nothing outside platform/";
  }
  if (from == "app") {
    if (to == "tools" || to == "tests" || to == "bench" || to == "fuzz" || to == "data") {
      return "app/ includes nothing from " + to + "/";
    }
    if (to == "hosts" && file != "app/main.cpp") return "only app/main.cpp includes hosts/";
  }
  if (from == "hosts" && to == "app") return "a host includes nothing from app/";
  if (from == "tools") {
    const std::string sub = Sub(target);
    if (to == "app" && sub != "app/engine") return "tools/ include from app/ only app/engine";
    if (to == "hosts") return "tools/ include nothing from hosts/";
  }
  return "";
}

// The app's layers, lowest first; a folder's files include from its own
// layer's folder and from the layers below it only. Siblings on one layer
// (the three pages) include nothing of one another. Files at the top of app/
// (main.cpp, the user's device) and folders not listed stand over them all.
const std::map<std::string, int>& AppLayers() {
  static const std::map<std::string, int> kLayers = {
      {"app/engine", 0},   {"app/resources", 0}, {"app/document", 1}, {"app/pages", 2},
      {"app/lookup", 3},   {"app/mywords", 3},   {"app/study", 3},    {"app/shell", 4},
      {"app/shots", 4},
  };
  return kLayers;
}

// Rule 7 for one include within app/; the broken rule in words, or empty.
std::string LayerRule(const std::string& file, const std::string& target) {
  if (Top(file) != "app" || Top(target) != "app") return "";
  const std::string from = Sub(file);
  const std::string to = Sub(target);
  if (from == to) return "";
  const std::map<std::string, int>& layers = AppLayers();
  const auto f = layers.find(from);
  if (f == layers.end()) return "";
  const auto t = layers.find(to);
  if (t == layers.end() || t->second >= f->second) {
    return "within app/: shell -> lookup, mywords, study -> pages -> document -> engine (" + from +
           " includes nothing of " + to + ")";
  }
  return "";
}

// Rule 6: a header the engine and the word-list model must not reach.
bool OutsideTheModel(const std::string& target) {
  const std::string sub = Sub(target);
  if (sub == "platform/win") return target != "platform/win/message.h";
  if (sub == "platform/html") return target != "platform/html/html_messages.h";
  static const std::set<std::string> kForbidden = {
      "platform/gfx", "platform/controls", "platform/device", "platform/fw",
      "platform/host", "app/pages",        "app/shell",       "app/lookup",
      "app/mywords",  "app/study",         "app/shots",       "app/resources",
      "app/main.cpp"};
  return kForbidden.count(sub) != 0;
}

struct Edge {
  int line = 0;
  std::string target;   // root-relative, or kGoogleTest
  std::string written;  // as the #include line has it
};

// The includes of one file that take part, resolved to root-relative paths.
std::vector<Edge> Edges(const fs::path& root, const std::string& file) {
  std::ifstream in(root / file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  std::vector<Edge> edges;
  for (const Include& inc : ParseIncludes(text.str())) {
    const std::vector<std::string> parts = Parts(inc.path);
    if (parts.empty()) continue;
    if (parts[0] == "gtest" || parts[0] == "gmock") {
      edges.push_back({inc.line, kGoogleTest, inc.path});
      continue;
    }
    if (IsTopFolder(parts[0])) {
      const std::string normal = fs::path(inc.path).lexically_normal().generic_string();
      edges.push_back({inc.line, normal, inc.path});
      continue;
    }
    const fs::path beside = (fs::path(file).parent_path() / inc.path).lexically_normal();
    const std::string resolved = beside.generic_string();
    if (!resolved.empty() && IsTopFolder(Top(resolved)) && fs::exists(root / beside)) {
      edges.push_back({inc.line, resolved, inc.path});
    }
  }
  return edges;
}

}  // namespace

std::vector<Include> ParseIncludes(const std::string& text) {
  std::vector<Include> includes;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') continue;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) continue;
    const char close = line[i] == '"' ? '"' : '>';
    const size_t end = line.find(close, i + 1);
    if (end == std::string::npos) continue;
    includes.push_back({line.substr(i + 1, end - i - 1), number});
  }
  return includes;
}

std::vector<Violation> CheckIncludeGraph(const std::string& rootText,
                                         const std::vector<std::string>& modelSources) {
  const fs::path root(rootText);
  std::map<std::string, std::vector<Edge>> graph;  // ordered: a stable report
  for (const char* top : kTopFolders) {
    std::error_code ec;
    if (!fs::is_directory(root / top, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root / top, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (!it->is_regular_file(ec) || !IsSource(it->path())) continue;
      const std::string file = it->path().lexically_relative(root).generic_string();
      graph[file] = Edges(root, file);
    }
  }

  std::vector<Violation> found;
  for (const auto& [file, edges] : graph) {
    for (const Edge& e : edges) {
      std::string rule = DirectRule(file, e.target);
      if (rule.empty()) rule = LayerRule(file, e.target);
      if (!rule.empty()) found.push_back({file, e.line, e.written, rule});
    }
  }

  // Rule 6: every header reachable from the model's sources, each edge
  // reported once, naming the source it was reached from.
  std::set<std::pair<std::string, int>> reported;
  std::set<std::string> seen;
  std::deque<std::pair<std::string, std::string>> queue;  // file, model source
  for (const std::string& source : modelSources) {
    if (seen.insert(source).second) queue.emplace_back(source, source);
  }
  while (!queue.empty()) {
    const auto [file, source] = queue.front();
    queue.pop_front();
    auto it = graph.find(file);
    if (it == graph.end()) continue;
    for (const Edge& e : it->second) {
      if (e.target == kGoogleTest) continue;
      if (OutsideTheModel(e.target)) {
        if (reported.insert({file, e.line}).second) {
          found.push_back({file, e.line, e.written,
                           "the engine and the word-list model use no window, drawing or "
                           "control header (reached from " + source + ")"});
        }
        continue;
      }
      if (seen.insert(e.target).second) queue.emplace_back(e.target, source);
    }
  }

  std::stable_sort(found.begin(), found.end(), [](const Violation& a, const Violation& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
  return found;
}

}  // namespace structure
