// The HTML page of one entry, streamed into an HTML control:
//
//   <html><head><meta http-equiv="Content-Type" content="text/html; charset=UTF-8">
//   <title>Detail</title></head><body>
//   <h3>HEADWORD</h3>                      (left out with flags bit 0)
//   DEFINITION                             (each "&#D;" an image, see below)
//   <br><br>RIGHTS NOTICE</body></html>
//
// A pronunciation reference "&#D;" (D one to nine ASCII digits) becomes
//   <img src="file://FOLDER\pr_img\D.bmp" valign="absmiddle">
// with "Dl.bmp" for the large set; FOLDER is the image folder in UTF-8. Any
// other '&' sequence reaches the control as it stands.
//
// The definition is inflated pass by pass (20,000 compressed bytes in,
// 19,999 bytes out at a time) and each pass is sent as it comes, so no
// buffer ever holds the page. An entry that ends in its block's first pass,
// as nearly all do, is taken from the dictionary's kept blocks
// (definition_block_cache.h), inflated only as far as its end.

#include <cstring>

#include "app/engine/file_dictionary.h"
#include "app/engine/storage_values.h"
#include "platform/html/html_messages.h"
#include "platform/sys/code_page.h"

bool FileDictionary::showDefinitionBusy_ = false;

namespace {

constexpr int kHeadingBytes = 2000;                // a headword never outgrows its block
constexpr int kImageFolderBytes = 3 * kPathUnits;  // UTF-8 of any path, and the NUL
constexpr int kMaxReferenceDigits = 9;
constexpr int kReferenceBytes = 2 + kMaxReferenceDigits;  // "&#" and the digits
constexpr int kImageTagBytes = kImageFolderBytes + 96;

constexpr char kPageHead[] =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">";
constexpr char kPageTitle[] = "<title>Detail</title></head><body>";

// Sends HTML source to the control piece by piece, and turns the entry's
// numeric references into image elements. A reference may be cut by the end
// of a pass; its bytes so far wait in reference_ for the next one.
class PageWriter {
 public:
  PageWriter(HWND control, const char* imageFolder, bool large)
      : control_(control), imageFolder_(imageFolder), large_(large) {}

  void Append(const char* text) {
    if (text && *text) SendMessage(control_, DTM_ADDTEXT, 0, reinterpret_cast<LPARAM>(text));
  }

  // Sends text[0..length) up to its first NUL, turning references into
  // images. text[length] must be writable: pieces are terminated in place and
  // restored. Returns true when the NUL that ends the entry was reached.
  bool AppendEntryText(char* text, int length) {
    const void* nul = std::memchr(text, '\0', static_cast<size_t>(length));
    const int end = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : length;
    int run = 0;  // start of the plain text not yet sent, while no reference is held
    for (int k = 0; k < length; ++k) {
      if (referenceLength_ == 0 && k < end && text[k] != '&') {
        // Plain text runs on to the next '&' or to the entry's end.
        const void* amp = std::memchr(text + k, '&', static_cast<size_t>(end - k));
        k = amp ? static_cast<int>(static_cast<const char*>(amp) - text) : end;
        if (k == length) break;
      }
      const char c = text[k];
      if (c == '\0') {
        if (referenceLength_ == 0) AppendRun(text, run, k);
        Finish();
        return true;
      }
      if (referenceLength_ == 0) {
        if (c == '&') {
          AppendRun(text, run, k);
          reference_[referenceLength_++] = '&';
        }
        continue;
      }
      const bool digit = c >= '0' && c <= '9';
      if (referenceLength_ == 1 && c == '#') {
        reference_[referenceLength_++] = '#';
      } else if (referenceLength_ >= 2 && digit && referenceLength_ < kReferenceBytes) {
        reference_[referenceLength_++] = c;
      } else if (referenceLength_ > 2 && c == ';') {
        AppendImage();
        run = k + 1;
      } else {
        // Not a pronunciation reference: what was held goes on as text and
        // this byte is looked at afresh (it may begin another reference).
        AppendHeldText();
        run = k;
        --k;
      }
    }
    // The bytes of a reference still open are held, not part of the run.
    if (referenceLength_ == 0) AppendRun(text, run, length);
    return false;
  }

  // Ends the entry text: anything still held goes on as text.
  void Finish() { AppendHeldText(); }

 private:
  void AppendRun(char* text, int begin, int end) {
    if (end <= begin) return;
    const char saved = text[end];
    text[end] = '\0';
    Append(text + begin);
    text[end] = saved;
  }

  void AppendHeldText() {
    if (referenceLength_ == 0) return;
    char held[kReferenceBytes + 1];
    std::memcpy(held, reference_, static_cast<size_t>(referenceLength_));
    held[referenceLength_] = '\0';
    referenceLength_ = 0;
    Append(held);
  }

