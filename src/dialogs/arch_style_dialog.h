// The frame the wall, door and window style dialogs share: the list of the
// drawing's styles of one kind together with the style files of a folder,
// a working copy of the selected style that the pages edit, the attribute
// group of the page's component, the buttons that create, load, save,
// purge, activate, apply and revert styles, and the keys and mouse buttons
// that act as OK and Cancel while the dialog shows.
//
// Every change the frame makes to the drawing's styles (a commit, a new or
// loaded style, a purge, a new current style) is one undo step. A commit is
// immediate: a later Cancel only drops what has not been committed.
#pragma once

#include <QtWidgets/QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "dialogs/arch_style_controls.h"
#include "styles/arch/style_ini.h"
#include "styles/arch/style_lists.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QPainter;
class QPoint;
class QRect;

namespace krvn {

class TKVColorCombo;
class TKVLinetypeCombo;

// Message numbers the three dialogs share (negative: the second file).
inline constexpr int32_t kMsgPurgeSecondLine = 5205;
inline constexpr int32_t kMsgAttrGroup = -1489;
inline constexpr int32_t kMsgNoMaterialEntry = -1637;
inline constexpr int32_t kMsgMaterialLoad = -1746;
inline constexpr int32_t kMsgCountMenu = 6591;

// What sets one kind's dialog apart from the others.
struct StyleDialogKind {
  uint8_t kind;
  int32_t folder;          // folder-table entry of the style files
  int32_t extMsg;
  const char* externalKey; // "External Types" key
  int32_t commitQuestion;
  int32_t newCaption, newPrompt, nameInUse;
  int32_t loadQuestion;
  int32_t purgeQuestion;
  int32_t browseTitle, browsePrompt;
  int32_t saveAsCaption, purgeCaption;
  int32_t formCaption, externalCaption;
  int32_t toolbarEntry;
};

// The drawing's current style name of a kind, and setting it.
std::string CurrentStyleName(uint8_t kind);
void SetCurrentStyleName(uint8_t kind, const std::string& name);
// A name the user gives a style becomes a file name: refused when empty
// after trimming, when it holds a character file names may not hold, a
// path separator, a drive colon or "..".
bool StyleNameAcceptable(const std::string& name);
// The sill reference of the object settings: whether doors (kind 35) or
// windows (36) are placed by their sill, so that a new unit height keeps
// the sill height and moves the head height.
bool SillReference(uint8_t kind);

class TStyleDialog : public QDialog {
 public:
  TStyleDialog(const StyleDialogKind& kind, QWidget* parent = nullptr);
  ~TStyleDialog() override;

  // Asks for a new style's name; false when cancelled. Replaceable for
  // macro-free tests; by default an input box.
  std::function<bool(const std::string& caption, const std::string& prompt, std::string& answer)> AskName;
  // Asks for the folder of the style files; false when cancelled.
  std::function<bool(const std::string& title, std::string& folder)> AskFolder;
  // The material-file dialog: loads the files the user chooses into the
  // drawing and names them (file names or material names) in chosen; false
  // when cancelled. Replaceable for tests; by default the open dialog in
  // the materials folder.
  std::function<bool(std::vector<std::string>& chosen)> LoadMaterialFiles;

  // ---- controls ----
  QListWidget* LBStyles = nullptr;
  QPushButton* BtnBrowse = nullptr;
  QCheckBox* ChkExternal = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  TKVColorCombo* ComboColor = nullptr;
  TKVEditInteger* EWeight = nullptr;
  TKVEditDistance* ESpacing = nullptr;
  TKVLinetypeCombo* ComboLinetype = nullptr;
  TKVLinetypeCombo* ComboWinLinetype = nullptr;
  TKVEditDistance* EWinSpacing = nullptr;
  QComboBox* ComboMaterials = nullptr;
  QPushButton* BtnMatLoad = nullptr;
  TStylePreview* Panel1 = nullptr;
  QPushButton* BtnNew = nullptr;
  QPushButton* BtnLoad = nullptr;
  QPushButton* BtnSave = nullptr;
  QPushButton* BtnSaveAs = nullptr;
  QPushButton* BtnSetActive = nullptr;
  QPushButton* BtnApply = nullptr;
  QPushButton* BtnRevert = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;
  QPushButton* BtnPurge = nullptr;
  QMenu* PopupMenu1 = nullptr;

