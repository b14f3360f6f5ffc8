/*
 * Runs dialogs modally against scripted input and checks their layout, focus, data exchange, keys
 * and results. Each test registers templates by number, then Run installs a temporary host whose
 * callback looks at the live window and returns the taps and keys to play. Because DoModal returns
 * only after the window is gone, anything a test wants to know about the window is copied out
 * inside that callback. The templates and the image loader are global, so the fixture sets them up
 * and clears the loader around each test.
 */
#include "platform/controls/dialog.h"

#include <functional>
#include <string>

#include "platform/controls/button.h"
#include "platform/controls/combo_box.h"
#include "platform/controls/edit.h"
#include "platform/gfx/text.h"
#include "platform/host/looking_host.h"
#include "platform/testing/control_test_support.h"
#include "platform/win/input.h"
#include "platform/win/paint.h"

namespace {

constexpr int kNote = 9160;
constexpr int kForm = 9001;
constexpr int kNameEdit = 1016;
constexpr int kLabel = 1015;
constexpr int kGoalBox = 1010;


// Must be called while the control's window exists, which here means inside a look callback. A
// control from 100 to 140 across and 50 to 62 down gives "tap 120 56".
std::string TapCentre(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return "tap " + std::to_string((r.left + r.right) / 2) + " " +
         std::to_string((r.top + r.bottom) / 2) + "\n";
}

// A note with a heading, a picture and a text beside it, and one button.
DialogTemplate NoteTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 140;
  t.cy = 159;
  t.caption = u"Dialog";
  // Each row holds kind, id, text, x, y, cx, cy, then style and image, so the picture spells out a
  // style of 0 to reach its image number. The button stays first because NoFocusTemplate changes
  // items[0].
  t.items = {
      {DialogItemKind::kDefPushButton, 1, u"Done", 94, 140, 39, 12},
      {DialogItemKind::kCentredText, 1022, u"A heading", 7, 7, 126, 8},
      {DialogItemKind::kPicture, 1021, u"", 7, 23, 35, 12, 0, 162},
      {DialogItemKind::kLeftText, 1026, u"A text beside the picture.", 47, 23, 86, 42},
  };
  return t;
}

// A form with a label, an edit box, a goal box and OK / Cancel.
DialogTemplate FormTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
  t.cx = 141;
  t.cy = 80;
  t.caption = u"Form";
  t.pointSize = 9;
  // Order matters to the tests: the label comes before the edit box to show that focus skips it,
  // and Cancel is last so that OkOnlyTemplate can drop it.
  t.items = {
      {DialogItemKind::kLeftText, kLabel, u"label", 8, 8, 60, 8},
      {DialogItemKind::kEdit, kNameEdit, u"", 8, 20, 120, 12},
      {DialogItemKind::kComboBox, kGoalBox, u"", 8, 36, 40, 30},
      {DialogItemKind::kDefPushButton, IDOK, u"OK", 101, 60, 33, 14},
      {DialogItemKind::kPushButton, IDCANCEL, u"Cancel", 60, 60, 33, 14},
  };
  return t;
}

// Starts its members with texts that differ from the template's, so a test can tell whether the
// members reached the controls and whether edits came back.
class FormDialog : public Dialog {
 public:
  FormDialog() : Dialog(kForm) {}
  std::u16string label = u"from member";
  std::u16string name = u"initial";
  std::u16string goal = u"30";
  int initialised = 0;

 protected:
  bool OnInitDialog() override {
    ++initialised;
    // The base call moves the members into the controls; without it they would keep the template's
    // texts.
    return Dialog::OnInitDialog();
  }
  // The same three calls serve both directions, as dx carries which way the data moves.
  void DoDataExchange(DataExchange* dx) override {
    DDX_Text(dx, kLabel, label);
    DDX_Text(dx, kNameEdit, name);
    DDX_Text(dx, kGoalBox, goal);
  }
};

class DialogTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    // Registered before each test because the registry outlives a test and one of them replaces
    // kForm.
    ASSERT_TRUE(RegisterDialogTemplate(kNote, NoteTemplate()));
    ASSERT_TRUE(RegisterDialogTemplate(kForm, FormTemplate()));
  }
  void TearDown() override {
    SetCurrentHost(nullptr);
    SetDialogImageLoader(nullptr);
    ControlFixture::TearDown();
  }
  // Blocks until the dialog ends; look runs while it is open, and its text becomes the input.
  int Run(Dialog* dialog, std::function<std::string()> look) {
    LookingHost host(std::move(look));
    SetCurrentHost(&host);
    const int result = dialog->DoModal(&parent);
    // The host lives on this stack frame, so the global pointer to it must be cleared before
    // returning.
    SetCurrentHost(nullptr);
    return result;
  }
};

TEST_F(DialogTest, BaseUnitsFollowTheTemplatesFont) {
  for (int points : {8, 9}) {
    DialogTemplate t;
    t.pointSize = points;
    HFONT font = CreateDialogFont(t);
    ASSERT_NE(font, nullptr);
    const DialogBaseUnits units = GetDialogBaseUnits(font);
    HDC dc = GetDC(nullptr);
    SelectObject(dc, font);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(units.y, tm.tmHeight) << points;
    EXPECT_GE(units.x, 5) << points;
    EXPECT_LE(units.x, 8) << points;
    // Four x units make one base width and eight y units one base height, so 40 by 16 units must
    // be exactly 10 widths by 2 heights, with no rounding involved.
    EXPECT_EQ(MapDialogRect(units, RECT{4, 8, 40, 16}),
              (RECT{units.x, units.y, 10 * units.x, 2 * units.y}));
    DeleteObject(font);
  }
  // Halves round away from zero: 35 units at 6 pixels per 4 are 53 pixels.
  EXPECT_EQ(MapDialogRect(DialogBaseUnits{6, 13}, RECT{7, 23, 42, 35}), (RECT{11, 37, 63, 57}));
  EXPECT_FALSE(RegisterDialogTemplate(0, DialogTemplate{}));
  EXPECT_EQ(FindDialogTemplate(12345), nullptr);
}

