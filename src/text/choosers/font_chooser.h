// Picking a font by name: TFrCBFonts, one combo that lists the vector (SHX)
// fonts and the installed TrueType families together, sorted, TrueType
// families marked by a picture, completing what is typed; and
// TFontNameDlg, the small dialog around it with two filters and a preview,
// which takes the name from the key queue while a macro plays keys.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace krvn {

class TFrCBFonts : public QWidget {
  Q_OBJECT
 public:
  explicit TFrCBFonts(QWidget* parent = nullptr);

  // The combo shows name; the kind joins the shown kinds and the list is
  // refilled; OnFontChange fires. True when the name is in the list.
  bool SetFont(const std::string& name, uint8_t kind);
  // Rebuilds the list of the shown kinds, vector fonts first.
  void Fill(bool showVector, bool showTrueType);
  // The name and kind of item index (empty name, kind 0 outside the list).
  uint8_t KeyToFont(int index, std::string& name) const;
  // The selected item's font goes to the combo's text and to OnFontChange.
  void CBoxSelectChange();

  const std::string& FontName() const { return name_; }
  uint8_t FontKind() const { return kind_; }
  bool ShowsVector() const { return showVector_; }
  bool ShowsTrueType() const { return showTrueType_; }
  QComboBox* CBox() const { return box_; }
  const std::vector<std::string>& Keys() const { return keys_; }

  std::function<void(const std::string& name, uint8_t kind)> OnFontChange;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CBoxChange(const QString& typed);
  void Fire();

  QComboBox* box_ = nullptr;
  std::vector<std::string> keys_;
  std::string name_;
  uint8_t kind_ = 0;
  uint8_t exactSearch_ = 0;
  bool updating_ = false;
  bool showVector_ = true;
  bool showTrueType_ = true;
};

class FormDpi;

class TFontNameDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TFontNameDlg(QWidget* parent = nullptr);
  ~TFontNameDlg() override;
  // Shows the dialog on name and kind (or takes the answer from the key
  // queue while keys are queued); true when a name was chosen.
  bool Execute(std::string& name, size_t maxLength, uint8_t& kind);

  TFrCBFonts* FrFonts = nullptr;
  QCheckBox* ChkFontShx = nullptr;
  QCheckBox* ChkFontTTF = nullptr;
  QLabel* PPreview = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void Preview(const std::string& name, uint8_t kind);
  void ChkFontShxClick();
  bool updating_ = false;
  // Where the user left the dialog; saved as it closes.
  std::unique_ptr<FormDpi> dpi_;
};

// Runs the font name dialog once; true when a name was chosen.
bool FontNameDialog(std::string& name, size_t maxLength, uint8_t& kind);

// The font answer of keys played back: the keys up to Enter or the exit key
// as characters, the folder and extension gone; ".ttf" gives TrueType,
// ".shx" vector, no extension TrueType for an installed family.
void FontNameFromKeys(std::string& name, size_t maxLength, uint8_t& kind);

// A small picture of two Ts that marks TrueType items.
QIcon TrueTypeIcon();

}  // namespace krvn
