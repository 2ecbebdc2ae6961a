// The placement command (menu 416): a symbol follows the cursor and every
// point picked adds an instance of it, until the exit key. Its options
// (scales, rotation by a second point or a fixed angle, insertion at the
// centre, mirror keys and mirrored text, 3D insertion point, symbol scale)
// are function keys whose settings stay with the drawing for the next
// placement. The symbol's drag preview (drag mode 113) draws the instance
// through the same matrix the placement stores.
#pragma once

#include <cstdint>

#include "commands/menu_entries.h"
#include "commands/request_functions.h"
#include "core/point.h"
#include "database/symbol_table.h"

namespace krvn {

inline constexpr int32_t kMenuSymPlace = 416;
inline constexpr int32_t kDragSymPlace = 1003;

// Message and label numbers.
inline constexpr int32_t kMsgZeroScale = 1620;
inline constexpr int32_t kMsgRotateByPoint = 1584;
inline constexpr int32_t kMsgFixedAngleSet = 1585;
inline constexpr int32_t kMsgTemplateArea = 110;
inline constexpr int32_t kPromptPlaceSymbol = 30;
inline constexpr int32_t kPromptPlaceAngle = 1588;
inline constexpr int32_t kLevelPlaceSymbol = 1220;

// The placement request of menuSymPlace, read through its fields.
SymRec* PlaceRequestSymbol(const SymPlaceRequest& r);
int32_t PlaceRequestResult(const SymPlaceRequest& r);

// The state's record (fields in the order of the command's record).
struct SymPlaceStateRec {
  int32_t step;
  int32_t savedKey;
  point dragOutline[4];
  point rotationBase;
  point firstPoint;
  int32_t returnStep;
  double value;
  lgl_addr newInstance;
  uint8_t clipName[256];
  uint8_t moreNames;
  uint8_t savedCallFlag;
  uint8_t savedRotate;
  uint8_t savedScaleFlag;
  point savedExtMin;
  point savedExtMax;
  uint8_t scaleChanged;
  SymRec newSymbol;          // the symbol made from the clipboard's content
  point savedRef;
  uint8_t defaultName[256];  // proposed name of that symbol
  uint8_t enteredName[256];  // the name typed for it
  uint8_t attrDialog;
  uint8_t clipAfter;
  int32_t dragLimit;
  int32_t clipPage;          // the clip list's page
  uint8_t clipListMore;      // names remain after the page
  union {
    PointRequest pick;
    RealRequest real;
    DisRequest angle;
    IntRequest count;
    ValueRequest escape;
    FieldRequest text;
  } request;
};

int32_t SymPlaceState(int32_t menu, uint8_t action, void** record, void** args);

// The drag of a symbol at the cursor (mode 113): its instance drawn with
// the placement matrix, turning about the first point when rotating.
void dragSymbol(const SymRec& sym, point ref, point origin, uint8_t clipMode, uint8_t rotating);
void drag_sym_place(const point& cursor, uint8_t draw);

// One placement of the request's symbol at the point.
void PlaceSymbolAt(SymPlaceStateRec& s, const SymPlaceRequest& req, point at, bool atOrigin, double angle);

// The placement settings on the error line.
void ShowPlaceStatus();
// The per-template symbol scale: "Template.ini" in the folder of the
// current template, section the template's file name, key "Symbol Scale".
// Reading sets the symbol-scale switch (the current value the default);
// writing stores it. Nothing when the template file does not exist.
inline constexpr const char* kTemplateIniName = "Template.ini";
inline constexpr const char* kTemplateIniScaleKey = "Symbol Scale";
void TemplateSymScaleIni(bool write);

void RegisterSymbolPlaceStates();

}  // namespace krvn