  // ---- state ----
  EntProps FScratchAttr{};
  bool FSaving = false;
  bool FBound = false;
  bool FChanged = false;
  TStyleStringListObject* FListStyle = nullptr;
  std::unique_ptr<TStyleStringListObject> FEditStyle;
  // Offset of the attribute group's block in the working record; -1 for
  // the scratch block.
  int32_t FAttrOffset = -1;
  int32_t FExtCount = 0;
  int32_t FCurIndex = -1;
  // The list item under the mouse at the last move; -1 for none.
  int32_t FHintIndex = -1;
  std::string FExtFolder;
  std::unique_ptr<TExternalLoadedFiles> FExtLoads;

  // ---- the frame's operations ----
  void FormShow();
  void FormClose();
  void FillStyleList();
  int32_t InsertStyleItem(const std::string& name, TStyleStringListObject* style);
  void LBStylesClick();
  void LBStylesDblClick();
  void CommitStyle(bool ask);
  void SettleExternalLoads(bool forget, bool rollBack);
  void RefreshState();
  void PageControl1Change();
  void ValueChanged(QObject* sender);
  void CheckChanged(QObject* sender);
  static void SetContainerEnabled(QWidget* container, bool enabled, std::vector<TStyleCheckBox*>* met = nullptr);
  void ChkExternalClick() { FillStyleList(); }
  void BtnBrowseClick();
  void BtnNewClick();
  void BtnLoadClick();
  void BtnSaveClick();
  void BtnSaveAsClick();
  void BtnSetActiveClick();
  void BtnApplyClick();
  void BtnRevertClick();
  void BtnOkClick();
  void BtnCancelClick();
  void BtnPurgeClick();
  void ComboLinetypeChange();
  void ComboWinLinetypeChange();
  void ComboMaterialsChange();
  // A material Load button: the material-file dialog, then the list shows
  // the last material chosen and the field takes it.
  virtual void BtnMaterialLoadClick(QObject* sender);
  void pCountClick(int32_t scope);
  // Binds a control of a page to the field at offset of the working record:
  // distance edits to a double, integer edits to an int32, check boxes to
  // a byte. Any other control is refused with a message box; false then.
  bool BindControl(QWidget* control, size_t offset);
  // Paints one item of the style list: the disk icon before an external
  // file, the current drawing style in red and bold.
  void LBStylesDrawItem(QPainter& painter, const QRect& rect, int32_t index, bool selected) const;
  // The list's hint follows the item under the mouse.
  void LBStylesMouseMove(const QPoint& pos);
  // What the dialog does with a key or mouse button of any of its
  // controls: Enter and the middle button commit and close, Esc and the
  // right button (outside the previews) roll back and close. True when the
  // event was consumed.
  bool AppMessage(QObject* watched, QEvent* event);

  // The list's style at an item; null for an external file.
  TStyleStringListObject* ItemStyle(int32_t index) const;
  std::string ItemText(int32_t index) const;
  const StyleDialogKind& Kind() const { return kind_; }
  TStyleStringList& DrawingList() const;
  // The working record's bytes.
  uint8_t* EditBytes() const;

