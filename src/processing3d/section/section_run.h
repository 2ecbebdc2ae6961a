// One pass of the section engine over the model: the section frame, the
// walk into symbols, references and objects, each entity turned into
// polygons in the frame and handed to the cutter, the stamps that tie
// section lines to their model entities, and the temporary files the
// result streams to.
#pragma once

#include <cstdint>

#include "database/entity_record.h"
#include "database/iteration_modes.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"
#include "processing3d/section/section_pass.h"
#include "processing3d/section/section_state.h"

namespace krvn {

inline constexpr char kSecEntIdAttribute[] = "~|SecEntID";
inline constexpr int32_t kSectionMaxNesting = 50;

// The current date and time as days (the stamps' unit).
double SectionClockNow();
// A new run stamp: now, but never earlier than the last stamp given out.
double SectionNewRunStamp();
// The stamp given to the entity newly stamped next in the run that began
// at runStamp: the run stamp plus 2 ms for the first, 3 ms for the second,
// and so on, so that no two entities share one.
double SectionNextEntityStamp(double runStamp, int32_t& stamped);
// Two stamps are one when they agree to the millisecond and are real ones.
bool SectionStampsEqual(double a, double b);

// The entity's stamp; an entity without one gets `proposed`, stored at once.
double SectionEntityStamp(EntRecord& e, double proposed);
// True for entities never cut: the cut line, texts, dimensions, voids,
// and, under lines, polygons, polylines and symbols, the cut lines and
// arrows of sections.
bool SectionSkip(const SectionPass& pass, const EntRecord& e);

void SectionTopEntity(SectionPass& pass, EntRecord& e);
void SectionEntity(SectionPass& pass, const EntRecord& e, bool top, const mat4& inst, PipeCtx& ctx);

// The pass over the state's own mode (the drawing's layer-search scope),
// or over `mode` when useMode is set. Leaves the files closed and sets the
// extents and HasOutput.
void SectionRun(SectionStateRecord& s, bool useMode, const ModeRecord* mode);

// The straight frame of a cut line: the view's matrix turned by the
// viewing direction.
void SectionStraightMatrix(const SectionStateRecord& s, mat4& m);

}  // namespace krvn
