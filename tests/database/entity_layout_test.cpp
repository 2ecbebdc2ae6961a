// Stored bytes of every entity kind. The expected fields are transcribed
// from the drawing format's layout of each kind (block, offset, value), not
// from the code's layout table, so a slip on either side shows here.
#include "database/entity_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "database/blocks.h"
#include "database/entity_init.h"
#include "database/layers.h"
#include "database/stored_entity.h"
#include "geometry/constants.h"
#include "support/drawing_test.h"

namespace krvn {
namespace {

// A stored field: kind block (1 is K1), byte offset, the bytes.
struct Field {
  int block;
  int at;
  std::vector<uint8_t> bytes;
};

template <typename T>
Field Raw(int block, int at, T v) {
  std::vector<uint8_t> b(sizeof v);
  std::memcpy(b.data(), &v, sizeof v);
  return Field{block, at, b};
}
Field R(int block, int at, double v) { return Raw(block, at, v); }
Field I(int block, int at, int32_t v) { return Raw(block, at, v); }
Field B(int block, int at, uint8_t v) { return Raw(block, at, v); }
Field A(int block, int at, lgl_addr a) { return Raw(block, at, a); }
Field XY(int block, int at, double x, double y) { return Raw(block, at, std::array<double, 2>{x, y}); }
Field XYZ(int block, int at, point p) { return Raw(block, at, std::array<double, 3>{p.x, p.y, p.z}); }
Field S(int block, int at, const std::string& s) { return Field{block, at, std::vector<uint8_t>(s.begin(), s.end())}; }

struct KindCase {
  const char* name;
  int32_t kind;
  int32_t blocks;  // the whole chain, header blocks included
  std::function<void(EntRecord&)> fill;
  // The stored record is passed for the addresses of stored strings, which
  // the writer allocates.
  std::function<std::vector<Field>(const EntRecord&)> fields;
  bool roundTrip = true;  // false where the record fills bytes that are never read
};

const point kP1{1.5, 2.5, 3.5}, kP2{4.5, 5.5, 6.5}, kP3{7.5, 8.5, 9.5}, kP4{10.5, 11.5, 12.5};
const lgl_addr kAddr1{3, 64}, kAddr2{3, 128}, kAddr3{3, 192};

std::vector<Field> PolygonFields(uint8_t isslab) {
  return {B(1, 16, 4), B(1, 17, 1), B(1, 18, isslab), A(1, 24, kAddr1), XYZ(1, 32, point{0, 0, 40}),
          A(1, 56, kAddr2), XYZ(2, 8, kP1), XYZ(2, 32, kP2), B(2, 56, 1), B(2, 57, 0),
          XYZ(3, 8, kP3), XYZ(3, 32, kP4), B(3, 56, 0), B(3, 57, 1)};
}
void FillPolygon(EntRecord& e, int32_t n) {
  const point v[] = {kP1, kP2, kP3, kP4};
  e.poly.nverts = n;
  for (int i = 0; i < 4; ++i) e.poly.verts[i] = v[i];
  e.poly.edgeflags[0] = 3;  // bit 0 only
  e.poly.edgeflags[1] = 0;
  e.poly.edgeflags[2] = 0;
  e.poly.edgeflags[3] = 1;
  e.poly.closed = 1;
  e.poly.isslab = e.kind == kEntSlab;
  e.poly.top = point{0, 0, 40};
  e.poly.voidfirst = kAddr1;
  e.poly.voidlast = kAddr2;
}

std::vector<KindCase> Cases() {
  std::vector<KindCase> c;
  for (int32_t kind : {kEntLine, kEntConstLine}) {
    c.push_back({"line", kind, 5,
                 [](EntRecord& e) {
                   e.line.p1 = kP1;
                   e.line.p2 = kP2;
                 },
                 [](const EntRecord&) {
                   return std::vector<Field>{R(1, 8, 1.5), R(1, 16, 2.5), R(1, 24, 3.5),
                                             R(1, 32, 4.5), R(1, 40, 5.5), R(1, 48, 6.5)};
                 }});
  }
  c.push_back({"circle", kEntCircle, 5,
               [](EntRecord& e) {
                 e.circle.centre = point{1.5, 2.5, 3.5};
                 e.circle.radius = 4.5;
                 e.circle.z1 = 3.5;
                 e.circle.z2 = 6.5;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 1.5), R(1, 16, 2.5), R(1, 24, 4.5), R(1, 32, 3.5), R(1, 40, 6.5)};
               }});
  c.push_back({"bezier", kEntBezier, 7,
               [](EntRecord& e) {
                 e.curve.npts = 4;
                 e.curve.order = 9;  // kind 3 writes 0
                 for (int i = 0; i < 4; ++i) e.curve.pts[i] = point{1.0 + 2 * i, 2.0 + 2 * i, 2.5};
                 e.curve.z1 = 2.5;
                 e.curve.z2 = 3.5;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{I(1, 8, 4), I(1, 12, 0), R(1, 16, 2.5), R(1, 24, 3.5),
                                           XY(2, 8, 1, 2), XY(2, 24, 3, 4), XY(2, 40, 5, 6), XY(3, 8, 7, 8)};
               }});
  c.push_back({"arc", kEntArc, 5,
               [](EntRecord& e) {
                 e.circle.centre = point{1.5, 2.5, 7.5};
                 e.circle.startang = 7.0;  // normalised before writing
                 e.circle.endang = 1.0;
                 e.circle.radius = 4.5;
                 e.circle.z1 = 7.5;
                 e.circle.z2 = 8.5;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 1.5), R(1, 16, 2.5), R(1, 24, 7.0 - twopi), R(1, 32, 1.0),
                                           R(1, 40, 4.5), R(1, 48, 7.5), R(1, 56, 8.5)};
               }});
  c.push_back({"point", kEntPoint, 5,
               [](EntRecord& e) {
                 e.marker.p1 = kP1;
                 e.marker.p2 = kP2;
                 e.marker.style = 7;
                 e.marker.param = -8;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{XYZ(1, 8, kP1), XYZ(1, 32, kP2), I(1, 56, 7), I(1, 60, -8)};
               }});
  c.push_back({"ellipse", kEntEllipse, 6,
               [](EntRecord& e) {
                 e.ellipse.centre = point{1.5, 2.5, 0};
                 e.ellipse.xrad = 4.5;
                 e.ellipse.yrad = 3.5;
                 e.ellipse.startang = 0.25;
                 e.ellipse.endang = 3.0;
                 e.ellipse.rotang = 0.75;
                 e.ellipse.z1 = 5.5;
                 e.ellipse.z2 = 6.5;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 1.5),  R(1, 16, 2.5), R(1, 24, 4.5), R(1, 32, 3.5), R(1, 40, 0.25),
                                           R(1, 48, 3.0), R(1, 56, 0.75), R(2, 8, 5.5), R(2, 16, 6.5)};
               }});
  c.push_back({"text", kEntText, 8,
               [](EntRecord& e) {
                 EntText t = e.text;
                 t.p1 = point{1.5, 2.5, 6.5};
                 t.angle = 0.25;
                 t.size = 8.5;
                 t.slant = 0.125;
                 t.aspect = 1.75;
                 const std::string text = std::string(56, 'a') + "bcde";
                 t.text.set(text);
                 t.font.set("Helvetica12");
                 t.p2 = point{4.5, 5.5, 6.5};
                 t.z1 = 6.5;
                 t.z2 = 7.5;
                 t.fontkind = 0;
                 t.knockout = 1;
                 t.knockborder = 1;
                 t.halign = 2;
                 t.valign = 3;
                 t.underline = 1;
                 t.overline = 1;
                 e.text = t;
                 e.weight = 0x23;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{
                     R(1, 8, 1.5), R(1, 16, 2.5), R(1, 24, 0.25), R(1, 32, 8.5), R(1, 40, 0.125), I(1, 48, 60),
                     I(1, 52, 0x23), R(1, 56, 1.75), B(2, 8, 8), S(2, 9, "Helvetic"), R(2, 24, 4.5), R(2, 32, 6.5),
                     R(2, 40, 7.5), B(2, 48, 0), B(2, 49, 1), B(2, 50, 1), B(2, 51, 1), B(2, 52, 2), B(2, 53, 3),
                     B(2, 54, 8 | 16), R(2, 56, 5.5), S(3, 8, std::string(56, 'a')), S(4, 8, "bcde")};
               }});
  c.push_back({"3D line", kEntLine3D, 5,
               [](EntRecord& e) {
                 e.line.p1 = kP1;
                 e.line.p2 = kP2;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 1.5), R(1, 16, 2.5), R(1, 24, 4.5),
                                           R(1, 32, 5.5), R(1, 40, 3.5), R(1, 48, 6.5)};
               }});
  c.push_back({"B-spline", kEntBSpline, 6,
               [](EntRecord& e) {
                 e.curve.npts = 3;
                 e.curve.order = 3;
                 for (int i = 0; i < 3; ++i) e.curve.pts[i] = point{1.0 + 2 * i, 2.0 + 2 * i, 2.5};
                 e.curve.z1 = 2.5;
                 e.curve.z2 = 3.5;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{I(1, 8, 3),     I(1, 12, 3),    R(1, 16, 2.5), R(1, 24, 3.5),
                                           XY(2, 8, 1, 2), XY(2, 24, 3, 4), XY(2, 40, 5, 6)};
               }});
  c.push_back({"dimension", kEntDimension, 12,
               [](EntRecord& e) {
                 EntDimension d = e.dim;
                 d.p1 = point{1, 2, 23};
                 d.p2 = point{3, 4, 23};
                 d.p3 = point{5, 6, 23};
                 d.p4 = point{7, 8, 23};
                 d.dimexo1 = 9;
                 d.dimexo2 = 10;
                 d.dimexe = 11;
                 d.dimdli = 12;
                 d.txtangle = 13;
                 d.measlen = 14;
                 d.txtfixang = 15;
                 d.dimmovr = 16;
                 d.dimval2 = 17;
                 d.dimtxtsz = 18;
                 d.dimasz = 19;
                 d.arratio = 20;
                 d.dmaspct = 21;
                 d.txtangle2 = 22;
                 d.z1 = 23;
                 d.z2 = 24;
                 d.dmslant = 25;
                 d.dimint1 = 26;
                 d.dimint2 = 27;
                 d.dmtxtoff = 28;
                 d.p5 = point{29, 30, 23};
                 d.dimtxtclr = 31;
                 d.dimticclr = 32;
                 d.dimtp = 33;
                 d.dimtm = 34;
                 d.dimtol = 1;
                 d.dimlim = 0;
                 d.dimflag1 = 1;
                 d.dimflag2 = 0;
                 d.dinstd = 0;
                 d.filledarrow = 1;
                 d.fontkind = 0;
                 d.dimfont.set("Romans");
                 d.dimint3 = 35;
                 d.nextra = 4;
                 d.dmtxtwt = 36;
                 d.dimtic = 37;
                 d.txtmode = 2;
                 d.dmticwt = 38;
                 d.hasextra = 1;
                 d.dimtih = 0;
                 d.dimtoh = 1;
                 d.dimse1 = 1;
                 d.dimse2 = 0;
                 d.txtplaced = 1;
                 d.dimflag3 = 0;
                 d.dimtad = 1;
                 d.dimreal = 2.5;
                 d.dimflag4 = 0;
                 d.dimflag5 = 1;
                 d.dimflag6 = 1;
                 for (int i = 0; i < 4; ++i) d.extrapts[i] = point{39.0 + 2 * i, 40.0 + 2 * i, 23};
                 e.dim = d;
               },
               [](const EntRecord&) {
                 std::vector<Field> f = {XY(1, 8, 1, 2), XY(1, 24, 3, 4), XY(1, 40, 5, 6), R(1, 56, 0.0),
                                         XY(2, 8, 7, 8), R(2, 24, 9), R(2, 32, 10), R(2, 40, 11), R(2, 48, 12),
                                         R(2, 56, 13)};
                 for (int i = 0; i < 7; ++i) f.push_back(R(3, 8 + 8 * i, 14.0 + i));
                 const std::vector<Field> rest = {
                     R(4, 8, 21), R(4, 16, 22), R(4, 24, 23), R(4, 32, 24), R(4, 40, 25), I(4, 48, 26),
                     I(4, 52, 27), R(4, 56, 28), XY(5, 8, 29, 30), I(5, 24, 31), I(5, 28, 32), R(5, 32, 33),
                     R(5, 40, 34), B(5, 48, 1), B(5, 49, 0), B(5, 50, 1), B(5, 51, 0), B(5, 52, 0), B(5, 53, 1),
                     B(5, 54, 0), B(5, 55, 6), I(5, 56, 35), I(5, 60, 0), I(6, 8, 4), I(6, 12, 36), I(6, 16, 37),
                     I(6, 20, 2), I(6, 24, 38), S(6, 32, "Romans"), B(6, 40, 1), B(6, 41, 0), B(6, 42, 1),
                     B(6, 43, 1), B(6, 44, 0), B(6, 45, 1), B(6, 46, 0), B(6, 47, 1), R(6, 48, 2.5), B(6, 56, 0),
                     B(6, 57, 1), B(6, 58, 1), B(6, 59, 0), B(6, 60, 0), XY(7, 8, 39, 40), XY(7, 24, 41, 42),
                     XY(7, 40, 43, 44), XY(8, 8, 45, 46)};
                 f.insert(f.end(), rest.begin(), rest.end());
                 return f;
               }});
  c.push_back({"symbol", kEntSymbol, 5,
               [](EntRecord& e) {
                 e.sym.symname.set("CHAIR");
                 e.sym.symaddr = kAddr1;
                 e.sym.symdata = kAddr2;
                 e.sym.symopt1 = 5;
                 e.sym.symopt2 = 2;  // 0 or 1; larger is written as 0
               },
               // The writer takes the definition's address from the symbol
               // table, which holds no CHAIR here.
               [](const EntRecord& e) {
                 return std::vector<Field>{A(1, 8, NilAddr()), A(1, 16, e.sym.nameblob), A(1, 24, kAddr2), B(1, 32, 5),
                                           B(1, 33, 0)};
               }});
  c.push_back({"external reference", kEntXRef, 5,
               [](EntRecord& e) {
                 e.xref.xrefpath.set("C:\\plans\\site.krv");
                 e.xref.xrefidx = 3;
                 e.xref.xrefopt1 = 4;
                 e.xref.xrefopt2 = 5;
                 e.xref.xrefopt3 = 6;
               },
               [](const EntRecord& e) {
                 return std::vector<Field>{I(1, 8, 3), I(1, 12, 0), A(1, 16, e.xref.pathblob), B(1, 24, 4), B(1, 25, 5),
                                           B(1, 26, 6)};
               }});
  c.push_back({"3D arc", kEntArc3D, 5,
               [](EntRecord& e) {
                 e.arc3d.radius = 4.5;
                 e.arc3d.startang = 0.5;
                 e.arc3d.endang = 2.5;
                 e.arc3d.divs = 12;
                 e.arc3d.closed = 1;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 4.5), R(1, 16, 0.5), R(1, 24, 2.5), B(1, 32, 12), B(1, 33, 1)};
               }});
  for (int32_t kind : {kEntPolygon, kEntSlab, kEntVoid}) {
    c.push_back({"polygon", kind, 7, [](EntRecord& e) { FillPolygon(e, 4); },
                 [](const EntRecord& e) { return PolygonFields(e.kind == kEntSlab ? 1 : 0); }});
  }
  // An odd count fills the second place of the last block from the record.
  c.push_back({"polygon of 3", kEntPolygon, 7, [](EntRecord& e) { FillPolygon(e, 3); },
               [](const EntRecord&) {
                 std::vector<Field> f = PolygonFields(0);
                 f[0] = B(1, 16, 3);
                 return f;
               },
               false});
  c.push_back({"attribute text", kEntAtrText, 7,
               [](EntRecord& e) {
                 EntAtrText t = e.atext;
                 t.p1 = point{1.5, 2.5, 3.5};
                 t.z1 = 3.5;
                 t.z2 = 4.5;
                 t.angle = 0.25;
                 t.size = 8.5;
                 t.slant = 0.125;
                 t.atflags = 7;
                 t.atpart = 9;
                 t.aspect = 1.75;
                 t.atown = kAddr1;
                 t.atblob2 = kAddr2;
                 t.atshared = kAddr3;
                 t.font.set("Courier New");
                 t.fontkind = 0;
                 t.p2 = point{5.5, 6.5, 3.5};
                 t.knockout = 1;
                 t.knockborder = 1;
                 t.halign = 2;
                 t.valign = 3;
                 t.atopt1 = 1;
                 t.atopt2 = 1;
                 e.atext = t;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{
                     R(1, 8, 1.5),     R(1, 16, 2.5),     R(1, 24, 3.5),     R(1, 32, 4.5),    R(1, 40, 0.25),
                     R(1, 48, 8.5),    R(1, 56, 0.125),   I(2, 8, 7),        I(2, 12, 9),      R(2, 16, 1.75),
                     A(2, 24, kAddr1), A(2, 32, kAddr2),  A(2, 40, kAddr3),  B(2, 48, 8),      S(2, 49, "Courier "),
                     B(2, 60, 0),      B(2, 61, 1),       XY(3, 8, 5.5, 6.5), B(3, 24, 1),     B(3, 25, 1),
                     B(3, 26, 2),      B(3, 27, 3),       B(3, 28, 1),       B(3, 29, 1)};
               }});
  c.push_back({"cylinder", kEntCylinder, 5,
               [](EntRecord& e) {
                 e.cyl.radius = 4.5;
                 e.cyl.height = 9.5;
                 e.cyl.startang = 0.5;
                 e.cyl.endang = 2.5;
                 e.cyl.divs = 12;
                 e.cyl.closed = 1;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 4.5),  R(1, 16, 9.5), R(1, 24, 0.5),
                                           R(1, 32, 2.5), B(1, 40, 12),  B(1, 41, 1)};
               }});
  c.push_back({"cone", kEntCone, 5,
               [](EntRecord& e) {
                 e.cone.radius = 4.5;
                 e.cone.startang = 0.5;
                 e.cone.endang = 2.5;
                 e.cone.apex = kP1;
                 e.cone.divs = 24;
                 e.cone.closed = 1;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 4.5), R(1, 16, 0.5), R(1, 24, 2.5),
                                           XYZ(1, 32, kP1), B(1, 56, 24), B(1, 57, 1)};
               }});
  c.push_back({"spline", kEntSpline, 8,
               [](EntRecord& e) {
                 e.spline.npts = 4;
                 const point p[] = {kP1, kP2, kP3, kP4};
                 for (int i = 0; i < 4; ++i) e.spline.pts[i] = p[i];
                 e.spline.tan1 = point{0.5, 0.25, 0.125};
                 e.spline.tan2 = point{0.75, 0.375, 0.625};
                 e.spline.endmode = 2;
                 e.spline.divs = 16;
                 e.spline.tension = 0.5;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{B(1, 8, 4), B(1, 9, 2), B(1, 10, 16), R(1, 16, 0.5),
                                           XYZ(2, 8, point{0.5, 0.25, 0.125}), XYZ(2, 32, point{0.75, 0.375, 0.625}),
                                           XYZ(3, 8, kP1), XYZ(3, 32, kP2), XYZ(4, 8, kP3), XYZ(4, 32, kP4)};
               }});
  c.push_back({"torus", kEntTorus, 5,
               [](EntRecord& e) {
                 e.torus.radius1 = 10.5;
                 e.torus.radius2 = 2.5;
                 e.torus.startang1 = 0.125;
                 e.torus.startang2 = 0.25;
                 e.torus.endang1 = 0.375;
                 e.torus.endang2 = 0.5;
                 e.torus.divs1 = 5;
                 e.torus.divs2 = 6;
                 e.torus.closed = 1;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 10.5), R(1, 16, 2.5), R(1, 24, 0.125), R(1, 32, 0.25), R(1, 40, 0.375),
                                           R(1, 48, 0.5), B(1, 56, 5),   B(1, 57, 6),     B(1, 58, 1)};
               }});
  c.push_back({"sphere", kEntSphere, 5,
               [](EntRecord& e) {
                 e.sphere.radius = 10.5;
                 e.sphere.startang1 = 0.125;
                 e.sphere.startang2 = 0.25;
                 e.sphere.endang1 = 0.375;
                 e.sphere.endang2 = 0.5;
                 e.sphere.divs1 = 7;
                 e.sphere.divs2 = 8;
                 e.sphere.closed = 1;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 10.5), R(1, 16, 0.125), R(1, 24, 0.25), R(1, 32, 0.375),
                                           R(1, 40, 0.5), B(1, 48, 7),     B(1, 49, 8),    B(1, 50, 1)};
               }});
  c.push_back({"patch", kEntPatch, 13,
               [](EntRecord& e) {
                 for (int i = 0; i < 16; ++i) e.patch.cpts[i] = point{1.0 * i, i + 0.5, i + 0.25};
                 e.patch.udivs = 9;
                 e.patch.vdivs = 11;
               },
               [](const EntRecord&) {
                 std::vector<Field> f = {I(1, 8, 9), I(1, 12, 11), I(1, 56, 21)};
                 for (int i = 0; i < 16; ++i) f.push_back(XYZ(2 + i / 2, i % 2 ? 32 : 8, point{1.0 * i, i + 0.5, i + 0.25}));
                 return f;
               }});
  c.push_back({"box", kEntBox, 6,
               [](EntRecord& e) {
                 const point p[] = {kP1, kP2, kP3, kP4};
                 for (int i = 0; i < 4; ++i) e.box.corners[i] = p[i];
               },
               [](const EntRecord&) {
                 return std::vector<Field>{XYZ(1, 8, kP1), XYZ(1, 32, kP2), XYZ(2, 8, kP3), XYZ(2, 32, kP4)};
               }});
  c.push_back({"truncated cone", kEntTruncCone, 6,
               [](EntRecord& e) {
                 e.tcone.radius1 = 4.5;
                 e.tcone.radius2 = 2.5;
                 e.tcone.startang = 0.5;
                 e.tcone.endang = 2.75;
                 e.tcone.divs = 24;
                 e.tcone.closed = 1;
                 e.tcone.topcentre = kP3;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{R(1, 8, 4.5), R(1, 16, 2.5), R(1, 24, 0.5), R(1, 32, 2.75), B(1, 40, 24),
                                           B(1, 41, 1),  XYZ(2, 8, kP3), XYZ(2, 32, kP3)};
               }});
  c.push_back({"polyline", kEntPolyline, 5,
               [](EntRecord& e) {
                 e.pline.vfirst = kAddr1;
                 e.pline.vlast = kAddr2;
                 e.pline.closed = 0;  // closed by its void
                 e.pline.plflag2 = 1;
                 e.pline.plbyte = 7;  // never written
                 e.pline.z1 = 2.5;
                 e.pline.z2 = 3.5;
                 // Voids must be readable addresses: the entity's layer.
                 e.pline.voidfirst = e.layer;
                 e.pline.voidlast = e.layer;
               },
               [](const EntRecord& e) {
                 return std::vector<Field>{A(1, 8, kAddr1),  A(1, 16, kAddr2), B(1, 24, 1 | 2 | 4), R(1, 32, 2.5),
                                           R(1, 40, 3.5), A(1, 48, e.layer), A(1, 56, e.layer)};
               }});
  c.push_back({"revolution", kEntRevolution, 5,
               [](EntRecord& e) {
                 e.rev.vfirst = kAddr1;
                 e.rev.vlast = kAddr2;
                 e.rev.revval1 = 1.5;
                 e.rev.revval2 = 2.5;
                 e.rev.divs1 = 10;
                 e.rev.divs2 = 20;
                 e.rev.revflag = 1;
               },
               [](const EntRecord&) {
                 return std::vector<Field>{A(1, 8, kAddr1), A(1, 16, kAddr2), R(1, 24, 1.5), R(1, 32, 2.5),
                                           B(1, 40, 10),    B(1, 41, 20),     B(1, 42, 1)};
               }});
  for (int32_t kind = kEntObject; kind <= kEntLastObject; ++kind) {
    c.push_back({"object", kind, 5,
                 [](EntRecord& e) {
                   e.obj.objblob = kAddr3;
                   e.obj.objstamp[0] = 111;
                   e.obj.objstamp[1] = 222;
                 },
                 [](const EntRecord& e) {
                   const lgl_addr blob = e.obj.objblob;
                   return std::vector<Field>{A(1, 8, blob), I(1, 16, 0), I(1, 20, 0), I(1, 24, 222), I(1, 28, 111)};
                 }});
  }
  return c;
}

