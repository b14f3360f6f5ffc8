#pragma once
// Test support: a new, empty host folder under the test temporary folder,
// removed with everything in it when the object goes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class TempFolder {
 public:
  // stem names the folder for people reading a leftover one.
  explicit TempFolder(const std::string& stem) {
    std::string pattern = ::testing::TempDir() + stem + "_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder's host path; empty when it could not be made.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
