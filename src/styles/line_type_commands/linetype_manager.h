// The line-type manager: the user line types of the current drawing
// ("internal") beside the line-type files of the line-type folder
// ("external"). The user loads files into the drawing, reloads a type from
// its file, edits a loaded type's factor and end correction, writes a type
// to a file, purges types no entity uses and converts an older list file
// into line-type files. Loads and edits wait on the list items until Apply
// or OK; Cancel leaves the drawing as an earlier Apply left it.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "controls/small_controls.h"
#include "style_tables/linetypes/line_pattern_data.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace krvn {

inline constexpr int32_t kMsgLineMgrCaption = 4390;
inline constexpr int32_t kMsgAskReplaceLineType = 4561;  // name, 4562, line break, 4512
inline constexpr int32_t kMsgNoLineTypeFile = 4535;
inline constexpr int32_t kMsgAskOverwriteLineType = 4564;  // name, extension, 4565, line break, 4512
inline constexpr int32_t kMsgAskPurgeLineTypes = 5212;     // two line breaks, 5205

class TFLineMgr : public TConfirmCancelDialog {
 public:
  explicit TFLineMgr(QWidget* parent = nullptr);
  ~TFLineMgr() override;

  // The save-as and open dialogs of Save As and Extract: the proposed or
  // chosen file name, false when cancelled.
  std::function<bool(std::string& fileName)> AskSaveAs;
  std::function<bool(std::string& fileName)> AskExtract;

  // ---- handlers, as the controls call them ----
  void FormShow();
  void KVPanelInternalPaint(bool fromCode);
  void KVPanelExternalPaint(bool fromCode);
  void RGIntEndCorrectionClick(int item);
  void EInternalFactorExit();
  void BtnLoadClick();
  void BtnReloadClick();
  void BtnApplyClick();
  void BtnOkClick();
  void BtnSaveClick();
  void BtnSaveAsClick();
  void BtnPurgeClick();
  void BtnExtractClick();

  // The pending settings of an internal item (null for an unknown name).
  const TLinePatternData* InternalData(const std::string& name) const;
  std::vector<std::string> InternalNames() const;
  std::vector<std::string> ExternalNames() const;
  // The previews as last drawn.
  const QImage& InternalPreview() const { return internalImage_; }
  const QImage& ExternalPreview() const { return externalImage_; }

  QGroupBox* GBInternal = nullptr;
  QListWidget* LBInternal = nullptr;
  QLabel* KVPanelInternal = nullptr;
  QLabel* LblInternalFactor = nullptr;
  QLineEdit* EInternalFactor = nullptr;
  QGroupBox* RGIntEndCorr = nullptr;
  QRadioButton* RGIntEndCorrOn = nullptr;
  QRadioButton* RGIntEndCorrOff = nullptr;
  QPushButton* BtnReload = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnSaveAs = nullptr;
  QPushButton* BtnPurge = nullptr;
  QGroupBox* GBExternal = nullptr;
  QListWidget* LBExternal = nullptr;
  QLabel* KVPanelExternal = nullptr;
  QLabel* LblExternalFactor = nullptr;
  QLabel* LblExtFactorIni = nullptr;
  QLabel* LblExtEndCorr = nullptr;
  QLabel* LblExtEndCorrIni = nullptr;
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
    std::optional<TLinePatternData> data;
  };
  void FillInternalList(const std::string& select);
  void FillExternalList(const std::string& select);
  void AddInternalItem(const std::string& name, const TLinePatternData& data);
  void RefreshExternalItem(const std::string& path);
  Item* CurrentInternal();
  std::vector<std::string> SelectedExternal() const;

  std::vector<Item> internal_;
  std::vector<std::string> external_;
  std::string folder_;
  QImage internalImage_;
  QImage externalImage_;
};

// Key 18 of the line-type chooser: the manager, modally, on the current
// drawing, the preview window hidden meanwhile. The chooser's answer kind
// (2).
int32_t ShowLineTypeManager();
// Tests drive the manager in place of its modal loop (null restores it).
void SetLineTypeManagerRunner(std::function<void(TFLineMgr&)> runner);

}  // namespace krvn
