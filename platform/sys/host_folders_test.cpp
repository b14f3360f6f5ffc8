// The user's folders on the host, from the environment and, without HOME,
// from the password database.

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sys/file_system.h"

namespace {

// Sets (or with null unsets) one variable for the test's life.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The text is copied because setenv may invalidate the pointer getenv returned. The optional
    // keeps a variable that was empty apart from one that was unset, so the destructor restores
    // either exactly.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Not copied: the name must outlive the object, as the string literals in the test do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HostFolders, FollowTheEnvironmentAndFallBackToThePasswordDatabase) {
  const struct passwd* user = getpwuid(getuid());
  ASSERT_NE(user, nullptr);
  // Copied because getpwuid returns storage that a later password lookup may overwrite, and
  // HostHomeFolder can make one when HOME names no folder.
  const std::string own = user->pw_dir;
  struct Row {
    const char* what;
    const char* home;
    const char* data;
    const char* cache;
    std::string expectHome, expectData, expectCache;
  } rows[] = {
      {"HOME set", "/h", nullptr, nullptr, "/h", "/h/.local/share", "/h/.cache"},
      {"HOME empty", "", nullptr, nullptr, own, own + "/.local/share", own + "/.cache"},
      {"HOME unset", nullptr, nullptr, nullptr, own, own + "/.local/share", own + "/.cache"},
      {"absolute XDG folders", "/h", "/d", "/c", "/h", "/d", "/c"},
      {"relative XDG folders are ignored", "/h", "d", "c", "/h", "/h/.local/share", "/h/.cache"},
  };
  for (const Row& r : rows) {
    // All three are restored at the end of each pass, so a row starts from the runner's own
    // environment and not from the row before.
    ScopedVariable home("HOME", r.home);
    ScopedVariable data("XDG_DATA_HOME", r.data);
    ScopedVariable cache("XDG_CACHE_HOME", r.cache);
    EXPECT_EQ(HostHomeFolder(), r.expectHome) << r.what;
    EXPECT_EQ(HostDataHome(), r.expectData) << r.what;
    EXPECT_EQ(HostCacheHome(), r.expectCache) << r.what;
  }
}

}  // namespace
