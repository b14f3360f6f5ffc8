#include "app/resources/strings.h"

#include <iterator>
#include <vector>

#include "app/resources/bitmap_data.h"
#include "app/resources/ui_resources.h"
#include "platform/sys/resources.h"

namespace {

// Texts are written with C++ escapes: \r\n ends a line, \n separates a
// prompt from its short name. In the messages that name the support contact,
// %s stands for string IDS_SUPPORT_CONTACT and %x for a result code in
// lower-case hexadecimal.
const StringResource kStrings[] = {
    // The document template (seven fields: title, document name, new-file
    // name, filter name, filter extension, type id, type name).
    {128, u"Wordmere FN\n\nWordmere FN\n\n\nPPCGlossa.Document\nPPC_Glossa Document"},
    // Menu-bar buttons.
    {102, u"Edit"},
    {103, u"Help"},
    // Command prompts: the text after the newline is the short name.
    {32771, u"Return to the previous window\nBack"},
    {32775, u"Display the dictionary pronunciation key\nPronunciation Key"},
    {32776, u"Display list of abbreviations used in this dictionary\nAbbreviations"},
    {32777, u"Display program usage information\nTips"},
    {32778, u"Select a word in the definition and click this button to jump\nJump"},
    {57634, u"Copy the selection and put it on the Clipboard\nCopy"},
    {57637, u"Insert Clipboard contents\nPaste"},
    {57642, u"Select the entire document\nSelect All"},
    {57664, u"Display program information, version number and copyright\nAbout"},
    // Tool-button tips and labels.
    {IDS_NEW, u"New"},
    {IDS_FILE, u"File"},
    {IDS_COPY, u"Copy"},
    {IDS_PASTE, u"Paste"},
    {IDS_ABOUT, u"About"},
    {IDS_LOOKUP_TAB, u"Lookup"},
    {IDS_STUDY_TAB, u"Study"},
    {IDS_MYWORD_TAB, u"MyWord"},
    {IDS_SHOW, u"Show"},
    {IDS_MORE, u"More"},
    {IDS_MYWORD_LIST_TITLE, u"MyWord List"},
    {IDS_GOAL_TITLE, u"Goal"},
    {IDS_TOTAL, u"Total: "},
    {IDS_WORDS, u"words"},
    {IDS_DAYS, u"days"},
    {IDS_REMOVE, u"Remove"},
    {IDS_CANCEL, u"Cancel"},
    {IDS_PREF, u"Pref"},
    {IDS_BACK, u"Back"},
    {IDS_MY_WORD_BOX, u"My Word"},
    {IDS_GOAL_LABEL, u"Goal: "},
    {IDS_EMPTY_LIST, u"Please add some words to your MyWord List."},
    {IDS_PRONUNCIATION_KEY, u"Pronunciation Key"},
    {IDS_ABOUT_TEXT,
     u"Wordmere 1.1.1\r\n"
     u"A pocket dictionary reader; it comes with the Kestrel Finance Dictionary.\r\n"
     u"Published by the Wordmere authors; the dictionary "
     u"text under CC BY 4.0.\r\n\r\n\r\n"},
    {IDS_NO_DICTIONARY,
     u"No dictionary files were found!\n\nPlease see the User Guide for instructions on proper "
     u"installation.  If after following the instructions in the Guide you continue to recieve "
     u"this error please contact %s."},
    {IDS_NO_WORD_LIST,
     u"Could not create a new MyWord List file, please make sure there is at least 10KB of memory "
     u"available on your device."},
    {IDS_NO_HTML_CONTROL,
     u"Unable to load the HTML control.  Please make sure your device is a Pocket PC 2002 model "
     u"or newer."},
    {IDS_DONE, u"Done"},
    {IDS_HIDE, u"Hide"},
    {IDS_LIST_NOT_STORED,
     u"Unable to write out MyWord List, please make sure you have at least 10KB of free memory on "
     u"your device.\nStoreList returned: %x"},
    {IDS_HISTORY_NOT_STORED,
     u"Unable to write out search history, please contact Wordmere Support at %s.\nHistory "
     u"Store() returned: %x"},
    {IDS_CANNOT_OPEN_CLIPBOARD, u"Cannot open the Clipboard, unable to complete operation."},
    {IDS_CANNOT_EMPTY_CLIPBOARD, u"Cannot empty the Clipboard, unable to complete operation."},
    {IDS_NO_HISTORY,
     u"Unable to open or create search history, please contact Wordmere Support at "
     u"%s.\nhist == NULL"},
    {IDS_JUMP, u"Jump"},
    {IDS_SUPPORT_CONTACT, u"support@wordmere.example"},
};

}  // namespace

bool RegisterProgramResources() {
  if (RegisterStringTable(kStrings, std::size(kStrings)) != ResourceResult::kOk) return false;
  std::vector<BitmapResource> bitmaps;
  for (const BitmapData& b : BitmapResources()) {
    if (!b.icon) bitmaps.push_back(BitmapResource{b.id, b.bmp, b.size});
  }
  // The registry keeps the rows it is given: they must outlive the process.
  static const std::vector<BitmapResource> kept = std::move(bitmaps);
  if (RegisterBitmapTable(kept.data(), kept.size()) != ResourceResult::kOk) return false;
  return RegisterInterfaceResources();
}

std::u16string LoadText(uint32_t id) { return LoadStringText(id); }
