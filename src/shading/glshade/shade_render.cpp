// The OpenGL 1.x renderer of the shade scene, on the offscreen layer:
// projection, ambient, sun and point lights, palette and material colours,
// clip-cube planes, facet edges with overshoot, the hidden-line mode, the
// background image and eight jittered passes for anti-aliasing. The
// framebuffer has no accumulation buffer, so the passes are summed and
// averaged here exactly as glAccum(GL_ACCUM, 0.125) and GL_RETURN would.
#include <QtOpenGL/QOpenGLFunctions_2_1>

#include <GL/glu.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <string>

#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/message_lines.h"
#include "core/messages.h"
#include "database/address_space.h"
#include "display/redraw.h"
#include "database/material_table.h"
#include "platform/offscreen_gl.h"
#include "shading/glshade/shade_gl.h"
#include "style_tables/colours/palette_files.h"
#include "display/view_state_matrices.h"

namespace krvn {

int32_t ShadeSubdivision = 0;

const float kShadeJitter[8][2] = {{-0.334818f, 0.435331f}, {0.286438f, -0.393495f}, {0.459462f, 0.141540f},
                                  {-0.414498f, -0.192829f}, {-0.183790f, 0.082102f}, {-0.079263f, -0.317383f},
                                  {0.102254f, 0.299133f},   {0.164216f, -0.054399f}};

namespace {

QOpenGLFunctions_2_1* g_gl = nullptr;

int32_t RoundEven(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

void ShadeReportError(int32_t message) { wrterr(msg_get(message) + "  " + std::to_string(errno), false); }

void GlSetLight(point position, GLenum light, double ambient, double diffuse, double specular) {
  auto colour = [](double v) {
    const float c = static_cast<float>(v / 100.0);
    return std::array<float, 4>{c, c, c, 1.0f};
  };
  const auto a = colour(ambient), d = colour(diffuse), s = colour(specular);
  g_gl->glLightfv(light, GL_AMBIENT, a.data());
  g_gl->glLightfv(light, GL_DIFFUSE, d.data());
  g_gl->glLightfv(light, GL_SPECULAR, s.data());
  const float pos[4] = {static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z),
                        light == GL_LIGHT0 ? 0.0f : 1.0f};
  g_gl->glLightfv(light, GL_POSITION, pos);
  g_gl->glEnable(light);
}

void GlSetClipPlane(int32_t index, point a, point b, point c) {
  const point u{a.x - b.x, a.y - b.y, a.z - b.z};
  const point v{b.x - c.x, b.y - c.y, b.z - c.z};
  point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double big = std::max({std::fabs(n.x), std::fabs(n.y), std::fabs(n.z)});
  if (big != 0) n = point{n.x / big, n.y / big, n.z / big};
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  if (len != 0) n = point{n.x / len, n.y / len, n.z / len};
  const double eq[4] = {n.x, n.y, n.z, -(n.x * a.x + n.y * a.y + n.z * a.z)};
  g_gl->glClipPlane(GL_CLIP_PLANE0 + static_cast<GLenum>(index), eq);
  g_gl->glEnable(GL_CLIP_PLANE0 + static_cast<GLenum>(index));
}

point Mid(point a, point b) { return point{(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }
double Dist(point a, point b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

void GlDrawSubTriangle(point a, point b, point c, int32_t level) {
  const bool longSide = Dist(a, b) > 384 || Dist(b, c) > 384 || Dist(c, a) > 384;
  if (longSide && level <= ShadeSubdivision) {
    const point ab = Mid(a, b), bc = Mid(b, c), ca = Mid(c, a);
    GlDrawSubTriangle(a, ab, ca, level + 1);
    GlDrawSubTriangle(ab, b, bc, level + 1);
    GlDrawSubTriangle(ab, bc, ca, level + 1);
    GlDrawSubTriangle(bc, c, ca, level + 1);
    return;
  }
  g_gl->glBegin(GL_POLYGON);
  g_gl->glEdgeFlag(GL_FALSE);
  g_gl->glVertex3d(a.x, a.y, a.z);
  g_gl->glVertex3d(b.x, b.y, b.z);
  g_gl->glVertex3d(c.x, c.y, c.z);
  g_gl->glEnd();
}

// A facet of count corners with its normal.
void GlDrawCorners(const point* v, const uint8_t* edges, int32_t count, const point& normal) {
  g_gl->glNormal3f(static_cast<float>(normal.x), static_cast<float>(normal.y), static_cast<float>(normal.z));
  if (ShadeSubdivision <= 0) {
    g_gl->glBegin(GL_POLYGON);
    for (int32_t k = 0; k < count; ++k) {
      g_gl->glEdgeFlag(edges[k] ? GL_TRUE : GL_FALSE);
      g_gl->glVertex3f(static_cast<float>(v[k].x), static_cast<float>(v[k].y), static_cast<float>(v[k].z));
    }
    g_gl->glEnd();
    return;
  }
  for (int32_t k = 2; k < count; ++k) GlDrawSubTriangle(v[0], v[k - 1], v[k], 1);
}

// Facet i of a list (its normal is made here, from its corners).
void GlDrawFacet(const GlFacetList& facets, size_t i) {
  GlDrawCorners(facets.Corners(i), facets.Edges(i), facets.Count(i), facets.Normal(i));
}

void GlDrawFacet(const GlFacet& f) { GlDrawCorners(f.vertices, f.edgeVisible, f.count, f.normal); }

void GlDrawFacetEdges(const GlFacetList& facets, size_t i, double overshoot) {
  if (overshoot < 0) return;
  const int32_t count = facets.Count(i);
  const point* corners = facets.Corners(i);
  const uint8_t* edges = facets.Edges(i);
  g_gl->glBegin(GL_LINES);
  for (int32_t k = 0; k < count; ++k) {
    if (!edges[k]) continue;
    const point v = corners[k];
    const point n = corners[(k + 1) % count];
    point u{v.x - n.x, v.y - n.y, v.z - n.z};
    const double len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
    u = len > 0 ? point{u.x / len * overshoot, u.y / len * overshoot, u.z / len * overshoot} : point{0, 0, 0};
    g_gl->glVertex3d(n.x - u.x, n.y - u.y, n.z - u.z);
    g_gl->glVertex3d(v.x + u.x, v.y + u.y, v.z + u.z);
  }
  g_gl->glEnd();
}

// A light position in the scene's coordinates.
point ShadeXformLight(point p) {
  point r;
  pnt_xform(p, r, SceneMatrix);
  if (SvViewMode() == 3) {
    point h;
    double w = 1;
    pnt4_xform(CurrentViewState().ViewMatrixCube, r, h, w, 1.0);
    if (std::fabs(w) > 1e-6) h = point{h.x / w, h.y / w, h.z / w};
    r = h;
  }
  return r;
}

// Progress on the message line, and the break polled, when the whole
// percentage changes; true when the user broke off.
bool Progress(const std::string& text, int32_t i, int32_t n, int32_t& last) {
  const int32_t p = RoundEven(static_cast<double>(i) / n * 100.0);
  if (p == last) return false;
  last = p;
  wrtmsg((text + std::to_string(p) + "%").substr(0, 85), false);
  return brkpoll() == -1;
}

}  // namespace

void ShadeColourRGB(int32_t colour, uint8_t& r, uint8_t& g, uint8_t& b) {
  if (colour >= kTrueColorBase) {
    KRVNPenToRGB(colour, r, g, b);
    return;
  }
  const TPaletteEntry& e = Palette[static_cast<size_t>(std::clamp(colour, 0, kPaletteEntries - 1))];
  r = e.red;
  g = e.green;
  b = e.blue;
}

point SunDirection(int32_t index) {
  static const float kAzimuth[8] = {135, 90, 45, 180, 0, -135, -90, -45};
  const float a = static_cast<float>((90.0 - 22.5) * M_PI / 180.0);
  const float b = index >= 0 && index < 8 ? static_cast<float>(kAzimuth[index] * M_PI / 180.0) : 0.0f;
  return point{std::sin(a) * std::cos(b), std::sin(a) * std::sin(b), std::cos(a)};
}

// ---- context ----

void TShadeGL::CreateContext() {
  contextReady = false;
  if (sceneMode == 0) return;
  gl_ = std::make_unique<platform::OffscreenGL>();
  if (!gl_->Create(std::max(1, width), std::max(1, height))) {
    switch (gl_->failure()) {
      case platform::OffscreenGLFailure::Surface: ShadeReportError(kMsgShadeNoPixelFormat); break;
      case platform::OffscreenGLFailure::Framebuffer: ShadeReportError(kMsgShadeNoBitmap); break;
      case platform::OffscreenGLFailure::MakeCurrent:
      case platform::OffscreenGLFailure::Functions: ShadeReportError(kMsgShadeSetPixelFormat); break;
      default: ShadeReportError(kMsgShadeNoContext); break;
    }
    gl_.reset();
    return;
  }
  contextReady = true;
  paletteBackup = Palette;
  paletteChanged_ = true;
  TKVAddrSpace* space = ActiveAddrSpace();
  const lgl_addr tableAddr = SavevarViewerMaterials();
  if (!space || isnil(tableAddr)) return;
  ClrIndexTable table{};
  if (ReadClrIndexTable(space, tableAddr, table) == 0) return;
  for (int32_t c = 1; c <= 255; ++c) {
    const int32_t number = table[static_cast<size_t>(c)];
    MaterialRec m;
    if (number == 0 || !matFindNum(space, number, m)) continue;
    const uint32_t rgb = static_cast<uint32_t>(m.diffuseColor);
    Palette[static_cast<size_t>(c)].red = static_cast<uint8_t>(rgb & 0xFF);
    Palette[static_cast<size_t>(c)].green = static_cast<uint8_t>((rgb >> 8) & 0xFF);
    Palette[static_cast<size_t>(c)].blue = static_cast<uint8_t>((rgb >> 16) & 0xFF);
  }
}

void TShadeGL::ReleaseContext() {
  if (paletteChanged_) {
    Palette = paletteBackup;
    paletteChanged_ = false;
  }
  if (gl_) {
    gl_->DoneCurrent();
    gl_.reset();
  }
  contextReady = false;
  entities.clear();
  sceneMemory_->release();
}

TShadeGL::~TShadeGL() {
  if (ActiveShadeGL == this) ActiveShadeGL = nullptr;
  ReleaseContext();
}

// ---- render ----

void TShadeGL::SetProjection() {
  const ViewBoxRec box = CurrentViewState().box;
  g_gl->glViewport(0, 0, width, height);
  g_gl->glMatrixMode(GL_PROJECTION);
  g_gl->glLoadIdentity();
  if (glPerspective) {
    const point eye = SvEyePoint(), target = SvTargetPoint();
    double dist = Dist(eye, target);
    if (!(dist > 0)) dist = 1;
    double nearD = SvEyeDistance();
    if (!(nearD > 0)) nearD = dist / 100;
    const double fovy = 2 * std::atan(((box.top - box.bottom) / 2) / dist) * 180 / 3.1415926535;
    gluPerspective(fovy, static_cast<double>(width) / height, nearD, 50 * dist);
  } else {
    double h = (boundsMax.z - boundsMin.z) / 2;
    if (!(h > 0) || !std::isfinite(h)) h = 384;
    const double c = boundsMin.z + h;
    g_gl->glOrtho(box.left, box.right, box.bottom, box.top, c - 5 * h, c + 5 * h);
  }
  g_gl->glMatrixMode(GL_MODELVIEW);
  g_gl->glLoadIdentity();
}

void TShadeGL::BeginFrame() {
  g_gl->glShadeModel(GL_SMOOTH);
  const uint32_t bg = static_cast<uint32_t>(misc.background);
  g_gl->glClearColor((bg & 0xFF) / 255.0f, ((bg >> 8) & 0xFF) / 255.0f, ((bg >> 16) & 0xFF) / 255.0f, 1.0f);
  g_gl->glEnable(GL_LIGHTING);
  g_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  g_gl->glClearStencil(0);
  g_gl->glDisable(GL_DEPTH_TEST);
  DrawBackgroundImage();
  g_gl->glEnable(GL_DEPTH_TEST);
  g_gl->glEnable(GL_COLOR_MATERIAL);
  g_gl->glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  if (!twoSided) g_gl->glEnable(GL_CULL_FACE);
}

void TShadeGL::SetLights(bool set) {
  const GLShadeSettings& h = shadingHeader;
  if (set) {
    const float a = static_cast<float>(h.ambient / 100.0);
    const float amb[4] = {a, a, a, 1.0f};
    g_gl->glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
    if (h.sunOn) GlSetLight(SunDirection(h.sunPos), GL_LIGHT0, h.sunIntensity, 65, 100);
    for (int32_t k = 1; k <= kGLLightCount; ++k) {
      const GLLightRec& l = shadeLights[static_cast<size_t>(k - 1)];
      if (!l.on) continue;
      const uint32_t c = static_cast<uint32_t>(l.colour);
      const double luma = (c & 0xFF) * 0.299 + ((c >> 8) & 0xFF) * 0.587 + ((c >> 16) & 0xFF) * 0.114;
      GlSetLight(l.position, GL_LIGHT0 + static_cast<GLenum>(k), 0, RoundEven(luma / 255 * 100), 0);
    }
    return;
  }
  if (h.sunOn) g_gl->glEnable(GL_LIGHT0);
  for (int32_t k = 1; k <= kGLLightCount; ++k)
    if (shadeLights[static_cast<size_t>(k - 1)].on) g_gl->glEnable(GL_LIGHT0 + static_cast<GLenum>(k));
}

void TShadeGL::SetEdgeStyle(bool on) {
  edgeStyle.on = on;
  if (!on) return;
  edgeStyle.width = misc.edgeWidth;
  edgeStyle.overshoot = misc.overshoot;
  edgeStyle.byEntityColour = misc.edgeColour == -1;
  const uint32_t c = static_cast<uint32_t>(misc.edgeColour);
  edgeStyle.red = static_cast<uint8_t>(c & 0xFF);
  edgeStyle.green = static_cast<uint8_t>((c >> 8) & 0xFF);
  edgeStyle.blue = static_cast<uint8_t>((c >> 16) & 0xFF);
}

void TShadeGL::SetClipBox(bool on) {
  if (!SvClipCubeOn()) return;
  if (!on) {
    for (GLenum k = 0; k < 6; ++k) g_gl->glDisable(GL_CLIP_PLANE0 + k);
    return;
  }
  const point lo = SvClipCubeMin(), hi = SvClipCubeMax();
  const point raw[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  point c[8];
  for (int k = 0; k < 8; ++k) pnt_xform(raw[k], c[k], SceneMatrix);
  GlSetClipPlane(0, c[2], c[6], c[7]);
  GlSetClipPlane(1, c[0], c[4], c[5]);
  GlSetClipPlane(2, c[0], c[3], c[7]);
  GlSetClipPlane(3, c[1], c[5], c[6]);
  GlSetClipPlane(4, c[0], c[1], c[2]);
  GlSetClipPlane(5, c[4], c[7], c[6]);
}

void TShadeGL::DrawEntityFacets(const TGlEntity& e) {
  uint8_t r, g, b;
  ShadeColourRGB(e.colour, r, g, b);
  g_gl->glColor3ub(r, g, b);
  for (size_t k = 0; k < e.facets.size(); ++k) GlDrawFacet(e.facets, k);
}

void TShadeGL::DrawEntityLines(const TGlEntity& e) {
  uint8_t r, g, b;
  ShadeColourRGB(e.colour, r, g, b);
  g_gl->glColor3ub(r, g, b);
  for (const TGlLine& l : e.lines) {
    g_gl->glBegin(GL_LINES);
    g_gl->glVertex3f(static_cast<float>(l.start.x), static_cast<float>(l.start.y), static_cast<float>(l.start.z));
    g_gl->glVertex3f(static_cast<float>(l.end.x), static_cast<float>(l.end.y), static_cast<float>(l.end.z));
    g_gl->glEnd();
  }
}

void TShadeGL::DrawEntityEdges(const TGlEntity& e) {
  if (!edgeStyle.on) return;
  if (edgeStyle.byEntityColour) {
    uint8_t r, g, b;
    ShadeColourRGB(e.colour, r, g, b);
    g_gl->glColor3ub(r, g, b);
  } else {
    g_gl->glColor3ub(edgeStyle.red, edgeStyle.green, edgeStyle.blue);
  }
  g_gl->glLineWidth(static_cast<float>(edgeStyle.width));
  for (size_t k = 0; k < e.facets.size(); ++k) GlDrawFacetEdges(e.facets, k, edgeStyle.overshoot);
  g_gl->glLineWidth(1);
}

void TShadeGL::DrawPlain(bool& interrupted) {
  const std::string text = msg_get(kMsgShadeProgress).substr(0, 81);
  const int32_t n = static_cast<int32_t>(entities.size());
  int32_t last = 0;
  for (int32_t i = 1; i <= n; ++i) {
    if (Progress(text, i, n, last)) {
      interrupted = true;
      return;
    }
    const TGlEntity& e = entities[static_cast<size_t>(i - 1)];
    DrawEntityFacets(e);
    DrawEntityLines(e);
    DrawEntityEdges(e);
  }
}

bool TShadeGL::ShadowsWanted() const {
  if (!misc.shadows) return false;
  for (const GLLightRec& l : shadeLights)
    if (l.on && l.castsShadow) return true;
  return false;
}

// Every facet of a receiving entity is a plane the other entities are
// flattened onto from each shadow-casting light. The facet is first drawn
// unlit, marking its visible pixels 1 in the stencil; the flattened casters
// then raise the marks they cover to 2 without drawing; the facet drawn lit
// where the mark is still 1 leaves the shadow in the unlit colour.
void TShadeGL::DrawWithShadows(bool& interrupted) {
  g_gl->glEnable(GL_STENCIL_TEST);
  bool stop = false;
  const std::string text = msg_get(kMsgShadeProgress);
  const int32_t n = static_cast<int32_t>(entities.size());
  int32_t done = 0;
  for (int32_t i = 1; i <= n && !stop; ++i) {
    done = i;
    wrterr((text + std::to_string(i * 100 / n) + "%").substr(0, 81), false);
    const TGlEntity& r = entities[static_cast<size_t>(i - 1)];
    if (!r.receivesShadows) continue;
    uint8_t red, green, blue;
    ShadeColourRGB(r.colour, red, green, blue);
    for (size_t k = 0; k < r.facets.size(); ++k) {
      const GlFacet f = r.facets[k];
      g_gl->glStencilFunc(GL_ALWAYS, 1, 1);
      g_gl->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      for (GLenum l = 0; l < 8; ++l) g_gl->glDisable(GL_LIGHT0 + l);
      g_gl->glColor3ub(red, green, blue);
      GlDrawFacet(f);

      SetLights(false);
      g_gl->glDisable(GL_DEPTH_TEST);
      g_gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      g_gl->glStencilFunc(GL_EQUAL, 1, 1);
      g_gl->glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
      for (int32_t light = 1; light <= kGLLightCount; ++light) {
        const GLLightRec& l = shadeLights[static_cast<size_t>(light - 1)];
        const int32_t side = LightSide(l.position, f.plane);
        if (!l.on || !l.castsShadow || side == 0) continue;
        double m[16];
        ShadowMatrix(f.normal, f.vertices[0], l.position, m);
        g_gl->glPushMatrix();
        g_gl->glMultMatrixd(m);
        for (const TGlEntity& c : entities) {
          if (c.receivesShadows) continue;
          g_gl->glColor3ub(0, 0, 0);
          for (size_t g = 0; g < c.facets.size(); ++g) {
            GlFacet part = c.facets[g];
            if (ClipFacetToSide(side, f.plane, part)) GlDrawFacet(part);
          }
          DrawEntityLines(c);
          if (brkpoll() == -1) stop = true;
        }
        g_gl->glPopMatrix();
      }

      g_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      g_gl->glColor3ub(red, green, blue);
      GlDrawFacet(f);
      g_gl->glEnable(GL_DEPTH_TEST);
    }
  }
  g_gl->glDisable(GL_STENCIL_TEST);
  if (stop) interrupted = true;
  for (int32_t i = 1; i <= n; ++i) {
    const TGlEntity& e = entities[static_cast<size_t>(i - 1)];
    if (!e.receivesShadows) {
      DrawEntityFacets(e);
      DrawEntityLines(e);
    } else if (i > done) {
      // A break ended the receivers early: the ones not reached are drawn
      // without shadows rather than left out of the picture.
      DrawEntityFacets(e);
    }
    DrawEntityEdges(e);
  }
}

void TShadeGL::DrawHiddenLine(bool& interrupted) {
  ShadeSubdivision = 0;
  g_gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  const std::string text = msg_get(kMsgShadeProgress).substr(0, 81);
  wrterri(kMsgShadeHiddenPass1, false);
  const int32_t n = static_cast<int32_t>(entities.size());
  for (int pass = 0; pass < 2 && !interrupted; ++pass) {
    if (pass == 1) {
      g_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      g_gl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
      g_gl->glLineWidth(1.5f);
      wrterri(kMsgShadeHiddenPass2, false);
    }
    int32_t last = 0;
    for (int32_t i = 1; i <= n; ++i) {
      if (Progress(text, i, n, last)) {
        interrupted = true;
        break;
      }
      DrawEntityFacets(entities[static_cast<size_t>(i - 1)]);
      DrawEntityLines(entities[static_cast<size_t>(i - 1)]);
    }
  }
  g_gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  g_gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  g_gl->glLineWidth(1);
}

void TShadeGL::DrawBackgroundImage() {
  if (!backgroundImageAllowed) return;
  std::string name = GetGLImage();
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
  while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
  if (name.empty()) return;
  QImage img(QString::fromLocal8Bit(name.c_str()));
  if (img.isNull() || img.width() <= 0 || img.height() <= 0) return;
  // Rows bottom-up, as glDrawPixels takes them, 4-byte aligned.
  img = img.convertToFormat(QImage::Format_RGB888).mirrored(false, true);
  int32_t W = width, H = height;
  if (misc.lockAspect) {
    const double aspect = static_cast<double>(img.width()) / img.height();
    if (H < W) {
      const int32_t h2 = static_cast<int32_t>(W / aspect);
      if (h2 < H) W = static_cast<int32_t>(H * aspect); else H = h2;
    } else {
      const int32_t w2 = static_cast<int32_t>(H * aspect);
      if (w2 < W) H = static_cast<int32_t>(W / aspect); else W = w2;
    }
  }
  g_gl->glMatrixMode(GL_PROJECTION);
  g_gl->glPushMatrix();
  g_gl->glLoadIdentity();
  g_gl->glMatrixMode(GL_MODELVIEW);
  g_gl->glPushMatrix();
  g_gl->glLoadIdentity();
  g_gl->glPushAttrib(GL_VIEWPORT_BIT | GL_ENABLE_BIT);
  g_gl->glDisable(GL_LIGHTING);
  g_gl->glViewport(0, 0, W, H);
  g_gl->glOrtho(0, width, 0, height, 0, 2);
  g_gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  g_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(img.bytesPerLine() / 3));
  g_gl->glPixelZoom(static_cast<float>(W) / img.width(), static_cast<float>(H) / img.height());
  g_gl->glRasterPos2f(0, 0);
  g_gl->glDrawPixels(img.width(), img.height(), GL_RGB, GL_UNSIGNED_BYTE, img.constBits());
  g_gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  g_gl->glPixelZoom(1, 1);
  g_gl->glPopAttrib();
  g_gl->glMatrixMode(GL_PROJECTION);
  g_gl->glPopMatrix();
  g_gl->glMatrixMode(GL_MODELVIEW);
  g_gl->glPopMatrix();
}

void TShadeGL::RenderPasses() {
  bool interrupted = false;
  const bool hidden = shadingHeader.edgeType == 2;
  const bool shadows = !hidden && ShadowsWanted();
  auto draw = [&] {
    if (hidden)
      DrawHiddenLine(interrupted);
    else if (shadows)
      DrawWithShadows(interrupted);
    else
      DrawPlain(interrupted);
  };
  if (!misc.antiAlias) {
    draw();
    image = gl_->ReadBack();
    return;
  }
  const ViewBoxRec box = CurrentViewState().box;
  GLint viewport[4] = {0, 0, width, height};
  g_gl->glGetIntegerv(GL_VIEWPORT, viewport);
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<uint32_t> sum(pixels * 4, 0);
  std::vector<uint8_t> pass;
  for (const auto& j : kShadeJitter) {
    g_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_gl->glPushMatrix();
    g_gl->glTranslatef(static_cast<float>((box.left - box.right) * j[0] / std::max(1, viewport[2])),
                       static_cast<float>((box.bottom - box.top) * j[1] / std::max(1, viewport[3])), 0.0f);
    BeginFrame();
    interrupted = false;
    draw();
    g_gl->glPopMatrix();
    g_gl->glFinish();
    if (!gl_->ReadPixels(pass)) break;
    for (size_t k = 0; k < sum.size() && k < pass.size(); ++k) sum[k] += pass[k];
  }
  QImage out(width, height, QImage::Format_RGB32);
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int32_t x = 0; x < width; ++x) {
      const size_t k = row + static_cast<size_t>(x) * 4;
      auto avg = [&](size_t i) { return std::min(255, RoundEven(sum[k + i] * 0.125)); };
      line[x] = qRgb(avg(0), avg(1), avg(2));
    }
  }
  image = out;
}

void TShadeGL::Render(const GLLights& lights, const GLShadeSettings& header) {
  if (!contextReady || !gl_ || !gl_->MakeCurrent()) return;
  g_gl = gl_->gl();
  // Whatever ends the run, the material colours leave the palette with it
  // when the run does not complete.
  struct PaletteGuard {
    TShadeGL* s;
    bool done = false;
    ~PaletteGuard() {
      if (!done && s->paletteChanged_) {
        Palette = s->paletteBackup;
        s->paletteChanged_ = false;
      }
    }
  } guard{this};
  // The busy cursor and the clip cube's heights come back however the run
  // ends. The view's switch that makes the clip cube ignore heights lifts
  // its z limits for the run.
  struct RunState {
    bool cursor = IsDefaultCursor();
    point cubeMin = SvClipCubeMin(), cubeMax = SvClipCubeMax();
    ~RunState() {
      SetSvClipCubeMin(cubeMin);
      SetSvClipCubeMax(cubeMax);
      if (cursor) ShowBusyCursor(false);
    }
  } run;
  if (run.cursor) ShowBusyCursor(true);
  if (SvClipCubeOn() && SvViewDisplay()) {
    SetSvClipCubeMin(point{run.cubeMin.x, run.cubeMin.y, -2147483647.0});
    SetSvClipCubeMax(point{run.cubeMax.x, run.cubeMax.y, 2147483647.0});
  }
  ReadGLMisc(misc);
  SetProjection();
  errno = 0;
  shadeLights = lights;
  shadingHeader = header;
  g_gl->glMatrixMode(GL_MODELVIEW);
  BeginFrame();
  if (glPerspective) {
    SetLights(true);
    const point eye = SvEyePoint(), target = SvTargetPoint();
    gluLookAt(eye.x, eye.y, eye.z, target.x, target.y, target.z, 0, 0, 1);
  } else {
    for (GLLightRec& l : shadeLights) l.position = ShadeXformLight(l.position);
    SetLights(true);
  }
  SetClipBox(true);
  SetEdgeStyle(header.edgeType == 1);
  RenderPasses();
  wrtmsg((msg_get(kMsgShadeProgress).substr(0, 81) + "100%").substr(0, 85), false);
  SetClipBox(false);
  for (GLenum k = 0; k < 8; ++k) g_gl->glDisable(GL_LIGHT0 + k);
  g_gl->glDisable(GL_LIGHTING);
  g_gl->glDisable(GL_DEPTH_TEST);
  g_gl->glDisable(GL_COLOR_MATERIAL);
  g_gl->glDisable(GL_CULL_FACE);
  g_gl->glFlush();
  guard.done = true;
}

}  // namespace krvn
