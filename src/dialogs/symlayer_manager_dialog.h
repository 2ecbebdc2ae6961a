// The symbol-layer manager: which layers of its symbol one instance shows,
// optionally for every instance of the symbol on chosen layers, and the
// lists the instance keeps for the saved views it is linked to. Opened
// modally for the instance in SymLyrMgrInstance.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <memory>

#include "database/entity_record.h"
#include "layers_symbols/symlayer_manager.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace krvn {

class FormDpi;

class TSymLyrMgr : public QDialog {
 public:
  explicit TSymLyrMgr(QWidget* parent = nullptr);

  void FillList();
  void ShowList();
  void ToggleEntry(int row);
  void AllOn();
  void AsSelected();
  void Apply();
  void ViewUpdate(bool allViews);
  void ViewChosen(int index);
  int32_t Scope() const;
  bool AnyHidden() const;

  EntRecord Instance{};
  SymLayerEntries List;
  SymLayerEntries Shown;  // the list as the window opened
  bool HasInfo = false;

  QListWidget* CLBox = nullptr;
  QPushButton *BtnOk = nullptr, *BtnCancel = nullptr, *BtnApply = nullptr;
  QGroupBox* GBGTV = nullptr;
  QCheckBox* ChkGTVLink = nullptr;
  QPushButton *BtnViewUpdate = nullptr, *BtnViewUpdateAll = nullptr;
  QComboBox* CBViews = nullptr;
  QCheckBox* CBAllInstances = nullptr;
  QGroupBox* LyrRadio = nullptr;
  QRadioButton* ScopeButtons[3] = {};
  QAction *mAllOn = nullptr, *mAsSelected = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void done(int result) override;

 private:
  std::shared_ptr<FormDpi> dpi_;
  void UpdateControls();
};

// Opens the window modally for the instance at addr.
void ShowSymbolLayerManager(lgl_addr instance);

}  // namespace krvn