class EntityLayoutTest : public test::DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    entprops_init(StateRec.props);
    ASSERT_EQ(lyr_new(layer), 0);
  }

  // The blocks of the chain at head.
  std::vector<lgl_addr> Chain(lgl_addr head) {
    std::vector<lgl_addr> v;
    for (lgl_addr a = head; !isnil(a);) {
      v.push_back(a);
      std::memcpy(&a, addrSpcPtr(&space, a, false), sizeof a);
    }
    return v;
  }
  // The kind blocks, K1 first.
  std::vector<lgl_addr> KindBlocks(lgl_addr head) {
    std::vector<lgl_addr> v = Chain(head);
    v.erase(v.begin(), v.begin() + kEntHeaderBlocks);
    return v;
  }
  void ExpectBlocks(const std::vector<lgl_addr>& blocks, const std::vector<Field>& fields) {
    std::vector<std::vector<uint8_t>> want(blocks.size(), std::vector<uint8_t>(kBlockSize, 0));
    for (const Field& f : fields) {
      ASSERT_LE(static_cast<size_t>(f.block), blocks.size());
      std::memcpy(want[static_cast<size_t>(f.block - 1)].data() + f.at, f.bytes.data(), f.bytes.size());
    }
    for (size_t k = 0; k < blocks.size(); ++k) {
      const uint8_t* got = addrSpcPtr(&space, blocks[k], false);
      EXPECT_EQ(SpacedHex(got + 8, kBlockSize - 8), SpacedHex(want[k].data() + 8, kBlockSize - 8)) << "block K" << k + 1;
    }
  }

  LyrRecord layer;
};

