#include "exchange/mesh/vrml_export.h"

#include "database/views.h"

#include <algorithm>
#include <cmath>

#include "core/folders.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "core/palette.h"
#include "database/address_space.h"
#include "database/entity_store.h"
#include "database/iteration_modes.h"
#include "controls/file_select_dialogs.h"
#include "exchange/mesh/staged_file.h"
#include "exchange/mesh/triangulate.h"
#include "geometry/matrix.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "processing3d/tessellation/poly3_ent.h"
#include "commands/key_input.h"
#include "commands/active_drawing.h"
#include "database/upcalls.h"

namespace krvn {

namespace {

constexpr const char* kEol = "\r\n";
constexpr int32_t kMsgWriteFailed = 561;

void Line(StagedFile& out, const std::string& text) {
  out.Write(text);
  out.Write(kEol, 2);
}

// Kinds without surfaces of their own: lines, arcs, texts, dimensions and
// the like.
bool VrmlSkippedKind(int32_t kind) {
  switch (kind) {
    case 1: case 2: case 4: case 5: case 7: case 8: case 10: case 15: return true;
    default: return false;
  }
}

void VrmlFaceCallback(PipeCtx& c, const EntRecord& poly, const EntRecord&, uint8_t, uint8_t, uint8_t,
                      const mat4* m) {
  StagedFile& out = *static_cast<StagedFile*>(c.owner);
  // Outlines are edges and cut-outs belong to the face after them: neither
  // is a surface of its own.
  if (PolyRole(poly) != kPolyRoleFace) return;
  const int32_t n = std::clamp(VertexCount(poly), 0, kPolyMaxVerts);
  EntRecord face = poly;
  face.kind = kEntPolygon;
  face.poly.isslab = 0;
  face.poly.top = point{0, 0, 0};
  face.poly.voidfirst = NilAddr();
  face.poly.voidlast = NilAddr();
  for (int32_t i = 0; i < n; ++i) {
    const point p = poly.poly.verts[i];
    point r = p;
    if (m) pnt_xform(p, r, *m);
    face.poly.verts[i] = r;
    face.poly.edgeflags[i] = 1;
  }
  VrmlWriteFace(out, face);
  if (out.Failed()) Interrupted(c) = 1;
}

int32_t CountEntitiesOn() {
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  int32_t n = 0;
  for (ent_first(a, mode); ent_get(e, a, false);) {
    ent_next(a, e, mode);
    ++n;
  }
  return n;
}

}  // namespace

void VrmlWriteFace(StagedFile& out, const EntRecord& face) {
  const int32_t n = VertexCount(face);
  if (n < 3 || n > kPolyMaxVerts) return;
  if (n > 4 || !isnil(face.poly.voidfirst)) {
    Triangulate(face, [&](const EntRecord& t) { VrmlWriteFace(out, t); });
    return;
  }
  uint8_t r = 0, g = 0, b = 0;
  KRVNPenToRGB(face.color, r, g, b);
  Line(out, "  Material {");
  Line(out, "    diffuseColor ");
  Line(out, "   " + RealText(r / 255.0) + " " + RealText(g / 255.0) + " " + RealText(b / 255.0) + " }");
  Line(out, " Coordinate3");
  Line(out, " {");
  Line(out, "  point");
  Line(out, "  [");
  for (int32_t i = 0; i < n; ++i) {
    const point p = face.poly.verts[i];
    Line(out, "   " + RealText(p.x) + " " + RealText(p.y) + " " + RealText(p.z) + (i + 1 < n ? "," : ""));
  }
  Line(out, "  ]");
  Line(out, " }");
  Line(out, " IndexedFaceSet");
  Line(out, " {");
  Line(out, "  coordIndex");
  Line(out, "  [");
  Line(out, n == 3 ? "   0,1,2,-1" : "   0,1,2,3,-1");
  Line(out, "  ]");
  Line(out, " }");
}

bool VrmlWriteScene(StagedFile& out) {
  if (!ActiveAddrSpace()) return false;
  const int32_t total = CountEntitiesOn();
  for (const char* text : {"#VRML V1.0 ascii", "# Written by Korvane", " ", " ", "Separator", " ", "{",
                           "  NormalBinding", "  {", "    value PER_FACE", "  }", " ", " "})
    Line(out, text);
  PipeCtx c;
  pipe_ctx_init(c);
  // The model's faces whatever view the window shows (parts shown in 3D
  // views only included).
  c.view_mode = kViewParallel;
  // Neither control points nor pen-one lines belong in a file of faces.
  c.control_points = 0;
  PenOneLines(c) = 0;
  c.owner = &out;
  mat4 ident;
  setident(ident);
  ModeRecord mode;
  mode_init(mode);
  mode_lyr(mode, kWalkLayersOn);
  lgl_addr a;
  EntRecord e;
  int32_t number = 0;
  for (ent_first(a, mode); !out.Failed() && ent_get(e, a, false);) {
    ent_next(a, e, mode);
    ++number;
    const int32_t percent = total > 0 ? static_cast<int32_t>(std::lround(number * 100.0 / total)) : 100;
    wrtmsg(msg_get(kMsgVrmlProgress) + " " + std::to_string(percent) + msg_get(kMsgVrmlProgressTail), false);
    if (VrmlSkippedKind(e.kind)) continue;
    poly3_ent(c, e, ident, VrmlFaceCallback, 0);
  }
  Line(out, "}");
  return !out.Failed();
}

bool VrmlExportFile(const std::string& fileName) {
  StagedFile out;
  bool ok = out.Open(fileName) && VrmlWriteScene(out) && out.Commit();
  if (!ok) {
    out.Discard();
    wrterr(msg_get(kMsgWriteFailed) + fileName, true);
  }
  return ok;
}

void VrmlExportCommand() {
  if (!ActiveAddrSpace()) return;
  std::string file;
  {
    ProgressStateHeld state(1);
    TFrameFileDialog dialog(Shell().MainWidget());
    dialog.SaveMode = true;
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setWindowTitle(platform::Cp1252ToQString(msg_get(kMsgVrmlTitle)));
    dialog.setNameFilter(QStringLiteral("VRML Files (*.wrl)"));
    dialog.setDefaultSuffix(QString::fromLatin1(kVrmlDefaultExt).toLower());
    dialog.setDirectory(QString::fromStdString(platform::ToNativePath(GetPathFolder(PATH_DXF, true))));
    dialog.selectFile(platform::Cp1252ToQString(DwgFileTitle()));
    if (dialog.Execute()) file = CurrentDialogFile(dialog);
  }
  if (file.empty() || !FileWritable(file, true)) return;
  platform::BusyCursor busy;
  VrmlExportFile(file);
}

}  // namespace krvn
