// The property item model: one item per row of the object properties
// window. An item names its row by a message number, points at the value it
// edits (a field of the window's working copy, never its own storage), says
// which editor the row gets, and takes a new value from that editor:
// parsing, validating, storing through its pointer and reporting the change.
// Object entities add their own rows through the add functions below.
//
// Editors are Qt widgets: edit boxes are QLineEdit, drop-down lists
// QComboBox (whose entries carry their value as item data where the list
// holds numbers or addresses), buttons QPushButton.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "style_tables/fills/fill_attributes.h"

class QComboBox;
class QWidget;

namespace krvn {

struct TextAttrRec;
struct TTFFillRec;

// Item kinds.
enum PropKind : uint8_t {
  kPropBool = 0,
  kPropByte = 1,
  kPropInt = 2,
  kPropDistance = 3,
  kPropReal = 4,
  kPropAngle = 5,
  kPropString = 6,
  kPropChoice = 7,
  kPropLayer = 8,
  kPropLineType = 9,
  kPropWinLineStyle = 10,
  kPropColour = 11,
  kPropCaption12 = 12,
  kPropCaption13 = 13,
  kPropCaption14 = 14,
  kPropTextStyle = 15,
  kPropBitmapFill = 16,
  kPropEntAction = 17,
  kPropButton = 18,
  kPropStringList = 19,
  kPropView = 20,
  kPropArrow = 21,
  kPropSlopeForm = 22,
};
inline constexpr uint8_t kPropKindLast = 22;

inline constexpr int32_t kMsgTrueDefault = 4786;
inline constexpr int32_t kMsgFalseDefault = 4785;
inline constexpr int32_t kMsgButtonDefault = 4796;
inline constexpr int32_t kMsgSmallButton = 4797;
// The caption of the window in which a string row's text is edited.
inline constexpr int32_t kMsgStringEditorCaption = -1565;
inline constexpr const char* kMsgDropDownMismatch = "Drop Down items differ in length. Check source code.";
// The registered message every changed value posts to the properties window.
inline constexpr const char* kPropertiesDirtyName = "KVEntityPropertiesFormDirty";
// The dynamic property that marks the properties window among a control's
// ancestors.
inline constexpr const char* kPropertiesFormMark = "KVObjectPropertiesForm";

class TKRVNMenuItem;
struct TPropertyItemList;
using TKRVNMenuList = TPropertyItemList;
using TPropertyItem = TKRVNMenuItem;

// A choice of a kind-7 item.
struct TGroupItemsInt {
  std::string Name;
  int32_t Value = 0;
};

using PropEnabledFn = std::function<bool(TPropertyItemList&)>;
using PropItemFn = std::function<void(TKRVNMenuItem&)>;
using PropSelectFn = std::function<void(TPropertyItemList&, int32_t index, const std::string& text)>;

class TKRVNMenuItem {
 public:
  TKRVNMenuItem(TPropertyItemList* list, uint8_t kind, int32_t caption, void* data, PropEnabledFn handler);

  TPropertyItemList* List = nullptr;
  int32_t Caption = 0;
  bool Changed = false;
  PropItemFn OnChanged;
  QWidget* Editor = nullptr;
  QWidget* Button = nullptr;
  uint8_t Kind = 0;
  PropEnabledFn IsEnabled;
  void* Data = nullptr;
  int16_t ValueSize = 0;
  int16_t ButtonCaption = kMsgButtonDefault;

  // Per kind.
  int16_t TrueText = 0;   // kind 0; 0 = default message
  int16_t FalseText = 0;
  int32_t Partner = 0;    // kind 5: Caption of the paired angle item
  uint8_t IsStart = 1;
  int32_t MaxLength = 0;  // kind 6
  std::vector<TGroupItemsInt> Choices;  // kind 7
  uint8_t ValueType = 0;  // kind 7: 0 byte, 1 int32, 2 uint16, 3 int16
  PropItemFn Action;      // kinds 17, 18
  std::vector<std::string> Strings;  // kind 19
  int32_t Index = -1;
  PropSelectFn OnSelect;
  uint8_t NotifyFirst = 0;
  int32_t Value13 = 0;    // kind 13: the value itself
  void* FillRecord = nullptr;  // kind 15: the TrueType fill record

