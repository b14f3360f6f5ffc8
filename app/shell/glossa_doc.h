#pragma once
// The program's one document: the framework's document with the engine's
// half (DocumentEngine) inside. Constructing it starts the engine and ends
// the program with a message when the dictionary, the MyWord list or the
// history cannot be had; destroying it writes the list and the history back
// and reports a failure of either, in a message box and on stderr.

#include <string>

#include "app/document/document.h"
#include "platform/fw/document.h"

class GlossaDoc : public CDocument, public DocumentEngine {
 public:
  GlossaDoc();
  ~GlossaDoc() override;

  // Modes 1 and 1, text size 14.
  bool OnNewDocument() override;
};

// True once a document's shut-down could not write the MyWord list or the
// history (its message was shown and written to stderr).
bool DocumentSavesFailed();

// A message of the string table with %s replaced by the support contact and
// %x by code in lower-case hexadecimal.
std::u16string FormatDocumentMessage(uint32_t id, int code = 0);
