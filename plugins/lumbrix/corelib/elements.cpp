// Drawing of the small elements: bounding box, line works, materials,
// lights and the ground plane, in fixed-function OpenGL.
#include "lumbrix/corelib/elements.h"

#include <GL/gl.h>

#include "lumbrix/corelib/model.h"

namespace LMX {

void BoundingBox::draw() const {
  if (!hasCurrentContext()) return;
  const Vector3Df& a = minExtent;
  const Vector3Df& b = maxExtent;
  const float c[8][3] = {{a.x, a.y, a.z}, {b.x, a.y, a.z}, {b.x, b.y, a.z}, {a.x, b.y, a.z},
                         {a.x, a.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, b.z}};
  static const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                   {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  glPushAttrib(GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  for (const auto& e : edges) {
    glVertex3fv(c[e[0]]);
    glVertex3fv(c[e[1]]);
  }
  glEnd();
  glPopAttrib();
}

bool LineWork::getVerticesOfLine(int32_t lineID, Vertex& a, Vertex& b) const {
  if (lineID < 0 || static_cast<size_t>(lineID) >= lines_.size()) return false;
  const Line& l = lines_[static_cast<size_t>(lineID)];
  const auto n = static_cast<int32_t>(vertices_.size());
  if (l.vertexID(0) < 0 || l.vertexID(0) >= n || l.vertexID(1) < 0 || l.vertexID(1) >= n) return false;
  a = vertices_[static_cast<size_t>(l.vertexID(0))];
  b = vertices_[static_cast<size_t>(l.vertexID(1))];
  return true;
}

void LineWork::draw(bool useCurrentColor) const {
  if (lines_.empty() || !hasCurrentContext()) return;
  glPushAttrib(GL_ENABLE_BIT | GL_LINE_BIT | GL_CURRENT_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glLineWidth(weight_ > 0 ? weight_ : 1.0f);
  if (!useCurrentColor) glColor4fv(color_.data());
  glBegin(GL_LINES);
  const auto n = static_cast<int32_t>(vertices_.size());
  for (const Line& l : lines_) {
    const int32_t i = l.vertexID(0), j = l.vertexID(1);
    if (i < 0 || i >= n || j < 0 || j >= n) continue;
    const Vector3Df& a = vertices_[static_cast<size_t>(i)].coords();
    const Vector3Df& b = vertices_[static_cast<size_t>(j)].coords();
    if (!a.isFinite() || !b.isFinite()) continue;
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
  }
  glEnd();
  glPopAttrib();
}

void Material::apply() const {
  static const float black[4] = {0, 0, 0, 1};
  const bool textured = useTexture_ && textureName_ != 0;
  if (textured && !mixTexture_) {
    // The texture shows its own colours under the light.
    const float white[4] = {1, 1, 1, diffuse().a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  } else {
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient().data());
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse().data());
  }
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular().data());
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess_ < 0 ? 0 : (shininess_ > 128 ? 128 : shininess_));
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, selfLit_ ? diffuse().data() : black);
  if (bothFaces_) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
  }
  if (textured) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName_);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (reflection_) {
      glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
      glEnable(GL_TEXTURE_GEN_S);
      glEnable(GL_TEXTURE_GEN_T);
    } else {
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
    }
    if (textureMask_) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.5f);
    } else {
      glDisable(GL_ALPHA_TEST);
    }
  } else {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
  }
}

void Light::apply(int index) const {
  if (index < 0 || index > 7 || !hasCurrentContext()) return;
  const GLenum light = GL_LIGHT0 + static_cast<GLenum>(index);
  glLightfv(light, GL_AMBIENT, ambient().data());
  glLightfv(light, GL_DIFFUSE, diffuse().data());
  glLightfv(light, GL_SPECULAR, specular().data());
  const float p[4] = {position_.x, position_.y, position_.z, position_.w};
  glLightfv(light, GL_POSITION, p);
  if (on_)
    glEnable(light);
  else
    glDisable(light);
}

void GroundPlane::draw() const {
  if (!visible_ || !(side_ > 0) || !center_.isFinite() || !hasCurrentContext()) return;
  const float h = side_ / 2;
  const float x0 = center_.x - h, x1 = center_.x + h, y0 = center_.y - h, y1 = center_.y + h, z = center_.z;
  // Texture repeats per metre of ground at scale 1 (drawing units are 1/32 inch).
  const double scale = material_.textureScale() > 0 ? material_.textureScale() : 1.0;
  const auto t = static_cast<float>(side_ * 0.00079375 / scale);
  glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_POLYGON_BIT);
  material_.apply();
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glTexCoord2f(0, 0);
  glVertex3f(x0, y0, z);
  glTexCoord2f(t, 0);
  glVertex3f(x1, y0, z);
  glTexCoord2f(t, t);
  glVertex3f(x1, y1, z);
  glTexCoord2f(0, t);
  glVertex3f(x0, y1, z);
  glEnd();
  glPopAttrib();
}

}  // namespace LMX
