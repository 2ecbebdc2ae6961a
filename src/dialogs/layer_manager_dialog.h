// The layer manager window: every layer of the active drawing in a list with
// its number, on/off, lock and colour columns, name and entity count. The
// user switches layers, locks them, colours, renames, inserts, deletes,
// erases and reorders them and picks the layer that becomes current; the
// window works on copies (TLyrMgrList) and writes them back on OK or Apply,
// as one undo step.
//
// It runs modally by default; with INI "Layer Manager"/"Persistent" one
// instance stays open beside the drawing, applies each change at once and
// reloads itself when the drawing changes.
#pragma once

#include <QtGui/QPixmap>
#include <QtWidgets/QDialog>
#include <cstdint>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "layers_symbols/layer_manager.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QListWidget;
class QAction;
class QPushButton;
class QTableWidget;
class QTimer;

namespace krvn {

class FormDpi;
class TKVEditDistance;

// Column order of the list.
enum LyrMgrColumn : int { kColIndex = 0, kColOnOff, kColLock, kColColour, kColName, kColCount, kColumnCount };

// The size suffix of the row icons and button glyphs for an item height:
// none up to 23 pixels, "24" up to 31, "32" up to 47, "48" from 48.
std::string GlyphSizeSuffix(int itemHeight);

// The main window's command states after the manager changed the drawing:
// the Undo and Redo entries, the view lists and the status readouts.
void RefreshUiStates();

// Read once at start from INI "Layer Manager"/"Persistent".
extern bool LayerMgrPersistent;

// Asks how many new layers to insert; tests replace it. nullptr restores
// the integer prompt.
using NewLayerCountAsker = std::function<bool(int32_t& count, int32_t maximum, QWidget* owner)>;
void SetNewLayerCountAsker(NewLayerCountAsker asker);

// The material assignment of the Materials button: caption the row's name
// (one row) or message 4771 (several); true with the chosen material's
// number when the user chose one (-1 leaves several rows as they are).
// Tests replace it; nullptr restores the material assignment dialog.
using MaterialAssigner = std::function<bool(const std::string& caption, int32_t& material, QWidget* owner)>;
void SetMaterialAssigner(MaterialAssigner assigner);

class TLyrMgr : public QDialog {
 public:
  explicit TLyrMgr(QWidget* parent = nullptr, bool keptOpen = false);
  // Takes the window's application filter out first: the base's destructor
  // hides the window, and the filter must not reach this part by then.
  ~TLyrMgr() override;

  // Loads the list from the drawing and fills the rows.
  void LoadLayerList();
  void FillRows();
  // The selection of the rows into the list's flags, and back.
  void TakeSelection();
  void ShowSelection();

  // A click on an icon cell of a row (on/off, lock, colour).
  void ClickIconColumn(int row, int column);
  void RunOp(const LayerOp& op);
  void SetActive();
  void ActiveOnlyClick();
  void NewLayersClick();
  void DeleteClick();
  void DeleteEmptyClick();
  void EraseClick();
  void MoveSelection(bool up);
  void RevertClick();

  // New layers: the button inserts after the first selected row; Insert
  // before the first selected row, plus after the last, one layer unless
  // Shift asks for a number.
  void InsertNewLayers();
  void InsertNewLayersAt(bool after, bool ask);
  // The row and icon column (on/off, lock, colour) under a point of the
  // list's viewport; -1 for a point on no icon.
  int HitIconColumn(const QPoint& at, int& row) const;
  // Dragging rows: the index the selected rows would move before for a
  // point of the viewport (in a row's lower half, the row after it); -1
  // where no drop is allowed (every row selected, a selected row).
  int DropTarget(const QPoint& at) const;
  // A drop at the point: the selected rows move to its target.
  void DropRows(const QPoint& at);
  // The widths of the columns: the icon columns hold their icons, the name
  // takes what is left.
  void LayoutColumns();
  // The controls are brought up to date at the next pass of the event loop.
  void MarkDirty();
  // Kept open: the list order is saved at once.
  void SaveOrderNow();
  // The saved views (sheet views, which follow their own view, left out):
  // a chosen view switches the rows as it lists them and becomes the
  // drawing's current saved view; Update writes the rows that are on into
  // the view and its linked sheet views, as one undo step.
  void FillViews();
  void ViewChosen(int index);
  void ViewUpdateClick();

