// Part topology, normals and drawing. The arrays handed to glDrawArrays hold
// three corners per kept face and are filled once, on the first draw after
// the mesh or the smoothing changed, so a frame allocates nothing.
#include "lumbrix/corelib/part.h"

#include <GL/gl.h>

#include <algorithm>

#include "lumbrix/corelib/model.h"

namespace LMX {

void Part::setVertices(const std::vector<Vertex>& v) {
  vertices_ = v;
  arraysValid_ = false;
}

void Part::setFaces(const std::vector<Face>& f) {
  faces_ = f;
  used_.clear();
  faceEdges_.clear();
  edges_.clear();
  arraysValid_ = false;
}

void Part::setSmoothingOn(bool on) {
  if (smoothing_ != on) arraysValid_ = false;
  smoothing_ = on;
}

void Part::initializeTopology() {
  used_.clear();
  faceEdges_.clear();
  edges_.clear();
  arraysValid_ = false;
  const auto n = static_cast<int64_t>(vertices_.size());
  used_.reserve(faces_.size());
  for (size_t i = 0; i < faces_.size(); ++i) {
    const Face& f = faces_[i];
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      const int32_t v = f.vertexID(k);
      ok = v >= 0 && v < n && vertices_[static_cast<size_t>(v)].coords().isFinite();
    }
    ok = ok && f.vertexID(0) != f.vertexID(1) && f.vertexID(1) != f.vertexID(2) && f.vertexID(0) != f.vertexID(2);
    if (ok) used_.push_back(static_cast<int32_t>(i));
  }
  // An edge takes its second face whatever the direction that face runs it;
  // a third face of the same two vertices starts an edge of its own, which
  // the next face of those vertices joins. The open edges are found by
  // their lower vertex: each vertex has a slot per side of a used face that
  // starts there, sized by one counting pass, so nothing grows while the
  // faces are walked.
  const size_t sides = used_.size() * 3;
  faceEdges_.resize(used_.size());
  // Built in a list kept from part to part, then copied at its final size.
  static thread_local std::vector<Edge> made;
  made.clear();
  made.reserve(sides);
  struct Open {
    int32_t upper;
    int32_t edge;
  };
  static thread_local std::vector<uint32_t> first, filled;
  static thread_local std::vector<Open> slots;
  first.assign(static_cast<size_t>(n) + 1, 0);
  filled.assign(static_cast<size_t>(n), 0);
  slots.resize(sides);
  auto lowerOf = [&](const Face& f, int e) { return std::min(f.vertexID(e), f.vertexID((e + 1) % 3)); };
  for (int32_t i : used_)
    for (int e = 0; e < 3; ++e) ++first[static_cast<size_t>(lowerOf(faces_[static_cast<size_t>(i)], e)) + 1];
  for (size_t v = 0; v < static_cast<size_t>(n); ++v) first[v + 1] += first[v];
  for (size_t k = 0; k < used_.size(); ++k) {
    const Face& f = faces_[static_cast<size_t>(used_[k])];
    for (int e = 0; e < 3; ++e) {
      const int32_t a = f.vertexID(e), b = f.vertexID((e + 1) % 3);
      const auto lower = static_cast<size_t>(std::min(a, b));
      const int32_t upper = std::max(a, b);
      Open* begin = slots.data() + first[lower];
      Open* end = begin + filled[lower];
      Open* at = std::find_if(begin, end, [upper](const Open& o) { return o.upper == upper; });
      if (at != end && made[static_cast<size_t>(at->edge)].f1 < 0) {
        made[static_cast<size_t>(at->edge)].f1 = static_cast<int32_t>(k);
        faceEdges_[k][static_cast<size_t>(e)] = at->edge;
        continue;
      }
      const auto id = static_cast<int32_t>(made.size());
      made.push_back({a, b, static_cast<int32_t>(k), -1});
      if (at == end) {
        *end = {upper, id};
        ++filled[lower];
      } else {
        at->edge = id;
      }
      faceEdges_[k][static_cast<size_t>(e)] = id;
    }
  }
  edges_.assign(made.begin(), made.end());
  closed_ = !edges_.empty();
  for (const Edge& e : edges_)
    if (e.f1 < 0) closed_ = false;
}

