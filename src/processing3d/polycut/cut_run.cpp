// The polygon cut run, its volumes and the apply.
#include "processing3d/polycut/cut_run.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/entity_init.h"
#include "database/entity_store.h"
#include "database/undo_scopes.h"
#include "display/drawing_surface.h"
#include "display/redraw.h"
#include "geometry/intersections.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "platform/dialogs.h"
#include "platform/paths.h"

namespace krvn {

namespace {

constexpr double kUnitsPerFoot = 384.0;
constexpr double kSquareUnitsPerFoot = 147456.0;

// Plan area of the triangle in square feet.
double PlanAreaFeet(point p1, point p2, point p3) {
  return std::sqrt(pnt_distsq(p1, p2) * dis_from_line(p1, p2, p3)) / 2 / kSquareUnitsPerFoot;
}

// The triangles of a piece as index triples (the piece's own order when it
// is a triangle). Plan tests ignore z, so the index rides in it.
std::vector<std::array<int32_t, 3>> PieceTriangles(const point* pts, int32_t count) {
  std::vector<std::array<int32_t, 3>> out;
  if (count < 3) return out;
  if (count == 3) return {{0, 1, 2}};
  PlanPoints tagged;
  for (int32_t i = 0; i < count; ++i) tagged.push_back(point{pts[i].x, pts[i].y, static_cast<double>(i)});
  CutPieceList tris;
  EarClipTriangulate(tagged, tris);
  for (const CutPiece& t : tris) {
    // A remainder that is no triangle counts as the fan of its points.
    for (int32_t k = 1; k + 1 < t.Count(); ++k)
      out.push_back({static_cast<int32_t>(t.pts[0].z), static_cast<int32_t>(t.pts[static_cast<size_t>(k)].z),
                     static_cast<int32_t>(t.pts[static_cast<size_t>(k + 1)].z)});
  }
  return out;
}

void LevelTriangleVolumes(const point z[3], const point g[3], PlyCutVolumes& v) {
  bool hasCut = false, hasFill = false;
  for (int i = 0; i < 3; ++i) {
    if (g[i].z > z[i].z) hasCut = true;
    if (g[i].z < z[i].z) hasFill = true;
  }
  if (hasCut && hasFill) {
    std::vector<point> cutL, cutG, fillL, fillG;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      if (g[i].z <= z[i].z) {
        fillL.push_back(z[i]);
        fillG.push_back(g[i]);
      }
      if (g[i].z >= z[i].z) {
        cutL.push_back(z[i]);
        cutG.push_back(g[i]);
      }
      const double di = g[i].z - z[i].z, dj = g[j].z - z[j].z;
      if ((di < 0 && dj > 0) || (di > 0 && dj < 0)) {
        const double s = pnt_dist(z[i], z[j]);
        if (s <= 0) continue;
        const double k = di / ((g[j].z - g[i].z) / s - (z[j].z - z[i].z) / s);
        point x1{}, x2{};
        point x = z[j];
        if (intr_lincrc(z[i], std::fabs(k), z[i], z[j], x1, x2, true) > 0) x = x1;
        poly_zat(x, z, 3);
        fillL.push_back(x);
        fillG.push_back(x);
        cutL.push_back(x);
        cutG.push_back(x);
      }
    }
    if (cutL.size() >= 3 && cutG.size() >= 3)
      v.cut += CutFillPrismVolume(static_cast<int32_t>(cutL.size()), cutL.data(), cutG.data());
    if (fillL.size() >= 3 && fillG.size() >= 3)
      v.fill += CutFillPrismVolume(static_cast<int32_t>(fillL.size()), fillL.data(), fillG.data());
  } else if (hasCut) {
    v.cut += CutFillPrismVolume(3, z, g);
  } else if (hasFill) {
    v.fill += CutFillPrismVolume(3, z, g);
  }
}

void PieceVolumes(const PlyCutSettings& s, const point* now, const point* before, int32_t count, PlyCutVolumes& v) {
  if (count < 3 || count > kCutRecordVerts) return;
  for (const auto& t : PieceTriangles(now, count)) {
    const point z[3] = {now[t[0]], now[t[1]], now[t[2]]};
    const point g[3] = {before[t[0]], before[t[1]], before[t[2]]};
    const double a = PlanAreaFeet(z[0], z[1], z[2]);
    if (s.EditType == kCutIndent)
      v.cut += std::fabs(z[0].z - g[0].z) * a / kUnitsPerFoot;
    else if (s.EditType == kCutUplift)
      v.fill += std::fabs(z[0].z - g[0].z) * a / kUnitsPerFoot;
    else if (s.EditType == kCutLevel)
      LevelTriangleVolumes(z, g, v);
  }
}

int32_t UnitText(char units) { return units == 'm' ? -1204 : units == 'y' ? -1205 : -1203; }

double ToUnits(double cubicFeet, char units) {
  if (units == 'm') return cubicFeet * 0.028316846592;
  if (units == 'y') return cubicFeet / 27;
  return cubicFeet;
}

std::string Fixed2(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

// A new kind-14 polygon of a record's piece.
EntRecord NewPolygon(const point* verts, const uint8_t* visible, int32_t count) {
  EntRecord e;
  EntInitDefault(e, kEntPolygon, 0);
  constexpr size_t poly = offsetof(EntRecord, poly);
  const int32_t n = std::clamp(count, 0, kPolyMaxVerts);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + poly + offsetof(EntPolygon, nverts), &n, sizeof n);
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + poly + offsetof(EntPolygon, verts), verts,
              sizeof(point) * static_cast<size_t>(n));
  std::memcpy(reinterpret_cast<uint8_t*>(&e) + poly + offsetof(EntPolygon, edgeflags), visible,
              static_cast<size_t>(n));
  return e;
}

