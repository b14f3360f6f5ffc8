// qvx page FILE INDEX [--no-heading] [--large] [--image-folder FOLDER]: the
// HTML page of an entry exactly as the reader streams it into the HTML
// control (the concatenation of its pieces), nothing added.

#include <string>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "platform/html/html_messages.h"
#include "tools/qvx/command.h"

namespace qvx {
namespace {

constexpr char kImageFolderOption[] = "--image-folder";

// Collects what the page builder appends.
class PageCollector : public MessageReceiver {
 public:
  std::string page;
  LRESULT ReceiveMessage(UINT msg, WPARAM, LPARAM lParam) override {
    if (msg == DTM_ADDTEXT && lParam) page += reinterpret_cast<const char*>(lParam);
    return 0;
  }
};

int RunPage(const Command& self, const CommandArgs& args) {
  // The folder option takes a value, so it is left among the texts in its
  // place and taken out here: "--image-folder FOLDER" or "--image-folder=FOLDER".
  std::vector<std::string> texts;
  std::string folder;
  bool folderGiven = false;
  const std::string withValue = std::string(kImageFolderOption) + "=";
  for (size_t i = 0; i < args.texts.size(); ++i) {
    const std::string& t = args.texts[i];
    if (t == kImageFolderOption) {
      if (folderGiven) return UsageError(self, t + " is given twice");
      if (i + 1 >= args.texts.size()) {
        return UsageError(self, t + " takes a folder, and none was given");
      }
      folder = args.texts[++i];
      folderGiven = true;
    } else if (t.compare(0, withValue.size(), withValue) == 0) {
      if (folderGiven) return UsageError(self, std::string(kImageFolderOption) + " is given twice");
      folder = t.substr(withValue.size());
      folderGiven = true;
    } else {
      texts.push_back(t);
    }
  }
  if (int bad = ExpectArguments(self, texts, {"FILE", "INDEX"})) return bad;

  const std::u16string wideFolder = FromUtf8(folder);
  if (wideFolder.size() > kPathUnits - 1) {
    return Failure("the image folder is longer than " + std::to_string(kPathUnits - 1) + " units");
  }
  auto d = OpenDictionary(texts[0]);
  if (!d) return kExitFailure;
  int32_t index = 0;
  if (int failed = ParseEntryIndex(texts[1], *d, &index)) return failed;

  installFolder = wideFolder;
  cardIndex = -1;
  largeText = args.Has("--large") ? 1 : 0;
  PageCollector collector;
  const int rc = d->ShowDefinition(&collector, index, args.Has("--no-heading") ? 1 : 0);
  ReleaseStoragePaths();
  largeText = 0;
  if (rc != 0) return Failure("the page could not be built");
  WriteOut(collector.page);
  return kExitOk;
}

const CommandRegistrar kRegistrar(
    {"page", "FILE INDEX [--no-heading] [--large] [--image-folder FOLDER]",
     "Prints the HTML page of entry INDEX exactly as the reader writes it into "
     "the HTML control.\n"
     "The page holds the head, the heading (left out with --no-heading), the "
     "definition with each pronunciation reference as an image under "
     "FOLDER\\pr_img\\ (the large set with --large; FOLDER is the device "
     "folder as the reader would use it, empty by default), and the rights notice.",
     {"--no-heading", "--large"},
     &RunPage});

}  // namespace
}  // namespace qvx