void Part::updateFaceNormals() {
  for (int32_t i : used_) {
    Face& f = faces_[static_cast<size_t>(i)];
    const Vector3Df& a = vertices_[static_cast<size_t>(f.vertexID(0))].coords();
    const Vector3Df& b = vertices_[static_cast<size_t>(f.vertexID(1))].coords();
    const Vector3Df& c = vertices_[static_cast<size_t>(f.vertexID(2))].coords();
    f.normal_ = (b - a).cross(c - a).normalized();
  }
  arraysValid_ = false;
}

void Part::updateVertexNormals() {
  std::vector<Vector3Df> sum(vertices_.size());
  for (int32_t i : used_) {
    const Face& f = faces_[static_cast<size_t>(i)];
    const Vector3Df& a = vertices_[static_cast<size_t>(f.vertexID(0))].coords();
    const Vector3Df& b = vertices_[static_cast<size_t>(f.vertexID(1))].coords();
    const Vector3Df& c = vertices_[static_cast<size_t>(f.vertexID(2))].coords();
    const Vector3Df n = (b - a).cross(c - a);  // weighted by the face's area
    for (int k = 0; k < 3; ++k) sum[static_cast<size_t>(f.vertexID(k))] = sum[static_cast<size_t>(f.vertexID(k))] + n;
  }
  for (size_t v = 0; v < vertices_.size(); ++v) vertices_[v].setNormal(sum[v].normalized());
  arraysValid_ = false;
}

void Part::updateFaceCentroids() {
  Vector3Df total;
  for (int32_t i : used_) {
    Face& f = faces_[static_cast<size_t>(i)];
    f.centroid_ = (vertices_[static_cast<size_t>(f.vertexID(0))].coords() +
                   vertices_[static_cast<size_t>(f.vertexID(1))].coords() +
                   vertices_[static_cast<size_t>(f.vertexID(2))].coords()) *
                  (1.0f / 3);
    total = total + f.centroid_;
  }
  centroid_ = used_.empty() ? Vector3Df() : total * (1.0f / static_cast<float>(used_.size()));
}

void Part::updateEqOfPlanes() {
  for (int32_t i : used_) {
    Face& f = faces_[static_cast<size_t>(i)];
    const Vector3Df& a = vertices_[static_cast<size_t>(f.vertexID(0))].coords();
    f.plane_ = Vector4Df(f.normal_.x, f.normal_.y, f.normal_.z, -f.normal_.dot(a));
  }
}

void Part::buildArrays() const {
  const size_t n = used_.size();
  positions_.resize(n * 9);
  normals_.resize(n * 9);
  texCoords_.resize(n * 6);
  edgeLines_.clear();
  for (size_t k = 0; k < n; ++k) {
    const Face& f = faces_[static_cast<size_t>(used_[k])];
    for (int c = 0; c < 3; ++c) {
      const Vertex& v = vertices_[static_cast<size_t>(f.vertexID(c))];
      const Vector3Df& nv = smoothing_ ? v.normal() : f.normal();
      float* p = &positions_[k * 9 + static_cast<size_t>(c) * 3];
      float* q = &normals_[k * 9 + static_cast<size_t>(c) * 3];
      p[0] = v.coords().x, p[1] = v.coords().y, p[2] = v.coords().z;
      q[0] = nv.x, q[1] = nv.y, q[2] = nv.z;
      texCoords_[k * 6 + static_cast<size_t>(c) * 2] = f.texCoord(c).x;
      texCoords_[k * 6 + static_cast<size_t>(c) * 2 + 1] = f.texCoord(c).y;
      if (f.edgeVisible(c)) {
        const Vector3Df& a = v.coords();
        const Vector3Df& b = vertices_[static_cast<size_t>(f.vertexID((c + 1) % 3))].coords();
        edgeLines_.insert(edgeLines_.end(), {a.x, a.y, a.z, b.x, b.y, b.z});
      }
    }
  }
  arraysValid_ = true;
}

