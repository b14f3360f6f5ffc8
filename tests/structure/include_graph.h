#pragma once
// The include graph of the source tree, checked against the directions the
// folders may depend in:
//
//   hosts -> app -> platform; tools use app/engine and platform.
//   1. platform/ includes nothing from app/, tools/, hosts/ or the folders
//      that serve the program (tests/, bench/, fuzz/, data/).
//   2. app/ includes nothing from tools/, tests/, bench/, fuzz/ or data/, and
//      from hosts/ only in app/main.cpp, which picks a host.
//   3. hosts/ include nothing from app/: a host knows the platform's Host
//      port, never the app's pages.
//   4. tools/ include from app/ only app/engine (the word-list model is
//      there), and nothing from hosts/.
//   5. Test support stays with tests: only test files (*_test.cpp, anything
//      in a testing/ folder, tests/, bench/, fuzz/) include a testing/
//      folder's headers or GoogleTest.
//   6. The engine's and the word-list model's sources (the model files, as
//      their libraries list them) reach, through every header they include,
//      no window, drawing or control header: of platform/win only the
//      message layer message.h, of platform/html only the control's message
//      numbers html_messages.h, nothing of gfx, controls, device, fw or host,
//      and none of the app's pages or resources. The document's sources are
//      held to the same rule.
//   7. Within app/, layers, lowest first: engine (with the word-list model)
//      and resources; document; pages (the kit every page shares); the three
//      pages lookup, mywords and study; shell and the shots program. A folder
//      includes from itself and from lower layers only, so the pages, which
//      share a layer, include nothing of one another. main.cpp and the other
//      files at the top of app/ stand over every layer.
//
// Only #include lines naming a path in one of the tree's top folders (or
// gtest/, gmock/) take part; system headers are not looked at. A quoted
// include that is not found from the top is looked for beside the file.

#include <string>
#include <vector>

namespace structure {

struct Violation {
  std::string file;      // root-relative path of the including file
  int line = 0;          // of the #include
  std::string included;  // as the #include line writes it
  std::string rule;      // which direction it breaks, in words
};

struct Include {
  std::string path;  // as written between the quotes or brackets
  int line = 0;
};

// The #include lines of a source text, in order.
std::vector<Include> ParseIncludes(const std::string& text);

// Checks every source file under root (folders app, platform, hosts, tools,
// tests, bench, fuzz, data). modelSources are root-relative paths of the
// files rule 6 starts from. Violations come in file order, then line order.
std::vector<Violation> CheckIncludeGraph(const std::string& root,
                                         const std::vector<std::string>& modelSources);

}  // namespace structure
