// Pasting an enhanced metafile as entities. A measuring pass converts every
// record without storing anything and reports the extents of what would be
// made and whether the picture holds text; a real pass, for each point the
// user picks, places the entities with the measured centre on the point,
// scaled and (normally) mirrored so that the metafile's downward y axis
// points up, as one group on the current layer.
//
// The metafile is read by the player of platform/emf_dc_player.h, which
// interprets every record with its own device-context state: nothing in a
// pasted file is ever executed. A damaged metafile adds nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/drawing_state.h"
#include "core/point.h"
#include "database/entity_record.h"
#include "geometry/matrix.h"
#include "platform/emf_dc_player.h"

namespace krvn {

// The error box of a metafile that delivers no record.
inline constexpr const char* kUnknownPasteError = "Unknown Paste Error";
// The message of a metafile that cannot be read.
inline constexpr int32_t kMsgMetafileUnreadable = 3033;

// Centre, minimum and maximum corner of a metafile's entities.
struct MetafileExtents {
  point centre{192, 192, 192};
  point min{0, 0, 0};
  point max{384, 384, 384};
};

// The state of one pass.
class TEnumdata {
 public:
  platform::EmfPoint32 position;
  platform::EmfPoint32 figureStart;
  EntProps props{};
  bool fillOn = false;
  int32_t fillColour = 0;
  uint32_t brushStyle = 0;
  int32_t hatch = 0;  // 0 solid, otherwise the hatch style + 1
  int32_t hatchColour = 0;
  uint32_t palette[16] = {};
  point offset{0, 0, 0};
  bool measuring = true;
  MetafileExtents extents;
  bool extentsValid = false;
  bool inPath = false;
  bool figureStarted = false;
  bool recordsSeen = false;
  bool mirror = false;
  bool hasText = false;
  double scale = 1.0;
  mat4 world;
  bool worldSet = false;  // any part differs from the identity
  point worldMove{0, 0, 0};
  point worldScale{1, 1, 1};
  double worldTurn = 0;
  int32_t textColour = 1;
  double textAngle = 0;
  double slant = 0;
  uint8_t textWeight = 1;
  uint32_t textAlign = 0;

  // The colour mappings of the 16-entry palette.
  int32_t PenColour(uint32_t rgb) const;
  int32_t BrushColour(uint32_t rgb) const;
  void SetWorld(const platform::EmfXform& x);
};

// One pass over the metafile's bytes. Measuring: the extents and whether
// the picture holds text come back, the point and scale are not used, and
// nothing is stored. Real: the entities are stored with the measured
// extents' centre on the point, scaled by scale and mirrored unless
// keepOrientation. False, after the error box, when no record could be
// read (or message 3033 when the metafile is damaged); nothing is stored
// then.
bool PasteMetafile(std::string_view metafile, point pt, MetafileExtents& extents, double scale, bool& hasText,
                   bool measure, bool keepOrientation);

}  // namespace krvn