TEST_F(DialogTest, ATemplateLaysOutInDialogUnitsBelowTheCaption) {
  // The loader is a plain function pointer, so the lambda cannot capture; it can reach the counter
  // only because that is static.
  static int loaded = 0;
  SetDialogImageLoader([](bool icon, int id) -> HBITMAP {
    ++loaded;
    return icon || id != 162 ? nullptr : CreateCompatibleBitmap(nullptr, 52, 20);
  });
  Dialog note(kNote);
  // Filled in by the callback and compared after the run, when the window no longer exists.
  std::vector<std::pair<int, RECT>> placed;
  RECT window{};
  RECT owner{};
  HFONT buttonFont = nullptr;
  const int result = Run(&note, [&] {
    GetWindowRect(&note, &window);
    GetWindowRect(&parent, &owner);
    for (Window* child : note.Children()) {
      RECT r;
      GetWindowRect(child, &r);
      // Makes the child's screen rectangle relative to the inside of the border. The caption still
      // counts, which is why the expected rectangles below are moved down by its height.
      OffsetRect(&r, -window.left - kBorderWidth, -window.top - kBorderWidth);
      placed.emplace_back(child->Id(), r);
    }
    buttonFont = AsWindow(GetDlgItem(&note, 1))->Font();
    EXPECT_FALSE(IsWindowEnabled(&parent));
    EXPECT_EQ(GetFocus(), GetDlgItem(&note, 1));  // the first control with a tab stop
    return TapCentre(GetDlgItem(&note, 1));
  });
  EXPECT_EQ(result, IDOK);
  // Only the picture item asks for an image, so the loader runs once.
  EXPECT_EQ(loaded, 1);
  EXPECT_NE(buttonFont, nullptr);

  DialogTemplate t = NoteTemplate();
  HFONT font = CreateDialogFont(t);
  const DialogBaseUnits units = GetDialogBaseUnits(font);
  DeleteObject(font);
  const RECT area = MapDialogRect(units, RECT{0, 0, 140, 159});
  // The 2 is the one-pixel border on both sides.
  EXPECT_EQ(window.right - window.left, area.right + 2);
  EXPECT_EQ(window.bottom - window.top, kDialogCaptionHeight + area.bottom + 2);
  // Centred over its owner, the whole screen here.
  EXPECT_LE(std::abs((window.left + window.right) - (owner.left + owner.right)), 1);
  // The sum of two opposite edges is twice the centre, so a difference of 1 is the half pixel left
  // when the spare room is odd.
  EXPECT_LE(std::abs((window.top + window.bottom) - (owner.top + owner.bottom)), 1);
  ASSERT_EQ(placed.size(), t.items.size());
  for (size_t i = 0; i < placed.size(); ++i) {
    const DialogItem& item = t.items[i];
    RECT want = MapDialogRect(units, RECT{item.x, item.y, item.x + item.cx, item.y + item.cy});
    OffsetRect(&want, 0, kDialogCaptionHeight);
    EXPECT_EQ(placed[i].first, item.id);
    EXPECT_EQ(placed[i].second, want) << item.id;
  }
  // Nothing of the dialog is left, and the owner takes input again.
  EXPECT_FALSE(note.Exists());
  EXPECT_TRUE(IsWindowEnabled(&parent));
  EXPECT_EQ(WindowFromPoint(120, 160), static_cast<HWND>(&parent));
}