// Each kind is written into a fresh chain and its blocks compared with the
// layout; then it is read back into a record of garbage, its blocks cleared
// and the record written again: the same bytes show that the reader takes
// every field from where the writer put it.
TEST_F(EntityLayoutTest, EveryKindIsStoredAsTheLayoutSays) {
  for (const KindCase& c : Cases()) {
    SCOPED_TRACE(testing::Message() << c.name << ", kind " << c.kind);
    EntRecord e;
    ent_init(e, c.kind);
    e.space = AddrSpaceIdOf(&space);
    e.layer = layer.addr;
    c.fill(e);
    ASSERT_EQ(ent_blockcount(e), c.blocks);
    lgl_addr head = NilAddr();
    ASSERT_TRUE(blk_alloc(&space, head, c.blocks, true));
    e.addr = head;
    ASSERT_TRUE(ent_write(e, false, nullptr, false, 0, nullptr));
    const std::vector<lgl_addr> blocks = KindBlocks(head);
    ASSERT_EQ(blocks.size(), static_cast<size_t>(c.blocks - kEntHeaderBlocks));
    const std::vector<Field> fields = c.fields(e);
    ExpectBlocks(blocks, fields);
    if (!c.roundTrip) continue;

    EntRecord r;
    std::memset(static_cast<void*>(&r), 0x5A, sizeof r);
    ASSERT_TRUE(ReadEntityRecord(r, head, &space, false));
    EXPECT_EQ(r.kind, c.kind);
    for (lgl_addr a : blocks) std::memset(addrSpcPtr(&space, a, true) + 8, 0, kBlockSize - 8);
    ASSERT_TRUE(ent_write(r, false, nullptr, false, 0, nullptr));
    if (!ent_isobject(r)) {
      ExpectBlocks(blocks, fields);
      continue;
    }
    // The read attached a live object, which the write had save itself into
    // a stream of its own: the stored head is that stream's.
    ASSERT_TRUE(ReadEntityRecord(r, head, &space, false));
    EXPECT_FALSE(eq_lgl_addr(r.obj.objblob, kAddr3));
    ExpectBlocks(blocks, c.fields(r));
  }
}

