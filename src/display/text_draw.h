// Drawing of the single-line text kinds, text (7) and attribute text (15):
// orientation of readable texts, culling of texts off a plotted sheet, the
// placeholder box of texts drawn as boxes or too small to read, the
// characters through the vector glyphs, underline and overline; the
// normalisation of a text's fitted geometry and the Text command's cursor.
//
// Mirroring of a stored text lives in the signs of its size, aspect and
// slant; the first two bytes of its justification are its knock-out
// switches. TextJustifyRec's mirror bytes belong to the text settings and
// the style records, which turn them into signs with TextSetMirrorSigns.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "core/point.h"
#include "database/entity_record.h"
#include "display/entity_draw.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// How a text is placed about its insertion point, as the text settings
// and the style records hold it.
#pragma pack(push, 1)
struct TextJustifyRec {
  uint8_t backwards;    // 1 = mirrored in x
  uint8_t upside_down;  // 1 = mirrored in y
  uint8_t halign;       // 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  uint8_t valign;       // 1 bottom, 2 middle, 3 top
};
#pragma pack(pop)
static_assert(sizeof(TextJustifyRec) == 4 && std::is_trivially_copyable_v<TextJustifyRec>);

// Not mirrored, left, bottom.
void InitTextJustify(TextJustifyRec& j);

// The drawing routines of kinds 7 and 15 for the entity dispatcher. The
// entity is the caller's copy; its size is changed during the call and
// restored.
void DrawTextEntity(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void DrawAttTextEntity(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void txt_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);
void txt15_draw(PipeCtx& c, const EntRecord& e, int32_t mode, const mat4& m, PipeLineFn line, PipePointFn pt);

// Puts the two routines into the dispatcher's table.
void RegisterTextDrawRoutines();

// The 2D bounding box of the points lies wholly outside the context's
// window box.
bool TextBoxOutside(const point* pts, int32_t count, const PipeCtx& c);
// The text box shows nothing of the plotted area: no edge survives the
// clip, or (on a plot, or for a text of another drawing) the visible ends
// lie outside the window.
bool TextBoxClipped(PipeCtx& c, TKVAddrSpace* space, const std::array<point, 4>& box, const mat4& m);

// The placeholder box of a text from its first and third corners (the
// side corners are rebuilt along the first edge's direction): the bottom
// edge, the other three edges and, in the dynamic-snap context, a diagonal.
// Nothing on a plot unless forced. The pen is thin and solid, as wide as
// the drawing's box pen when that is set.
void DrawTextBox(PipeCtx& c, const std::array<point, 4>& box, TKVAddrSpace* space, bool forced, PipeLineFn line, const mat4& m, const PipePen& pen, int32_t mode);

// One underline or overline segment: from and to moved by d.
void DrawOverUnderLine(PipeCtx& c, point from, point to, point d, PipeLineFn line, const mat4& m, const PipePen& pen,
                       int32_t mode, TKVAddrSpace* space);

// Height, aspect and slant made positive, then: upside down negates the
// height; exactly one of backwards and upside down negates aspect and
// slant. True when a sign changed.
bool TextSetMirrorSigns(const TextJustifyRec& j, double& height, double& aspect, double& slant);
// For two points at least 1e-6 apart in x or y and a non-zero width: the
// angle from p1 to p2; a fit text (5) of positive width gets the aspect
// width / d, an aligned text (3) the height d x height / width; then the
// width becomes d. True when angle, aspect or height changed.
bool TextFitToPoints(point p1, point p2, const TextJustifyRec& j, double& aspect, double& angle, double& height,
                     double& width);
// TextFitToPoints on a text or attribute text; false for other kinds. The
// mirror signs stay as stored (they are the record's mirroring): a fitted
// aspect keeps the sign of the stored one.
bool TextNormalize(EntRecord& e, double& width);

// The Text command's cursor, drawn straight on the window: the caret of a
// character cell placed by the justification (the default one while a
// text-placement flag is set), then a cross of three pixels each way at the
// insertion point.
struct TextCursorParams {
  point insertion;
  double height;
  double angle;
  double slant;
  double aspect;
  TextJustifyRec justify;
  int32_t mode;  // drawing mode of the strokes (2 draws and erases by XOR)
};
void DrawTextCursor(int32_t colour, int32_t font, int32_t penWidth, const TextCursorParams& p);

// Set by the dimension commands and the Text command while they place a
// text: the cursor then shows the default justification.
extern uint8_t TextPlacementFlag1;
extern uint8_t TextPlacementFlag2;

}  // namespace krvn
