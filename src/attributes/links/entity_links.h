// Links of entities: a saved view of the drawing ("KV-LVIEW"), a web
// address ("KV_URL") and a file, optionally followed by "*" and a view of
// that drawing ("KV_FILE"), each a string attribute of the entity. The
// small window TInputForm edits one link of the context entity, the first
// entity of selection set 14, which the hyperlink command and the context
// menu fill and EndContextEntity empties again.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "database/entity_record.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace krvn {

inline constexpr const char* kLinkView = "KV-LVIEW";
inline constexpr const char* kLinkUrl = "KV_URL";
inline constexpr const char* kLinkFile = "KV_FILE";
inline constexpr int32_t kSelSetContext = 14;
inline constexpr size_t kLinkNameWidth = 80;

inline constexpr int32_t kMsgLinkOk = 2654;
inline constexpr int32_t kMsgLinkCancel = 2655;
inline constexpr int32_t kMsgViewLinkCaption = 3565;
inline constexpr int32_t kMsgViewLinkPrompt = 3566;
inline constexpr int32_t kMsgUrlLinkCaption = 3567;
inline constexpr int32_t kMsgUrlLinkPrompt = 3568;
inline constexpr int32_t kMsgFileLinkCaption = 3629;
inline constexpr int32_t kMsgFileLinkPrompt = 3630;
inline constexpr int32_t kMsgFileLinkBrowse = 3631;
inline constexpr int32_t kMsgFileLinkFilter = 3632;
inline constexpr int32_t kMsgFileLinkViewPrompt = 5833;

// Target and view of a link value, split at the first "*".
std::pair<std::string, std::string> SplitLinkValue(const std::string& value);
// The full names of the active drawing's saved views, in chain order.
std::vector<std::string> SavedViewNames();
// The full names of another drawing file's saved views, sheets left out,
// appended to names; whether it has any. The file is opened only for the
// look and let go again.
bool GetDrawingFileViews(const std::string& file, std::vector<std::string>& names);
// The context entity; false when set 14 holds none that can be read.
bool ContextEntity(EntRecord& e);
// Ends a context operation: the entity's highlight goes, set 14 empties.
void EndContextEntity();
// Shows the saved view the context entity links to; false (nothing done)
// without such a link or such a view.
bool ShowLinkedView();

class TInputForm : public QDialog {
 public:
  explicit TInputForm(QWidget* parent = nullptr);

  // Tests answer the window here (true for OK); nullptr shows it modally.
  using Runner = std::function<bool(TInputForm& form)>;
  static void SetRunner(Runner runner);
  bool Run();

  QLabel* lblInput = nullptr;
  QLineEdit* edInput = nullptr;
  QComboBox* cbxViews = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* FileBtn = nullptr;

 private:
  void FileBtnClick();
};

// The editors of the context entity's links. EditLinkAttribute is true for
// a new link whose file is a drawing.
bool EditLinkAttribute(TInputForm& form, const std::string& name);
void EditViewLink(TInputForm& form);
void EditUrlLink(TInputForm& form);
void EditFileLink(TInputForm& form);

}  // namespace krvn
