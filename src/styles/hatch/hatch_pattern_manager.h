// The hatch pattern manager: the patterns the active drawing stores
// ("internal") beside the pattern files of the hatch folder ("external").
// The user loads files into the drawing, reloads a stored pattern from its
// file, changes a stored pattern's default scale, angle and display scale,
// writes a stored pattern to a file, converts an older combined pattern
// file, purges unused stored patterns and picks the current pattern. Loads
// and edits wait in the lists until Apply or OK; Cancel drops them.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "display/hatch_patterns.h"

class QComboBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace krvn {

inline constexpr int32_t kMsgManagerCaption = 4465;
inline constexpr int32_t kMsgAskReplaceStored = 4560;   // name, 4562, line break, 4512
inline constexpr int32_t kMsgNoPatternFile = 4535;
inline constexpr int32_t kMsgAskOverwriteFile = 4563;   // name, extension, 4565, line break, 4512
inline constexpr int32_t kMsgAskPurge = 5215;           // two line breaks, 5205

class TFHatchPatternMgr : public TConfirmCancelDialog {
 public:
  explicit TFHatchPatternMgr(QWidget* parent = nullptr);
  ~TFHatchPatternMgr() override;

  // The save-as and open dialogs of Save As and Extract: the proposed or
  // chosen file name, false when cancelled.
  std::function<bool(std::string& fileName)> AskSaveAs;
  std::function<bool(std::string& fileName)> AskExtract;

  // ---- handlers, as the controls call them ----
  void FormShow();
  void LBInternalClick();
  void LBExternalClick();
  // A key typed into the scale or angle edit: Enter leaves the edit, keys
  // that are no part of a number are swallowed; true when swallowed.
  bool EScaleAngleKeyPress(QLineEdit* edit, const QKeyEvent& key);
  void KVPanelInternalPaint(bool fromCode);
  void KVPanelExternalPaint(bool fromCode);
  void EIntScaleExit();
  void EIntAngleExit();
  void CBIntDScaleSelect(int index);
  void CBExtDScaleSelect(int index);
  void BtnLoadClick();
  void BtnReloadClick();
  void BtnApplyClick();
  void BtnOkClick();
  void BtnSaveClick();
  void BtnSaveAsClick();
  void BtnExtractClick();
  void BtnPurgeClick();

  // The pending settings of an internal item (none for an unknown name).
  const THatchPatternData* InternalData(const std::string& name) const;
  std::vector<std::string> InternalNames() const;
  std::vector<std::string> ExternalNames() const;

  QGroupBox* GBInternal = nullptr;
  QListWidget* LBInternal = nullptr;
  QWidget* KVPanelInternal = nullptr;
  QLabel* LblIntScale = nullptr;
  QLabel* LblIntAngle = nullptr;
  QLabel* LblIntDScale = nullptr;
  QLineEdit* EIntScale = nullptr;
  QLineEdit* EIntAngle = nullptr;
  QComboBox* CBIntDScale = nullptr;
  QPushButton* BtnReload = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnSaveAs = nullptr;
  QPushButton* BtnPurge = nullptr;
  QGroupBox* GBExternal = nullptr;
  QListWidget* LBExternal = nullptr;
  QWidget* KVPanelExternal = nullptr;
  QLabel* LblExtScale = nullptr;
  QLabel* LblExtAngle = nullptr;
  QLabel* LblExtDScale = nullptr;
  QLabel* LblExtScaleIni = nullptr;
  QLabel* LblExtAngleIni = nullptr;
  QComboBox* CBExtDScale = nullptr;
  QPushButton* BtnExtract = nullptr;
  QPushButton* BtnLoad = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnApply = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void ConfirmAction() override { BtnOkClick(); }
  bool OwnEvent(QWidget* target, QEvent* event) override;

 private:
  struct Item {
    std::string name;
    std::optional<THatchPatternData> data;
  };
  void FillInternal(const std::string& select);
  void FillExternal(const std::string& select);
  void PutInternal(const std::string& name, const THatchPatternData& data);
  void WritePatternFile(const std::string& fileName);
  Item* CurrentInternal();
  Item* CurrentExternal();
  void Refresh();

  std::vector<Item> internal_;
  std::vector<Item> external_;
  std::string folder_;
  bool shown_ = false;
};

// F7 of the hatch command: the manager, modally, on the active drawing.
void RunHatchPatternManager();

}  // namespace krvn