EntProps PropsOfColour(int32_t colour) {
  EntProps p = StateRec.props;
  p.color = colour;
  return p;
}

bool ValidCount(int32_t n) { return n >= 3 && n <= kCutRecordVerts; }

// Reads record i of the file; false when it cannot be read.
bool ReadAdd(CutChangeFile& f, int32_t i, CutRecord& r) {
  if (!f.Read(i, f.Buffer())) return false;
  DecodeAddRecord(f.Buffer(), r);
  return true;
}
bool ReadChange(CutChangeFile& f, int32_t i, CutRecord& r) {
  if (!f.Read(i, f.Buffer())) return false;
  DecodeChangeRecord(f.Buffer(), r);
  return true;
}

void ApplyChanges(CutChangeFiles& files) {
  const lgl_addr current = SavevarCurrentLayer();
  static CutRecord add;
  static CutRecord mod;
  // The polygons that go are taken off the screen first: erasing them after
  // the pieces are drawn would wipe the edges they share.
  for (int32_t i = 0; i < files.del.Count(); ++i) {
    EntRecord e;
    if (files.del.Read(i, files.del.Buffer()) && ent_get(e, DecodeDeleteRecord(files.del.Buffer()), false))
      ent_draw_dl(e, 0, false);
  }
  // The group open on the current layer ends before the cut's output.
  lyr_endgroup(current);
  // 1. The remaining pieces, each after the polygon it was cut from.
  for (int32_t i = 0; i < files.add.Count(); ++i) {
    if (!ReadAdd(files.add, i, add) || add.role != kRoleRemaining || !ValidCount(add.count)) continue;
    EntRecord piece = NewPolygon(add.verts, add.visible, add.count);
    EntRecord cut;
    if (ent_get(cut, add.addr, false) && cut.kind == kEntPolygon) {
      const lgl_addr layer = cut.layer;
      if (ent_add2lyr(piece, PropsOfColour(add.colour), layer)) {
        ent_draw_dl(piece, 1, false);
        ent_relink(cut, piece);
      }
    } else if (ent_add2lyr(piece, PropsOfColour(add.colour), current)) {
      ent_draw_dl(piece, 1, false);
    }
  }
  lyr_endgroup(current);
  // 3. The surface pieces.
  lgl_addr last = NilAddr();
  for (int32_t i = 0; i < files.add.Count(); ++i) {
    if (!ReadAdd(files.add, i, add) || add.role != kRoleSurface || !ValidCount(add.count)) continue;
    EntRecord piece = NewPolygon(add.verts, add.visible, add.count);
    if (ent_add2lyr(piece, PropsOfColour(add.colour), current)) {
      ent_draw_dl(piece, 1, false);
      last = piece.addr;
    }
  }
  // 4. The polygons changed in place, placed after the surface.
  for (int32_t i = 0; i < files.change.Count(); ++i) {
    if (!ReadChange(files.change, i, mod) || !ValidCount(mod.count)) continue;
    EntRecord e;
    if (!ent_get(e, mod.addr, true) || e.kind != kEntPolygon) continue;
    EntRecord changed = NewPolygon(mod.verts, mod.visible, mod.count);
    std::memcpy(reinterpret_cast<uint8_t*>(&e) + offsetof(EntRecord, poly) + offsetof(EntPolygon, nverts),
                reinterpret_cast<const uint8_t*>(&changed) + offsetof(EntRecord, poly) + offsetof(EntPolygon, nverts),
                offsetof(EntPolygon, voidfirst) - offsetof(EntPolygon, nverts));
    e.color = mod.colour;
    if (!ent_update(e)) continue;
    const lgl_addr ownLayer = e.layer;
    const bool onCurrent = ownLayer.page == current.page && ownLayer.offset == current.offset;
    EntRecord anchor;
    if (!isnil(last) && ent_get(anchor, last, false)) {
      ent_draw_dl(e, 1, false);
      // Within its own layer only: a relink never moves a polygon to
      // another layer.
      const lgl_addr anchorLayer = anchor.layer;
      if (anchorLayer.page == ownLayer.page && anchorLayer.offset == ownLayer.offset) ent_relink(anchor, e);
    } else if (onCurrent) {
      // The first of the surface: a new polygon at the end of the current
      // layer takes the changed one's place, so that it joins the group.
      EntRecord moved = NewPolygon(mod.verts, mod.visible, mod.count);
      if (ent_add2lyr(moved, PropsOfColour(mod.colour), current)) {
        ent_del(e);
        ent_draw_dl(moved, 1, false);
        e = moved;
      } else {
        ent_draw_dl(e, 1, false);
      }
    } else {
      ent_draw_dl(e, 1, false);
    }
    last = e.addr;
  }
  lyr_endgroup(current);
  // 6. The side faces.
  for (int32_t i = 0; i < files.add.Count(); ++i) {
    if (!ReadAdd(files.add, i, add) || add.role != kRoleSide || !ValidCount(add.count)) continue;
    EntRecord face = NewPolygon(add.verts, add.visible, add.count);
    if (ent_add2lyr(face, PropsOfColour(add.colour), current)) ent_draw_dl(face, 1, false);
  }
  lyr_endgroup(current);
  // 8. The cut polygons go.
  for (int32_t i = 0; i < files.del.Count(); ++i) {
    EntRecord e;
    if (!files.del.Read(i, files.del.Buffer()) || !ent_get(e, DecodeDeleteRecord(files.del.Buffer()), false)) continue;
    ent_del(e);
  }
}

