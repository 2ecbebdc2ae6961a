// Dialogs a macro builds at run time, and its message boxes (opcodes 245,
// 246, 249 to 255). The macro addresses every item of its dialog by a small
// index; because the machine only steps inside the command loop, the dialog
// does not call into the macro but writes each event into four variables of
// the image (the mailbox), which the macro polls.
//
// One dialog object exists at a time. While its form is shown the program's
// other windows are disabled and the application's key hook is off; freeing
// the object gives both back, and so does the end of the macro, whatever way
// it ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace krvn {

// Item kinds.
inline constexpr int32_t kDlgForm = 100;
inline constexpr int32_t kDlgPages = 101;
inline constexpr int32_t kDlgTab = 102;
inline constexpr int32_t kDlgLabel = 200;
inline constexpr int32_t kDlgEdit = 300;
inline constexpr int32_t kDlgButton = 400;
inline constexpr int32_t kDlgCheck = 410;
inline constexpr int32_t kDlgImage = 500;
inline constexpr int32_t kDlgOpen = 600;
inline constexpr int32_t kDlgSave = 601;
inline constexpr int32_t kDlgList = 701;
inline constexpr int32_t kDlgCombo = 702;

// Event codes.
inline constexpr int32_t kDlgEventClosed = 10100;
inline constexpr int32_t kDlgEventEdited = 10300;
inline constexpr int32_t kDlgEventClicked = 10400;

inline constexpr const char* kDlgMissingText = "Error: Missing message text";

// An option text: words split at blanks, each name=value word in lower case.
struct DlgOption {
  std::string name;
  std::string value;
};
std::vector<DlgOption> DlgOptions(const std::string& text);

// The dialog object of a macro.
class TVisualKVml {
 public:
  // The event routine: index, kind or modal result, event code, character.
  using Callback = void (*)(int32_t index, int32_t kindOrResult, int32_t code, char ch);

  TVisualKVml();
  ~TVisualKVml();
  TVisualKVml(const TVisualKVml&) = delete;
  TVisualKVml& operator=(const TVisualKVml&) = delete;

  // Texts in the program's code page. The index of the new item, or -1.
  int32_t CreateItem(int32_t kind, int32_t parent, const std::string& text3, const std::string& text2, int32_t left,
                     int32_t top, int32_t width, int32_t height, const std::string& text1, const std::string& text0);
  std::string GetItemValue(int32_t index) const;
  bool SetItemValue(int32_t index, const std::string& text);
  // Shows the form without waiting; false without a form or a callback.
  bool ShowDialog(Callback callback);

  QDialog* Form() const;
  QWidget* Control(int32_t index) const;
  int32_t ItemCount() const;
  int32_t ModalResult() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// The dialog object of the running macro; nullptr for none.
TVisualKVml* MacroDialog();
// Frees the macro's dialog, enables the windows it disabled and gives the
// key hook back (nothing when there is none).
void MacroDialogRelease();

void op_showmsg(int32_t& menu);
void op_msgdlg(int32_t& menu);
void op_dlgitem(int32_t& menu);
void op_dlgget(int32_t& menu);
void op_dlgset(int32_t& menu);
void op_dlgshow(int32_t& menu);
void op_dlgcreate(int32_t& menu);
void op_dlgfree(int32_t& menu);
void op_dlgpoll(int32_t& menu);

}  // namespace krvn
