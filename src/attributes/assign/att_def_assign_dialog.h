// The grid in which the user types or picks the attribute values of one
// symbol instance: a prompt and a value per variable definition. A lookup
// field offers the rows of its table in a drop-down; picking one fills the
// fill fields on the same table.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>

#include "attributes/assign/attribute_assign.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

namespace krvn {

class TfAttDefAssign : public QDialog {
 public:
  // prompts and values are lists with their header lines; the links of the
  // prompts come with them.
  TfAttDefAssign(const AttValueList& prompts, const AttValueList& values, QWidget* parent = nullptr);
  ~TfAttDefAssign() override;

  // Column 1 with its header line, each value cut to its width.
  AttValueList Values() const;
  int RowCount() const;  // definitions, the header not counted
  std::string Value(int row) const;  // row from 1
  void SetValue(int row, const std::string& text);
  // The drop-down items of a lookup row (empty for other rows).
  QStringList Choices(int row) const;
  // A drop-down choice made on a row, as the user picks it.
  void SelectChoice(int row, const QString& text);

  QTableWidget* SgData = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QCheckBox* CheckAllCaps = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QStringList BuildLookupChoices(TDBLinkInfo& link) const;
  void CBSelect(int row, const QString& text);
  void CellChanged(int row, int column);

  AttValueList links_;  // the prompts with their links, header first
  bool showAllFields_ = false;
  bool headerRow_ = false;
  bool updating_ = false;
};

}  // namespace krvn