  // Empties the list, its snapshot and the pending deletions.
  void ClearLayerLists();
  // The buttons, boxes and edits after a change of the list or its
  // selection: what may be used now, and the one selected layer's settings.
  void UpdateControls();
  // The drawing's loaded materials and line types, the given text chosen.
  void FillMaterialBox(const QString& text);
  void FillLineTypeBox(const QString& text);
  void FillScaleBoxes();

  // The per-layer settings; each goes to every selected row.
  void ZByLayerClick();
  void LineTypeByLayerClick();
  void SpacingByLayerClick();
  void ZEditExit(bool base);
  void SpacingEditExit();
  void LineTypeChosen();
  void MaterialChosen();
  void MaterialsClick();
  void ShowFlagsClick(bool threeD);
  void ScaleChosen();
  void DynamicClick();
  void PersistentClick();
  // The window of a symbol being edited as a drawing shows the 2D/3D
  // buttons and the scale limits.
  static bool SymbolEditor();

  // The platform's size-move bracket: Qt tells moves and resizes one by
  // one, so the first of a burst opens it and a pause closes it.
  void FormDpiEnterSizeMove();
  void FormDpiExitSizeMove();

  // In-place renaming of the current row.
  void BeginNameEdit();
  // True when the edit ended (accepted or cancelled); false when the name
  // was refused and the editor stays open.
  bool EndNameEdit(bool accept);
  bool Editing() const { return EditIndex >= 0; }
  // The row whose name is being edited; -1 when none.
  int EditIndex = -1;
  static constexpr int32_t NameMaxLength = kMaxLayerNameLength;

  // OK and Apply (fast mode when Ctrl and Alt are held).
  void OkClick();
  void ApplyClick();
  bool Apply(bool fastMode);
  // Kept-open mode: applies at once and tells the drawing window.
  void ApplyAndNotify();

  // The icon a row shows in an icon column, as an index into ListImages
  // (-1 for none).
  int RowIcon(int row, int column) const;
  // The six column widths from INI "Layer Manager".
  void LoadColumnWidths();
  // Closing: the column widths, the list font and the switches back into
  // INI "Layer Manager", whose other keys go.
  void SaveSettings();
  // The speed buttons' sizes and captions for the toolbar icon size and
  // ShowText, and the window's least size.
  void ButtonSize();
  // The button column left (true) or right of the list.
  void PlaceButtons(bool left);
  bool ButtonsLeft() const { return buttonsLeft_; }
  // The keys and clicks the window takes wherever they land in it: a
  // middle-button release or Ctrl+Enter runs OK, Ctrl+A selects every row,
  // kept open Ctrl+Z and Ctrl+Y undo and redo, modal a right-button release
  // outside the list and the button column closes without applying. True
  // when it handled the event.
  bool AppMessage(QObject* watched, QEvent* event);

  bool KeptOpen() const { return keptOpen_; }
  bool RealTimeUpdates = true;