 protected:
  // ---- what each dialog adds ----
  virtual std::unique_ptr<TStyleStringListObject> NewStyle(bool loadDefault) const = 0;
  virtual uint8_t* RecordBytes(TStyleStringListObject& style) const = 0;
  virtual size_t RecordSize() const = 0;
  // Captions of the pages and their controls.
  virtual void SetCaptions() {}
  // Settings made while showing, before and after the list is filled.
  virtual void ShowSettings() {}
  virtual void AfterShowSettings() {}
  // Steps 4 to 7 of a selection: the pages take the working copy.
  virtual void BindPages(bool drawingStyle) = 0;
  // The EntProps block of a page, -1 for none.
  virtual int32_t PageBlock(int32_t page) const = 0;
  virtual void PageChanged() {}
  // What a dialog does after Set Active (whether or not a drawing style
  // was selected) and after a style file was loaded and applied.
  virtual void AfterSetActive() {}
  virtual void AfterLoad() {}
  // Whether the attribute group edits the page's block: not on the first
  // page unless a dialog says so.
  virtual bool PageEditable(int32_t page) const { return page != 0; }
  // Whether the working copy differs from the drawing style it was taken
  // from; by default the records compare byte for byte.
  virtual bool WorkingCopyDiffers() const;
  // The dialog's rules before (value) and after (check) the common parts.
  virtual void DialogValueChanged(QObject*) {}
  virtual void DialogCheckChanged(QObject*) {}
  virtual void DialogRefreshState() {}
  // Tag-walk rules: boxes whose checked state disables their group, boxes
  // that always enable it, and the box that walks no group.
  virtual bool Inverts(const QObject*) const { return false; }
  virtual bool AlwaysEnables(const QObject*) const { return false; }
  virtual bool WalksNoGroup(const QObject*) const { return false; }
  // Names of the symbols the working copy uses, each with the offset of
  // its name and of its "User Defined" flag.
  struct SymbolUse {
    size_t nameOffset;
    size_t flagOffset;
    TStyleCheckBox* box;
  };
  virtual std::vector<SymbolUse> SymbolsUsed() { return {}; }
  // The count sentence: whether the working copy has a fixed width, and it.
  virtual bool FixedWidth(double& width) const {
    width = 0.0;
    return false;
  }
  // Whether w is (inside) a preview panel, which keeps its mouse buttons.
  virtual bool InPreview(const QWidget* w) const;
  // Selects in list the material the last of the chosen files stands for;
  // false when the drawing has none of them.
  static bool SelectChosenMaterial(QComboBox* list, const std::vector<std::string>& chosen);
  // Every control on the pages that is bound to the working copy.
  FieldRef Field(size_t offset);
  void Bind(TKVEditDistance* e, size_t offset);
  void Bind(TKVEditInteger* e, size_t offset);
  void Bind(TStyleCheckBox* c, size_t offset);
  bool IsDrawingStyleSelected() const { return FListStyle != nullptr; }

  // Page building: each control goes below the last one of its container,
  // takes its caption from a message and its Tag, and its field is bound
  // at every selection (BindAll, in the order the controls were added).
  QWidget* AddPage(int32_t captionMsg);
  QGroupBox* AddGroup(QWidget* container, int32_t tag, int32_t captionMsg);
  TStyleCheckBox* AddCheck(QWidget* container, int32_t tag, size_t offset, int32_t captionMsg);
  TKVEditDistance* AddDistance(QWidget* container, int32_t tag, size_t offset, int32_t labelMsg,
                               QLabel** label = nullptr);
  TKVEditInteger* AddInteger(QWidget* container, int32_t tag, size_t offset, int32_t labelMsg,
                             QLabel** label = nullptr);
  // A radio group of items; the field is an int32 or, with byteField, the
  // low bit of a byte.
  QGroupBox* AddRadioGroup(QWidget* container, int32_t captionMsg, const std::vector<int32_t>& itemMsgs);
  // The item index of a radio group; setting it fires nothing.
  static int32_t RadioIndex(const QGroupBox* group);
  static void SetRadioIndex(QGroupBox* group, int32_t index);
  void BindAll();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void done(int result) override;
  void reject() override;

 private:
  void BuildFrame();
  void RefillFromFolder(const std::string& folder);
  void AddExternalItems();
  void ShowCurrentMarks();
  std::string StylePath(const std::string& name) const;
  void ApplyTagGroup(QWidget* container, TStyleCheckBox* box, bool state, std::vector<TStyleCheckBox*>& work);
  void UpdateDrawing();
  void ShowMaterialEntryText();
  // Runs change as one undo step of the drawing.
  void Recorded(const std::function<void()>& change);
  bool AcceptKey(QWidget* origin);
  void CloseAsCancel();

  struct Binding {
    QWidget* control;
    size_t offset;
  };
  std::vector<Binding> bindings_;
  StyleDialogKind kind_;
  bool shown_ = false;
  bool closed_ = false;
};

}  // namespace krvn
