// The window of extraordinary values: it walks the drawing's entities, shows
// the coordinates and sizes of one entity at a time that lie outside a
// plausible range in an editable list, and lets the user correct them, set
// them all to one value, delete the entity or go on to the next. In its audit
// variant (run by the drawing audit while opening) it lists only the Z values
// and sets them to 0.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/entity_record.h"

class QTableWidget;
class QPushButton;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace krvn {

class FormDpi;

inline constexpr int32_t kMsgZRangeAuditCaption = 5916;
inline constexpr int32_t kMsgZRangeEnd = 6110;
inline constexpr int32_t kMsgZRangeLayer = 6106;

// The value classes, each with its check box.
enum class ZValueClass { X, Y, Z, ZBase, ZHeight, Radius, Angle, Other };

// One value of an entity kind: its label's message, its class, whether it is
// edited as an angle, whether the audit variant lists it, and where it lives
// (a byte offset into the entity record, or a work point of an object).
struct ZRowDef {
  int32_t label;
  ZValueClass cls;
  bool angle;
  bool audit;
  int32_t offset;      // into EntRecord; -1 for an object's work point
  int32_t workIndex;   // object rows: 3 * point + axis
  int32_t pointIndex;  // per-point rows: the point's index, else -1
};
// Every row the entity's kind has, in the list's order; bounded by the
// record's own arrays whatever its counts say.
std::vector<ZRowDef> ZRowsOf(const EntRecord& e, int32_t objectPoints);

struct ZRangeSettings {
  double minimum = -10000000.0;
  double maximum = 10000000.0;
  bool getX = false, getY = false, getZ = false;
  bool getZBase = true, getZHeight = true;
  bool getRadius = false, getAngle = false, getMisc = true;
  double replacement = 0;
  static ZRangeSettings Read();
  void Write() const;
  bool Takes(ZValueClass c) const;
};

class TFZMinMax : public QDialog {
 public:
  explicit TFZMinMax(bool auditVariant, QWidget* parent = nullptr);
  ~TFZMinMax() override;

  // The buttons.
  void BtnBeginClick();
  void BtnNextClick() { FindNext(false); }
  void BtnDelNextClick() { FindNext(true); }
  void BtnFlattenClick();
  void BtnFlattenAllClick();
  void BtnDefaultsClick();
  void BtnCloseClick();
  // The list's edit event: the row's text parsed into its value; an entry
  // that does not parse, or one set by the replace buttons, shows the value
  // formatted again.
  void VLESetEditText(int32_t row, const std::string& text, bool fromUser = true);

  // What the window shows.
  int32_t RowCount() const { return static_cast<int32_t>(rows_.size()); }
  const ZRowDef& Row(int32_t i) const { return rows_[static_cast<size_t>(i)].def; }
  double RowValue(int32_t i) const;
  std::string RowText(int32_t i) const;
  lgl_addr Current() const { return entity_.addr; }
  int32_t WrittenBack() const { return written_; }
  bool AtEnd() const;
  std::string LayerText() const;
  std::string MiscText() const;

  ZRangeSettings settings;
  // Closing recomputes the layers' extents after a write-back.
  static std::function<void()>& ExtentsHook();

 protected:
  void closeEvent(QCloseEvent* e) override;
  // The window's place is kept for the next time it opens.
  void done(int result) override;

 private:
  struct ListedRow {
    ZRowDef def;
  };
  struct Controls;
  void FindNext(bool deleteCurrent);
  bool ListValues();
  void WriteBack();
  void ClearList();
  void ReadSettingsControls();
  void ShowSettings();
  void EnableActions(bool on);
  double Get(const ZRowDef& d) const;
  void Set(const ZRowDef& d, double v);
  std::string Format(const ZRowDef& d, double v) const;
  void ShowRow(int32_t i);
  void Finish();

  bool audit_;
  bool finished_ = false;
  EntRecord entity_{};
  bool haveEntity_ = false;
  double work_[6] = {};  // an object's first and second point
  int32_t workPoints_ = 0;
  std::vector<lgl_addr> queue_;
  size_t nextIndex_ = 0;
  std::vector<ListedRow> rows_;
  bool changed_ = false;
  int32_t written_ = 0;
  bool updating_ = false;
  Controls* c_;
  std::unique_ptr<FormDpi> dpi_;
};

// Modal; the main menu's item runs it plainly, the drawing audit as its
// audit variant. Without a window system nothing is shown.
void ShowZMinMax(bool auditVariant);
// Runs instead of the modal loop (tests): the window ready to act on.
std::function<void(TFZMinMax&)>& ZMinMaxShowHook();

}  // namespace krvn
