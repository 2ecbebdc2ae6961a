// The rules of the DWG/DXF import's driver that stand on their own: the
// enlargement text, the names the file's layers take in the drawing, and
// the unit type, dimension rounding and enlargement the import settles on.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace krvn::dxf {

// A real number from text: an empty text counts as "1", and a value that is
// not above 0 (or no number) gives 1.0.
double ParseEnlargement(std::string_view text);

// A layer name of the file as the import lists it: trimmed, upper case
// (the Windows-1252 letters too), every control character as "@", at most
// 255 characters. The file's characters beyond ASCII stay: they reach the
// drawing as the reader decoded them, and an entity finds its layer by the
// same name (ImportLayerKey). A name
// with "|" depends on a reference; more than 88 characters after the "|"
// are cut at 88 and the name's last characters are overwritten by a
// counter (0, 1, 2 ...) until no name of listed has it.
std::string ImportLayerName(std::string_view fileName, const std::set<std::string>& listed);
// The name a layer is listed and found by, without the reference counter.
std::string ImportLayerKey(std::string_view fileName);
inline bool ImportLayerIsXrefDependent(std::string_view name) { return name.find('|') != std::string_view::npos; }

// The drawing's unit type after the import: "BASE UNIT" 1 to 5 gives inch,
// foot, millimetre, centimetre or metre (types 0, 1, 7, 6, 3); otherwise
// the open result picks it (1 or 3 feet, 2 metric, 4 or 5 inches), and
// anything else keeps the current type. A metric file is proposed in the
// unit its $INSUNITS declares (5 centimetres, 6 metres), else millimetres.
int32_t ImportUnitType(int32_t baseUnit, int32_t openResult, int32_t currentType, int32_t insUnits = 0);
// The unit type the file's numbers arrive in: the reader gives those of a
// file that declares a metric unit in millimetres, whatever unit the
// drawing takes; other files' numbers are in the unit answered.
int32_t ImportValuesUnitType(int32_t insUnits, int32_t answeredType);
// The dimension rounding value across a change between the imperial types
// (0, 1, 2, 4, 5) and the metric ones (3, 6 to 10): metric to imperial
// times 0.79375 rounded to a whole number, imperial to metric divided by it.
double ImportConvertRounding(double value, int32_t oldType, int32_t newType);
// The enlargement in drawing units (1/32 inch) of a drawing of the unit
// type; other types leave it unchanged.
double ImportEnlargementInDrawingUnits(double enlargement, int32_t unitType);

}  // namespace krvn::dxf
