// The line-type manager: the user line types of the current drawing
// ("internal") beside the line-type files of the line-type folder
// ("external"). The user loads files into the drawing, reloads a type from
// its file, edits a loaded type's factor and end correction, writes a type
// to a file, purges types no entity uses and converts an older list file
// into line-type files. Loads and edits wait on the list items until Apply
// or OK; Cancel leaves the drawing as an earlier Apply left it.
#pragma once

#include <QtGui/QImage>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "style_tables/linetypes/line_pattern_data.h"
#include "styles/style_table_manager.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace krvn {

inline constexpr int32_t kMsgLineMgrCaption = 4390;
inline constexpr int32_t kMsgAskReplaceLineType = 4561;  // name, 4562, line break, 4512
inline constexpr int32_t kMsgNoLineTypeFile = 4535;
inline constexpr int32_t kMsgAskOverwriteLineType = 4564;  // name, extension, 4565, line break, 4512
inline constexpr int32_t kMsgAskPurgeLineTypes = 5212;     // two line breaks, 5205

class TFLineMgr : public TStyleTableMgr<TLinePatternData> {
 public:
  explicit TFLineMgr(QWidget* parent = nullptr);
  ~TFLineMgr() override;

  // ---- handlers, as the controls call them ----
  void FormShow();
  void KVPanelInternalPaint(bool fromCode) override;
  void KVPanelExternalPaint(bool fromCode) override;
  void RGIntEndCorrectionClick(int item);
  void EInternalFactorExit();
  void BtnApplyClick() override;

  // The previews as last drawn.
  const QImage& InternalPreview() const { return internalImage_; }
  const QImage& ExternalPreview() const { return externalImage_; }

  QLabel* KVPanelInternal = nullptr;
  QLabel* LblInternalFactor = nullptr;
  QLineEdit* EInternalFactor = nullptr;
  QGroupBox* RGIntEndCorr = nullptr;
  QRadioButton* RGIntEndCorrOn = nullptr;
  QRadioButton* RGIntEndCorrOff = nullptr;
  QLabel* KVPanelExternal = nullptr;
  QLabel* LblExternalFactor = nullptr;
  QLabel* LblExtFactorIni = nullptr;
  QLabel* LblExtEndCorr = nullptr;
  QLabel* LblExtEndCorrIni = nullptr;

 protected:
  bool OwnEvent(QWidget* target, QEvent* event) override;

  TStyleTableSide CreateSide(QGroupBox* box, bool internal) override;
  std::string FileExtension() const override;
  std::string FileOf(const std::string& name) const override;
  bool NameIsFileSafe(const std::string& name) const override;
  std::vector<std::string> FileNames() const override;
  std::vector<std::pair<std::string, TLinePatternData>> StoredEntries() const override;
  TLinePatternData ReadFile(const std::string& file) const override;
  bool WriteFile(const std::string& name, const std::string& file) override;
  void ConvertOldFile(const std::string& file) override;
  std::string PurgeUnused() override;

 private:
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
