/*
 * Checks the number parser on its own, then the goal dialog by running it modally against a
 * scripted host. Run installs a host around one DoModal call; the callback it is given looks at
 * the live windows and returns the taps and keys to play as text. Positions are worked out inside
 * that callback because the controls can be located only while the dialog is up.
 */
#include "app/mywords/preference_dialog.h"

#include <climits>

#include "app/pages/testing/page_test_support.h"
#include "platform/controls/combo_box.h"

namespace {

using page_test::PageFixture;

// "150" stays 150 here, so the limit of 99 belongs to the dialog and not to the parser. "x5" gives
// 0 because no digit stands at the start.
TEST(SaturatingParse, ReadsTheLeadingNumber) {
  struct Row {
    const char16_t* text;
    int32_t value;
  } rows[] = {{u"", 0},        {u"30", 30},          {u"5x", 5},
              {u"x5", 0},      {u"-7", -7},          {u"+12", 12},
              {u"  42", 42},   {u"150", 150},        {u"99999999999", INT32_MAX},
              {u"-99999999999", INT32_MIN}, {u"-", 0}, {u"007", 7}};
  for (const Row& r : rows) {
    EXPECT_EQ(SaturatingParse(r.text), r.value) << std::string(r.text, r.text + 0);
  }
}

class PreferenceDialogTest : public PageFixture {
 protected:
  std::string TapCentre(HWND control) {
    RECT r;
    GetWindowRect(control, &r);
    return "tap " + std::to_string((r.left + r.right) / 2) + " " +
           std::to_string((r.top + r.bottom) / 2) + "\n";
  }
  int Run(std::function<std::string()> look) {
    LookingHost host(std::move(look));
    SetCurrentHost(&host);
    const int result = dialog.DoModal(&view);
    SetCurrentHost(nullptr);
    return result;
  }
  // Taps into the box's edit part and deletes its text.
  std::string ClearBox() {
    // The tap lands 4 pixels inside the left edge, away from the drop-down button. Three BACK keys
    // after END are enough, since a kept goal has at most two digits.
    RECT r;
    GetWindowRect(Box(), &r);
    return "tap " + std::to_string(r.left + 4) + " " + std::to_string((r.top + r.bottom) / 2) +
           "\nkey END\nkey BACK\nkey BACK\nkey BACK\n";
  }
  HWND Box() { return GetDlgItem(&dialog, kGoalBoxId); }
  HWND Label() { return GetDlgItem(&dialog, kGoalLabelId); }
  PreferenceDialog dialog;
};

TEST_F(PreferenceDialogTest, StartsFromTheGoalAndFillsTheList) {
  std::u16string label, box;
  LRESULT items = 0;
  RECT place{0, 0, 0, 0}, own{0, 0, 0, 0};
  Run([&] {
    // The texts are copied out here because the windows are gone once DoModal returns.
    label = GetWindowTextString(Label());
    box = GetWindowTextString(Box());
    items = SendMessage(Box(), CB_GETCOUNT, 0, 0);
    GetWindowRect(&dialog, &place);
    GetClientRect(&dialog, &own);
    return std::string();
  });
  EXPECT_EQ(label, u"30");
  EXPECT_EQ(box, u"30");
  EXPECT_EQ(items, 99);
  EXPECT_EQ(place.left, 0);
  EXPECT_EQ(RectWidth(place), 240);
}

TEST_F(PreferenceDialogTest, TypingIsKeptWithinOneToNinetyNine) {
  struct Row {
    const char* typed;
    const char16_t* kept;
  } rows[] = {{"150", u"99"}, {"0", u"1"}, {"5x", u"5"}, {"42", u"42"}, {"-", u"1"}};
  for (const Row& r : rows) {
    std::u16string label, box;
    Run([&] { return ClearBox() + "type " + r.typed + "\n" + TapCentre(GetDlgItem(&dialog, IDOK)); });
    // These read the dialog object's strings, which outlive its windows.
    EXPECT_EQ(dialog.LabelText(), r.kept) << r.typed;
    EXPECT_EQ(dialog.GoalText(), r.kept) << r.typed;
  }
}

}  // namespace
