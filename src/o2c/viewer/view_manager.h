// The saved views of the model shown in the object viewer: the view file
// beside the model (".gtv", an INI file with a section per view, the view
// the viewer was last closed at, and the batch-render settings and named
// batches), the views menu, applying and capturing views on the player,
// and the view manager's dialog that renames, reorders and edits them.
#pragma once

#include <QtWidgets/QDialog>

#include <memory>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QDragMoveEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace krvn {

class FormDpi;
class TO2CPlayer;
class TKVIniFile;

inline constexpr int32_t kSavedViewNameWidth = 50;
inline constexpr int32_t kSavedViewPictureWidth = 255;
inline constexpr const char* kLastViewSection = "<LastView>";
inline constexpr const char* kViewFileExtension = ".gtv";
inline constexpr int32_t kViewsPerMenuColumn = 15;

// One saved view.
struct SavedViewRec {
  std::string name;       // at most 50 characters; the section's name
  std::string scheme;     // caption of the material scheme, empty for none
  std::string backImage;  // background picture, program path; empty for none
  uint32_t backColor = 0; // red in the low byte
  float xRot = 0, zRot = 0, zoom = 0;
  std::array<float, 3> focal{}, eye{};
  float tanHalf = 0;
  int32_t lights = 0;
  int16_t parallel = 0, tiled = 0;  // booleans
  int32_t offsetX = 0, offsetY = 0;
};

// "Flags": bits 0-4 the lights, 64 parallel, 128 tiled.
int32_t ViewFlags(const SavedViewRec& v);
void SetViewFlags(SavedViewRec& v, int32_t flags);
// A view section of the INI file: false when it is no view (both points 0).
bool ReadViewSection(const TKVIniFile& ini, const std::string& section, SavedViewRec& v);
void WriteViewSection(TKVIniFile& ini, const std::string& section, const SavedViewRec& v);
// The stored form of a background picture and back.
std::string StoredPicturePath(const std::string& path);
std::string PictureFromStored(const std::string& stored);
// Characters that may not stand in a file name, path separators and ".."
// become "_": a view name as the name of a file written into a folder.
std::string ViewFileNamePart(const std::string& name);

// The batch renderer's settings, kept in section "BatchRender".
struct BatchRenderSettings {
  int32_t width = 640, height = 480;
  int32_t quality = 0;  // 0 low, 1 medium, 2 high
  int32_t imageType = 0;
  bool rayTrace = false;
};

// A views menu item's handler; gets the item clicked.
using ViewHandler = std::function<void(QAction*)>;

class TFViewMgr : public QDialog {
 public:
  explicit TFViewMgr(QWidget* owner);
  ~TFViewMgr() override;

  // ---- the view file --------------------------------------------------------------------
  void LoadViews(const std::string& modelFile, QMenu* menu, const ViewHandler& handler);
  void SaveViews();
  bool CanWriteViews() const { return !FViewFile.empty() && !FReadOnly; }
  const std::string& ViewFile() const { return FViewFile; }
  int32_t ViewCount() const { return static_cast<int32_t>(FViews.size()); }
  bool GetViewAt(int32_t index, SavedViewRec& v) const;
  bool LastViewValid() const { return FLastValid; }

  // ---- the player -----------------------------------------------------------------------
  void ApplyView(TO2CPlayer& player, const SavedViewRec& v, QMenu* schemes);
  bool ApplyViewByName(TO2CPlayer& player, const std::string& name, QMenu* schemes);
  bool CaptureView(const TO2CPlayer& player, const std::string& scheme, SavedViewRec& v) const;

  // ---- commands -------------------------------------------------------------------------
  bool AddCurrentView(const TO2CPlayer& player, const std::string& scheme, const ViewHandler& handler, QMenu* menu);
  bool UpdateView(const TO2CPlayer& player, const std::string& scheme, const std::string& name);
  bool ManageViews(QMenu* menu, QMenu* schemes);
  bool DeleteViewAt(int32_t index, QMenu* menu);
  bool RenameViewAt(int32_t index, const std::string& name);
  void RenameSchemeInViews(const std::string& from, const std::string& to);
  void SaveLastView(const TO2CPlayer& player, const std::string& scheme);
  void PlayAllViews(TO2CPlayer& player, QMenu* schemes);
  // Milliseconds between the views of PlayAllViews.
  int PauseMs = 1000;

  // ---- batches --------------------------------------------------------------------------
  void ReadBatchSettings(BatchRenderSettings& s) const;
  void WriteBatchSettings(const BatchRenderSettings& s);
  void ReadBatchNames(std::vector<std::string>& names) const;
  void LoadBatchSelection(const std::string& batch, QListWidget* list) const;
  void SaveBatchSelection(const std::string& batch, const QListWidget* list);
  void DeleteBatch(const std::string& batch);

  // ---- the dialog's controls ------------------------------------------------------------
  QListWidget* LBViewName;
  QLineEdit* EditVName;
  QComboBox* CBSchemes;
  QLineEdit* EditBackImage;
  QToolButton* CSBBackColor;
  QToolButton* CSBBackImage;
  QPushButton* BtnOk;
  QPushButton* BtnCancel;
  QPushButton* BtnDelete;
  QPushButton* BtnMoveUp;
  QPushButton* BtnMoveDown;
  QLabel *LblName, *LblScheme, *LblBackImage, *LblBackColor;

  void LBViewNameClick();
  void EditVNameExit();
  void BtnDeleteClick();
  // Enter renames as leaving the edit does; true when the key was taken.
  bool EditVNameKeyPress(int key);
  void BtnMoveClick(int step);
  void BtnMoveUpClick();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnMoveDownClick();
  // The list's own move of a dragged row (from, to as the model reports
  // it), followed by the working list.
  void LBViewNameDragDrop(int from, int to);
  void LBViewNameDragOver(QDragMoveEvent* e);
  void MoveView(int from, int to);
  void CBSchemesExit();
  void CSBBackImageClick();
  void EditBackImageExit();
  void CSBBackColorClick();
  // The working list while the dialog is up.
  const std::vector<SavedViewRec>& WorkingViews() const { return FWork; }

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ClearMenu(QMenu* menu);
  void AddMenuItem(QMenu* menu, const std::string& caption, const ViewHandler& handler);
  void RebuildMenu(QMenu* menu, const ViewHandler& handler);
  void ShowColour(uint32_t colour);
  int32_t Selected() const;

  std::string FViewFile;
  bool FReadOnly = true;
  std::vector<SavedViewRec> FViews, FWork;
  std::vector<std::string> FErase;       // sections saving must remove
  std::vector<std::string> FViewSections;  // sections that held views when last read or written
  SavedViewRec FLast;
  bool FLastValid = false;
  bool FChanged = false, FOk = false, FFirstShow = true;
  int FOldHookMode = 0;
  ViewHandler FHandler;
  std::unique_ptr<FormDpi> FDpi;
};

}  // namespace krvn
