// The address spaces of referenced drawings. Each drawing window owns one
// list; the list of the active window is the current one. A referenced file
// is copied (or unpacked) into a private swap file and opened once per
// window, file, mode and time stamp; every instance that shows it holds only
// the entry's small index, and the use count says when the last one lets go.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

// The settings a referenced drawing's header holds, read into private
// copies (never into the globals).
struct XrefHeader {
  SavevarRecord savevar;
  SvRecord sv;
  SelSetTableRecord selSets;
  EntProps props;
  ScaleTableRecord scale;
  ValueListRecord list1, list2, list3;
  ObjEntDefaultsRecord arch;
};

// One referenced drawing in memory.
struct TXRefAddrSpcObject {
  TXRefAddrSpcObject();
  ~TXRefAddrSpcObject();
  int32_t mode = 0;
  int32_t useCount = 0;
  int32_t fileTime = 0;
  TKVAddrSpace* space = nullptr;
  std::string path;
  std::string swapFile;
  std::unique_ptr<XrefHeader> header;
  // The extents of the content by the layers shown (and whether nested
  // references count): a referenced drawing is never edited while it is
  // loaded, so every instance showing the same layers shares one walk.
  std::map<std::string, std::pair<point, point>> contentBoxes;
};

class TXRefAddrSpcList {
 public:
  TXRefAddrSpcList();
  ~TXRefAddrSpcList();
  TXRefAddrSpcList(const TXRefAddrSpcList&) = delete;
  TXRefAddrSpcList& operator=(const TXRefAddrSpcList&) = delete;

  int32_t Count() const { return static_cast<int32_t>(items_.size()); }
  const std::string& Path(int32_t index) const;

  // The entry for (path, mode, the file's time stamp), appended unloaded
  // when there is none; whether it is loaded.
  bool FindOrAdd(const std::string& path, int32_t mode, int32_t& index);
  bool LoadSwapFile(int32_t index, const std::string& swapFile);
  // The entry's index with its use count raised, or 0 when the file could
  // not be found or loaded. The caller's path is not changed.
  int32_t LoadAddrSpc(std::string path, int32_t mode);
  TKVAddrSpace* AddrSpc(int32_t index) const;
  TXRefAddrSpcObject* Item(int32_t index) const;
  bool Unload(int32_t index);
  void Clear();

  // The drawing the owning window shows (its full file name) and the
  // window's prefer-own-folder flag.
  void SetDrawingName(const std::string& name) { drawingName_ = name; }
  const std::string& DrawingName() const { return drawingName_; }
  void SetPreferOwnFolder(bool on) { preferOwnFolder_ = on; }
  bool PreferOwnFolder() const { return preferOwnFolder_; }
  // Set by the load pass when an instance references the drawing itself.
  bool holdsSelfReference = false;

 private:
  void Release(TXRefAddrSpcObject& o);
  void Publish();
  friend void SetCurrentXRefList(TXRefAddrSpcList* list);
  // The loaded spaces by index, as the drawing store reads them.
  std::vector<TKVAddrSpace*> table_;
  std::vector<std::pair<std::string, std::unique_ptr<TXRefAddrSpcObject>>> items_;
  std::string drawingName_;
  bool preferOwnFolder_ = false;
};

// The list of the active drawing window; null without one.
TXRefAddrSpcList* CurrentXRefList();
void SetCurrentXRefList(TXRefAddrSpcList* list);

// The packed date and time of a file (two-second steps); 0 when missing.
int32_t XrefFileTime(const std::string& path);
// Locates a referenced file: its stored place, or the same name in the
// active drawing's folder (first, with the prefer-own-folder flag). path
// becomes the place found, cut to maxLength.
bool xref_findfile(std::string& path, size_t maxLength);
// A free swap file name in PATH_SWAP: drawing title + "." + the file's
// base, numbered "(1)", "(2)" ... when a file of that name cannot be removed.
std::string XrefSwapFileName(const std::string& path);
// The names of the saved views of a drawing file that are not hidden (sheet
// views), in chain order, appended to names; whether it holds any. The file
// is loaded for the look (or its loaded entry used) and let go again.
bool XrefSavedViewNames(const std::string& path, std::vector<std::string>& names);
// The drawing an entity record was read from: -2 the active drawing,
// 1..Count-1 a loaded reference; null otherwise.
TKVAddrSpace* OwnerDrawingOfEntity(const EntRecord& e);
bool EntInXrefDrawing(const EntRecord& e);

}  // namespace krvn
