// The DWG/DXF page of the configuration dialog: how drawings are imported
// and exported. The import defaults (font, line type, base unit and
// enlargement) live in section DEFAULTS of a translator settings file of
// the support folder, which the page chooses; everything else is in section
// DXF_DWG of the main settings file, the stamp switch with the plot stamper
// and the four smart-entity switches with the running program.
//
// The page reads and writes only the four translator keys; nothing reaches
// any file before OK or Apply.
#pragma once

#include <QtWidgets/QWidget>
#include <map>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace krvn {

class TfConfig;

// An enlargement as typed or stored: empty counts as 1, so does text that
// is no number and a number not above 0.
double ReadPositiveReal(const std::string& text);
std::string PositiveRealText(double value);

class TDxfPage : public QWidget {
 public:
  TDxfPage(TfConfig& owner, QWidget* parent);
  void LoadDxfPage();
  void LoadTranslatorDefaults(const std::string& fileName);
  void StoreDxfPage();
  void ResetDxfPage();
  void CDxfIniChange(int index);
  void EDxfMultExit();

  QCheckBox* Check(const std::string& name) const;

  QRadioButton* RInteractive = nullptr;
  QRadioButton* RAutomatic = nullptr;
  QComboBox* CDxfIni = nullptr;
  QComboBox* CDxfFont = nullptr;
  QComboBox* CDxfLine = nullptr;
  QComboBox* CDxfBase = nullptr;
  QLineEdit* EDxfMult = nullptr;
  QButtonGroup* XRefRadioGroup = nullptr;
  QCheckBox* ChkDefaultLtype = nullptr;
  QCheckBox* ChkDxfStamp = nullptr;
  QGroupBox* UndoRedoGroupBox = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QCheckBox* AddCheck(QWidget* parent, const char* name, int32_t caption);
  TfConfig& owner_;
  std::map<std::string, QCheckBox*> checks_;
};

}  // namespace krvn
