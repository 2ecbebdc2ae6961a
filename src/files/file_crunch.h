// Reduced copies of a drawing. One engine copies the chosen layers with
// their entities, the chosen saved views and sheets, and the tables those
// need (header attributes, line types, symbols, styles, materials) from a
// source drawing into a target address space, leaving out what nothing uses
// when the purge switches ask for it, and writes the target as a drawing
// file. The same form serves File crunch (the source is the active drawing,
// the target a new file), the drawing import (the source is another file,
// the target the active drawing), layer sets and the automatic purge; the
// uses without a dialog make the form without showing it.
//
// The active drawing is never left changed by a copy to a file: its layer
// locks stay as they were, and the drawing settings that the target's
// header is written from are put back on every path.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"
#include "database/layers.h"
#include "database/symbol_table.h"

class QListWidget;
class QListWidgetItem;
class QCheckBox;
class QComboBox;
class QMenuBar;
class QWidget;
class QAction;

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgCrunchMaking = 4325;
inline constexpr int32_t kMsgCrunchCopyingLayer = 4326;
inline constexpr int32_t kMsgCrunchShortfall = 4328;
inline constexpr int32_t kMsgCrunchNoLayer = 4329;
inline constexpr int32_t kMsgCrunchNoTarget1 = 4330;
inline constexpr int32_t kMsgCrunchNoTarget2 = 4331;
inline constexpr int32_t kMsgCrunchViews = 4332;
inline constexpr int32_t kMsgCrunchSheets = 4333;
inline constexpr int32_t kMsgCrunchWriting = 4334;
inline constexpr int32_t kMsgCrunchPrompt = 4335;
inline constexpr int32_t kMsgCrunchWriteFailed = 4273;
inline constexpr int32_t kMsgCrunchPurged = 4627;
inline constexpr int32_t kMsgCrunchNoExporter = 13720;
inline constexpr int32_t kLabelSheet = 941;
inline constexpr int32_t kMsgOlderLost1 = 13730;
inline constexpr int32_t kMsgOlderLost2 = 13731;

// A copied layer or view: its address in the source and in the target.
struct TLyrObj {
  lgl_addr source;
  lgl_addr target;
};

// One source layer of the lists.
struct TLyrInfo {
  lgl_addr addr;
  uint8_t own = 0;    // ticked for itself
  int32_t refs = 0;   // ticked views and sheets that name it
  int32_t lock = 0;   // the lock word kept for the copies
  bool on = false;
  int32_t entities = 0;
  std::string name;   // full name
  bool Ticked() const { return own != 0 || refs > 0; }
};
using TArrLyrInfo = std::vector<TLyrInfo>;

struct TViewInfo {
  lgl_addr addr;
  uint8_t ticked = 0;
  bool enabled = true;
  std::string name;
};
using TArrViewInfo = std::vector<TViewInfo>;

struct TSheetInfo {
  uint8_t number = 0;
  uint8_t ticked = 0;
  std::string name;
};
using TArrSheetInfo = std::vector<TSheetInfo>;

// The purge switches; with an INI suffix "(Manual)", "(Automatic)" or "()".
struct CrunchPurge {
  bool layers = false;
  bool lineTypes = false;
  bool symbols = false;
  bool hatchPatterns = false;
  bool styles = false;
  bool materials = false;
};
CrunchPurge ReadPurgeSwitches(const std::string& suffix, bool def);
void WritePurgeSwitches(const std::string& suffix, const CrunchPurge& p);

class TfFileCrunch : public QDialog {
 public:
  // Created for one use; shown only for File crunch and the import dialog.
  explicit TfFileCrunch(QWidget* parent = nullptr);
  ~TfFileCrunch() override;

  // ---- the engine ----
  bool CreateTarget(bool skipTables);
  void CopyTables(bool copyAll, bool withHeaderAttributes);
  bool CopyLayers(bool withNames, const std::string& layerFileBase);
  int32_t CopyLayerEntities(lgl_addr sourceLayer, lgl_addr targetLayer);
  bool CopyViews(bool withSavedViews);
  // False when the target could not be written. Without a file name the
  // target is put in place of the active drawing (purging in place): the
  // two working files and the two records change places, the drawing's
  // window takes the new record and the settings stay those written into
  // it; the old record is closed with the temporary spaces. On any failure
  // before that, the drawing, its working file and its settings stay as
  // they were. Whoever holds the active drawing's record without a window
  // takes ActiveAddrSpace() afterwards.
  bool FinishTarget(const std::string& fileName, bool fullWrite, int32_t layerIndex, bool chooseLayer);
  void CloseTemporarySpaces();
  // 1 written, 2 an error interrupted the copy or nothing could be written.
  // Without a file name the drawing is purged in place; it cannot be undone,
  // so the drawing's undo history is emptied after it.
  int32_t WriteReducedCopy(const std::string& fileName);
  // Whether the last WriteReducedCopy put the copy in place of the drawing.
  bool Exchanged() const { return exchanged_; }