  TLyrMgrList List;
  QTableWidget* LyrList = nullptr;
  QLineEdit* IPEdit = nullptr;
  QPushButton *AllOnButton = nullptr, *SetActiveButton = nullptr, *ActiveOnlyButton = nullptr;
  QPushButton *NewLayerButton = nullptr, *EraseButton = nullptr, *DeleteButton = nullptr;
  QPushButton *DeleteEmptyButton = nullptr, *UpArrowButton = nullptr, *DownArrowButton = nullptr;
  QPushButton *RevertButton = nullptr, *OkButton = nullptr, *ApplyButton = nullptr, *CancelButton = nullptr;
  QCheckBox *SaveNewLayerOrder = nullptr, *ChkZByLayer = nullptr, *ChkLTypeByLayer = nullptr;
  QCheckBox* ChkLSpacingByLayer = nullptr;
  QLabel* StatusBar = nullptr;
  QGroupBox *ZbyLayerBox = nullptr, *MaterialsByLayerBox = nullptr, *TypeByLayerGroupBox = nullptr;
  QGroupBox *SpacingByLayerGroupBox = nullptr, *MinScaleGroupBox = nullptr, *MaxScaleGroupBox = nullptr;
  QLabel *LblZb = nullptr, *LblZh = nullptr;
  TKVEditDistance *ELyrZb = nullptr, *ELyrZh = nullptr, *ELyrLSpacing = nullptr;
  QComboBox *CBLyrMaterial = nullptr, *CBLyrLType = nullptr, *CBMinScale = nullptr, *CBMaxScale = nullptr;
  QPushButton *BtnMaterials = nullptr, *Button2D = nullptr, *Button3D = nullptr;
  QCheckBox *ChkDynamic = nullptr, *PersistentCheck = nullptr;
  QPushButton* SaveNewLayerOrderButton = nullptr;
  QGroupBox* GBViews = nullptr;
  QComboBox* CBViews = nullptr;
  QPushButton* BtnViewUpdate = nullptr;
  QMenu* LyrListPopup = nullptr;
  // The button column and its popup's switch between captions and glyphs
  // only.
  QWidget* RightPanel = nullptr;
  QAction* ShowText = nullptr;
  // Repeats a held arrow button's move.
  QTimer* ArrowButtonTimer = nullptr;
  // The row icons: 0 on, 1 off, 2 active and on, 3 active and off, 4 marked
  // for erasure, 5 locked, 6 unlocked.
  static constexpr int kRowIconCount = 7;
  QPixmap ListImages[kRowIconCount];
  int ItemHeight = 0;
  // Scrolls the list while a drag is held above or below it.
  QTimer* ScrollTimer = nullptr;
  QAction *mSelectAllLyrs = nullptr, *mUnSelectAll = nullptr, *mInvertSelection = nullptr, *mAllOn = nullptr;
  QAction *mSetAsActive = nullptr, *mActiveOnly = nullptr, *mNewLayers = nullptr, *mErase = nullptr;
  QAction *mDelete = nullptr, *mDeleteEmpty = nullptr, *mMaterial = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The INI section of the window's settings.
  static constexpr const char* kIniSection = "Layer Manager";
  // The icon index a cell carries, for the window's own reading.
  static constexpr int kRowIconRole = Qt::UserRole + 7;
  // Arrow buttons: the first repeat after a pause, then steadily.
  static constexpr int kArrowFirstRepeatMs = 400, kArrowRepeatMs = 100;

  std::shared_ptr<FormDpi> dpi_;
  void SetListFont();
  void LoadRowIcons();
  void SelectAllRows();
  void ArrowPressed(bool up);
  QObject* appFilter_ = nullptr;
  bool buttonsLeft_ = true;
  bool readBitmaps_ = false;
  std::string listFontName_;
  int listFontSize_ = 0;
  int arrowUp_ = 0;  // the held arrow: 1 up, -1 down, 0 none
  int editTop_ = -1;  // the list's top row when the name edit began
  bool Ask(int32_t verb, int32_t count, int32_t tail);
  void Changed();
  void UpdateStatus();
  bool keptOpen_ = false;
  bool dirty_ = false;
  bool userChoseOrder_ = false;
  bool sorted_ = false;
  bool filling_ = false;
  bool persistentAtOpen_ = false;
  bool sizeMoving_ = false;
  QTimer* sizeMoveEnd_ = nullptr;
};

// Opens the window: the kept-open instance, or a new modal one.
void ShowLayerManager();
// Command 141: the kept-open window hides when shown and shows otherwise;
// the modal window opens.
void ToggleLayerManager();
// Reloads the kept-open window from the drawing when it is shown.
void RefreshLayerMgr(bool force);
// The window answers the database's refresh requests.
// The INI settings of the manager; read once the program folder is settled.
void ReadLayerManagerSettings();
void InstallLayerManagerHooks();

}  // namespace krvn
