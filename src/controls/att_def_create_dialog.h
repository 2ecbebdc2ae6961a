// The dialog in which one attribute definition of a symbol is made or
// edited: its tag, prompt and default value, whether it is invisible,
// variable, preset or constant, and an optional link to a column of a
// lookup table. The text command makes new definitions with it in a loop
// while "add more" stays ticked; the Change command and the context menu
// edit an existing one. Callers write the three texts into the entity and
// save the link with TDBLinkInfo::SaveToEnt.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "database/stored_texts.h"
#include "controls/db_link.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWidget;

namespace krvn {

class FormDpi;

// The invisible bit of an attribute definition's flag word (the hidden bit
// of the stored texts); constant and preset are bits 1 and 3.
inline bool AttIsInvisible(int32_t flags) { return AttIsHidden(flags); }

// Captions.
inline constexpr int32_t kMsgAttDefEmptyTag = 4214;
inline constexpr int32_t kMsgAttDefEmptyTagHint = 4215;
inline constexpr int32_t kMsgAttDefNewCaption = 4285;
inline constexpr int32_t kMsgAttDefEditCaption = 4348;

class TFNewAttDef : public QDialog {
 public:
  explicit TFNewAttDef(QWidget* parent = nullptr);
  ~TFNewAttDef() override;

  // Shows the dialog modally on the given values; on OK they hold the
  // user's choice (a constant definition without prompt, a linked one
  // variable and without value) and the result is true. Nothing changes on
  // Cancel.
  bool Execute(bool edit, std::string& tag, std::string& prompt, std::string& value, TDBLinkInfo& link,
               int32_t& flags);

  // The steps of Execute for callers that drive the dialog themselves:
  // the controls take the values (the link group is set up when the dialog
  // first shows), and after OK the values are read back.
  void Prepare(bool edit, const std::string& tag, const std::string& prompt, const std::string& value,
               const TDBLinkInfo& link, int32_t flags);
  void TakeResult(std::string& tag, std::string& prompt, std::string& value, TDBLinkInfo& link,
                  int32_t& flags) const;

  // Fills the field list from line 1 of the table and selects item index
  // (from 1) when the list is that long.
  void FillFieldList(const std::string& fileName, int32_t index);
  void DBFileNameClick();
  void LinkOptionsGroupClick();
  void RBConstantClick();
  // Refuses an empty tag (messages 4214 and 4215), else closes with OK.
  void BtnOkClick();

  QLineEdit* LETag = nullptr;
  QLineEdit* LEPrompt = nullptr;
  QLineEdit* LEvalue = nullptr;
  QGroupBox* GBFlags = nullptr;
  QCheckBox* ChkInvisible = nullptr;
  QRadioButton* RBVariable = nullptr;
  QRadioButton* RBPreset = nullptr;
  QRadioButton* RBConstant = nullptr;
  QWidget* BottomPanel = nullptr;
  QCheckBox* ChkAddMore = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QGroupBox* DatabaseLinkGroup = nullptr;
  QLabel* DatabaseNamePrompt = nullptr;
  QLabel* LookupFieldPrompt = nullptr;
  QToolButton* DBFileName = nullptr;
  QComboBox* DBFieldNames = nullptr;
  QLineEdit* DBLinkName = nullptr;
  QRadioButton* NoDBLinkRadio = nullptr;
  QRadioButton* DBLookupMasterFieldRadio = nullptr;
  QRadioButton* DBLookupFillFieldRadio = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int result) override;

 private:
  void FormShow();
  // A typed character as the all-caps switch turns it.
  static QChar CapsChar(QChar c);

  bool firstShow_ = true;
  bool lookups_ = true;
  int32_t flags_ = 0;
  TDBLinkInfo link_;
  std::unique_ptr<FormDpi> dpi_;
};

// Edits a stored attribute definition in place, as the Change command and
// the context menu do: the dialog in edit mode on its tag, prompt, value,
// flags and link. On OK the tag, then the prompt, then the value are
// stored again (each only when the one before it was), the flags taken,
// the entity written and its link saved. False when cancelled or when e is
// no attribute definition.
bool EditAttributeDefinition(EntRecord& e);
// Tests answer the dialog here (true for OK, after the dialog took the
// values); nullptr shows it modally.
using AttDefRunner = std::function<bool(TFNewAttDef& form)>;
void SetAttDefRunner(AttDefRunner runner);
// TFNewAttDef::Execute, or the tests' runner when one is set.
bool RunAttDefDialog(TFNewAttDef& form, bool edit, std::string& tag, std::string& prompt, std::string& value,
                     TDBLinkInfo& link, int32_t& flags);

}  // namespace krvn
