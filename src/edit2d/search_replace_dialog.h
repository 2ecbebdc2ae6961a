// The dialog of style and material replace: the type of what is replaced
// (wall, door or window styles, or materials), the name to find and the
// name to put in its place. The first item of both lists is the "any" text;
// as the name to find it stands for every name. OK is open only while the
// replace list names something and differs from the find list.
#pragma once

#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/form_dpi.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace krvn {

inline constexpr int32_t kReplaceWallStyles = 34;
inline constexpr int32_t kReplaceDoorStyles = 35;
inline constexpr int32_t kReplaceWindowStyles = 36;
inline constexpr int32_t kReplaceMaterials = 10000;
inline constexpr int32_t kMsgReplaceAny = -1622;

// The names the lists offer for a type item (0 walls, 1 doors, 2 windows,
// 3 materials).
using ReplaceNamesFn = std::function<std::vector<std::string>(int32_t typeItem)>;

class TFSearchReplace : public QDialog {
 public:
  TFSearchReplace(ReplaceNamesFn names, QWidget* parent = nullptr);
  ~TFSearchReplace() override;

  bool Execute(int32_t& kind, std::string& find, std::string& replace);
  bool CanApply() const;

  QComboBox* CBType;
  QComboBox* CBFind;
  QComboBox* CBReplace;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void CBTypeChange();
  void CBFindReplaceChange();
  static void SelectItem(QComboBox* box, const std::string& text);

  ReplaceNamesFn names_;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  FormDpi dpi_;
};

}  // namespace krvn