  // The steps of a purge in place, each of which may fail: the copy is
  // made, its header written, then the three renames of the working files.
  static constexpr int32_t kStepCopied = 1;
  static constexpr int32_t kStepHeaderWritten = 2;
  static constexpr int32_t kStepAside = 3;
  static constexpr int32_t kStepCopyIn = 4;
  static constexpr int32_t kStepOldOut = 5;
  // Asked before each step; false makes the step fail (tests). Null: every
  // step goes on.
  static std::function<bool(int32_t step)>& InPlaceStepHook();
  static bool InPlaceStep(int32_t step);
  // One source entity onto the target layer. The current format and layer
  // sets copy it unchanged; the older formats (1 to 4) first turn what they
  // cannot hold into plainer entities: object entities (format 1, rich text
  // also in 2) into the entities they show, polygons and slabs of more than
  // 36 vertices into polygons, counts above 36 clamped. An entity of which
  // nothing could be written is counted in lostEntities.
  bool WriteCrunchEntity(const EntRecord& e, LyrRecord& targetLayer);
  bool CopyEntityToTarget(const EntRecord& e, LyrRecord& targetLayer, int32_t selectionBits);
  // The target address of a copied source layer or view; nil otherwise.
  lgl_addr LookupPair(lgl_addr source) const;

  // Layer sets: a control drawing (the views and settings) and one layer
  // file per layer in a folder beside it.
  bool SaveLayerSet(const std::string& fileName, bool allLayers, bool withSheets, bool withViews);
  bool LoadLayerSet(const std::string& fileName);
  // The folder, a sub-folder named like the file, and that name again.
  static std::string LayerFileBase(const std::string& fileName);

  // A symbol definition written out as a drawing of its own: its entities
  // on copies of their layers; false when nothing could be written.
  bool WriteSymbolAsDrawing(const SymRec& symbol, const std::string& fileName);
  // A new layer at the end of the target's chain under the full name; false
  // (and nil) when the target has no room for it.
  bool NewTargetLayer(const std::string& name, lgl_addr& layer);
  // A target layer read fresh; false when it cannot be read.
  bool ReadTargetLayer(lgl_addr layer, LyrRecord& r) const;

  // Another drawing's layers, views and sheets into the active drawing;
  // false when nothing was imported.
  bool ImportDrawing(const std::string& fileName);

  // ---- the lists ----
  void FillLists();
  void SetLayerTicked(int32_t index, bool ticked);
  void SetViewTicked(int32_t index, bool ticked);
  void SetSheetTicked(int32_t index, bool ticked);
  void TickAllLayers(bool ticked);
  void TickLayersThatAreOn();
  void TickAllViews(bool ticked);
  void TickAllSheets(bool ticked);
  void TickAllMViews(bool ticked);
  void SetMViewTicked(int32_t index, bool ticked);
  bool AnyLayerTicked() const;

  // ---- the lists' and menus' handlers ----
  // A click on an entry's box: the entry takes the tick its box shows.
  void CLBLayersClickCheck(int32_t index);
  void CLBViewsClickCheck(int32_t index);
  void CLBMViewsClickCheck(int32_t index);
  void CLBSheetsClickCheck(int32_t index);
  void mAllLayersClick() { TickAllLayers(true); }
  void mNoneLayersClick() { TickAllLayers(false); }
  void mOnLayersClick() { TickLayersThatAreOn(); }
  void mAllViewsClick() { TickAllViews(true); }
  void mNoneViewsClick() { TickAllViews(false); }
  void mAllMViewsClick() { TickAllMViews(true); }
  void mNoneMViewsClick() { TickAllMViews(false); }
  void mAllSheetsClick() { TickAllSheets(true); }
  void mNoneSheetsClick() { TickAllSheets(false); }
  // The interchange export of the ticked layers (kind 2 DXF, 1 DWG): the
  // layers' on states follow the ticks for the export and come back after
  // it. Without an exporter the items are disabled and this answers false
  // with the reason on the error line.
  bool mDXFDWGClick(int32_t kind);
  // The exporter of the interchange formats; none is built in.
  static std::function<bool(int32_t kind)>& InterchangeExportHook();

