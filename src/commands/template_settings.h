// The settings used while placing symbols from templates: the scale
// factors (menu 426), the insertion height (menu 427) and the rotation mode
// (menu 428), the status line that shows them, the next-menu entries that
// enter the template sub-commands, and the cell geometry of the template
// window.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <type_traits>

#include "commands/request_functions.h"
#include "core/point.h"

namespace krvn {

struct TemplateArea;

inline constexpr int32_t kMenuSymbolScales = 426;
inline constexpr int32_t kMenuSymbolHeight = 427;
inline constexpr int32_t kMenuSymbolRotation = 428;

inline constexpr int32_t kMsgStatusHead = 109;
inline constexpr int32_t kMsgStatusByDrag = 1587;
inline constexpr int32_t kMsgStatusScaleX = 1567;
inline constexpr int32_t kMsgStatusBy = 1568;
inline constexpr int32_t kMsgStatusHeight = 1586;
inline constexpr int32_t kMsgStatusHeightRule1 = 3393;
inline constexpr int32_t kMsgStatusHeightRule2 = 3394;
inline constexpr int32_t kMsgStatusScale = 5289;
inline constexpr int32_t kMsgRotationByDrag = 1584;
inline constexpr int32_t kMsgRotationAngle = 414;

struct SymbolScalesRecord {
  int32_t stage;
  double value;
  RealRequest real;
  PointRequest pick;
};
static_assert(std::is_trivially_copyable_v<SymbolScalesRecord>);

struct SymbolHeightRecord {
  int32_t stage;
  double value;
  DisRequest distance;
  PointRequest pick;
};
static_assert(std::is_trivially_copyable_v<SymbolHeightRecord>);

struct SymbolRotationRecord {
  uint8_t asked;
  double value;
  DisRequest angle;
};

// The placement settings on the error line.
void SymbolStatusLine(bool rotateByDrag);
// The three scale factors on the error line.
void ScaleStatusLine();

// The cell's rectangle inside the cell area (pixels): its grid cell moved
// in by a tenth of the cell on every side.
void TemplateCellRect(int32_t cell, int32_t columns, int32_t rows, const TemplateArea& area, point& lowerLeft,
                      point& upperRight);
// Gives the box from origin to corner the aspect of a cell of the area;
// false when the box has no extent.
bool FitToCell(const point& origin, point& corner, int32_t columns, int32_t rows, const TemplateArea& area);

// The symbol of a cell of a template file: the entry's second name (or its
// only one). −1 when the file cannot be read or has no such entry.
int32_t TemplateFileCellSymbol(const std::string& templatePath, int32_t cell, std::string& name);
// One cell entry of an open template file, split and resolved as
// SplitTemplateEntry does; the line is cut to kTemplateLineWidth. False at
// the end of the file.
bool ReadTemplateEntry(std::istream& in, std::string& entry, std::string& first, bool& found, std::string& second);
// The cell of the template window under a point and its symbol: the symbol
// browser's current symbol while the browser draws the cells, else the
// cell's entry of the current template file. −1 for no cell, a file that
// cannot be opened or a cell past its entries.
int32_t TemplateCellSymbol(const point& at, std::string& name);
bool TemplateCellHasSymbol(const point& at);

// The next-menu entries of the template sub-commands.
void menuTemplateGrid(int32_t* next);       // 412
void menuTemplateMakeSymbol(int32_t* next);  // 413
void menuTemplateEntry407(int32_t* next);
void menuTemplateReport(int32_t* next);      // 404
void menuTemplateRemove(int32_t* next);      // 419
void menuTemplate420(int32_t* next);
void menuTemplate421(int32_t* next);
void menuTemplatePurge(uint8_t* talk, int32_t* next);  // 422
void menuTemplateRedefine(int32_t* next);    // 423
void menuTemplateReload(int32_t* next);      // 424
void menuSymbolScales(int32_t* next);        // 426
void menuSymbolHeight(int32_t* next);        // 427
void menuSymbolRotation(int32_t* next);      // 428

int32_t SymbolScalesState(int32_t menu, uint8_t action, void** record, void** args);
int32_t SymbolHeightState(int32_t menu, uint8_t action, void** record, void** args);
int32_t SymbolRotationState(int32_t menu, uint8_t action, void** record, void** args);

void RegisterTemplateSettingsStates();

}  // namespace krvn
