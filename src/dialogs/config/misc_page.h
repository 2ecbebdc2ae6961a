// The Misc. page of the configuration dialog: the default drawing and
// fonts, the auto-recover interval, drawing sessions and their folder, the
// clipboard, keeping the machine awake, the one-line trim mode, what is
// printed of each entity kind and a group of small editing switches.
//
// The session-folder edit and the Paths page's sessions row show one value:
// each follows the other. A folder that does not exist is put back to the
// folder table's sessions folder when the edit is left and when the page is
// stored, never while it is being typed.
#pragma once

#include <QtWidgets/QWidget>
#include <array>
#include <map>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace krvn {

class TfConfig;

inline constexpr int kPrintRows = 10;
// A print row's choice, in the order of its buttons.
enum PrintChoice : int { kPrintAlways = 0, kPrintAsDisplayed = 1, kPrintNever = 2 };
// "1LineTrim By Entity": the three items of the mode group.
enum TrimMode : int { kTrimLastUsed = 0, kTrimByEntity = 1, kTrimTwoPoints = 2 };

class TMiscPage : public QWidget {
 public:
  TMiscPage(TfConfig& owner, QWidget* parent);
  void LoadMiscPage();
  void StoreMiscPage();
  void ResetMiscPage();

  void ChkDefaultDwgClick();
  void SessionsCheckBoxClick();
  void SessionBaseCheckClick();
  void SessionPathBtnClick();
  // Leaving the edit (and storing): a folder that does not exist is
  // replaced; the Paths page's sessions row follows.
  void SessionPathEditChange();
  // The Paths page's sessions row changed.
  void SessionRowFollows(const std::string& value);

  int PrintRow(int row) const;
  void SetPrintRow(int row, int choice);
  int TrimItem() const;
  void SetTrimItem(int item);
  QCheckBox* Check(const std::string& name) const;

  QCheckBox* ChkDefaultDwg = nullptr;
  QComboBox* CDefaultDrawing = nullptr;
  QSpinBox* AutosaveSpin = nullptr;
  QCheckBox* SessionsCheckBox = nullptr;
  QSpinBox* SessionsSpin = nullptr;
  QCheckBox* SessionBaseCheck = nullptr;
  QLineEdit* SessionPathEdit = nullptr;
  QPushButton* SessionPathBtn = nullptr;
  QCheckBox* ChkClipbrdExpandStamps = nullptr;
  QCheckBox* ChkNoTimerPause = nullptr;
  QCheckBox* ChkCapsLock = nullptr;
  QCheckBox* PltScaleWithView = nullptr;
  QCheckBox* ChkShiftImpMatch = nullptr;
  QCheckBox* ChkShiftImpDeSel = nullptr;
  QComboBox* CDefaultChr = nullptr;
  QComboBox* CDefaultTTF = nullptr;
  QButtonGroup* RG1LnTrim = nullptr;
  std::array<QButtonGroup*, kPrintRows> PrintRows = {};

 private:
  QCheckBox* AddCheck(QWidget* parent, const char* name, int32_t caption);
  TfConfig& owner_;
  std::map<std::string, QCheckBox*> checks_;
};

}  // namespace krvn
