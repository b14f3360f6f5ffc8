/*
 * Checks the include parser on a literal text and the graph checker on small source trees written
 * to a temporary folder. A table covers single includes, allowed and forbidden, where each
 * forbidden one must give exactly one violation. The last test follows a chain of headers from a
 * model source to a drawing header. The trees hold little but include lines, since the checker
 * reads the files as text and nothing in them is compiled.
 */
#include "tests/structure/include_graph.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// The folders are made first because an ofstream creates only the file. The stream is a temporary,
// so it is flushed and closed when the statement ends and the checker can read the file at once.
void Put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Two of the six lines count. The others fall out at different steps: the third does not start
// with #, the fourth has another word after it, the fifth has no closing quote, and the sixth has
// neither a quote nor a bracket before its name.
TEST(IncludeGraph, ParsesIncludeLines) {
  const std::vector<structure::Include> got = structure::ParseIncludes(
      "#include \"a/b.h\"\n"
      "  #  include <c/d.h>  // spaced\n"
      "// #include \"not/this.h\"\n"
      "#define include \"nor/this.h\"\n"
      "#include \"cut\n"
      "#include MACRO\n");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].path, "a/b.h");
  EXPECT_EQ(got[0].line, 1);
  EXPECT_EQ(got[1].path, "c/d.h");
  EXPECT_EQ(got[1].line, 2);
}

// One file including one header in an otherwise empty tree; the model
// sources are app/engine/model.cpp and app/engine/list.cpp.
TEST(IncludeGraph, EachDirection) {
  struct Case {
    const char* shows;
    const char* file;
    const char* include;
    const char* rule;  // part of the broken rule's text; empty when allowed
  };
  // Each forbidden row must break one rule only. A model source including app/pages, for instance,
  // would be reported twice, by the layer rule and by the model rule, and fail the count below.
  // The rows for drawing and window headers use model.cpp or list.cpp, because the model rule
  // starts from those two.
  const Case cases[] = {
      {"platform on app", "platform/win/window.cpp", "app/engine/dictionary.h", "platform/"},
      {"platform on tools", "platform/gfx/dc.cpp", "tools/qvx/command.h", "platform/"},
      {"platform on hosts", "platform/host/headless_host.cpp", "hosts/sdl/sdl_host.h", "platform/"},
      {"platform on itself", "platform/host/headless_host.cpp", "platform/win/host.h", ""},
      {"app on platform", "app/lookup/lookup_page.cpp", "platform/win/window.h", ""},
      {"app on tools", "app/engine/file_dictionary_test.cpp", "tools/qvx/source.h", "from tools/"},
      {"app page on a host", "app/shell/main_frame.cpp", "hosts/sdl/sdl_host.h", "app/main.cpp"},
      {"main picks a host", "app/main.cpp", "hosts/sdl/sdl_host.h", ""},
      {"host on an app page", "hosts/web/web_host.cpp", "app/lookup/lookup_page.h", "host"},
      {"host on the platform", "hosts/web/web_host.cpp", "platform/win/host.h", ""},
      {"tool on the engine", "tools/qvx/cmd_info.cpp", "app/engine/file_dictionary.h", ""},
      {"tool on a page", "tools/qvx/cmd_info.cpp", "app/shell/glossa_view.h", "tools/"},
      {"tool on a page's folder", "tools/qvx/cmd_mywords.cpp", "app/mywords/my_word_page.h",
       "tools/"},
      {"production on test support", "platform/sys/clock.cpp", "platform/testing/temp_folder.h",
       "test support"},
      {"production on an engine testing folder", "app/engine/locator.cpp",
       "app/engine/testing/reader_test_support.h", "test support"},
      {"a test on test support", "platform/gfx/dc_test.cpp", "platform/testing/test_canvas.h", ""},
      {"a fuzz target on test support", "fuzz/x_fuzz.cpp", "platform/sys/memory_file_system.h", ""},
      {"production on GoogleTest", "platform/sys/temp_folder.h", "gtest/gtest.h", "test support"},
      {"testing folder on GoogleTest", "platform/testing/temp_folder.h", "gtest/gtest.h", ""},
      {"model on drawing", "app/engine/model.cpp", "platform/gfx/dc.h", "window, drawing"},
      {"model on a window", "app/engine/list.cpp", "platform/win/window.h", "window, drawing"},
      {"model on a control", "app/engine/model.cpp", "platform/controls/button.h", "window"},
      {"model on the framework", "app/engine/model.cpp", "platform/fw/document.h", "window"},
      {"model on the message layer", "app/engine/model.cpp", "platform/win/message.h", ""},
      {"model on the HTML messages", "app/engine/model.cpp", "platform/html/html_messages.h", ""},
      {"model on system services", "app/engine/model.cpp", "platform/sys/file_system.h", ""},
      {"beside the model, a page may", "app/mywords/mywords_page.cpp", "platform/win/window.h", ""},
      {"shell on a page", "app/shell/glossa_view.h", "app/mywords/my_word_page.h", ""},
      {"a page on the kit", "app/study/study_card.h", "app/pages/page_button.h", ""},
      {"a page on its sibling", "app/study/study_page.cpp", "app/mywords/my_word_page.h",
       "within app/"},
      {"a page on the shell", "app/lookup/lookup_page.cpp", "app/shell/glossa_view.h",
       "within app/"},
      {"the kit on a page", "app/pages/page_context.cpp", "app/lookup/lookup_page.h",
       "within app/"},
      {"the kit on the document", "app/pages/page_context.cpp", "app/document/document.h", ""},
      {"the kit on resources", "app/pages/page_button.cpp", "app/resources/strings.h", ""},
      {"the document on the engine", "app/document/document.h", "app/engine/word_list.h", ""},
      {"the document on the kit", "app/document/document.cpp", "app/pages/drawing.h",
       "within app/"},
      {"the engine on the document", "app/engine/locator.cpp", "app/document/document.h",
       "within app/"},
      {"resources on the engine", "app/resources/strings.cpp", "app/engine/utf8.h",
       "within app/"},
      {"main over every layer", "app/main.cpp", "app/shell/glossa_app.h", ""},
      {"a relative include beside the file", "platform/win/window.cpp", "../../app/x.h",
       "platform/"},
  };
  // The tree is made anew for each case: the checker walks every source file under the root, so
  // one left from an earlier case would add its own violations.
  for (const Case& c : cases) {
    TempFolder folder("include_graph");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path root = folder.Path();
    Put(root / c.file, std::string("// one include\n#include \"") + c.include + "\"\n");
    // For the relative row, platform/win joined with ../../app/x.h gives app/x.h.
    const fs::path included = (fs::path(c.file).parent_path() / c.include).lexically_normal();
    // An include resolved beside its file takes part only if the target exists, so the relative
    // row needs this file. Joining its ../.. to the root as written would put it outside the
    // temporary tree.
    Put(root / (std::string(c.include).rfind("..", 0) == 0 ? included : fs::path(c.include)), "");
    // Both model sources are named for every case, though most trees hold neither; the checker
    // passes over a source it has not found in the tree.
    const std::vector<structure::Violation> got =
        structure::CheckIncludeGraph(root.string(), {"app/engine/model.cpp", "app/engine/list.cpp"});
    if (std::string(c.rule).empty()) {
      EXPECT_TRUE(got.empty()) << c.shows << ": " << (got.empty() ? "" : got[0].rule);
      continue;
    }
    // Stops the test before got[0] is read from an empty result.
    ASSERT_EQ(got.size(), 1u) << c.shows;
    EXPECT_EQ(got[0].file, c.file) << c.shows;
    EXPECT_EQ(got[0].line, 2) << c.shows;
    EXPECT_NE(got[0].rule.find(c.rule), std::string::npos) << c.shows << ": " << got[0].rule;
  }
}

