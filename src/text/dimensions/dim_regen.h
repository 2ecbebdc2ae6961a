// The dimension regeneration: one kind-10 record turned into its pieces
// (extension lines, the dimension line whole or broken around the text,
// arrow heads, ticks, dots or DIN bars, the value text with its fraction,
// tolerances and limits, or the leader), each handed as a temporary entity
// of an ordinary kind to the piece output step, which draws it, adds it as
// a real entity, or passes it on, by the piece output mode of Savevar.
#pragma once

#include <cstdint>
#include <vector>

#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Piece output modes (Savevar DimPieceOutput).
inline constexpr int32_t kDimOutNothing = -2;
inline constexpr int32_t kDimOutDraw = 0;
inline constexpr int32_t kDimOutAdd = 1;
inline constexpr int32_t kDimOutExport = 2;
inline constexpr int32_t kDimOutAddNoText = 3;
inline constexpr int32_t kDimOutGather = 4;
// Where the pieces of the export and gather modes go. The DXF export and
// the shade gathering own those modes, and each hands in its sink for the
// run it starts; with none in place such pieces go nowhere.
struct DimPieceSink {
  // A piece, drawn under m.
  void (*piece)(PipeCtx& c, const EntRecord& piece, const mat4& m) = nullptr;
  // The arrows at p1 and p2 of a dimension line at angle, in place of the
  // drawn heads (the export writes its arrow blocks).
  void (*arrows)(const EntRecord& dim, point p1, point p2, int32_t colour, double angle) = nullptr;
};
// The sink of the mode (kDimOutExport or kDimOutGather) while the scope
// lives; the one before comes back at its end.
class DimPieceSinkScope {
 public:
  DimPieceSinkScope(int32_t mode, const DimPieceSink& sink);
  ~DimPieceSinkScope();
  DimPieceSinkScope(const DimPieceSinkScope&) = delete;
  DimPieceSinkScope& operator=(const DimPieceSinkScope&) = delete;

 private:
  int32_t mode_;
  DimPieceSink before_;
};

// The internal selection set that pieces made real entities join.
inline constexpr int32_t kDimPieceSet = 13;

// One generated piece waiting for output: only what the piece itself
// sets (the ends and pen of a line; the point, size, angle and characters
// of a text, or the whole text part of a text turned to stay readable) and
// whether it is drawn under the run's matrix. The whole record is made on
// output, in a slot the run keeps, from what every piece of the run shares
// and the piece's own fields, so a piece never clears or copies a whole
// entity record or text part of its own.
// (Its own namespace: the instance walker of the display has a deferred
// record of the same name, and one program may hold only one class of a
// name.)
namespace dimregen {
struct entrectype {
  // Left unset: a queued piece sets the fields of its kind.
  entrectype() {}
  int32_t kind;    // kEntLine or kEntText
  int32_t colour;  // a line's pen colour
  int32_t weight;  // a line's weight; -1 keeps the dimension's
  point p1;        // a line's ends; a text's point
  point p2;
  double size;     // a text's size and angle
  double angle;
  uint8_t length;    // a text's characters
  char chars[255];
  bool turned;       // a text turned to stay readable: its part is `part`
  bool identity;     // drawn under the identity matrix, not the run's
  EntText part;
};
}  // namespace dimregen

// The queue of a run; it owns its elements.
using TObjectList = std::vector<dimregen::entrectype>;

// Regenerates the dimension: pieces go to the output step by the piece
// output mode; the record receives the measured length, the normalised
// unit override, the line point (first arrow tip), text point, text angle
// and line angle. A damaged record draws nothing and is left as it is.
void DimRegenerate(PipeCtx& c, EntRecord& dim, int32_t value, PipeLineFn line, PipePointFn pt, const mat4& m);

// Recomputes the stored results only: piece output mode -2, callbacks
// that draw nothing, the identity matrix. Paper-space entities are skipped.
void DimRecompute(EntRecord& dim);

// The kind-10 routine of the display's kind table (mode 0 output).
void dim_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void RegisterDimensionDrawRoutine();

// How many pieces output modes 1 and 3 could not add, counted since the
// program started: a caller compares the count before and after.
int32_t DimPiecesRefused();

// The output step of one piece; fill >= 0 gives it a solid fill of that
// colour. dim is the dimension the piece came from.
void DimOutputPiece(PipeCtx& c, EntRecord& piece, int32_t value, const mat4& m, PipeLineFn line, PipePointFn pt,
                    const EntRecord& dim, int32_t fill);

}  // namespace krvn
