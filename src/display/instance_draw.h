// Drawing of symbol instances (kind 11) and external-reference instances
// (kind 12): the walk over the definition's (or referenced drawing's)
// entities through draw_ent with the concatenated matrix, and around it the
// instance's clip region merged with an enclosing one, the nesting limit,
// symbol-layer switches, the box shown for symbols too small to see, the
// knock-out order and the cross shown for a reference that draws nothing.
//
// Every walker puts the pipeline context back as it found it (but for the
// break code and the entity counter); the clip polygon it made is freed
// first. The reference walker copies the whole context; the symbol walker
// keeps the fields it changes itself and copies the whole context only
// around the drawing of its contents, or for callbacks other than the
// display's, which may change any field. A symbol drawn as its box thus
// costs its four segments. The outermost instance is held in the context
// by its header and symbol fields, the part of the record an instance uses.
//
// A reference whose drawing is not loaded, or that draws nothing, shows its
// placeholder cross.
#pragma once

#include <cstdint>

#include "database/address_space.h"
#include "database/entity_record.h"
#include "display/pipeline.h"
#include "geometry/matrix.h"

namespace krvn {

// Message number (error line): a definition holds an instance of itself.
inline constexpr int32_t kMsgInstanceHoldsItself = 7996;
// Marker kinds of the point callback.
inline constexpr int32_t kMarkerInsertCross = 2;
inline constexpr int32_t kMarkerRefPlaceholder = 10;

// An entity whose drawing waits until the other entities of the outermost
// instance are drawn (knock-out order): the record, its matrix and the
// context it was met in.
struct entrectype {
  EntRecord e;
  mat4 m;
  PipeCtx ctx;
};
entrectype* entrectype_create(const EntRecord& e, const PipeCtx& c, const mat4& m);
void entrectype_destroy(entrectype* r);

// The walkers. `list` is handed to draw_ent for the children.
void sym_draw(PipeCtx& c, const EntRecord& inst, int32_t mode, PipePointFn pt, PipeLineFn line, const mat4& m,
              bool list);
void xref_draw(PipeCtx& c, const EntRecord& inst, int32_t mode, PipePointFn pt, PipeLineFn line, const mat4& m,
               bool list);
// One child of an instance. The child is the caller's own copy, changed
// for the drawing (a copy per child would cost as much as drawing it).
void sym_ent_draw(PipeCtx& c, const EntRecord& inst, EntRecord& child, PipeLineFn line, PipePointFn pt,
                  const mat4& m, bool list, int32_t mode);
void xref_ent_draw(PipeCtx& c, const EntRecord& inst, EntRecord child, bool& drawn, PipeLineFn line, PipePointFn pt,
                   const mat4& m, bool list, int32_t mode);

// Every entity of the referenced drawing's layers that the instance shows.
// Under a clip in plan view, drawn through the pipeline's line output
// (which cuts every segment at the clip box), the lines, circles and arcs
// whose plan extents lie wholly outside the clip box are not drawn (nothing
// of them would show), and stretches of lines learnt on earlier walks are
// passed over without reading them.
void WalkReference(PipeCtx& c, const EntRecord& inst, TKVAddrSpace* drawing, bool& drawn, PipeLineFn line,
                   PipePointFn pt, const mat4& M, bool list, int32_t mode);

// Whether that culling is on (the default); tests compare the pixels of a
// clipped instance drawn with and without it.
void SetInstanceCulling(bool on);
bool InstanceCulling();

// Whether nested references are drawn: XRefs/"Display Nesting" (default
// false) as read at first use, then as the configuration dialog sets it.
bool XrefDisplayNesting();
void SetXrefDisplayNesting(bool on);

// Copies the context into saved and sets up the instance's clip in c;
// false when the instance is clipped away entirely. The caller frees
// c.clip_poly and copies saved back.
bool inst_clip_setup(PipeCtx& saved, PipeCtx& c, const EntRecord& inst, const mat4& m);
// Whether the enclosing clip of the saved context applies to the instance.
bool inst_outer_clip(const PipeCtx& saved, const EntRecord& inst);

// The line-type entry of a reference's drawing swapped for the host's
// definition of the reference's line type, and put back.
struct XrefLtSlot {
  int32_t ltype = 0;
  bool swapped = false;
};
void xref_lt_enter(XrefLtSlot& saved, const PipeCtx& c);
void xref_lt_leave(const XrefLtSlot& saved, const PipeCtx& c);

// Puts the two walkers into draw_ent's kind table; with the display hooks.
void RegisterInstanceDrawRoutines();

}  // namespace krvn
