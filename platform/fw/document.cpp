/*
 * Gives a new document its default start: accepted, with an empty title.
 */
#include "platform/fw/document.h"

bool CDocument::OnNewDocument() {
  title_.clear();
  return true;
}
