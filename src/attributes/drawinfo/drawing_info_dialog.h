// The drawing information dialog: a read-only report on the current
// drawing (its project bookkeeping, editing timers, size and free disk
// space, layers and folders), the six bookkeeping fields edited in place and
// stored in the drawing's settings, export of the report to a text file and
// clearing of the timers.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace krvn {

inline constexpr int32_t kMsgDrawingInfoCaption = 3105;
inline constexpr int32_t kMsgInfoBadNumber = 244;
inline constexpr int32_t kInfoNumberMax = 32000;

// "h:mm:ss" of a number of minutes (the seconds are always 0).
std::string InfoTimeText(int32_t minutes);

// Active minutes since a stamp: the minutes since it less the idle minutes,
// a running idle period included.
int32_t ActiveMinutesSince(int32_t stamp);

// The bookkeeping fields the dialog edits.
enum class InfoField { Project, Employee, Department, Phase, Billing, Service };

// Stores a typed value into its drawing field. The four numbers take only a
// whole number from 0 to 32000: anything else shows message 244 and stores
// nothing (false).
bool StoreInfoField(InfoField field, const std::string& text);

// Sets the editing counters and their stamps back to zero and now.
void ClearInfoTimers();

// The report's lines, as the check boxes choose its sections.
std::vector<std::string> BuildInfoReport(bool project, bool layers, bool paths);

class TfMemo : public QDialog {
 public:
  explicit TfMemo(QWidget* parent = nullptr);

  int Execute();
  // Rebuilds the report from the drawing.
  void Rebuild();
  // Writes the report as a text file; false when it could not be written.
  bool ExportReport(const std::string& nativePath);
  QStringList ReportLines() const;

  QPlainTextEdit* TextMemo = nullptr;
  QCheckBox* ChkProj = nullptr;
  QCheckBox* ChkLayer = nullptr;
  QCheckBox* ChkSymbol = nullptr;
  QCheckBox* ChkPath = nullptr;
  QLineEdit* EProj = nullptr;
  QLineEdit* EEmpl = nullptr;
  QLineEdit* EDept = nullptr;
  QLineEdit* EPhase = nullptr;
  QLineEdit* EBill = nullptr;
  QLineEdit* EService = nullptr;
  QPushButton* BtnClose = nullptr;
  QPushButton* BtnSymPurge = nullptr;
  QPushButton* BtnFile = nullptr;
  QPushButton* ClearTimeBtn = nullptr;

  // The edit left: its value stored, or refused with the focus back.
  bool FieldExit(QLineEdit* edit);

 private:
  void FillEdits();
};

}  // namespace krvn
