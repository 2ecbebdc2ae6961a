// The core library's small values: float vectors, colours and the model's
// bounding box. Lengths are in the host's drawing unit; nothing here
// allocates.
#pragma once

#include <cmath>

namespace LMX {

struct Vector2Df {
  float x = 0, y = 0;
  Vector2Df() = default;
  Vector2Df(float x_, float y_) : x(x_), y(y_) {}
  Vector2Df operator+(const Vector2Df& o) const { return {x + o.x, y + o.y}; }
  Vector2Df operator-(const Vector2Df& o) const { return {x - o.x, y - o.y}; }
  Vector2Df operator*(float f) const { return {x * f, y * f}; }
  float length2D() const { return std::sqrt(x * x + y * y); }
  bool operator==(const Vector2Df&) const = default;
};

struct Vector3Df {
  float x = 0, y = 0, z = 0;
  Vector3Df() = default;
  Vector3Df(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vector3Df operator+(const Vector3Df& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3Df operator-(const Vector3Df& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3Df operator*(float f) const { return {x * f, y * f, z * f}; }
  float length2D() const { return std::sqrt(x * x + y * y); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  float dot(const Vector3Df& o) const { return x * o.x + y * o.y + z * o.z; }
  Vector3Df cross(const Vector3Df& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  // The unit vector; the zero vector stays zero.
  Vector3Df normalized() const {
    const float l = length();
    return l > 0 ? Vector3Df(x / l, y / l, z / l) : Vector3Df();
  }
  bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
  bool operator==(const Vector3Df&) const = default;
};

struct Vector4Df {
  float x = 0, y = 0, z = 0, w = 0;
  Vector4Df() = default;
  Vector4Df(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  Vector4Df operator+(const Vector4Df& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  Vector4Df operator-(const Vector4Df& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  Vector4Df operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
  float length2D() const { return std::sqrt(x * x + y * y); }
  Vector3Df xyz() const { return {x, y, z}; }
  bool operator==(const Vector4Df&) const = default;
};

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  Color() = default;
  Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  float red() const { return r; }
  float green() const { return g; }
  float blue() const { return b; }
  float alpha() const { return a; }
  void setRGB(float r_, float g_, float b_) { r = r_, g = g_, b = b_; }
  void setAlpha(float a_) { a = a_; }
  Vector3Df rgb() const { return {r, g, b}; }
  // r, g, b, a in a row, as glMaterialfv and glLightfv take them.
  const float* data() const { return &r; }
  bool operator==(const Color&) const = default;
};

class BoundingBox {
 public:
  Vector3Df minExtent, maxExtent;

  void setMinExtent(const Vector3Df& v) { minExtent = v; }
  void setMaxExtent(const Vector3Df& v) { maxExtent = v; }
  // Half the box's sides: the centre as an offset from minExtent.
  Vector3Df center() const { return (maxExtent - minExtent) * 0.5f; }
  float dimX() const { return maxExtent.x - minExtent.x; }
  float dimY() const { return maxExtent.y - minExtent.y; }
  float dimZ() const { return maxExtent.z - minExtent.z; }
  float maxDim() const { return std::fmax(dimX(), std::fmax(dimY(), dimZ())); }
  // Its twelve edges as lines in the current colour.
  void draw() const;
};

}  // namespace LMX