TEST_F(DialogTest, DataGoesIntoTheControlsAndBackOnOk) {
  FormDialog form;
  std::u16string shownLabel, shownName, shownGoal;
  const int result = Run(&form, [&] {
    shownLabel = GetWindowTextString(GetDlgItem(&form, kLabel));
    shownName = GetWindowTextString(GetDlgItem(&form, kNameEdit));
    shownGoal = GetWindowTextString(GetDlgItem(&form, kGoalBox));
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kNameEdit);  // the label takes no focus
    // Adds to the end of the name, then taps the goal box, deletes the two digits of "30" and
    // types "45" before tapping OK.
    return "key end\ntype , typed\n" + TapCentre(GetDlgItem(&form, kGoalBox)) +
           "key back\nkey back\ntype 45\n" + TapCentre(GetDlgItem(&form, IDOK));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(form.initialised, 1);
  EXPECT_EQ(shownLabel, u"from member");
  EXPECT_EQ(shownName, u"initial");
  EXPECT_EQ(shownGoal, u"30");
  EXPECT_EQ(form.name, u"initial, typed");
  EXPECT_EQ(form.goal, u"45");
  // The label goes out and comes back through the same exchange, so it must return unchanged.
  EXPECT_EQ(form.label, u"from member");
}

TEST_F(DialogTest, CancelKeepsTheMembersAndAnEndedInputReturnsZero) {
  FormDialog form;
  // The typed text reaches the control but not the member, as Cancel ends the dialog without an
  // exchange.
  EXPECT_EQ(Run(&form, [&] { return "type changed\n" + TapCentre(GetDlgItem(&form, IDCANCEL)); }),
            IDCANCEL);
  EXPECT_EQ(form.name, u"initial");
  // The window is made anew for each run.
  EXPECT_EQ(Run(&form, [] { return std::string(); }), 0);
  // Both runs used the same object, so a count of 2 shows that initialisation happened for each
  // window.
  EXPECT_EQ(form.initialised, 2);
  EXPECT_FALSE(form.Exists());
}

// A form with a goal box and OK alone: ESCAPE has no Cancel to tap.
DialogTemplate OkOnlyTemplate() {
  DialogTemplate t = FormTemplate();
  // Drops Cancel, the last item of FormTemplate.
  t.items.pop_back();
  return t;
}

TEST_F(DialogTest, ReturnTapsTheDefaultButtonAndEscapeCancelsFromAnyControl) {
  constexpr int kOkOnly = 9002;
  ASSERT_TRUE(RegisterDialogTemplate(kOkOnly, OkOnlyTemplate()));
  // One run of the form: the template it uses, the keys played, and the result and name member
  // expected afterwards.
  struct Case {
    const char* name;
    int templateId;
    const char* keys;
    int result;
    const char16_t* name_after;  // the member after the run
  } cases[] = {
      {"RETURN in the edit box is OK, with the data", kForm, "key end\ntype !\nkey return\n", IDOK,
       u"initial!"},
      {"ESCAPE in the edit box is Cancel", kForm, "type !\nkey escape\n", IDCANCEL, u"initial"},
      {"without a Cancel button ESCAPE still cancels", kOkOnly, "type !\nkey escape\n", IDCANCEL,
       u"initial"},
      {"RETURN in a closed goal box is OK", kForm, "key tab\nkey return\n", IDOK, u"initial"},
  };
  for (const Case& c : cases) {
    Dialog plain(c.templateId);
    FormDialog form;
    // The form's own template under the case's number.
    ASSERT_TRUE(RegisterDialogTemplate(kForm, c.templateId == kForm ? FormTemplate()
                                                                     : OkOnlyTemplate()));
    EXPECT_EQ(Run(&form, [&] { return std::string(c.keys); }), c.result) << c.name;
    EXPECT_EQ(form.name, c.name_after) << c.name;
  }
  // The loop may leave kForm holding the template without Cancel, so the full one is put back.
  ASSERT_TRUE(RegisterDialogTemplate(kForm, FormTemplate()));
}

TEST_F(DialogTest, KeysForAnOpenGoalListStayTheList) {
  FormDialog form;
  const int result = Run(&form, [&] {
    HWND box = GetDlgItem(&form, kGoalBox);
    // Gives the list its single entry, which the keys below open, select and accept.
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"7"));
    SetFocus(box);
    // The first RETURN picks from the open list; the second is OK.
    return std::string("key f4\nkey down\nkey return\nkey return\n");
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(form.goal, u"7");
}

// The note's one button takes no focus here: the dialog itself has it.
DialogTemplate NoFocusTemplate() {
  DialogTemplate t = NoteTemplate();
  // As left text the item loses its WS_TABSTOP and is no longer a button, so there is neither a
  // control to focus nor one for RETURN to tap.
  t.items[0].kind = DialogItemKind::kLeftText;
  return t;
}

TEST_F(DialogTest, ADialogWithoutAFocusableControlTakesTheKeysItself) {
  constexpr int kNoFocus = 9003;
  ASSERT_TRUE(RegisterDialogTemplate(kNoFocus, NoFocusTemplate()));
  Dialog note(kNoFocus);
  HWND focused = nullptr;
  EXPECT_EQ(Run(&note, [&] {
              focused = GetFocus();
              return std::string("key return\nkey escape\n");
            }),
            IDCANCEL) << "no button: RETURN does nothing, ESCAPE cancels";
  EXPECT_EQ(focused, static_cast<HWND>(&note));
}

TEST_F(DialogTest, ADialogThatCannotRunSaysSo) {
  Dialog missing(4242);
  EXPECT_EQ(Run(&missing, [] { return std::string(); }), -1);
  Dialog noHost(kNote);
  // The template exists here, so the -1 comes from there being no current host.
  EXPECT_EQ(noHost.DoModal(&parent), -1);
  EXPECT_FALSE(noHost.EndDialog(IDOK));
  EXPECT_FALSE(noHost.UpdateData(true));
}

}  // namespace