  // ---- the dialog's actions ----
  // Save reduced copy as: the target's name from the Save As question (the
  // hook in tests); false when nothing was written.
  bool mSaveAsClick(bool olderFormat);
  void mCloseClick();

  TArrLyrInfo layers;
  TArrViewInfo views;
  TArrViewInfo mviews;
  TArrSheetInfo sheets;
  CrunchPurge purge;
  int32_t saveFormat = 0;
  int32_t layerOption = 0;  // 0 always new, 1 append, 2 clear first
  // Source entities the older format could not take (nothing of them was
  // written); an older-format save asks before it keeps a file without them.
  int32_t lostEntities = 0;
  bool updateDefaults = false;
  std::vector<TLyrObj> pairs;

  TKVAddrSpace* Source() const { return source_; }
  TKVAddrSpace* Target() const { return target_; }
  bool ImportMode() const { return importMode_; }

  // Names the target of Save reduced copy as; empty cancels. Tests set it
  // to answer without a file dialog.
  static std::function<std::string(const std::string& proposal)>& SaveNameHook();
  // Runs instead of the modal loop of a shown dialog (tests): it gets the
  // dialog ready to act on.
  static std::function<void(TfFileCrunch&)>& ShowHook();
  // Shows the dialog modally (File crunch, or import with a source opened).
  int ShowModal();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Controls;
  void BuildControls();
  void RefreshControls();
  void RefreshInterchangeItems();
  void ReadControls();
  bool SourceIsActive() const;
  lgl_addr SourceViewFirst() const;
  lgl_addr SourceAtrFirst() const;
  std::string SheetName(int32_t number) const;
  void AddViewRefs(lgl_addr view, int32_t delta);
  void AddSheetRefs(int32_t sheet, int32_t delta);
  bool CopyOneView(lgl_addr sourceView, lgl_addr& first, lgl_addr& last);
  void CopySymbols(bool copyAll);
  void CopyLineTypes(bool copyAll);
  void CopyStyles();
  bool OpenImportSource(const std::string& fileName, std::string& workFile);
  bool ExchangeWithSource(lgl_addr eraseLayer);
  void AfterExchange();
  bool CopySlotView(lgl_addr sourceView);
  void CloseImportSource();
  // A source definition into the target under its name (nested ones it
  // lacks too). 11.00 keeps no object entities, large polygons or the
  // other newer forms in definitions either: for that format each entity
  // goes through the older-format writer into the definition.
  bool CopyTargetSymbolDef(const SymRec& source, SymRec& out);

  TKVAddrSpace* source_ = nullptr;
  TKVAddrSpace* target_ = nullptr;
  bool ownsTarget_ = false;
  bool ownsSource_ = false;
  bool importMode_ = false;
  std::string sourceWorkFile_;
  // The source's settings when it is another file (not the drawing's).
  std::unique_ptr<SavevarRecord> srcSavevar_;
  std::unique_ptr<SvRecord> srcSv_;
  // The target's anchors while it is not the active drawing.
  lgl_addr tAtrFirst_{}, tAtrLast_{};
  lgl_addr tViewFirst_{}, tViewLast_{};
  int32_t tViewCount_ = 0;
  int32_t tSheetCount_ = 0;
  std::unique_ptr<SelSetTableRecord> tSelSets_;
  std::vector<std::string> keptNames_;
  bool exchanged_ = false;
  bool layerFilesFailed_ = false;  // layer sets: the names the layer files take
  Controls* c_ = nullptr;
  bool filling_ = false;
  // While the writer fills a symbol definition: the target layer record
  // then carries the definition's chain and must not be written.
  bool intoDefinition_ = false;
};

// File crunch: the drawing's unused symbol definitions purged first with
// the command, then the dialog on the active drawing.
void ShowFileCrunch(bool purgeSymbolsFirst);
// The automatic purge before a save and Save As in an older format.
int32_t AutoCrunch(const std::string& fileName, int32_t format);

}  // namespace krvn
