// The orphaned reference files window: the references whose drawing cannot
// be found, one line per instance, to be pointed at another folder or
// file, or deleted; and the image fills whose image is missing.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <string>
#include <vector>

#include "core/lgl_addr.h"

class QListWidget;
class QPushButton;
class QTabWidget;
class QLabel;

namespace krvn {

inline constexpr int32_t kMsgOrphanCaption = 3061;
inline constexpr int32_t kMsgOrphanHint = 5835;
inline constexpr int32_t kMsgOrphanImagesWait = 9484;

// One orphaned instance: its list line, its address and its hint.
struct OrphanLine {
  std::string text;
  lgl_addr instance{};
  std::string hint;
};
// The orphaned instances of the active drawing in layer and chain order;
// a further instance of a listed path gets "(1)", "(2)" ... appended.
std::vector<OrphanLine> OrphanedXrefs();

// The folder-browse dialog; false when cancelled. Tests replace it.
using FolderPicker = std::function<bool(int32_t title, int32_t prompt, const std::string& start, std::string& folder)>;
bool PickFolder(int32_t title, int32_t prompt, const std::string& start, std::string& folder);
void SetFolderPicker(FolderPicker picker);

class TFOrphanManager : public QDialog {
 public:
  explicit TFOrphanManager(QWidget* parent = nullptr);

  void FillLists();
  void XrefRepath();
  void XrefDelete();
  void XrefRedefine();
  void UpdateButtons();

  QTabWidget* PageOrphans = nullptr;
  QListWidget* LBXRef = nullptr;
  QPushButton* BtnXrefRepath = nullptr;
  QPushButton* BtnXRefDelete = nullptr;
  QPushButton* BtnXRefRedefine = nullptr;
  QListWidget* LBBmp = nullptr;
  QLabel* BmpNote = nullptr;
  QPushButton* DoneButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<OrphanLine> selected() const;
  std::vector<OrphanLine> lines_;
};

// Shows the window on its reference page (or its image page), modally,
// and adds an undo stop afterwards.
void OrphanManagerShow(bool bitmapPage);

}  // namespace krvn
