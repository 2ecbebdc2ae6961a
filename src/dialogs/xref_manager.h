// What the reference manager window edits: one object per reference
// instance of the active drawing, holding its settings as loaded and as
// edited, the referenced drawing's layers and saved views, and the marks
// for refresh, reload, bind and delete. Building the lists only reads the
// drawing; every setting and mark is written by ApplyChanges in one undo
// step, while a new display name is written at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/lgl_addr.h"
#include "database/address_space.h"
#include "database/entity_record.h"

namespace krvn {

// Message numbers.
inline constexpr int32_t kMsgXrefMgrCaption = 2996;
inline constexpr int32_t kMsgXrefMgrNoLineType = 3067;
inline constexpr int32_t kMsgXrefMgrSeparator = 6526;
inline constexpr int32_t kMsgXrefMgrBinding = 5125;
inline constexpr const char* kXrefLastViewAtr = "LastView";
inline constexpr const char* kXrefHiliteAtr = "XREF-HILITE";
inline constexpr const char* kXrefColorAtr = "XREF-COLOR";
inline constexpr const char* kXrefLtypeAtr = "XREF-LTYPE";
inline constexpr const char* kXrefSpacingAtr = "XREF-SPACING";

// One set of highlight settings, as loaded and as edited.
class TKVHiLite {
 public:
  virtual ~TKVHiLite() = default;
  bool Changed() const;
  void Commit();
  void CopyEdited(const TKVHiLite& from);
  void ClearEdited();

  uint8_t loadedOn = 0, editedOn = 0;
  int32_t loadedColor = 0, editedColor = 0;
  std::string loadedLineType, editedLineType;
  std::string loadedSpacing = "1.0", editedSpacing = "1.0";
};

// A layer of the referenced drawing as the selected instance sees it.
class TKVLayer : public TKVHiLite {
 public:
  uint8_t loadedShown = 0, editedShown = 0;
  std::string layerName;    // the full name upper-cased and trimmed
  std::string displayName;  // the full name as the list shows it
};

struct ViewRec {
  std::string name;
  lgl_addr layers{};
  TKVAddrSpace* space = nullptr;
  lgl_addr addr{};
};

// One listed instance.
class TKVSymbXRef : public TKVHiLite {
 public:
  std::string listText;
  std::string uniqueName;
  std::string referencePath;
  std::string displayName;
  lgl_addr instance{};
  std::vector<TKVLayer> layers;
  std::vector<ViewRec> views;
  int32_t nesting = 0;  // 0 on, 1 off
  std::string layerName;
  uint8_t viewChosen = 0;
  uint8_t hatchShown = 1, fillShown = 1;
  uint8_t viewLink = 0;     // 1 on
  uint8_t dynamicSnap = 0;  // 0 on, 1 off
  uint8_t noClip = 0;       // 1: the clips in force do not hide it
  lgl_addr lastView{};
};

using XrefItem = std::shared_ptr<TKVSymbXRef>;

// The lists of the window.
enum XrefMgrList : int32_t { kListInstances = 0, kListRefresh, kListReload, kListBind, kListDelete, kListCount };

// Bind modes of the window: exploded on all layers, exploded on the shown
// layers, as a symbol.
inline constexpr int32_t kBindAllLayers = 0;
inline constexpr int32_t kBindShownLayers = 1;
inline constexpr int32_t kBindAsSymbol = 2;

class XrefManagerModel {
 public:
  // Builds every list from the active drawing; reads only. A missing
  // referenced file leaves its instance out and is reported once.
  void FillLists();
  // Writes the edited settings and works off the marks: one undo step.
  void ApplyChanges();
  // Moves the given items (indexes into from, any order) to the end of to.
  void MoveSelected(XrefMgrList from, XrefMgrList to, std::vector<int32_t> indexes);
  // The display name of an instance, written at once ("" removes it); the
  // lists are built again.
  void EndRename(int32_t index, const std::string& text, bool cancelled);
  // Chooses a view for the instance: all layers off, then the view's own
  // on; "LastView" is written at once.
  void ChooseView(int32_t index, int32_t view);

  std::vector<XrefItem>& List(XrefMgrList l) { return lists_[l]; }
  // The drawing's nested-reference settings: nested references take the
  // current highlight, its smart-wall hatch and fill switches, and nested
  // clips merge with their parent's. As read when the window was shown,
  // and as the window's check boxes have them.
  struct NestedSettings {
    bool inheritHilite = false, inheritHatchFill = false, mergeClips = false;
    bool operator==(const NestedSettings&) const = default;
  };
  static NestedSettings DrawingNestedSettings();
  NestedSettings shownNested, nested;
  int32_t bindMode = kBindShownLayers;
  lgl_addr preselected{};
  int32_t currentIndex = -1;
  bool missingReported = false;

 private:
  std::vector<XrefItem> lists_[kListCount];
};

// The name of every instance as the list shows it: the path, and further
// instances of one path numbered "(1)", "(2)" before its extension.
std::string XrefListName(const std::string& path, std::vector<std::string>& used);

}  // namespace krvn
