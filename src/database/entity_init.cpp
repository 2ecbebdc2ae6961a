#include "database/entity_init.h"

#include <cstring>

#include "core/drawing_state.h"
#include "geometry/constants.h"
#include "fonts/default_fonts.h"

namespace krvn {

namespace {

constexpr const char* kStartFontName = "romans";
constexpr int kFontNameWidth = 80;

// Segment counts of the tessellated solids.
constexpr int32_t kSolidDivs = 36;

// The text settings' default vector font; until start-up has set it, the
// program's own.
std::string FontName() {
  const std::string& name = DefaultFonts.vectorFont;
  return name.empty() ? std::string(kStartFontName) : name.substr(0, kFontNameWidth);
}

TTFFillRec DefaultTtf() { return TTFFillRec{0, 1, -1, -1}; }

// The knock-out and justification defaults of a text: no knock-out, no
// border, left, valign 1.
template <typename T>
void TextDefaults(T& t) {
  KnockOutRecord k;
  InitKnockOut(k);
  t.knockout = k.knockout;
  t.knockborder = k.knockborder;
  t.halign = k.halign;
  t.valign = k.valign;
  t.aspect = one;
  t.font.set(FontName());
  t.ttf = DefaultTtf();
  t.fontkind = 0;
}

void KindDefaults(EntRecord& e, int32_t kind, ObjectId obj) {
  switch (kind) {
    case kEntCircle:
    case kEntArc:
      e.circle.endang = twopi;
      break;
    case kEntBezier:
    case kEntBSpline:
      e.curve.order = 4;
      break;
    case kEntPoint:
      e.marker.style = 1;
      e.marker.param = 1;
      break;
    case kEntEllipse:
      e.ellipse.endang = twopi;
      break;
    case kEntText: {
      EntText t = e.text;
      TextDefaults(t);
      t.text.set("");
      e.text = t;
      e.scaledep = 0;
      break;
    }
    case kEntDimension:
      e.dim.ttf = DefaultTtf();
      e.dim.dimfont.set(FontName());
      e.dim.fontkind = 0;
      e.dim.dimint2 = SavevarDimInt2();
      e.dim.dimflag4 = SavevarDimFlag4();
      e.dim.dimflag5 = SavevarDimFlag5();
      e.dim.dimreal = SavevarDimReal();
      e.dim.dimflag6 = SavevarDimFlag6();
      e.dim.dimint3 = SavevarDimInt3();
      break;
    case kEntSymbol:
      e.sym.symaddr = NilAddr();
      e.sym.nameblob = NilAddr();
      e.sym.symdata = NilAddr();
      e.sym.symname.set("");
      e.sym.symopt1 = 1;
      e.sym.symopt2 = 0;
      break;
    case kEntXRef:
      e.xref.pathblob = NilAddr();
      e.xref.xrefpath.set("");
      e.dispflags = 1;
      e.xref.xrefopt2 = 1;
      e.xref.xrefopt3 = 1;
      break;
    case kEntArc3D:
      e.arc3d.radius = one;
      e.arc3d.endang = twopi;
      e.arc3d.divs = kSolidDivs;
      break;
    case kEntPolygon:
    case kEntSlab:
    case kEntVoid:
      e.poly.closed = 1;
      e.poly.voidfirst = NilAddr();
      e.poly.voidlast = NilAddr();
      e.poly.isslab = kind == kEntSlab ? 1 : 0;
      std::memset(e.poly.edgeflags, 1, sizeof(e.poly.edgeflags));
      break;
    case kEntAtrText: {
      EntAtrText t = e.atext;
      TextDefaults(t);
      t.atown = NilAddr();
      t.atblob2 = NilAddr();
      t.atshared = NilAddr();
      t.linkaddr = NilAddr();
      e.atext = t;
      break;
    }
    case kEntCylinder:
      e.cyl.radius = one;
      e.cyl.endang = twopi;
      e.cyl.divs = kSolidDivs;
      break;
    case kEntCone:
      e.cone.radius = one;
      e.cone.endang = twopi;
      e.cone.divs = kSolidDivs;
      break;
    case kEntSpline:
      e.spline.divs = 10;
      e.spline.tension = one;
      break;
    case kEntTorus:
      e.torus.radius1 = one;
      e.torus.radius2 = one;
      e.torus.endang1 = twopi;
      e.torus.endang2 = twopi;
      e.torus.divs1 = kSolidDivs;
      e.torus.divs2 = kSolidDivs;
      break;
    case kEntSphere:
      // The latitude range -pi/2..pi/2 shifted by a full turn, so that the
      // start lies below the end without negative values.
      e.sphere.radius = one;
      e.sphere.startang2 = pi + halfpi;
      e.sphere.endang1 = twopi;
      e.sphere.endang2 = twopi + halfpi;
      e.sphere.divs1 = kSolidDivs;
      e.sphere.divs2 = kSolidDivs;
      break;
    case kEntPatch:
      e.patch.udivs = 4;
      e.patch.vdivs = 4;
      break;
    case kEntTruncCone:
      e.tcone.radius1 = one;
      e.tcone.radius2 = one;
      e.tcone.endang = twopi;
      e.tcone.divs = kSolidDivs;
      break;
    case kEntPolyline:
      e.pline.vfirst = NilAddr();
      e.pline.vlast = NilAddr();
      e.pline.voidfirst = NilAddr();
      e.pline.voidlast = NilAddr();
      break;
    case kEntRevolution:
      e.rev.vfirst = NilAddr();
      e.rev.vlast = NilAddr();
      e.rev.divs1 = kSolidDivs;
      e.rev.divs2 = kSolidDivs;
      break;
    case kEntConstLine:
      e.dispflags = 1;
      e.aux2 = 1;
      break;
    default:
      if (kind >= kEntObject && kind <= kEntLastObject) {
        e.obj.obj = obj;
        e.obj.objblob = NilAddr();
      }
      break;
  }
}

}  // namespace

void ent_clear(EntRecord& e) { std::memset(static_cast<void*>(&e), 0, sizeof(EntRecord)); }

void EntInitIn(TKVAddrSpace* space, EntRecord& e, int32_t kind, ObjectId obj) {
  ent_clear(e);
  const EntProps props = StateRec.props;
  ent_setprops(props, e);
  // The kind is one byte: a number beyond it must not wrap round into a
  // real kind, so it gives a record of no kind.
  e.kind = kind >= 0 && kind <= 255 ? static_cast<uint8_t>(kind) : 0;
  e.space = AddrSpaceIdOf(space);
  e.addr = NilAddr();
  e.next = NilAddr();
  e.prev = NilAddr();
  e.layer = NilAddr();
  e.atrfirst = NilAddr();
  e.atrlast = NilAddr();
  e.matrix = identmat;
  KindDefaults(e, kind, obj);
}

void EntInitDefault(EntRecord& e, int32_t kind, ObjectId obj) { EntInitIn(ActiveAddrSpace(), e, kind, obj); }

void ent_init(EntRecord& e, int32_t kind) { EntInitDefault(e, kind, 0); }

std::string DefaultVectorFontName() { return FontName(); }

void SetDefaultVectorFontName(std::string_view name) {
  DefaultFonts.vectorFont.assign(name.substr(0, kFontNameWidth));
}

}  // namespace krvn
