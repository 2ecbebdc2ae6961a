// The window that edits a symbol's fields as a table of name, type and
// value, with the item's description above it. A double click edits one
// cell in place: a name or value in an edit box, a type in a drop-down.
// This file is the window's unit, uSymEFields.
#pragma once

#include <QDialog>
#include <string>

#include "attributes/symfields/symbol_fields.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace krvn {

class TFSymEditField : public QDialog {
 public:
  explicit TFSymEditField(QWidget* parent = nullptr);

  // Fills the window from the symbol, runs it (through runner when given)
  // and writes the fields back on OK.
  bool Execute(SymRec& sym, const SymEditFieldRunner& runner);
  // The fields as the window holds them now, rows in the list's order.
  SymFields Fields() const;

  // Cell editing, as a double click on a row starts it; column 0 name,
  // 1 type, 2 value.
  void BeginEdit(int row, int column);
  // Enter in the open editor; false when the typed name was refused (the
  // editor stays open).
  bool CommitEdit();
  void CancelEdit();
  // The type drop-down's choice for the row being edited (0, 1, 2).
  void ChooseType(int type);
  void NewRow();
  void DeleteRow();
  void SortBy(int column);

  QWidget* Panel1 = nullptr;  // the buttons
  QWidget* Panel3 = nullptr;  // the item name and description
  QLabel* LblItemName = nullptr;
  QLineEdit* ESymDesc = nullptr;
  QTreeWidget* LVEFields = nullptr;
  QLineEdit* EBox = nullptr;
  QComboBox* CBox = nullptr;
  QPushButton* BtnNew = nullptr;
  QPushButton* BtnDelete = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Fill(const SymRec& sym);
  void AddRow(const SymField& f);
  int RowType(int row) const;
  bool NameTaken(const std::string& name, int exceptRow) const;

  std::string key_;
  int editRow_ = -1;
  int editColumn_ = -1;
  int sortColumn_ = -1;
  bool descending_ = false;
};

}  // namespace krvn