void Part::draw(const Material* material) const {
  if (used_.empty() || !hasCurrentContext()) return;
  if (!arraysValid_) buildArrays();
  const auto count = static_cast<GLsizei>(used_.size() * 3);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions_.data());
  if (renderOptions_ == Wireframe) {
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    const Color c = material ? material->diffuse() : Color(1, 1, 1, 1);
    glColor4fv(c.data());
    glLineWidth(edgeWidth_ > 0 ? edgeWidth_ : 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDrawArrays(GL_TRIANGLES, 0, count);
    glPopAttrib();
    glDisableClientState(GL_VERTEX_ARRAY);
    return;
  }
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
  if (material) material->apply();
  const bool textured = material && material->useTexture() && material->glTextureName() != 0;
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, 0, normals_.data());
  if (textured) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords_.data());
  }
  if (renderOptions_ == ShadedWithEdges) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1, 1);
  }
  glDrawArrays(GL_TRIANGLES, 0, count);
  if (textured) glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glPopAttrib();
  if (renderOptions_ == ShadedWithEdges && !edgeLines_.empty()) {
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_LINE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glColor4fv(edgeColor_.data());
    glLineWidth(edgeWidth_ > 0 ? edgeWidth_ : 1.0f);
    glVertexPointer(3, GL_FLOAT, 0, edgeLines_.data());
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(edgeLines_.size() / 3));
    glPopAttrib();
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part::drawGeometry() const {
  if (used_.empty() || !hasCurrentContext()) return;
  if (!arraysValid_) buildArrays();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions_.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(used_.size() * 3));
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part::drawNormals(bool atVertices, float length) const {
  if (used_.empty() || !hasCurrentContext() || !(drawPositive_ || drawNegative_)) return;
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  auto one = [&](const Vector3Df& at, const Vector3Df& n) {
    if (drawPositive_) {
      glColor3f(0, 1, 0);
      glVertex3f(at.x, at.y, at.z);
      glVertex3f(at.x + n.x * length, at.y + n.y * length, at.z + n.z * length);
    }
    if (drawNegative_) {
      glColor3f(1, 0, 0);
      glVertex3f(at.x, at.y, at.z);
      glVertex3f(at.x - n.x * length, at.y - n.y * length, at.z - n.z * length);
    }
  };
  if (atVertices) {
    std::vector<uint8_t> seen(vertices_.size(), 0);
    for (int32_t i : used_)
      for (int k = 0; k < 3; ++k) {
        const auto v = static_cast<size_t>(faces_[static_cast<size_t>(i)].vertexID(k));
        if (seen[v]) continue;
        seen[v] = 1;
        one(vertices_[v].coords(), vertices_[v].normal());
      }
  } else {
    for (int32_t i : used_) one(faces_[static_cast<size_t>(i)].centroid(), faces_[static_cast<size_t>(i)].normal());
  }
  glEnd();
  glPopAttrib();
}

void Part::drawFaceNormals(float length) const {
  if (drawFaceNormals_) drawNormals(false, length);
}

void Part::drawVertexNormals(float length) const {
  if (drawVertexNormals_) drawNormals(true, length);
}

void Part::drawFaceWindings() const {
  if (used_.empty() || !hasCurrentContext()) return;
  if (!arraysValid_) buildArrays();
  glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions_.data());
  const auto count = static_cast<GLsizei>(used_.size() * 3);
  glCullFace(GL_BACK);
  glColor3f(0, 0, 1);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glCullFace(GL_FRONT);
  glColor3f(1, 0, 0);
  glDrawArrays(GL_TRIANGLES, 0, count);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopAttrib();
}

}  // namespace LMX
