// The reader maps the desktop library, and the display, input-method and
// sound libraries it brings along, only when a window is asked for: a
// headless or web reader starts with none of them.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/testing/temp_folder.h"

namespace {

// What the shell command prints on its standard output and error; its exit
// status in *status.
std::string RunShell(const std::string& command, int* status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return output;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  *status = pclose(pipe);
  return output;
}

// Names no library of the window may show in a list of mapped files.
constexpr const char* kWindowLibraries[] = {"libSDL2", "libX11",     "libxcb",   "libasound",
                                            "libpulse", "libwayland", "libdbus-1", "libGL"};

TEST(ReaderLibraries, NoneOfTheWindowsIsLinked) {
  int status = -1;
  // The loader lists what it would map, as ldd does, and runs nothing.
  const std::string mapped =
      RunShell("LD_TRACE_LOADED_OBJECTS=1 '" + std::string(DESKTOP_READER) + "'", &status);
  ASSERT_EQ(status, 0) << mapped;
  ASSERT_NE(mapped.find("libc.so"), std::string::npos) << mapped;
  for (const char* name : kWindowLibraries) {
    EXPECT_EQ(mapped.find(name), std::string::npos) << name << " is linked:\n" << mapped;
  }
}

TEST(ReaderLibraries, TheHeadlessReaderNeverOpensThem) {
  TempFolder folder("libraries");
  ASSERT_FALSE(folder.Path().empty());
  const std::string device = folder.Path() + "/device";
  std::error_code error;
  std::filesystem::copy(DESKTOP_DEVICE, device, std::filesystem::copy_options::recursive, error);
  ASSERT_FALSE(error) << error.message();
  int status = -1;
  // The loader reports every file it maps, those opened at run time too.
  const std::string files = RunShell("LD_DEBUG=files '" + std::string(DESKTOP_READER) +
                                    "' --headless --device '" + device + "'",
                                &status);
  ASSERT_EQ(status, 0) << files;
  ASSERT_NE(files.find("file=libc.so"), std::string::npos) << files;
  for (const char* name : kWindowLibraries) {
    EXPECT_EQ(files.find(std::string("file=") + name), std::string::npos) << name << " was opened";
  }
}

}  // namespace