  void AppendImage() {
    char tag[kImageTagBytes];
    size_t n = 0;
    auto put = [&](const char* s, size_t len) {
      if (n + len < sizeof tag) {
        std::memcpy(tag + n, s, len);
        n += len;
      }
    };
    auto puts = [&](const char* s) { put(s, std::strlen(s)); };
    puts("<img src=\"file://");
    puts(imageFolder_);
    puts("\\pr_img\\");
    put(reference_ + 2, static_cast<size_t>(referenceLength_ - 2));
    puts(large_ ? "l.bmp\" valign=\"absmiddle\">" : ".bmp\" valign=\"absmiddle\">");
    tag[n] = '\0';
    referenceLength_ = 0;
    Append(tag);
  }

  HWND control_;
  const char* imageFolder_;
  bool large_;
  char reference_[kReferenceBytes] = {};
  int referenceLength_ = 0;
};

}  // namespace

int FileDictionary::ShowDefinition(HWND htmlControl, int32_t index, uint32_t flags) {
  if (showDefinitionBusy_) return -1;
  showDefinitionBusy_ = true;
  if (index < 0 || index >= count_) {
    showDefinitionBusy_ = false;
    return -1;
  }

  // The headword is copied: a message handler may load other headword blocks
  // while the page is being sent.
  char heading[kHeadingBytes + 1];
  const char* raw = GetHeadword(index);
  const size_t headingLength = strnlen(raw, kHeadingBytes);
  std::memcpy(heading, raw, headingLength);
  heading[headingLength] = '\0';

  char imageFolder[kImageFolderBytes];
  Utf16ToUtf8Bounded(ImageFolder(), imageFolder, sizeof imageFolder);
  PageWriter page(htmlControl, imageFolder, largeText == 1);

  SendMessage(htmlControl, DTM_CLEAR, 0, 0);
  page.Append(kPageHead);
  page.Append(kPageTitle);
  if ((flags & 1) == 0) {
    page.Append("<h3>");
    page.Append(heading);
    page.Append("</h3>");
  }

  // The definition body. Entry index % D of block index / D: the walk to its
  // start counts NULs over as many passes as it takes; the loop ends at the
  // entry's NUL, at the end of the stream, on damage, when the file is used
  // up, or when a pass makes no progress. A pass in which zlib reports damage
  // is dropped unless the entry ended in it before the damage (block_inflater.h):
  // the page then holds the passes before it, never a cut piece of a damaged one.
  const int32_t block = index / definitionsPerBlock_;
  int nulsToSkip = index % definitionsPerBlock_;
  int64_t start = 0;
  bool kept = false;
  DefinitionBlockCache::Extent extent;
  const bool started = pageInflater_.ready() && DefinitionBlockExtent(block, &start, &extent);
  if (started) {
    // An entry that ends in its block's first pass comes from the kept
    // blocks, copied: a message handler may read other definitions.
    char text[kDefinitionOutputBytes + 1];
    const DefinitionBlockCache::Entry entry =
        definitionBlocks_.Find(*file_, block, start, nulsToSkip, extent);
    if (entry.ended) {
      std::memcpy(text, entry.text, static_cast<size_t>(entry.length));
      text[entry.length] = '\0';
      kept = page.AppendEntryText(text, entry.length + 1);
    }
  }
  if (!kept && started) {
    BlockInflater& inflater = pageInflater_;
    int64_t position = start;  // where the next read starts
    unsigned char input[kDefinitionInputBytes];
    char output[kDefinitionOutputBytes + 1];  // +1: room to terminate a piece in place
    bool firstPass = true;
    bool fileUsedUp = false;
    for (;;) {
      if (firstPass || inflater.inputLeft() == 0) {
        // Other reads may have moved the file since the last pass.
        const int64_t got = fileUsedUp || !file_->Seek(position)
                                ? 0
                                : file_->Read(input, kDefinitionInputBytes);
        if (got <= 0) break;
        position += got;
        fileUsedUp = got < kDefinitionInputBytes;
        if (firstPass) {
          firstPass = false;
          if (!inflater.StartBlock(block, input, static_cast<size_t>(got))) break;
        } else {
          inflater.Feed(input, static_cast<size_t>(got));
        }
      }
      const size_t inputBefore = inflater.inputLeft();
      size_t room = 0;
      const BlockInflater::Result result = inflater.Inflate(output, kDefinitionOutputBytes, &room);
      int produced = static_cast<int>(room);

      int at = 0;
      for (; nulsToSkip > 0 && at < produced; ++at) {
        if (output[at] == '\0') --nulsToSkip;
      }
      if (result == BlockInflater::Result::kDamaged) {
        // Only an entry that ended before the damage is sent.
        const char* end =
            nulsToSkip == 0
                ? static_cast<const char*>(std::memchr(output + at, '\0', produced - at))
                : nullptr;
        if (end) page.AppendEntryText(output + at, static_cast<int>(end - output) - at + 1);
        break;
      }
      if (nulsToSkip == 0 && page.AppendEntryText(output + at, produced - at)) break;
      if (result == BlockInflater::Result::kEnd) break;
      if (produced == 0 && inflater.inputLeft() == inputBefore && inflater.inputLeft() != 0) break;
    }
  }
  page.Finish();
  page.Append("<br><br>");
  page.Append(GetRightsNotice());
  page.Append("</body></html>");
  SendMessage(htmlControl, DTM_ENDOFSOURCE, 0, 0);

  showDefinitionBusy_ = false;
  return 0;
}
