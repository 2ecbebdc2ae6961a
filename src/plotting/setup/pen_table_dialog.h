// The pen-table editor: the 15 pens (thickness, density, colour of their
// own), the pen of each of the 255 colours, printing all in black, the
// order of bitmaps and fills and whether fills take the pens' colours. It
// shows and edits the live pen table (pen_table.h); Ok writes the drawing's
// pen-table file and puts the assignments in force, Cancel and Escape undo
// the edits.
#pragma once

#include <QtWidgets/QDialog>
#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;

namespace krvn {

class FormDpi;

class TfPenTable : public QDialog {
 public:
  explicit TfPenTable(QWidget* parent = nullptr);
  ~TfPenTable() override;

  int exec() override;

  // The controls follow the table and the drawing's colour printing.
  void EnableColorControls();
  void ShowSelectedAssignment();
  void ShowFileCaption(const std::string& name);
  // The table's fields into the controls, and back.
  void ShowTable();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void reject() override;

 private:
  void Build();
  void ReadFields();
  void OnPenEdited();
  void OnColourBox(int pen);
  void OnAllBlack();
  void OnOk();
  void OnReset();
  void OnLoad();
  void OnSaveAs();
  void MoveSelection(int line);

  std::unique_ptr<FormDpi> dpi_;
  std::array<QLineEdit*, 15> thickness_{};
  std::array<QLineEdit*, 15> density_{};
  std::array<QCheckBox*, 15> colourBoxes_{};
  QCheckBox* allBlack_ = nullptr;
  QLabel* allBlackLabel_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* colourSwatch_ = nullptr;
  QLabel* colourName_ = nullptr;
  QLineEdit* editPen_ = nullptr;
  std::array<QRadioButton*, 3> order_{};
  QCheckBox* mapFill_ = nullptr;
  std::array<QLabel*, 2> colourHeads_{};
};

// The editor, made on first use and kept for the run.
TfPenTable& PenTableDialog();
// The pen table menu item: the editor on the active drawing's table.
void ShowPenTable();

}  // namespace krvn