// The level of Max Cut and Max Fill, known only after all polygons, goes
// into every surface piece and changed polygon.
void CorrectLevel(CutChangeFiles& files, double level) {
  static CutRecord r;
  for (int32_t i = 0; i < files.add.Count(); ++i) {
    if (!ReadAdd(files.add, i, r) || r.role != kRoleSurface) continue;
    for (int32_t k = 0; k < std::clamp(r.count, 0, kCutRecordVerts); ++k) r.verts[k].z = level;
    EncodeAddRecord(r, files.add.Buffer());
    files.add.Write(i, files.add.Buffer());
  }
  for (int32_t i = 0; i < files.change.Count(); ++i) {
    if (!ReadChange(files.change, i, r)) continue;
    for (int32_t k = 0; k < std::clamp(r.count, 0, kCutRecordVerts); ++k) r.verts[k].z = level;
    EncodeChangeRecord(r, files.change.Buffer());
    files.change.Write(i, files.change.Buffer());
  }
}

}  // namespace

double CutFillPrismVolume(int32_t count, const point* level, const point* ground) {
  if (count < 3) return 0;
  PlanPoints l(level, level + count);
  CutPieceList tris;
  EarClipTriangulate(l, tris);
  double vol = 0;
  for (const CutPiece& t : tris) {
    if (t.Count() < 3) continue;
    point U[3] = {t.pts[0], t.pts[1], t.pts[2]};
    point B[3] = {U[0], U[1], U[2]};
    for (point& b : B) poly_zat(b, ground, 3);
    // B is to be the upper surface. Deciding at the first vertex alone
    // fails where that vertex lies on the line where ground and level meet
    // (a gap of 0): the other gaps then count negative. The gaps of one
    // prism share their sign, so their sum decides.
    if ((B[0].z - U[0].z) + (B[1].z - U[1].z) + (B[2].z - U[2].z) < 0) std::swap(U, B);
    double d[3];
    for (int i = 0; i < 3; ++i) d[i] = B[i].z - U[i].z;
    const double m = std::min({d[0], d[1], d[2]});
    const double a = PlanAreaFeet(U[0], U[1], U[2]);
    vol += std::fabs(m / kUnitsPerFoot * a);
    for (double& g : d) g -= m;
    if (NearlyEqual(d[0], 0) && NearlyEqual(d[1], 0) && NearlyEqual(d[2], 0)) continue;
    const int apex = NearlyEqual(d[0], 0) ? 0 : NearlyEqual(d[1], 0) ? 1 : 2;
    const int e1 = (apex + 1) % 3, e2 = (apex + 2) % 3;
    const double T = std::fabs(pnt_dist(U[e1], U[e2]) * (d[e1] + d[e2]) / 2);
    vol += std::sqrt(dis_from_line(U[e1], U[e2], U[apex])) / kUnitsPerFoot * (T / kSquareUnitsPerFoot) / 3;
  }
  return vol;
}