// The model rule follows headers: a model source that includes an allowed
// header of its own, which includes a drawing header, is caught at the
// header's include.
TEST(IncludeGraph, TheModelRuleFollowsHeaders) {
  // The walk goes from model.cpp to model.h to html_messages.h, which the model may use, and there
  // meets dc.h.
  TempFolder folder("include_graph");
  ASSERT_FALSE(folder.Path().empty());
  const fs::path root = folder.Path();
  Put(root / "app/engine/model.cpp", "#include \"app/engine/model.h\"\n");
  Put(root / "app/engine/model.h", "#pragma once\n#include \"platform/html/html_messages.h\"\n");
  Put(root / "platform/html/html_messages.h", "#include \"platform/win/message.h\"\n"
                                              "#include \"platform/gfx/dc.h\"\n");
  Put(root / "platform/win/message.h", "");
  Put(root / "platform/gfx/dc.h", "");
  const std::vector<structure::Violation> got =
      structure::CheckIncludeGraph(root.string(), {"app/engine/model.cpp"});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].file, "platform/html/html_messages.h");
  EXPECT_EQ(got[0].line, 2);
  EXPECT_EQ(got[0].included, "platform/gfx/dc.h");
  // The starting source travels with each queued header, so the text names model.cpp although the
  // include stands two headers further on.
  EXPECT_NE(got[0].rule.find("reached from app/engine/model.cpp"), std::string::npos);
}

}  // namespace
