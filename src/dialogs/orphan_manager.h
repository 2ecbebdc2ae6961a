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

// One orphaned instance: its list line, its address and its hint.
struct OrphanLine {
  std::string text;
  lgl_addr instance{};
  std::string hint;
};
// The orphaned instances of the active drawing in layer and chain order;
// a further instance of a listed path gets "(1)", "(2)" ... appended.
std::vector<OrphanLine> OrphanedXrefs();

// One missing image of the image fills: its path, once, and every filled
// entity that shows it.
struct OrphanBitmap {
  std::string path;
  std::vector<lgl_addr> entities;
  std::string hint;
};
// The image fills whose image exists neither where the fill names it nor in
// the drawing's folder, one line per path, in layer and chain order.
std::vector<OrphanBitmap> OrphanedBitmaps();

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

  // The form's handlers.
  void BtnDoneClick() { accept(); }
  void LBXRefClick() { UpdateButtons(); }
  void LBBmpClick() { UpdateButtons(); }
  // The hint under the cursor: the line's own when exactly one is selected.
  QString LBXRefMouseMove(int row);
  QString LBBmpMouseMove(int row);
  void BtnXrefRepathClick() { XrefRepath(); }
  void BtnXrefDeleteClick() { XrefDelete(); }
  void BtnXRefRedefineClick() { XrefRedefine(); }
  // The chosen folder's file of the same name, when it exists.
  void BtnBmpRepathClick();
  void BtnBmpDeleteClick();
  // One chosen image for every selected line, taken without a check.
  void BtnBmpRedefineClick();

  QTabWidget* PageOrphans = nullptr;
  QListWidget* LBXRef = nullptr;
  QPushButton* BtnXrefRepath = nullptr;
  QPushButton* BtnXRefDelete = nullptr;
  QPushButton* BtnXRefRedefine = nullptr;
  QListWidget* LBBmp = nullptr;
  QPushButton* BtnBmpRepath = nullptr;
  QPushButton* BtnBmpDelete = nullptr;
  QPushButton* BtnBmpRedefine = nullptr;
  QPushButton* DoneButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::vector<OrphanLine> selected() const;
  std::vector<OrphanBitmap> selectedBitmaps() const;
  // Sets the image of every selected line's fills (on unlocked layers) to
  // what name gives for its old path; an empty result leaves a fill alone.
  void RenameBitmaps(const std::function<std::string(const std::string& old)>& name);
  std::vector<OrphanLine> lines_;
  std::vector<OrphanBitmap> bitmaps_;
};

// Shows the window on its reference page (or its image page), modally,
// and adds an undo stop afterwards.
void OrphanManagerShow(bool bitmapPage);

}  // namespace krvn
