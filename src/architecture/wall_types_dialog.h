// The wall types of the classic walls: named sets of the current wall
// settings (the kind of wall, its widths, the main, centre, cavity and
// hilite lines) kept in a text file of their own, and the dialog that
// browses, edits, adds, deletes and saves them and applies one to the
// drawing's current settings. Smart wall styles are another matter.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace krvn {

class FormDpi;

inline constexpr int32_t kMaxWallTypes = 60;
inline constexpr int32_t kMsgWallTypesFile = 2510;
inline constexpr int32_t kMsgWallTypesFull = 2506;
inline constexpr int32_t kMsgWallTypesMissing1 = 2507;
inline constexpr int32_t kMsgWallTypesMissing2 = 2508;
inline constexpr int32_t kMsgWallTypeInUse1 = 2512;
inline constexpr int32_t kMsgWallTypeInUse2 = 2513;
inline constexpr int32_t kMsgWallTypeDelete = 2528;
inline constexpr int32_t kMsgWallTypeStar = 3044;
inline constexpr int32_t kMsgWallTypeEmpty = 3046;

struct WallTypeEntry {
  std::string name;  // up to 9 characters
  int32_t kind = 0;  // 1 two lines, 2 with a centre line, 3 four lines with a cavity
  double lineSpacing = 0.0;
  int32_t lineColour = 0;
  std::string lineType;
  int32_t lineWeight = 0;
  double wallWidth = 0.0;
  double insideWidth = 0.0;
  double outsideWidth = 0.0;
  double cavityWidth = 0.0;
  double centreSpacing = 0.0;
  int32_t centreColour = 0;
  std::string centreLineType;
  int32_t centreWeight = 0;
  double cavitySpacing = 0.0;
  int32_t cavityColour = 0;
  std::string cavityLineType;
  int32_t cavityWeight = 0;
  bool hiliteOn = false;
  bool hiliteOutside = false;
  int32_t hiliteColour = 0;
  int32_t hiliteWeight = 0;
  std::string hiliteLineType;

  bool operator==(const WallTypeEntry&) const = default;
};

// The wall types file: folder slot 6 and the name of message 2510.
std::string WallTypesFileName();
// The entries of a wall types file's text, at most 60, neighbouring
// duplicates (names equal without regard to case) merged, sorted by name in
// byte order. An entry whose values stop early is kept with what was read;
// its other fields keep the current settings (current), so applying it
// never applies values that were not there.
std::vector<WallTypeEntry> ReadWallTypes(const std::string& text, const WallTypeEntry& current);
// The file's text for the entries, lines ending in CR LF.
std::string WriteWallTypes(const std::vector<WallTypeEntry>& entries);
// Every field but the name at its default.
void WallTypeDefaults(WallTypeEntry& entry);
// The current wall settings as the entry named "*".
WallTypeEntry CurrentWallType();
// The entry becomes the current wall settings; the walls switch goes on and
// the current layer takes the line colour.
void ApplyWallType(const WallTypeEntry& entry);

class TFWallStyl : public QDialog {
 public:
  explicit TFWallStyl(QWidget* parent = nullptr);
  ~TFWallStyl() override;

  // Asks for the name of a new type; false when cancelled. Replaceable for
  // tests; by default an input box of 9 characters.
  std::function<bool(std::string& answer)> AskName;

  // Entry 0 is the current settings; 1..count those of the file.
  std::vector<WallTypeEntry> entries;
  int32_t current = 0;
  int32_t Count() const { return static_cast<int32_t>(entries.size()) - 1; }

  QComboBox* ComboBox1 = nullptr;
  QPushButton* BtnPrev = nullptr;
  QPushButton* BtnNext = nullptr;
  QPushButton* BtnDelete = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnSaveAs = nullptr;
  QRadioButton* KindButtons[3] = {};
  QComboBox* Line[4] = {};  // main, centre, hilite, cavity line types
  QComboBox* Clr[4] = {};
  QLineEdit* Weight[4] = {};
  QLineEdit* Spacing[3] = {};  // main, centre, cavity
  QLineEdit* Edit4 = nullptr;  // wall width
  QLineEdit* Edit5 = nullptr;  // inside width
  QLineEdit* Edit6 = nullptr;  // cavity width
  QLineEdit* Edit11 = nullptr; // outside width
  QGroupBox* GroupBox2 = nullptr;  // centre line
  QGroupBox* GroupBox5 = nullptr;  // cavity
  QGroupBox* GroupBox6 = nullptr;  // hilite
  QCheckBox* HiliteCheckBox = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // inside
  QRadioButton* RadioButton2 = nullptr;  // outside
  QPushButton* BtnDefault = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  // The same controls under the names of the form: line-type and colour
  // choosers of the main (1), centre (2), hilite (3) and cavity (4) lines,
  // the weight edits (main Edit2, centre Edit1, hilite Edit9, cavity Edit8)
  // and the spacing edits (main Edit3, centre Edit7, cavity Edit10).
  QComboBox *Line1 = nullptr, *Line2 = nullptr, *Line3 = nullptr, *Line4 = nullptr;
  QComboBox *Clr1 = nullptr, *Clr2 = nullptr, *Clr3 = nullptr, *Clr4 = nullptr;
  QLineEdit *Edit1 = nullptr, *Edit2 = nullptr, *Edit8 = nullptr, *Edit9 = nullptr;
  QLineEdit *Edit3 = nullptr, *Edit7 = nullptr, *Edit10 = nullptr;

  // Loads the file and shows the dialog, or during keyboard macro playback
  // applies the type the queued keys name without showing it.
  void RunWallTypes();
  // Reads the file; false when the user declines to create a missing one.
  bool LoadWallTypes();
  void SaveWallTypes();
  void ShowWallType(bool all, int32_t index);
  void CollectWallType();
  void BtnSetCurrentClick();
  void BtnPrevClick();
  void BtnNextClick();
  void ComboBox1Click();
  void BtnDefaultClick();
  void BtnDeleteClick();
  void BtnSaveClick(bool saveAs);
  void BtnOkClick();
  void walltypeRadioGroupClick(int32_t kind);
  void HiliteCheckBoxClick();
  // A key typed in the type chooser: Enter selects the typed name (as
  // leaving the chooser does) and is swallowed; true when swallowed.
  bool ComboBox1KeyPress(int key);
  // Leaving a line-type or colour chooser whose text is no item of it
  // gives it the focus back.
  void VerifyComboExit(QComboBox* chooser);
  // Leaving a weight edit whose text is no integer: it shows "1".
  void VerifyInteger(QLineEdit* edit);
  // Leaving a distance edit: the text shown as the distance it reads as.
  void VerifyDistanceExit(QLineEdit* edit);
  // The form's scaling record follows the window when it lands on another
  // monitor: its DPI and scale first, then the monitor it is on. There are
  // no size-move messages here; the window's change of screen runs both.
  void FormDpiEnterSizeMove();
  void FormDpiExitSizeMove();
  const FormDpi& Dpi() const { return *dpi_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void FillChoosers();
  void UpdateButtons();
  bool AcceptName(const std::string& typed);
  std::unique_ptr<FormDpi> dpi_;
};

// Command 142 and F5 of the classic walls: the dialog, or during keyboard
// macro playback the type named by the queued keys applied without it.
void ShowWallTypesDialog();

}  // namespace krvn
