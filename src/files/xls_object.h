// Workbook tables in drawings: the spreadsheet object (kind 33) keeps the
// file name of a workbook and its own text style, and shows the workbook as
// a reference to the drawing the workbook converts into, placed at its first
// point and turned towards its second. Menu 4002 places such tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "commands/request_functions.h"
#include "database/entity_record.h"
#include "database/object_entities.h"
#include "database/streams.h"
#include "display/text_attr.h"

namespace krvn {

inline constexpr int32_t kMenuXlsPlace = 4002;
inline constexpr int32_t kMsgXlsFileTitle = -1555;
inline constexpr int32_t kMsgXlsFileFilter = -1556;
inline constexpr int32_t kMsgXlsFileExt = -1557;
inline constexpr int32_t kPromptXlsFirst = -1558;
inline constexpr int32_t kPromptXlsSecond = -1559;
inline constexpr int32_t kLabelXlsOwnStyle = -569;
inline constexpr int32_t kLabelXlsStyle = 609;
// The property rows: the own-style switch, the font row that opens the
// style dialog, the row that chooses another workbook.
inline constexpr int32_t kCapXlsOwnStyle = -1575;
inline constexpr int32_t kCapXlsFont = 3640;
inline constexpr int32_t kCapXlsChooseFile = -1576;
inline constexpr int16_t kBtnXlsEdit = 4796;

// The object's own text style: font kind, two reals, three 32-bit values,
// one more real, two 32-bit values and a 16-bit value.
#pragma pack(push, 1)
struct XlsTextStyle {
  uint8_t fontKind;
  double height;
  double aspect;
  int32_t weight;
  int32_t colour;
  int32_t flags;
  double slant;
  int32_t justify;
  int32_t fill;
  int16_t spare;
};
#pragma pack(pop)
static_assert(sizeof(XlsTextStyle) == 47);

// A string field of an object's stream: int32 length, then the bytes.
class TStreamableString : public TStreamableObject {
 public:
  explicit TStreamableString(std::string* target) : text(target) {}
  void WriteToStream(TKVStream& s) const override;
  void ReadFromStream(TKVStream& s) override;
  std::string* text;
};

class TKVXLS : public TKVEntityObj {
 public:
  TKVXLS(const EntRecord* e, int32_t kind);
  static std::unique_ptr<TKVEntityObj> NewObject(const EntRecord* e, int32_t kind);

  // Request 1 (before placement): takes the current text settings and asks
  // for the workbook; whether one was chosen.
  bool Notify(int32_t code) override;
  // With both points: the reference to the converted workbook.
  void Build(ObjDrawContext* ctx) override;
  bool AssignFrom(const TKVEntityObj& other) override;
  // Own style, font (the style dialog, while the own style is on) and the
  // workbook.
  void AddPropertyItems(TPropertyItemList* items) override;

  // Asks for the workbook once the object has a point; false when cancelled.
  bool ChooseFile();
  // Before placement the dialog edits the drawing's current text settings,
  // which the object then takes; afterwards it edits the object's own style
  // at size 1. False when cancelled.
  bool StyleDialog();
  void TakeCurrentStyle();
  bool GetOwnStyle() const { return ownStyle != 0; }
  const std::string& FontName() const { return fontName; }
  void SetFontName(const std::string& name) { fontName = name.substr(0, 80); }

  std::string workbook;
  std::string fontName;
  uint8_t ownStyle = 0;
  XlsTextStyle style{};

 private:
  TStreamableString workbookItem_{&workbook};
  TStreamableString fontItem_{&fontName};
};

// The workbook file dialog (tests answer it): false when cancelled.
using XlsFileChooser = std::function<bool(std::string& file)>;
XlsFileChooser& XlsChooseFileHook();
// The text-style dialog in one of its modes (the current text settings, or
// the caller's record fully); false when cancelled. Tests answer it here;
// null runs the program's font dialog.
using XlsStyleDialogRunner = std::function<bool(uint8_t mode, TextAttrRec& rec, TTFFillRec& fill)>;
XlsStyleDialogRunner& XlsStyleDialogHook();

// A picked point of the placement as the object takes it: at the current Z
// base and, in a parallel 3D view, carried from the view plane into the
// drawing.
point XlsObjectPoint(point picked);

struct XlsPlaceState {
  int32_t subState;  // 1 points, 0 end
  ObjectId object;
  EntRecord ent;     // kind 33, bound to the object, for the preview
  uint8_t dragging;
  PointRequest request;
};
static_assert(std::is_trivially_copyable_v<XlsPlaceState>);

int32_t xls_place_state(int32_t menu, uint8_t action, void** record, void** args);
void RegisterXlsPlaceStates();
void InstallSpreadsheets();

}  // namespace krvn
