/*
 * Fills the About box from two member strings, which DoDataExchange ties to controls 1015 and
 * 1016.
 */
#include "app/shell/about_dialog.h"

#include "app/document/document.h"
#include "app/pages/page_context.h"
#include "app/pages/utf8_text.h"
#include "app/resources/strings.h"
#include "app/resources/ui_resources.h"

namespace {
constexpr int kVersionControl = 1015;
constexpr int kAboutControl = 1016;
}  // namespace

AboutDialog::AboutDialog() : Dialog(kAboutDialogId), versionText_(kVersionText) {}

void AboutDialog::DoDataExchange(DataExchange* dx) {
  DDX_Text(dx, kVersionControl, versionText_);
  DDX_Text(dx, kAboutControl, aboutText_);
}

bool AboutDialog::OnInitDialog() {
  // Rebuilt from the string each time, so opening the box again never
  // repeats the dictionary's text.
  aboutText_ = LoadText(IDS_ABOUT_TEXT);
  // With no document or no first dictionary, the box shows the program's own text alone.
  if (DocumentEngine* doc = PageDocument()) {
    if (Dictionary* d = doc->dictionaries.GetDictionary(0)) {
      aboutText_ += WideFromUtf8(d->GetAboutText());
    }
  }
  // Copies the members to the controls, so the text must be complete by now.
  UpdateData(false);
  Dialog::OnInitDialog();
  CenterWindow();
  return true;
}
