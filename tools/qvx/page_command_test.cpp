// qvx page, run as the tool itself: its output is the page the builder
// streams, for each way of giving the options.

#include <gtest/gtest.h>

#include "platform/testing/temp_folder.h"

#include "tools/qvx/qvx_run.h"
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "platform/html/html_messages.h"
#include "app/engine/dictionary_encoder.h"


namespace {

// Each run goes through a shell command line, so the cases below quote their own arguments: the
// path in single quotes keeps its characters, and '\Storage Card\W' keeps its space and
// backslashes.
QvxRun Qvx(const std::string& args) { return RunQvxLine("page " + args); }

// Stands in for the window that shows a definition. ShowDefinition sends its page as a run of
// DTM_ADDTEXT messages, and joining their texts in order of arrival gives the whole page; other
// messages are answered with 0 and ignored.
class Collector : public MessageReceiver {
 public:
  std::string page;
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg == DTM_ADDTEXT) page += reinterpret_cast<const char*>(lParam);
    return 0;
  }
};

TEST(QvxPage, PrintsThePageTheBuilderStreams) {
  TempFolder temp("qvx_page");
  const std::string dir = temp.Path();
  ASSERT_FALSE(dir.empty());
  const std::string file = dir + "/d.qvx";
  BuildOptions options;
  options.rights = "&#169; Press";
  BuildReport report;
  std::vector<uint8_t> bytes = BuildDictionary(
      {{"alpha", "first &#5; sound", ""}, {"beta", "second", ""}}, options, &report);
  ASSERT_FALSE(bytes.empty());
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

  FileDictionary d(FromUtf8(file));
  ASSERT_EQ(d.Open(), 0);
  // Makes the expected page inside the test process, by setting the engine's globals as the
  // matching options should. The globals outlive the call, so largeText is put back to 0 and the
  // storage paths are released before the next page is made.
  auto expected = [&](const char16_t* folder, int large, uint32_t flags) {
    installFolder = folder;
    cardIndex = -1;
    largeText = large;
    Collector c;
    EXPECT_EQ(d.ShowDefinition(&c, 0, flags), 0);
    ReleaseStoragePaths();
    largeText = 0;
    return c.page;
  };
  struct Case {
    std::string args;
    std::string page;
  } cases[] = {
      {"'" + file + "' 0", expected(u"", 0, 0)},
      {"'" + file + "' 0 --no-heading", expected(u"", 0, 1)},
      {"--large '" + file + "' 0", expected(u"", 1, 0)},
      {"'" + file + "' --image-folder '\\Storage Card\\W' 0", expected(u"\\Storage Card\\W", 0, 0)},
      {"--image-folder='\\My Data' '" + file + "' 0 --large --no-heading",
       expected(u"\\My Data", 1, 1)},
  };
  for (const Case& c : cases) {
    QvxRun r = Qvx(c.args);
    EXPECT_EQ(r.code, 0) << c.args;
    EXPECT_EQ(r.out, c.page) << c.args;
  }
  // Equal pages alone would not show that the folder had any effect. The "&#5;" in alpha's
  // definition must come out as a link to 5.bmp under the folder given in cases[3].
  EXPECT_NE(cases[3].page.find("file://\\Storage Card\\W\\pr_img\\5.bmp"), std::string::npos);

  // Exit 1 is for values that are present but refused: index 2 is one past the last of two
  // entries, and a folder name of 300 letters is refused too. Exit 2 is for arguments that are
  // missing or repeated.
  struct Bad {
    std::string args;
    int exit;
  } bad[] = {
      {"'" + file + "' 2", 1},
      {"'" + file + "' -1", 1},
      {"'" + file + "' x", 1},
      {"'" + dir + "/none.qvx' 0", 1},
      {"'" + file + "' 0 --image-folder " + std::string(300, 'f'), 1},
      {"'" + file + "'", 2},
      {"'" + file + "' 0 --image-folder", 2},
      {"'" + file + "' 0 --image-folder a --image-folder b", 2},
  };
  for (const Bad& b : bad) {
    QvxRun r = Qvx(b.args);
    EXPECT_EQ(r.code, b.exit) << b.args;
    EXPECT_EQ(r.out, "") << b.args;
  }
}

}  // namespace
