#pragma once
// The About box (dialog 100): the program's version and its about text
// followed by the dictionary's own, rebuilt each time the box opens.

#include <string>

#include "platform/controls/dialog.h"

inline constexpr char16_t kVersionText[] = u"1.1.1 Build 4";

class AboutDialog : public Dialog {
 public:
  AboutDialog();

  const std::u16string& VersionText() const { return versionText_; }
  const std::u16string& AboutText() const { return aboutText_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(DataExchange* dx) override;

 private:
  std::u16string versionText_;  // control 1015
  std::u16string aboutText_;    // control 1016
};
