/*
 * Keeps the process-wide paths that the locator fills in, and picks the image folder from them by
 * the sign of cardIndex.
 */
#include "app/engine/storage_values.h"

std::u16string topDir;
std::u16string installFolder;
std::u16string cardFolder;
int32_t cardIndex = -1;
std::u16string wordListPath;
std::u16string historyPath;
int32_t largeText = 0;

void ReleaseStoragePaths() {
  topDir.clear();
  installFolder.clear();
  cardFolder.clear();
  cardIndex = -1;
  wordListPath.clear();
  historyPath.clear();
}

const std::u16string& ImageFolder() { return cardIndex < 0 ? installFolder : cardFolder; }

bool JoinPath(std::u16string_view folder, std::u16string_view name, std::u16string* out) {
  // The 1 is for the added backslash. Building the result in a local string lets out be the very
  // string that folder or name views.
  if (folder.size() + 1 + name.size() > kPathUnits - 1) return false;
  std::u16string joined;
  joined.reserve(folder.size() + 1 + name.size());
  joined.append(folder);
  joined += u'\\';
  joined.append(name);
  *out = std::move(joined);
  return true;
}
