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
#include <string>
#include <vector>

#include "display/hatch_patterns.h"
#include "styles/style_table_manager.h"

class QComboBox;
class QKeyEvent;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace krvn {

inline constexpr int32_t kMsgManagerCaption = 4465;
inline constexpr int32_t kMsgAskReplaceStored = 4560;   // name, 4562, line break, 4512
inline constexpr int32_t kMsgNoPatternFile = 4535;
inline constexpr int32_t kMsgAskOverwriteFile = 4563;   // name, extension, 4565, line break, 4512
inline constexpr int32_t kMsgAskPurge = 5215;           // two line breaks, 5205

class TFHatchPatternMgr : public TStyleTableMgr<THatchPatternData> {
 public:
  explicit TFHatchPatternMgr(QWidget* parent = nullptr);
  ~TFHatchPatternMgr() override;

  // ---- handlers, as the controls call them ----
  void FormShow();
  void LBInternalClick();
  void LBExternalClick();
  // A key typed into the scale or angle edit: Enter leaves the edit, keys
  // that are no part of a number are swallowed; true when swallowed.
  bool EScaleAngleKeyPress(QLineEdit* edit, const QKeyEvent& key);
  void KVPanelInternalPaint(bool fromCode) override;
  void KVPanelExternalPaint(bool fromCode) override;
  void EIntScaleExit();
  void EIntAngleExit();
  void CBIntDScaleSelect(int index);
  void CBExtDScaleSelect(int index);
  void BtnApplyClick() override;
  void BtnOkClick() override;

  QWidget* KVPanelInternal = nullptr;
  QLabel* LblIntScale = nullptr;
  QLabel* LblIntAngle = nullptr;
  QLabel* LblIntDScale = nullptr;
  QLineEdit* EIntScale = nullptr;
  QLineEdit* EIntAngle = nullptr;
  QComboBox* CBIntDScale = nullptr;
  QWidget* KVPanelExternal = nullptr;
  QLabel* LblExtScale = nullptr;
  QLabel* LblExtAngle = nullptr;
  QLabel* LblExtDScale = nullptr;
  QLabel* LblExtScaleIni = nullptr;
  QLabel* LblExtAngleIni = nullptr;
  QComboBox* CBExtDScale = nullptr;

 protected:
  bool OwnEvent(QWidget* target, QEvent* event) override;

  TStyleTableSide CreateSide(QGroupBox* box, bool internal) override;
  std::string FileExtension() const override;
  std::string FileOf(const std::string& name) const override;
  std::vector<std::string> FileNames() const override;
  std::vector<std::pair<std::string, THatchPatternData>> StoredEntries() const override;
  THatchPatternData ReadFile(const std::string& file) const override;
  void KeepExternalChoices(THatchPatternData& loaded, const Item& external) const override;
  bool WriteFile(const std::string& name, const std::string& file) override;
  void ConvertOldFile(const std::string& file) override;
  std::string PurgeUnused() override;
};

// F7 of the hatch command: the manager, modally, on the active drawing.
void RunHatchPatternManager();

}  // namespace krvn
