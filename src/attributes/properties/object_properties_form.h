// The object properties window: a modal window in which the user edits
// every property of one entity, or of each member of a symbol definition in
// turn. Its grid shows the entity's common items and, for an object entity,
// the items its class adds. Edits go into a working copy and reach the
// drawing when the user presses Apply or OK, each time as one undo step
// named like the window's caption. The preview pane waits for the object
// viewer: its boxes stay disabled.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <vector>

#include "attributes/properties/entity_property_items.h"
#include "controls/property_item.h"
#include "attributes/properties/property_rows.h"
#include "database/entity_record.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace krvn {

class FormDpi;
struct SymRec;

// Modal results.
inline constexpr int kPropsResultOk = 1;
inline constexpr int kPropsResultCancel = 2;
inline constexpr int kPropsResultReopen = 100;

// Captions and questions of the window.
inline constexpr int32_t kMsgPreviewBox = 5162;
inline constexpr int32_t kMsgShowPreview = -1653;
inline constexpr int32_t kMsgGroundPlane = -1655;
inline constexpr int32_t kMsgShowMaterials = 5161;
inline constexpr int32_t kMsgDialogBox = 5676;
inline constexpr int32_t kMsgSizeable = 5677;
inline constexpr int32_t kMsgSymbolMember = 4803;
inline constexpr int32_t kMsgPendingEdits = 4804;

class TObjectPropertiesForm : public QDialog {
 public:
  explicit TObjectPropertiesForm(QWidget* owner = nullptr);
  ~TObjectPropertiesForm() override;

  // Opens the window modally for one entity; kPropsResult*.
  int Execute(const EntRecord& e);
  // The same for the members of a symbol definition, one at a time.
  int ExecuteSymbol(const SymRec& symbol);

  // The point the drawing window was picked at: a flat polygon takes a
  // slope about the edge under it. Set before opening; a symbol's members
  // lie in the symbol's own space and never use it.
  void SetPickPoint(const point& at) {
    pickPoint_ = at;
    hasPickPoint_ = true;
  }

  // What Execute does before the window shows (the tests open it so).
  void Open(const EntRecord& e);
  // False when the symbol has no member that can be read.
  bool OpenSymbol(const SymRec& symbol);
  // Builds (refresh false) or refreshes the grid.
  void Fill(bool refresh, bool fitWidth);
  // Writes the working copy and what the items edited, as one undo step.
  void Apply(QObject* sender);
  // Another member of the symbol becomes current (asking first about
  // pending edits).
  void CBSymbolEntitiesSelect(int index);

  // The window's sizeable mode, kept in the dialogs GUI file for the next
  // opening.
  static bool SizeableSetting();
  static void SetSizeableSetting(bool on);

  QPushButton* BtnOk() const { return rows_->BtnOk; }
  QPushButton* BtnCancel() const { return rows_->BtnCancel; }
  QPushButton* BtnApply() const { return rows_->BtnApply; }
  TPropertyItemList& Items() { return items_; }
  TCtrlRows& Rows() { return *rows_; }
  PropertyWork& Work() { return work_; }
  const std::vector<EntRecord>& Entities() const { return entities_; }
  int32_t CurrentIndex() const { return current_; }
  int32_t Mode() const { return mode_; }

  QWidget* TopPanel = nullptr;
  QGroupBox* PreviewBox = nullptr;
  QCheckBox* ShowPreview = nullptr;
  QCheckBox* GroundPlaneCheckbox = nullptr;
  QCheckBox* ChkRenderShowMaterials = nullptr;
  QGroupBox* DialogGroupBox = nullptr;
  QCheckBox* SizeableChk = nullptr;
  QWidget* PanelSymbol = nullptr;
  QLabel* LblSymbol = nullptr;
  QComboBox* CBSymbolEntities = nullptr;
  QScrollArea* Scroller = nullptr;
  QWidget* ButtonPanel = nullptr;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void done(int result) override;
  // Closing the window is a cancel.
  void reject() override { done(kPropsResultCancel); }

 private:
  void MakeControls(TKRVNMenuItem& item, bool rebuild);
  void ShowValue(TKRVNMenuItem& item, bool rebuild);
  void SetCurrent(int32_t index);
  void InitWork();
  void RefreshAfterApply();
  // The rows of an object entity edit the drawing's live object: what it
  // held when the window last wrote it, and putting that back when the
  // edits are dropped.
  void KeepObjectState();
  void DiscardObjectEdits();

  std::vector<EntRecord> entities_;
  int32_t current_ = 0;
  int32_t mode_ = 0;
  bool sizeable_ = false;
  bool filterOn_ = false;
  bool hasPickPoint_ = false;
  point pickPoint_{0, 0, 0};
  PropertyWork work_;
  std::vector<uint8_t> objectState_;
  TPropertyItemList items_;
  std::unique_ptr<TCtrlRows> rows_;
  std::unique_ptr<FormDpi> dpi_;
};

// The caller's whole sequence: the window is made, run and freed again for
// as long as it answers kPropsResultReopen; the entity is read again each
// time. pick: the point the window was picked at, when there is one. The
// last result.
int ShowObjectProperties(QWidget* owner, lgl_addr entity, const point* pick = nullptr);

}  // namespace krvn