PlyCutVolumes PlyCutRecordVolumes(const PlyCutSettings& s, CutChangeFiles& files) {
  PlyCutVolumes v;
  if (s.EditType != kCutIndent && s.EditType != kCutUplift && s.EditType != kCutLevel) return v;
  static CutRecord r;
  for (int32_t i = 0; i < files.add.Count(); ++i)
    if (ReadAdd(files.add, i, r) && r.role == kRoleSurface) PieceVolumes(s, r.verts, r.before, r.count, v);
  for (int32_t i = 0; i < files.change.Count(); ++i)
    if (ReadChange(files.change, i, r)) PieceVolumes(s, r.verts, r.before, r.count, v);
  return v;
}

void PlyCutExecute(const PlyCutInput& in) {
  const PlyCutSettings& s = in.settings;
  wrtmsg("", false);
  wrterri(-974, false);
  CutChangeFiles files;
  try {
    if (!files.Create(platform::ToNativePath(GetPathFolder(PATH_TEMP, true)))) {
      clrerr();
      return;
    }
    PlyCutRun run;
    run.files = &files;
    PlyCutMakeChanges(in, run);
    if (s.EditType == kCutLevel && (s.LevelType == 'c' || s.LevelType == 'f')) CorrectLevel(files, run.level);
    PlyCutVolumes v = PlyCutRecordVolumes(s, files);
    v.cut = ToUnits(v.cut, s.FillUnits);
    v.fill = ToUnits(v.fill, s.FillUnits);
    const std::string unit = msg_get(UnitText(s.FillUnits));
    std::string text = msg_get(-992) + Fixed2(v.fill) + unit + "\n" + msg_get(-991) + Fixed2(v.cut) + unit + "\n\n" +
                       msg_get(-1159) + "\n" + msg_get(-1160);
    if (text.size() > 255) text.resize(255);
    MyBitBlast();
    if (platform::ShowMessageDialog(text, platform::kMtConfirmation, platform::kMbOK | platform::kMbCancel) ==
        platform::kMrOk) {
      NestedStep step;
      ApplyChanges(files);
    } else {
      dwg_regen_all();
    }
  } catch (...) {
    files.Close();
    clrerr();
    throw;
  }
  files.Close();
  clrerr();
}

}  // namespace krvn
