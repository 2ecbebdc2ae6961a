// The small modal dialog that asks for a new name: a prompt, one input line
// and OK and Cancel. The name must differ (without regard to case) from the
// existing names the caller hands over, and characters that file names
// cannot hold cannot be typed. GetName runs it for one of eight purposes,
// each with its own title, prompt and length limit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QtWidgets/QDialog>

#include "controls/form_dpi.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace krvn {

inline constexpr int32_t kMsgNameExists = 4067;
inline constexpr int32_t kNamePurposeCount = 8;

// One purpose: the input control, its title and prompt messages and the
// longest name (0: no limit).
struct NamePurpose {
  bool combo;
  int32_t titleMsg;
  int32_t limit;
  int32_t promptMsg;
};
extern const NamePurpose kNamePurposes[kNamePurposeCount];

class TFGetName : public QDialog {
 public:
  explicit TFGetName(QWidget* parent = nullptr);
  ~TFGetName() override;

  // Shows the purpose's controls and texts and the proposal; false for a
  // purpose outside 0..7.
  bool Prepare(int32_t purpose, const std::vector<std::string>& existing, const std::string& proposal);
  const std::string& Result() const { return result_; }

  QLabel* LblInput;
  QLineEdit* EditName;
  QComboBox* ComboName;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;

  void BtnOkClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  FormDpi dpi_;
  uint8_t purpose_ = 0;
  std::string result_;
};

// Asks for a name for purpose; name comes in as the proposal and holds the
// answer when the result is true.
bool GetName(int32_t purpose, const std::vector<std::string>& existing, std::string& name);
// The existing names are the captions of menu's items.
bool GetName(int32_t purpose, const QMenu* menu, std::string& name);

}  // namespace krvn
