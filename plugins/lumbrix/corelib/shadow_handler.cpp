// Stencil shadow volumes. A frame runs three passes: the scene without the
// shadowing lights (what shadowed surfaces show), the volumes into the
// stencil only, and the scene again with every light where the stencil
// count is 0, on exactly the depths of the first pass.
#include "lumbrix/corelib/shadow_handler.h"

// Qt's OpenGL header first: it brings gl.h and its own glext.h.
#include <QtGui/QOpenGLContext>

#include <GL/gl.h>

#include <polyclipping/clipper.hpp>

#include <cmath>
#include <limits>

#include "lumbrix/corelib/model.h"

#ifndef GL_INCR_WRAP
#define GL_INCR_WRAP 0x8507
#define GL_DECR_WRAP 0x8508
#endif
#ifndef GL_DEPTH_CLAMP
#define GL_DEPTH_CLAMP 0x864F
#endif

namespace LMX {
namespace {

// The direction towards the light from a point.
Vector3Df towardsLight(const Vector4Df& light, const Vector3Df& at) {
  if (light.w == 0) return light.xyz().normalized();
  return (light.xyz() * (1.0f / light.w) - at).normalized();
}

// Whether face k of the part runs its edge e from e.v0 to e.v1.
bool runsForward(const Part& part, int32_t k, const Edge& e) {
  const Face& f = part.faces()[static_cast<size_t>(part.usedFaces()[static_cast<size_t>(k)])];
  for (int c = 0; c < 3; ++c)
    if (f.vertexID(c) == e.v0 && f.vertexID((c + 1) % 3) == e.v1) return true;
  return false;
}

void pushCorner(std::vector<float>& out, const Vector3Df& v) { out.insert(out.end(), {v.x, v.y, v.z}); }

using StencilOpSeparate = void (*)(GLenum, GLenum, GLenum, GLenum);

// ---- shadow diagrams ----

// Projected corners beyond this cannot be joined (the clipper's range is
// about 4.6e18): a sun that low gives no diagram.
constexpr double kLargestPlanCoordinate = 1e15;

struct PlanPoint {
  double x, y;
};

// Where a point's shadow falls on the plane z = height, the sun in
// direction d (d.z > 0); false when it lies beyond the clipper's range.
bool shadowOf(const Vector3Df& p, const Vector3Df& d, double height, ClipperLib::IntPoint& out) {
  const double t = (p.z - height) / d.z;
  const double x = std::nearbyint(p.x - d.x * t), y = std::nearbyint(p.y - d.y * t);
  if (!(std::fabs(x) <= kLargestPlanCoordinate && std::fabs(y) <= kLargestPlanCoordinate)) return false;
  out = {static_cast<ClipperLib::cInt>(x), static_cast<ClipperLib::cInt>(y)};
  return true;
}

// The shadows of the faces that cast one, as counter-clockwise triangles in
// whole drawing units (those that round to no area are left out); false when
// one falls out of range.
bool castTriangles(const Model& model, const Vector3Df& d, double height, ClipperLib::Paths& out) {
  for (const Part& p : model.parts()) {
    if (!model.isPartVisible(p)) continue;
    const bool closed = p.isClosed();
    for (int32_t i : p.usedFaces()) {
      const Face& f = p.faces()[static_cast<size_t>(i)];
      const float s = f.normal().dot(d);
      if (!(s > 0 || (s < 0 && !closed))) continue;
      ClipperLib::Path t(3);
      for (int c = 0; c < 3; ++c)
        if (!shadowOf(p.vertices()[static_cast<size_t>(f.vertexID(c))].coords(), d, height, t[static_cast<size_t>(c)]))
          return false;
      const double area = static_cast<double>(t[1].X - t[0].X) * static_cast<double>(t[2].Y - t[0].Y) -
                          static_cast<double>(t[2].X - t[0].X) * static_cast<double>(t[1].Y - t[0].Y);
      if (area == 0) continue;
      if (area < 0) std::swap(t[1], t[2]);
      out.push_back(std::move(t));
    }
  }
  return true;
}

// Vertices nearer than mergeDistance to the last one kept go (the ring's
// end against its start too); then turns below minTurn radians go, until
// none is left. Fewer than three vertices: the ring is emptied.
void thinRing(std::vector<PlanPoint>& ring, double mergeDistance, double minTurn) {
  auto near = [&](const PlanPoint& a, const PlanPoint& b) { return std::hypot(a.x - b.x, a.y - b.y) < mergeDistance; };
  std::vector<PlanPoint> kept;
  for (const PlanPoint& p : ring)
    if (kept.empty() || !near(kept.back(), p)) kept.push_back(p);
  while (kept.size() > 1 && near(kept.back(), kept.front())) kept.pop_back();
  bool dropped = true;
  while (dropped && kept.size() >= 3) {
    dropped = false;
    for (size_t i = 0; i < kept.size() && kept.size() >= 3;) {
      const PlanPoint& a = kept[(i + kept.size() - 1) % kept.size()];
      const PlanPoint& b = kept[i];
      const PlanPoint& c = kept[(i + 1) % kept.size()];
      const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
      const double turn = std::fabs(std::atan2(ux * vy - uy * vx, ux * vx + uy * vy));
      if (turn < minTurn) {
        kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
        dropped = true;
      } else {
        ++i;
      }
    }
  }
  if (kept.size() < 3) kept.clear();
  ring.swap(kept);
}

}  // namespace

bool ShadowHandler::generate2DShadowDiagram(const Vector4Df& sunPoint, bool outline, LineWork& lineWork,
                                            float distanceFactor, float angleTolerance) {
  lineWork.getVerticesPtr()->clear();
  lineWork.getLinesPtr()->clear();
  if (!model_) return false;
  const BoundingBox& box = model_->boundingBox();
  const Vector3Df d = towardsLight(sunPoint, box.minExtent + box.center());
  if (!d.isFinite() || !(d.z > 0)) return false;
  const GroundPlane* ground = model_->groundPlane();
  const double height = ground->side() > 0 && ground->center().isFinite() ? ground->center().z : box.minExtent.z;

  ClipperLib::Paths shadows;
  if (!castTriangles(*model_, d, height, shadows) || shadows.empty()) return false;
  ClipperLib::Paths rings;
  try {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(shadows, ClipperLib::ptSubject, true);
    if (!clipper.Execute(ClipperLib::ctUnion, rings, ClipperLib::pftNonZero, ClipperLib::pftNonZero)) return false;
  } catch (const std::exception&) {
    return false;
  }

  const double mergeDistance = static_cast<double>(distanceFactor) * box.maxDim();
  std::vector<Vertex>& vertices = *lineWork.getVerticesPtr();
  std::vector<Line>& lines = *lineWork.getLinesPtr();
  std::vector<PlanPoint> ring;
  for (const ClipperLib::Path& path : rings) {
    ring.clear();
    for (const ClipperLib::IntPoint& p : path) ring.push_back({static_cast<double>(p.X), static_cast<double>(p.Y)});
    if (outline) thinRing(ring, mergeDistance, angleTolerance);
    if (ring.size() < 3) continue;
    const auto first = static_cast<int32_t>(vertices.size());
    const auto n = static_cast<int32_t>(ring.size());
    for (int32_t k = 0; k < n; ++k) {
      const PlanPoint& p = ring[static_cast<size_t>(k)];
      vertices.emplace_back(first + k, Vector3Df(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(height)));
      lines.emplace_back(static_cast<int32_t>(lines.size()), first + k, first + (k + 1) % n);
    }
  }
  return !lines.empty();
}

void ShadowHandler::buildVolumes(const std::vector<Vector4Df>& lightPoints) {
  volumes_.clear();
  indices_.clear();
  builtFor_ = lightPoints;
  ++rebuilds_;
  // Receivers lie within a sphere about the scene: a volume that runs on
  // for the sphere's diameter from any caster leaves it.
  constexpr float inf = std::numeric_limits<float>::infinity();
  Vector3Df lo(inf, inf, inf), hi(-inf, -inf, -inf);
  auto grow = [&](const Vector3Df& c) {
    lo = {std::fmin(lo.x, c.x), std::fmin(lo.y, c.y), std::fmin(lo.z, c.z)};
    hi = {std::fmax(hi.x, c.x), std::fmax(hi.y, c.y), std::fmax(hi.z, c.z)};
  };
  const std::vector<Part>& parts = model_->parts();
  for (const Part& p : parts)
    if (model_->isPartVisible(p))
      for (int32_t i : p.usedFaces())
        for (int c = 0; c < 3; ++c)
          grow(p.vertices()[static_cast<size_t>(p.faces()[static_cast<size_t>(i)].vertexID(c))].coords());
  const GroundPlane* g = model_->groundPlane();
  if (g->isVisible() && g->side() > 0 && g->center().isFinite()) {
    const float h = g->side() / 2;
    grow(g->center() - Vector3Df(h, h, 0));
    grow(g->center() + Vector3Df(h, h, 0));
  }
  if (!(lo.x <= hi.x)) return;
  const float reach = (hi - lo).length() * 2 + 1;
  // Nothing receives a shadow below the scene's lowest point: a volume
  // falling from a light above ends just under it, which keeps its area on
  // the screen (and the stencil fill) to the shadow it casts.
  const float floor = lo.z - (hi - lo).length() * 0.01f - 1;

  std::vector<int8_t> state;
  constexpr uint32_t kNone = ~0u;
  std::vector<uint32_t> nearIndex, farIndex;
  for (const Vector4Df& light : lightPoints) {
    if (!std::isfinite(light.x) || !std::isfinite(light.y) || !std::isfinite(light.z) || !std::isfinite(light.w) ||
        light.xyz().length() == 0)
      continue;
    for (const Part& p : parts) {
      if (!model_->isPartVisible(p) || p.usedFaces().empty()) continue;
      const size_t n = p.usedFaces().size();
      // 1: lit, taken as it runs; -1: taken turned round (a face of an
      // open surface facing away); 0: casts nothing.
      state.assign(n, 0);
      for (size_t k = 0; k < n; ++k) {
        const Face& f = p.faces()[static_cast<size_t>(p.usedFaces()[k])];
        const float s = f.normal().dot(towardsLight(light, f.centroid()));
        if (s > 0)
          state[k] = 1;
        else if (s < 0 && !p.isClosed())
          state[k] = -1;
      }
      // Corners are shared through indices: each vertex of the part and its
      // far copy go into the array once.
      nearIndex.assign(p.vertices().size(), kNone);
      farIndex.assign(p.vertices().size(), kNone);
      auto corner = [&](int32_t id) {
        uint32_t& i = nearIndex[static_cast<size_t>(id)];
        if (i == kNone) {
          i = static_cast<uint32_t>(volumes_.size() / 3);
          pushCorner(volumes_, p.vertices()[static_cast<size_t>(id)].coords());
        }
        return i;
      };
      auto away = [&](int32_t id) {
        uint32_t& i = farIndex[static_cast<size_t>(id)];
        if (i == kNone) {
          const Vector3Df& v = p.vertices()[static_cast<size_t>(id)].coords();
          const Vector3Df d = towardsLight(light, v) * -1.0f;
          const float t = d.z < -1e-3f ? std::fmin(reach, (v.z - floor) / -d.z) : reach;
          i = static_cast<uint32_t>(volumes_.size() / 3);
          pushCorner(volumes_, v + d * t);
        }
        return i;
      };
      for (size_t k = 0; k < n; ++k) {
        if (!state[k]) continue;
        const Face& f = p.faces()[static_cast<size_t>(p.usedFaces()[k])];
        int32_t a = f.vertexID(0), b = f.vertexID(1), c = f.vertexID(2);
        if (state[k] < 0) std::swap(b, c);
        // Front cap on the face, back cap beyond the scene, facing away.
        indices_.insert(indices_.end(), {corner(a), corner(b), corner(c), away(c), away(b), away(a)});
        for (int e = 0; e < 3; ++e) {
          const Edge& edge = p.edges()[static_cast<size_t>(p.faceEdges(k)[static_cast<size_t>(e)])];
          const int32_t other = edge.f0 == static_cast<int32_t>(k) ? edge.f1 : edge.f0;
          const bool mine = runsForward(p, static_cast<int32_t>(k), edge) == (state[k] > 0);
          bool silhouette = other < 0 || state[static_cast<size_t>(other)] == 0;
          if (!silhouette) {
            const bool theirs = runsForward(p, other, edge) == (state[static_cast<size_t>(other)] > 0);
            silhouette = mine == theirs;  // both run it one way: a fold seen from the light
          }
          if (!silhouette) continue;
          const int32_t s0 = mine ? edge.v0 : edge.v1, s1 = mine ? edge.v1 : edge.v0;
          indices_.insert(indices_.end(), {corner(s0), away(s0), away(s1), corner(s0), away(s1), corner(s1)});
        }
      }
    }
  }
}

void ShadowHandler::countVolumes(bool stencilWrap, bool stencilTwoSide, bool zPass) const {
  const GLenum incr = stencilWrap ? GL_INCR_WRAP : GL_INCR;
  const GLenum decr = stencilWrap ? GL_DECR_WRAP : GL_DECR;
  const auto count = static_cast<GLsizei>(indices_.size());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, volumes_.data());
  StencilOpSeparate separate = nullptr;
  if (stencilTwoSide && stencilWrap)
    separate = reinterpret_cast<StencilOpSeparate>(QOpenGLContext::currentContext()->getProcAddress("glStencilOpSeparate"));
  if (separate) {
    glDisable(GL_CULL_FACE);
    if (zPass) {
      separate(GL_FRONT, GL_KEEP, GL_KEEP, incr);
      separate(GL_BACK, GL_KEEP, GL_KEEP, decr);
    } else {
      separate(GL_BACK, GL_KEEP, incr, GL_KEEP);
      separate(GL_FRONT, GL_KEEP, decr, GL_KEEP);
    }
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices_.data());
  } else {
    // Increments first: a saturating stencil never goes below 0 on the way.
    glEnable(GL_CULL_FACE);
    glCullFace(zPass ? GL_BACK : GL_FRONT);
    if (zPass)
      glStencilOp(GL_KEEP, GL_KEEP, incr);
    else
      glStencilOp(GL_KEEP, incr, GL_KEEP);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices_.data());
    glCullFace(zPass ? GL_FRONT : GL_BACK);
    if (zPass)
      glStencilOp(GL_KEEP, GL_KEEP, decr);
    else
      glStencilOp(GL_KEEP, decr, GL_KEEP);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices_.data());
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void ShadowHandler::draw(const std::vector<Vector4Df>& lightPoints, bool recompute, bool orthographic,
                         bool depthClamp, bool stencilWrap, bool stencilTwoSide, bool zPass) {
  if (!model_ || !hasCurrentContext()) return;
  if (recompute || rebuilds_ == 0 || !(builtFor_ == lightPoints)) buildVolumes(lightPoints);

  // The GL lights that stand for the light points: those whose direction
  // (in eye space) matches one of them. When none does, every light is
  // taken, and shadows keep the global ambient alone.
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  bool shadowing[8] = {};
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    if (!glIsEnabled(GL_LIGHT0 + static_cast<GLenum>(i))) continue;
    float pos[4];
    glGetLightfv(GL_LIGHT0 + static_cast<GLenum>(i), GL_POSITION, pos);
    const Vector3Df own = Vector3Df(pos[0], pos[1], pos[2]).normalized();
    for (const Vector4Df& l : lightPoints) {
      const Vector3Df eye(m[0] * l.x + m[4] * l.y + m[8] * l.z + m[12] * l.w,
                          m[1] * l.x + m[5] * l.y + m[9] * l.z + m[13] * l.w,
                          m[2] * l.x + m[6] * l.y + m[10] * l.z + m[14] * l.w);
      if ((pos[3] == 0) == (l.w == 0) && own.dot(eye.normalized()) > 0.999f) shadowing[i] = any = true;
    }
  }
  for (int i = 0; i < 8; ++i)
    if (!any && glIsEnabled(GL_LIGHT0 + static_cast<GLenum>(i))) shadowing[i] = true;

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  auto scene = [&] {
    model_->drawOpaqueParts();
    model_->groundPlane()->draw();
  };
  for (int i = 0; i < 8; ++i)
    if (shadowing[i]) glDisable(GL_LIGHT0 + static_cast<GLenum>(i));
  glClear(GL_STENCIL_BUFFER_BIT);
  scene();

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glDepthMask(GL_FALSE);
  glDepthFunc(GL_LESS);  // a front cap on its own face fails, as it must
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  if (depthClamp) glEnable(GL_DEPTH_CLAMP);
  countVolumes(stencilWrap, stencilTwoSide, zPass);
  glPopAttrib();

  for (int i = 0; i < 8; ++i)
    if (shadowing[i]) glEnable(GL_LIGHT0 + static_cast<GLenum>(i));
  glEnable(GL_STENCIL_TEST);
  glStencilFunc(GL_EQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glDepthFunc(GL_EQUAL);
  scene();
  glPopAttrib();

  model_->transparencyHandler()->draw(orthographic);

  if (debug && !volumes_.empty()) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glColor4f(1, 1, 0, 0.2f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, volumes_.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, indices_.data());
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopAttrib();
  }
}

void ShadowHandler::draw2DShadowDiagram(const LineWork& lineWork) const { lineWork.draw(true); }

}  // namespace LMX