  // Takes a new value from the editor (sender) that changed, as the grid's
  // change, exit and click handlers call it.
  void ApplyValue(QObject* sender);
  // Typing only marks the row; the value is taken when the edit box is left.
  void MarkChanged() { Changed = true; }
  // Widens the drop-down list to its widest entry; a kind-19 item records
  // the combo's current index.
  void DropDown(QComboBox* combo);
};

struct TPropertyItemList {
  std::vector<std::unique_ptr<TKRVNMenuItem>> items;
  int32_t Count() const { return static_cast<int32_t>(items.size()); }
  TKRVNMenuItem* Item(int32_t i) const { return i >= 0 && i < Count() ? items[static_cast<size_t>(i)].get() : nullptr; }
  void Clear() { items.clear(); }
};

// ---- creation -----------------------------------------------------------------------

TKRVNMenuItem* AddPropItem(TPropertyItemList* list, uint8_t kind, int32_t caption, void* data,
                           PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddPropItemNotify(TPropertyItemList* list, uint8_t kind, int32_t caption, void* data,
                                 PropItemFn onChanged, PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddBoolPropItem(TPropertyItemList* list, int32_t caption, void* data, int16_t trueText,
                               int16_t falseText, PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddAnglePropItem(TPropertyItemList* list, int32_t caption, void* data, uint8_t isStart,
                                int32_t partner, PropEnabledFn handler = nullptr);
// Null, with the message box, when the arrays differ in length.
TKRVNMenuItem* AddDropDownPropItem(TPropertyItemList* list, int32_t caption, void* data,
                                   const std::vector<std::string>& names, const std::vector<int32_t>& values,
                                   uint8_t valueType, PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddStringListPropItem(TPropertyItemList* list, int32_t caption,
                                     const std::vector<std::string>& strings, const std::string& current,
                                     PropSelectFn onSelect, uint8_t notifyFirst, PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddStringPropItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, void* data,
                                 int32_t maxLength, PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddTextStylePropItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, void* data,
                                    void* fillRecord, PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddEntPropItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, PropItemFn action,
                              PropEnabledFn handler = nullptr);
TKRVNMenuItem* AddEntButtonItem(TPropertyItemList* list, int32_t caption, int16_t buttonCaption, PropItemFn action,
                                PropEnabledFn handler = nullptr);

// ---- queries --------------------------------------------------------------------------

std::string GetCaption(const TKRVNMenuItem& item);
bool IsItemEnabled(TKRVNMenuItem& item);
TKRVNMenuItem* FindPropItem(TPropertyItemList* list, int32_t caption);
// The item's editor or button that is a combo box; null when neither is.
QComboBox* FindItemCombo(const TKRVNMenuItem& item);

// The event type under which the dirty message reaches the properties
// window (registered once, by name).
int PropertiesDirtyEventType();
// The event under which a row that only steers others (a choice that
// marks nothing) asks the window to show the rows again: their values and
// which of them are enabled.
int PropertiesRefreshEventType();

// ---- what the button rows open ------------------------------------------------------------

// The symbol that symbol arrow heads show: its file's name without folder
// and extension. The arrow rows set it.
const std::string& ArrowSymbolName();
void SetArrowSymbolName(const std::string& name);
inline constexpr int32_t kMsgArrowSymbolFilter = 2852;
inline constexpr int32_t kMsgArrowSymbolExt = 4145;
inline constexpr int32_t kMsgArrowSymbolTitle = 5380;
inline constexpr int32_t kArrowSymbolFolderEntry = 37;
// The file dialog that asks for an arrow symbol, and the text style dialog
// of a text-style row; tests answer them here (null restores the dialogs).
using ArrowSymbolFileHandler = std::function<bool(std::string& fileName)>;
void SetArrowSymbolFileHandler(ArrowSymbolFileHandler handler);
using TextStyleDialogHandler = std::function<bool(TextAttrRec& style, TTFFillRec& fill)>;
void SetTextStyleDialogHandler(TextStyleDialogHandler handler);
// The fill dialog of a bitmap-fill row (kind 16), answered the same way.
using FillDialogHandler = std::function<bool(FillSettings& settings)>;
void SetFillDialogHandler(FillDialogHandler handler);

// What a bitmap-fill row (kind 16) points at: the fill settings followed by
// a 16-bit value that the row compares with them.
#pragma pack(push, 1)
struct BitmapFillValue {
  FillSettings Settings;
  int16_t Value;
};
#pragma pack(pop)
static_assert(sizeof(BitmapFillValue) == sizeof(FillSettings) + 2);

}  // namespace krvn
