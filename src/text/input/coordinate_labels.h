// Coordinate labels (menu 552) and point markers (menu 555): the first
// shows a picked point's coordinates and places texts of its X, Y, Z or
// all three, each text carrying "KV_COORD_ID" with what it shows; the
// second stores a point marker at every picked point.
#pragma once

#include <cstdint>
#include <string>

#include "commands/request_functions.h"
#include "core/point.h"
#include "text/commands/text_command.h"

namespace krvn {

inline constexpr int32_t kMenuCoordLabels = 552;
inline constexpr int32_t kMenuPointMarkers = 555;

// What a label shows.
enum CoordLabelKind : int32_t { kCoordX = 1, kCoordY = 2, kCoordZ = 3, kCoordAll = 4 };

struct CoordLabelState {
  int32_t step;
  uint8_t entry3d;   // the next point through the 3D point entry
  uint8_t hasPoint;
  point picked;
  int32_t kind;
  uint8_t prefixes;
  PointRequest pick;
  TextSettingsArg place;
};

// One coordinate as labels show it: the formatted magnitude, "-" in front
// of a negative value.
std::string CoordText(double c);
// The label text of a point for a kind, with or without prefixes.
std::string CoordLabelText(point p, int32_t kind, bool prefixes);
// Stores the label text at `at` with its "KV_COORD_ID"; false when the
// current layer takes no entity.
bool CoordLabelAdd(point p, int32_t kind, bool prefixes, point at);

int32_t CoordLabelMenu(int32_t menu, uint8_t action, void** record, void** args);
int32_t PointMarkerMenu(int32_t menu, uint8_t action, void** record, void** args);
void RegisterCoordinateLabelStates();

}  // namespace krvn
