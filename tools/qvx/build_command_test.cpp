/*
 * Runs BuildFiles on real files in a temporary folder, first with a compressor that fails and then
 * with the default one. Both runs share one source and one output, so the first must leave the old
 * bytes for the second to replace. Exit code, captured stderr and file content are all compared.
 */
#include "tools/qvx/build_command.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/testing/temp_folder.h"

namespace qvx {
namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int FailingDeflate(z_stream_s*, int) { return Z_STREAM_ERROR; }

TEST(BuildFiles, AFailedCompressionLeavesTheOutputAsItWas) {
  TempFolder folder("qvx_build");
  ASSERT_FALSE(folder.Path().empty());
  const std::string source = folder.Path() + "/words.tsv";
  const std::string out = folder.Path() + "/words.qvx";
  // The unnamed stream is destroyed at the end of the statement, so the file is flushed and closed
  // before BuildFiles reads it.
  std::ofstream(source, std::ios::binary) << "bond\tA loan.\nshare\tA part.\n";
  std::ofstream(out, std::ios::binary) << "the previous dictionary";

  ::testing::internal::CaptureStderr();
  const int failed = BuildFiles({source}, out, &FailingDeflate);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(err, "headword stream could not be compressed\n");
  EXPECT_EQ(ReadAll(out), "the previous dictionary");

  ::testing::internal::CaptureStderr();
  EXPECT_EQ(BuildFiles({source}, out), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_NE(ReadAll(out), "the previous dictionary");
}

}  // namespace
}  // namespace qvx
