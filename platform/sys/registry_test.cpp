/*
 * Checks the parser on text in memory, the query into a fixed buffer, and a read through a device
 * file system over a temporary folder. Values are mostly compared through Read, which turns a null
 * key or a missing value into a marker text, so either shows as a plain mismatch. Only the last
 * test changes the current file system, and it puts the host one back before its local device is
 * destroyed.
 */
#include "platform/sys/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sys/device_file_system.h"

namespace {

std::u16string Read(const std::unique_ptr<RegistryKey>& key, std::u16string_view name) {
  std::u16string value;
  if (!key || !key->QueryString(name, &value)) return u"<missing>";
  return value;
}

TEST(Registry, ReadsKeysAndEscapedValues) {
  // Mixes both line endings, blanks around a header and an equals sign, and malformed values ahead
  // of a good one, so a bad line must not stop those after it.
  const char* text =
      "\xEF\xBB\xBF; settings of the device\r\n"
      "[HKEY_LOCAL_MACHINE\\Other]\r\n"
      "\"TopDir\"=\"wrong key\"\r\n"
      "\r\n"
      "  [HKEY_LOCAL_MACHINE\\VEzaz\\Attachments]  \r\n"
      "\"TopDir\"=\"Program Files\"\r\n"
      "\"Quoted\" = \"say \\\"hi\\\" to C:\\\\x\"\n"
      "\"Twice\"=\"first\"\n"
      "\"Twice\"=\"second\"\n"
      "\"Number\"=dword:00000001\n"
      "\"Broken\"=\"no end\n"
      "\"BadEscape\"=\"a\\qb\"\n"
      "\"Wide\"=\"Programme \xC3\xA9t\xC3\xA9\"\n";
  auto key = RegistryKey::OpenInText(text, RegistryRoot::kLocalMachine, u"vezaz\\ATTACHMENTS");
  ASSERT_TRUE(key);
  EXPECT_EQ(Read(key, u"TopDir"), u"Program Files");
  EXPECT_EQ(Read(key, u"topdir"), u"Program Files");
  EXPECT_EQ(Read(key, u"Quoted"), u"say \"hi\" to C:\\x");
  EXPECT_EQ(Read(key, u"Twice"), u"second");
  EXPECT_EQ(Read(key, u"Number"), u"<missing>");
  EXPECT_EQ(Read(key, u"Broken"), u"<missing>");
  EXPECT_EQ(Read(key, u"BadEscape"), u"<missing>");
  EXPECT_EQ(Read(key, u"Wide"), u"Programme \u00E9t\u00E9");

  // VEzaz is only the start of a listed path; a parent without a header of its own is not found.
  EXPECT_FALSE(RegistryKey::OpenInText(text, RegistryRoot::kLocalMachine, u"VEzaz"));
  EXPECT_FALSE(RegistryKey::OpenInText("", RegistryRoot::kLocalMachine, u"VEzaz\\Attachments"));
}

TEST(Registry, BufferIsAlwaysTerminated) {
  auto key = RegistryKey::OpenInText("[HKEY_LOCAL_MACHINE\\K]\n\"V\"=\"abcd\"\n",
                                     RegistryRoot::kLocalMachine, u"K");
  ASSERT_TRUE(key);
  char16_t buffer[5];
  // Refilled before every query so that a terminator left by the one before cannot pass for a new
  // one.
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(key->QueryString(u"V", buffer, 5), RegistryResult::kOk);
  EXPECT_EQ(std::u16string(buffer), u"abcd");
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(key->QueryString(u"V", buffer, 4), RegistryResult::kTooLong);
  EXPECT_EQ(buffer[0], 0);
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(key->QueryString(u"W", buffer, 5), RegistryResult::kMissing);
  EXPECT_EQ(buffer[0], 0);
}

TEST(Registry, ReadsTheFileAtTheDeviceRoot) {
  char pattern[] = "/tmp/registry_testXXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::filesystem::path root = pattern;
  DeviceFileSystem device(root.string());
  SetCurrentFileSystem(&device);
  EXPECT_FALSE(RegistryKey::OpenForReading(RegistryRoot::kLocalMachine, u"VEzaz\\Attachments"));
  // The temporary stream closes at the end of this statement, so the text is in the file before
  // the key is opened.
  std::ofstream(root / "registry.txt") << "[HKEY_LOCAL_MACHINE\\VEzaz\\Attachments]\n"
                                          "\"TopDir\"=\"Program Files\"\n";
  auto key = RegistryKey::OpenForReading(RegistryRoot::kLocalMachine, u"VEzaz\\Attachments");
  SetCurrentFileSystem(nullptr);
  // The key holds its own copy of the values, so it can still be read below.
  std::filesystem::remove_all(root);
  EXPECT_EQ(Read(key, u"TopDir"), u"Program Files");
}

}  // namespace