// The four header blocks every kind shares, field by field; block 1 here is
// the entity's first block.
TEST_F(EntityLayoutTest, HeaderBlocksAreStoredAsTheLayoutSays) {
  EntRecord e;
  ent_init(e, kEntArc3D);
  e.space = AddrSpaceIdOf(&space);
  e.arc3d.radius = 1;
  e.arc3d.endang = 1;
  e.next = kAddr1;
  e.prev = kAddr2;
  e.color = 17;
  e.ssbits = 0x0305;
  e.ltype = 0x0109;  // its low byte
  e.weight = 4;
  e.pen = 6;
  e.options = 7;
  e.dispflags = 8;
  e.material = -2;
  e.overshoot = 1.5;
  e.spacing = 96.0;
  e.hatched = 1;
  e.layer = kAddr3;
  for (int i = 0; i < 4; ++i) e.extra[i] = 100 + i;
  e.atrfirst = lgl_addr{4, 64};
  e.atrlast = lgl_addr{4, 128};
  e.readable = 1;
  e.scaledep = 1;
  e.hatchopts = 8 | 2;  // bit 3 is cleared for scale-dependent entities
  e.winltype = 12;
  e.aux1 = 21;
  e.aux2 = 22;
  for (int i = 0; i < 7; ++i) e.optbytes[i] = static_cast<uint8_t>(30 + i);
  e.optbytes[7] = 5;  // above 1: written as 0
  e.aux3 = 23;
  e.aux4 = 24;
  e.factor = 2.5;
  mat4 m = identmat;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c) m.m[r][c] = 10.0 * (r + 1) + c + 1;
  e.matrix = m;
  lgl_addr head = NilAddr();
  ASSERT_TRUE(blk_alloc(&space, head, ent_blockcount(e), true));
  e.addr = head;
  lgl_addr k1;
  ent_writehdr(e, false, k1);
  const std::vector<lgl_addr> chain = Chain(head);
  EXPECT_TRUE(eq_lgl_addr(k1, chain[4]));

  std::vector<Field> fields = {
      A(1, 8, kAddr1), A(1, 16, kAddr2), I(1, 24, 17), I(1, 28, 0x0305), B(1, 32, kEntArc3D), B(1, 33, 9),
      B(1, 34, 4), B(1, 35, 6), B(1, 36, 7), B(1, 37, 8), Raw(1, 38, int16_t{-2}), R(1, 40, 1.5), R(1, 48, 96.0),
      I(1, 56, 0), I(1, 60, 4), A(2, 8, kAddr3), I(2, 16, 100), I(2, 20, 101), I(2, 24, 102), I(2, 28, 103),
      A(2, 32, lgl_addr{4, 64}), A(2, 40, lgl_addr{4, 128}), B(2, 48, 1), B(2, 49, 2), B(2, 50, 11), B(2, 51, 21),
      B(2, 52, 22), B(2, 53, 1), B(2, 61, 0), B(2, 62, 23), B(2, 63, 0), R(3, 56, 2.5), B(4, 56, 24)};
  for (int i = 0; i < 7; ++i) fields.push_back(B(2, 54 + i, static_cast<uint8_t>(30 + i)));
  for (int c = 0; c < 3; ++c) {
    fields.push_back(R(3, 8 + 8 * c, 11.0 + c));
    fields.push_back(R(3, 32 + 8 * c, 21.0 + c));
    fields.push_back(R(4, 8 + 8 * c, 31.0 + c));
    fields.push_back(R(4, 32 + 8 * c, 41.0 + c));
  }
  ExpectBlocks({chain.begin(), chain.begin() + kEntHeaderBlocks}, fields);
}

}  // namespace
}  // namespace krvn
