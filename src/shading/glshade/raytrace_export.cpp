#include "shading/glshade/raytrace_export.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "core/drawing_state.h"
#include "core/message_lines.h"
#include "core/palette.h"
#include "core/settings.h"
#include "database/address_space.h"
#include "database/layer_names.h"
#include "database/layers.h"
#include "database/views.h"
#include "display/view_window.h"
#include "exchange/mesh/staged_file.h"
#include "shading/glshade/shade_gl.h"
#include "database/shade_settings.h"

namespace krvn {

bool ChunkWriter::ChunkBegin(int32_t id) {
  const int32_t head[2] = {id, 0};
  if (!out_.Write(head, sizeof head)) return false;
  start_ = out_.Position();
  return true;
}

bool ChunkWriter::ChunkEnd() {
  if (start_ < 0) return false;
  const int64_t length = out_.Position() - start_;
  const int32_t n = static_cast<int32_t>(length);
  const bool ok = length >= 0 && length <= INT32_MAX && out_.WriteAt(start_ - 4, &n, sizeof n);
  start_ = -1;
  return ok;
}

namespace {

// The writes of one file: little-endian fields one after another.
struct Fields {
  StagedFile& out;
  bool I32(int32_t v) { return out.Write(&v, sizeof v); }
  bool Byte(uint8_t v) { return out.Write(&v, 1); }
  bool Real(double v) { return out.Write(&v, sizeof v); }
  bool Point(point p, double scale) { return Real(p.x * scale) && Real(p.y * scale) && Real(p.z * scale); }
  bool Text(const std::string& s) { return out.Write(s.c_str(), s.size() + 1); }
  bool Zeros(size_t n) {
    static const char zeros[16] = {};
    return out.Write(zeros, std::min(n, sizeof zeros));
  }
};

// The material mode of "KV Render"/"Materials": 1 colours, 2 layers, 3
// both.
int32_t MaterialMode() {
  std::string v = Read_Ini_String("KV Render", "Materials");
  const size_t first = v.find_first_not_of(" \t");
  const size_t last = v.find_last_not_of(" \t");
  v = first == std::string::npos ? std::string() : v.substr(first, last - first + 1);
  for (char& c : v) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return v == "COLORS" ? 1 : v == "LAYERS" ? 2 : 3;
}

// The full name of the n-th layer that is on, from 0; empty when there is
// none.
std::string LayerOnName(int32_t n) {
  lgl_addr at;
  lyr_firstadr(at);
  for (int32_t guard = 0; !isnil(at) && guard < 1000000; ++guard) {
    LyrRecord l;
    if (!lyr_get(at, l)) break;
    at = l.next;
    if (!l.on) continue;
    if (n-- == 0) return GetFullLayerName(l);
  }
  return {};
}

std::string MaterialName(int32_t mode, int32_t number) {
  const std::string colour = "Color " + std::to_string(number % 500);
  if (mode == 1) return colour;
  const std::string layer = LayerOnName(number / 500);
  return mode == 2 ? layer : layer + " " + colour;
}

bool WriteMaterials(ChunkWriter& w, Fields& f, const TShadeGL& scene, int32_t mode) {
  std::vector<int32_t> seen;
  for (const TGlEntity& s : scene.entities) {
    if (s.facets.empty() || std::find(seen.begin(), seen.end(), s.colour) != seen.end()) continue;
    seen.push_back(s.colour);
    uint8_t r = 0, g = 0, b = 0;
    KRVNPenToRGB(s.colour % 500, r, g, b);
    if (!(w.ChunkBegin(kChunkMaterial) && f.Text(MaterialName(mode, s.colour)) && f.I32(s.colour) &&
          f.Real(r / 255.0) && f.Real(g / 255.0) && f.Real(b / 255.0) && w.ChunkEnd()))
      return false;
  }
  return true;
}

bool WriteLight(ChunkWriter& w, Fields& f, const std::string& name, int32_t kind, bool on, point position,
                point target, const double (&intensity)[3], point extra) {
  return w.ChunkBegin(kChunkLight) && f.Text(name) && f.I32(kind) && f.Byte(on ? 1 : 0) &&
         f.Point(position, 1.0) && f.Point(target, 1.0) && f.Real(intensity[0]) && f.Real(intensity[1]) &&
         f.Real(intensity[2]) && f.Point(extra, 1.0) && w.ChunkEnd();
}

bool WriteLights(ChunkWriter& w, Fields& f) {
  GLLights lights{};
  GLShadeSettings settings;
  ReadGLShadeSettings(lights, settings);
  const point zero{0, 0, 0};
  const double ambient = settings.ambient / 100.0;
  if (!WriteLight(w, f, "Ambient", 0, true, zero, zero, {ambient, ambient, ambient}, zero)) return false;
  if (!WriteLight(w, f, "Sun", 1, true, point{-1e9, -1e9, 1e9}, point{1e9, 1e9, -1e9}, {1.0, 1.0, 1.0}, zero))
    return false;
  for (const GLLightRec& l : lights) {
    const int32_t c = l.colour;
    const double intensity[3] = {(c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0};
    const point p = l.position;
    const point scaled{p.x * kRayTraceScale, p.y * kRayTraceScale, p.z * kRayTraceScale};
    if (!WriteLight(w, f, GLLightRecName(l), 2, l.on != 0, scaled, zero, intensity, zero)) return false;
  }
  for (int32_t i = 1; i <= 7; ++i)
    if (!WriteLight(w, f, "Spot" + std::to_string(i), 3, false, zero, zero, {0.5, 0.5, 0.5}, point{0, 30, 0}))
      return false;
  return true;
}

// The perspective slot's eye and target and the view window's four values
// (left, right, bottom, top: the window record read backwards).
bool WriteView(ChunkWriter& w, Fields& f) {
  ViewRecord v;
  view_init(v);
  point eye{0, 0, 0}, target{0, 0, 0};
  if (view_readslot(v, kViewPerspective)) {
    const point e = v.eyePnt, t = v.targetPnt;  // copied: the record is packed
    eye = e;
    target = t;
  }
  const ScreenBoxRec box = ScreenBox;
  const double s = kRayTraceScale;
  return w.ChunkBegin(kChunkView) && f.Text("Korvane Perspective View") && f.I32(1) && f.Point(eye, s) &&
         f.Point(target, s) && f.Point(point{0, 0, 1}, 1.0) && f.Point(point{0, 0, 1}, 1.0) &&
         f.Real(box.left * s) && f.Real(box.right * s) && f.Real(box.bottom * s) && f.Real(box.top * s) &&
         f.Zeros(16) && w.ChunkEnd();
}

bool Fail(int32_t message) {
  wrterri(message, true);
  return false;
}

bool WriteGeometry(StagedFile& out, ChunkWriter& w, Fields& f, const TShadeGL& scene) {
  if (!w.ChunkBegin(kChunkGeometry)) return Fail(kMsgRtVertices);
  const int64_t counts = out.Position();
  for (int k = 0; k < 5; ++k)
    if (!f.I32(0)) return Fail(kMsgRtVertices);
  int64_t vertices = 0, polygons = 0, surfaces = 0;
  wrtmsgi(kMsgRtStatusVertices, false);
  for (const TGlEntity& s : scene.entities) {
    if (s.facets.empty()) continue;
    ++surfaces;
    for (size_t k = 0; k < s.facets.size(); ++k) {
      const int32_t n = s.facets.Count(k);
      const point* v = s.facets.Corners(k);
      for (int32_t i = 0; i <= n; ++i)
        if (!f.Point(v[i % n], kRayTraceScale)) return Fail(kMsgRtVertices);
      vertices += n + 1;
      ++polygons;
    }
  }
  wrtmsgi(kMsgRtStatusFlags, false);
  for (const TGlEntity& s : scene.entities)
    for (size_t k = 0; k < s.facets.size(); ++k) {
      if (!f.Byte(0)) return Fail(kMsgRtFlags);
      for (int32_t i = 0; i < s.facets.Count(k); ++i)
        if (!f.Byte(1)) return Fail(kMsgRtFlags);
    }
  wrtmsgi(kMsgRtStatusTables, false);
  int64_t first = 0;
  for (const TGlEntity& s : scene.entities)
    for (size_t k = 0; k < s.facets.size(); ++k) {
      const int64_t last = first + s.facets.Count(k);
      if (!(f.I32(static_cast<int32_t>(first)) && f.I32(static_cast<int32_t>(last)) && f.I32(s.colour)))
        return Fail(kMsgRtPolygons);
      first = last + 1;
    }
  int64_t polygon = 0;
  for (const TGlEntity& s : scene.entities) {
    if (s.facets.empty()) continue;
    const int64_t n = static_cast<int64_t>(s.facets.size());
    if (!(f.I32(static_cast<int32_t>(polygon)) && f.I32(static_cast<int32_t>(polygon + n - 1)) && f.Zeros(16)))
      return Fail(kMsgRtSurfaces);
    polygon += n;
  }
  const int32_t head[3] = {static_cast<int32_t>(vertices), 0, static_cast<int32_t>(polygons)};
  const int32_t surfaceCount = static_cast<int32_t>(surfaces);
  if (!out.WriteAt(counts, head, sizeof head) || !out.WriteAt(counts + 12, &surfaceCount, 4) || !w.ChunkEnd())
    return Fail(kMsgRtSurfaces);
  return true;
}

bool WriteScene(StagedFile& out) {
  ChunkWriter w(out);
  Fields f{out};
  if (!(w.ChunkBegin(kChunkHeader) && f.Text("GAMMA TGF") && f.I32(100) && w.ChunkEnd())) return Fail(kMsgRtHeader);
  if (!(w.ChunkBegin(kChunkVersion) && f.Text("GAMMA-RAY V1.0") && w.ChunkEnd())) return Fail(kMsgRtVersion);
  if (!ActiveAddrSpace()) return Fail(kMsgRtNoScene);
  const std::unique_ptr<TShadeGL> scene = std::make_unique<TShadeGL>(0, 0, 0);
  wrtmsgi(kMsgRtStatusMaterials, false);
  const int32_t mode = MaterialMode();
  scene->Gather(mode);
  bool ok = WriteMaterials(w, f, *scene, mode) || Fail(kMsgRtMaterials);
  ok = ok && (WriteLights(w, f) || Fail(kMsgRtLights));
  // A drawing whose perspective is switched off has no view to give.
  if (ok && !SvViewModeFlag(kViewPerspective)) ok = WriteView(w, f) || Fail(kMsgRtView);
  ok = ok && WriteGeometry(out, w, f, *scene);
  scene->ReleaseContext();
  return ok;
}

}  // namespace

bool RayTraceExportFile(const std::string& fileName) {
  StagedFile out;
  if (!out.Open(fileName)) return Fail(kMsgRtHeader);
  const bool ok = WriteScene(out) && (out.Commit() || Fail(kMsgRtSurfaces));
  wrtmsg("", true);
  return ok;
}

}  // namespace krvn
