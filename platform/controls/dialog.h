#pragma once
// Modal dialogs built from registered templates (dialog_template.h).
//
// A Dialog object lives as long as its owner wants; its window exists only
// while DoModal runs. DoModal builds the window from the template: a pop-up
// with a one-pixel black border, a caption bar kDialogCaptionHeight pixels
// high across its top when the template has WS_CAPTION (the caption inside
// the window, so the template's area starts below it), a white ground, and
// the controls at their places in dialog units of the template's font,
// each given that font. The window is centred over the owner (over the
// screen without one) and kept on the screen, and is never larger than the
// screen. Then:
//   1. WM_INITDIALOG reaches OnInitDialog, which by default moves the
//      members into the controls (UpdateData(false)) and returns true;
//   2. the window shows, and when OnInitDialog returned true the focus goes
//      to the first control (in template order) that is visible, enabled
//      and has WS_TABSTOP;
//   3. a nested loop takes input from the current host until EndDialog.
// While it runs every other top-level window is disabled. A click of the
// button with id 1 (IDOK) calls OnOK, which moves the controls into the
// members (UpdateData(true)) and ends with IDOK; id 2 (IDCANCEL) and
// WM_CLOSE call OnCancel, which ends with IDCANCEL without exchanging data.
// Afterwards the window is destroyed, the other windows are enabled again
// and the focus returns where it was. When no control takes the focus, the
// dialog itself has it.
//
// Keys, whichever of its controls has the focus: RETURN taps the default
// button (BS_DEFPUSHBUTTON), else the button IDOK; ESCAPE taps the button
// IDCANCEL, else calls OnCancel. The tap moves the focus to the button, as
// a pen's would. While a combo box's list is open, both keys stay the box's.
//
// Derived dialogs put their handlers in a message table in front of
// Dialog::WindowProc, as every window does; what they do not handle goes on
// to Dialog::WindowProc.

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/dialog_template.h"
#include "platform/gfx/gdi_handle.h"
#include "platform/win/window.h"

inline constexpr char16_t kDialogClass[] = u"Dialog";

constexpr int kDialogCaptionHeight = 24;

// The direction and target of one data exchange.
struct DataExchange {
  HWND dialog = nullptr;
  bool saveAndValidate = false;  // true: controls -> members
};

// Exchanges value with the text of control id (for a combo box, its edit
// text). A missing control leaves value alone.
void DDX_Text(DataExchange* dx, int id, std::u16string& value);

class Dialog : public Window {
 public:
  explicit Dialog(int templateId);
  ~Dialog() override;

  // Runs the dialog and returns the value given to EndDialog: IDOK or
  // IDCANCEL unless a handler ends it otherwise. 0 when the loop ended
  // without an answer (the host's input ended, the program quits, the window
  // was destroyed). -1 when it could not run: no template under the number,
  // no current host, the window already running, or the window not made.
  int DoModal(HWND owner);
  // Ends the running dialog with result. False when it is not running.
  bool EndDialog(int result);
  // Runs DoDataExchange in the given direction. False when the window does
  // not exist.
  bool UpdateData(bool saveAndValidate = true);
  // Centres the window over another window (null: the owner, or the screen
  // without one), kept on the screen.
  bool CenterWindow(HWND over = nullptr);

  int TemplateId() const { return templateId_; }
  HWND Owner() const { return owner_; }

 protected:
  virtual bool OnInitDialog();
  virtual void DoDataExchange(DataExchange* dx);
  virtual void OnOK();
  virtual void OnCancel();

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  bool Build(const DialogTemplate& t);
  // True when a control took the focus.
  bool FocusFirstControl();
  // RETURN and ESCAPE as above; true when the key was one of them and acted on.
  bool DialogKey(uint32_t key);
  // Taps button: the focus to it, then its click.
  void TapButton(Window* button);

  int templateId_;
  HWND owner_ = nullptr;
  FontHandle font_;
  std::vector<BitmapHandle> images_;
};

// The "Dialog" class procedure: the white ground and the caption bar.
LRESULT DialogProc(Window* window, UINT msg, WPARAM wParam, LPARAM lParam);
