// The scene player's OpenGL 1.x drawing: batches per material, normals
// smoothed within an object, fixed-function lights and materials.
#include "o2c/player/scene_render.h"

#include <QtCore/QByteArray>
#include <QtOpenGL/QOpenGLFunctions_2_1>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace krvn {

namespace {

constexpr double kPlayerPi = 3.14159265358979323846;

using Vec3 = std::array<double, 3>;

Vec3 Sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 Unit(const Vec3& a) {
  const double l = std::sqrt(Dot(a, a));
  return l > 0 ? Vec3{a[0] / l, a[1] / l, a[2] / l} : Vec3{0, 0, 1};
}

// Row vector times matrix, row by row.
Vec3 XformPoint(const std::array<float, 16>& m, double x, double y, double z) {
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}

std::array<float, 16> MatMul(const std::array<float, 16>& a, const std::array<float, 16>& b) {
  std::array<float, 16> r{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<size_t>(i * 4 + k)] * b[static_cast<size_t>(k * 4 + j)];
      r[static_cast<size_t>(i * 4 + j)] = s;
    }
  return r;
}

struct CornerKey {
  int64_t x, y, z;
  bool operator==(const CornerKey&) const = default;
};
struct CornerKeyHash {
  size_t operator()(const CornerKey& k) const {
    return static_cast<size_t>(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
  }
};
CornerKey KeyOf(const Vec3& p) {
  return {std::llround(p[0] * 1e5), std::llround(p[1] * 1e5), std::llround(p[2] * 1e5)};
}

// What a corner knows of its fan: the polygon, the far ends of its two
// edges and whether each edge is soft.
struct FanEntry {
  uint32_t polygon;
  uint32_t corner;
  CornerKey prev, next;
  bool softPrev, softNext;
};

void SetColour(float* out, const float* rgb, float factor, float alpha) {
  out[0] = rgb[0] * factor;
  out[1] = rgb[1] * factor;
  out[2] = rgb[2] * factor;
  out[3] = alpha;
}

}  // namespace

void AppendToDrawData(PlayerDrawData& data, const SceneObject& object, const std::array<float, 16>& extra,
                      int32_t materialBase) {
  // An object put together in memory by hand is checked as the reader checks
  // a file: a polygon outside its points draws nothing of the object.
  const size_t np = object.points.size();
  if (object.hard.size() != np) return;
  for (const ScenePolygon& p : object.polygons)
    if (p.count < kScenePolygonMin || static_cast<size_t>(p.first) + p.count > np) return;
  const std::array<float, 16> m = MatMul(object.matrix, extra);
  std::vector<Vec3> world(np);
  for (size_t k = 0; k < np; ++k) {
    const ScenePoint p = object.points[k];
    world[k] = XformPoint(m, p.x, p.y, p.z);
  }
  // Face normals (Newell), in the object's frame turned like its points.
  std::vector<Vec3> faceNormal(object.polygons.size());
  for (size_t i = 0; i < object.polygons.size(); ++i) {
    const ScenePolygon poly = object.polygons[i];
    Vec3 n{0, 0, 0};
    for (uint32_t k = 0; k < poly.count; ++k) {
      const Vec3& a = world[poly.first + k];
      const Vec3& b = world[poly.first + (k + 1) % poly.count];
      n[0] += (a[1] - b[1]) * (a[2] + b[2]);
      n[1] += (a[2] - b[2]) * (a[0] + b[0]);
      n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    faceNormal[i] = Unit(n);
  }
  // Corner normals: the faces around a corner reached across soft edges
  // whose normals lie within the smoothing angle of this face's.
  std::vector<Vec3> cornerNormal(np);
  const double cosLimit = std::cos(std::clamp(static_cast<double>(object.smoothing), 0.0, 180.0) * kPlayerPi / 180.0);
  const bool smoothing = object.smoothing > 0;
  std::unordered_map<CornerKey, std::vector<FanEntry>, CornerKeyHash> fans;
  if (smoothing) {
    for (uint32_t i = 0; i < object.polygons.size(); ++i) {
      const ScenePolygon poly = object.polygons[i];
      for (uint32_t k = 0; k < poly.count; ++k) {
        const uint32_t prev = poly.first + (k + poly.count - 1) % poly.count;
        const uint32_t here = poly.first + k;
        const uint32_t next = poly.first + (k + 1) % poly.count;
        fans[KeyOf(world[here])].push_back(
            FanEntry{i, here, KeyOf(world[prev]), KeyOf(world[next]), object.hard[prev] == 0, object.hard[here] == 0});
      }
    }
  }
  for (uint32_t i = 0; i < object.polygons.size(); ++i) {
    const ScenePolygon poly = object.polygons[i];
    for (uint32_t k = 0; k < poly.count; ++k) {
      const uint32_t here = poly.first + k;
      if (!smoothing) {
        cornerNormal[here] = faceNormal[i];
        continue;
      }
      const std::vector<FanEntry>& fan = fans[KeyOf(world[here])];
      std::vector<uint8_t> reached(fan.size(), 0);
      std::vector<size_t> queue;
      for (size_t e = 0; e < fan.size(); ++e)
        if (fan[e].corner == here) {
          reached[e] = 1;
          queue.push_back(e);
        }
      Vec3 sum{0, 0, 0};
      for (size_t q = 0; q < queue.size(); ++q) {
        const FanEntry a = fan[queue[q]];
        const Vec3& na = faceNormal[a.polygon];
        sum = {sum[0] + na[0], sum[1] + na[1], sum[2] + na[2]};
        for (size_t e = 0; e < fan.size(); ++e) {
          if (reached[e]) continue;
          const FanEntry b = fan[e];
          const bool joined = (a.softNext && ((b.softPrev && b.prev == a.next) || (b.softNext && b.next == a.next))) ||
                              (a.softPrev && ((b.softPrev && b.prev == a.prev) || (b.softNext && b.next == a.prev)));
          if (joined && Dot(faceNormal[b.polygon], faceNormal[i]) >= cosLimit - 1e-9) {
            reached[e] = 1;
            queue.push_back(e);
          }
        }
      }
      cornerNormal[here] = Unit(sum);
    }
  }
  for (uint32_t i = 0; i < object.polygons.size(); ++i) {
    const ScenePolygon poly = object.polygons[i];
    const auto mi = static_cast<size_t>(materialBase + poly.material);
    if (mi >= data.batches.size()) continue;
    PlayerMaterialBatch& batch = data.batches[mi];
    auto corner = [&](uint32_t at) {
      const Vec3& p = world[at];
      const Vec3& n = cornerNormal[at];
      batch.positions.insert(batch.positions.end(),
                             {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
      batch.normals.insert(batch.normals.end(),
                           {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])});
      const ScenePoint sp = object.points[at];
      batch.uv.insert(batch.uv.end(), {sp.u, sp.v});
    };
    for (uint32_t k = 1; k + 1 < poly.count; ++k) {
      corner(poly.first);
      corner(poly.first + k);
      corner(poly.first + k + 1);
      ++data.triangles;
    }
    for (uint32_t k = 0; k < poly.count; ++k) {
      const Vec3& a = world[poly.first + k];
      const Vec3& b = world[poly.first + (k + 1) % poly.count];
      const float seg[6] = {static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]),
                            static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])};
      data.allEdges.insert(data.allEdges.end(), seg, seg + 6);
      if (object.hard[poly.first + k]) data.hardEdges.insert(data.hardEdges.end(), seg, seg + 6);
    }
  }
}

void FinishDrawData(PlayerDrawData& data) {
  Vec3 lo{1e30, 1e30, 1e30}, hi{-1e30, -1e30, -1e30};
  bool any = false;
  for (const PlayerMaterialBatch& b : data.batches)
    for (size_t k = 0; k + 2 < b.positions.size(); k += 3) {
      any = true;
      for (size_t c = 0; c < 3; ++c) {
        lo[c] = std::min(lo[c], static_cast<double>(b.positions[k + c]));
        hi[c] = std::max(hi[c], static_cast<double>(b.positions[k + c]));
      }
    }
  if (!any) {
    data.centre = {0, 0, 0};
    data.radius = 1;
    return;
  }
  data.centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
  data.radius = std::max(1e-3, std::sqrt(Dot(Sub(hi, lo), Sub(hi, lo))) / 2);
}

QImage PlayerLoadTexture(const SceneTexture& texture) {
  QImage image;
  if (!texture.bytes.empty())
    image.loadFromData(texture.bytes.data(), static_cast<int>(std::min<size_t>(texture.bytes.size(), INT32_MAX)));
  if (image.isNull()) image.load(QString::fromLocal8Bit(texture.path.c_str()));
  return image;
}

// Six bits of the id per colour part, in the middle of each step of four,
// so that a part read back one off still gives the same id.
int32_t PlayerIdOfPixel(uint8_t r, uint8_t g, uint8_t b) {
  const int32_t id = (r >> 2) | ((g >> 2) << 6) | ((b >> 2) << 12);
  return id - 1;
}

namespace {
void PlayerIdColour(uint32_t id, uint8_t rgb[3]) {
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<uint8_t>((((id >> (6 * k)) & 0x3F) << 2) | 2);
}
}  // namespace

// ---- camera ---------------------------------------------------------------------------

namespace {

struct Frustum {
  double left, right, bottom, top, nearZ, farZ;
  Vec3 right3, up3, back3;  // the view's axes
  double dist;
};

Frustum MakeFrustum(const PlayerCamera& c, int32_t width, int32_t height, double radius, const Vec3& centre,
                    double jitterX, double jitterY) {
  Frustum f{};
  Vec3 d = Sub(c.focal, c.eye);
  f.dist = std::sqrt(Dot(d, d));
  if (f.dist <= 0) f.dist = 1;
  f.back3 = Unit(Sub(c.eye, c.focal));
  Vec3 up{0, 0, 1};
  if (std::fabs(f.back3[2]) > 0.999999) up = {0, 1, 0};
  f.right3 = Unit(Cross(up, f.back3));
  f.up3 = Cross(f.back3, f.right3);
  const double aspect = static_cast<double>(std::max(1, width)) / std::max(1, height);
  const double zoom = c.zoom > 0 ? c.zoom : 1;
  const double halfH = f.dist * c.tanHalf / zoom;  // at the focal point
  const double halfW = halfH * aspect;
  // Depth from the scene's sphere as seen from the eye.
  const double toCentre = Dot(Sub(centre, c.eye), Vec3{-f.back3[0], -f.back3[1], -f.back3[2]});
  f.farZ = std::max(toCentre + 2 * radius, f.dist) * 1.01 + 1e-3;
  f.nearZ = c.parallel ? -f.farZ : std::max(f.farZ * 1e-4, toCentre - 2 * radius);
  const double pixel = 2 * halfW / std::max(1, width);
  const double l = -halfW - c.panX + jitterX * pixel, r = halfW - c.panX + jitterX * pixel;
  const double b = -halfH - c.panY + jitterY * pixel, t = halfH - c.panY + jitterY * pixel;
  const double scale = c.parallel ? 1 : f.nearZ / f.dist;
  f.left = l * scale;
  f.right = r * scale;
  f.bottom = b * scale;
  f.top = t * scale;
  return f;
}

}  // namespace

bool PlayerProject(const PlayerCamera& camera, int32_t width, int32_t height, const std::array<double, 3>& p,
                   double& x, double& y) {
  const Frustum f = MakeFrustum(camera, width, height, 1, camera.focal, 0, 0);
  const Vec3 rel = Sub(p, camera.eye);
  const double depth = -Dot(rel, f.back3);
  if (!camera.parallel && depth <= 0) return false;
  double vx = Dot(rel, f.right3), vy = Dot(rel, f.up3);
  if (!camera.parallel) {
    vx = vx * f.dist / depth;
    vy = vy * f.dist / depth;
  }
  const double scale = camera.parallel ? 1 : f.dist / f.nearZ;
  const double l = f.left * scale, r = f.right * scale, b = f.bottom * scale, t = f.top * scale;
  x = (vx - l) / (r - l) * width;
  y = (t - vy) / (t - b) * height;
  return true;
}

// ---- renderer -------------------------------------------------------------------------

struct PlayerRenderer::Impl {
  std::vector<GLuint> textures;  // per scene texture, 0 = none
  std::vector<GLuint> masked;    // the same with black transparent
  uint64_t generation = ~0ull;
  const void* owner = nullptr;
  GLuint backTexture = 0;
  qint64 backKey = 0;

  void Free(QOpenGLFunctions_2_1* gl) {
    for (GLuint t : textures)
      if (t) gl->glDeleteTextures(1, &t);
    for (GLuint t : masked)
      if (t) gl->glDeleteTextures(1, &t);
    textures.clear();
    masked.clear();
    if (backTexture) gl->glDeleteTextures(1, &backTexture);
    backTexture = 0;
    backKey = 0;
  }

  static GLuint Upload(QOpenGLFunctions_2_1* gl, const QImage& source, bool mask, bool repeat) {
    QImage image = source.convertToFormat(QImage::Format_RGBA8888).mirrored(false, true);
    if (mask) {
      for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
          if (row[4 * x] == 0 && row[4 * x + 1] == 0 && row[4 * x + 2] == 0) row[4 * x + 3] = 0;
      }
    }
    GLint limit = 0;
    gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
    if (limit > 0 && (image.width() > limit || image.height() > limit))
      image = image.scaled(std::min(image.width(), limit), std::min(image.height(), limit));
    GLuint id = 0;
    gl->glGenTextures(1, &id);
    gl->glBindTexture(GL_TEXTURE_2D, id);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image.constBits());
    return id;
  }

  void Prepare(QOpenGLFunctions_2_1* gl, const PlayerDrawData& data) {
    if (generation == data.generation && owner == &data) return;
    Free(gl);
    generation = data.generation;
    owner = &data;
    textures.assign(data.textures.size(), 0);
    masked.assign(data.textures.size(), 0);
    for (size_t k = 0; k < data.textures.size(); ++k) {
      const QImage image = PlayerLoadTexture(data.textures[k]);
      // A texture that cannot be read leaves its materials untextured.
      if (image.isNull()) continue;
      textures[k] = Upload(gl, image, false, true);
      masked[k] = Upload(gl, image, true, true);
    }
  }
};

PlayerRenderer::PlayerRenderer() : d_(std::make_unique<Impl>()) {}
PlayerRenderer::~PlayerRenderer() = default;

void PlayerRenderer::Release(QOpenGLFunctions_2_1* gl) {
  if (gl) d_->Free(gl);
  d_->generation = ~0ull;
}

void PlayerRenderer::Render(QOpenGLFunctions_2_1* gl, int32_t width, int32_t height, const PlayerDrawData& data,
                            const PlayerCamera& camera, const PlayerRenderOptions& o) {
  d_->Prepare(gl, data);
  gl->glViewport(0, 0, width, height);
  const float bg[3] = {static_cast<float>(o.background & 0xFF) / 255.0f,
                       static_cast<float>((o.background >> 8) & 0xFF) / 255.0f,
                       static_cast<float>((o.background >> 16) & 0xFF) / 255.0f};
  if (o.idPass)
    gl->glClearColor(0, 0, 0, 1);
  else
    gl->glClearColor(bg[0], bg[1], bg[2], 1);
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (o.multisample && !o.idPass)
    gl->glEnable(GL_MULTISAMPLE);
  else
    gl->glDisable(GL_MULTISAMPLE);
  gl->glDisable(GL_LIGHTING);
  gl->glDisable(GL_BLEND);
  gl->glDisable(GL_ALPHA_TEST);
  gl->glDisable(GL_CULL_FACE);

  // The background picture, stretched once or tiled from its offsets.
  if (!o.idPass && o.backPicMode != 0 && o.backPicture && !o.backPicture->isNull()) {
    if (d_->backKey != o.backPicture->cacheKey() || !d_->backTexture) {
      if (d_->backTexture) gl->glDeleteTextures(1, &d_->backTexture);
      d_->backTexture = Impl::Upload(gl, *o.backPicture, false, true);
      d_->backKey = o.backPicture->cacheKey();
    }
    gl->glDisable(GL_DEPTH_TEST);
    gl->glMatrixMode(GL_PROJECTION);
    gl->glLoadIdentity();
    gl->glOrtho(0, width, 0, height, -1, 1);
    gl->glMatrixMode(GL_MODELVIEW);
    gl->glLoadIdentity();
    gl->glEnable(GL_TEXTURE_2D);
    gl->glBindTexture(GL_TEXTURE_2D, d_->backTexture);
    gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    double u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (o.backPicMode == 2) {
      const double iw = std::max(1, o.backPicture->width()), ih = std::max(1, o.backPicture->height());
      u0 = -o.backPicOffsetX / iw;
      u1 = u0 + width / iw;
      v1 = 1 + o.backPicOffsetY / ih;
      v0 = v1 - height / ih;
    }
    gl->glBegin(GL_QUADS);
    gl->glTexCoord2d(u0, v0);
    gl->glVertex2i(0, 0);
    gl->glTexCoord2d(u1, v0);
    gl->glVertex2i(width, 0);
    gl->glTexCoord2d(u1, v1);
    gl->glVertex2i(width, height);
    gl->glTexCoord2d(u0, v1);
    gl->glVertex2i(0, height);
    gl->glEnd();
    gl->glDisable(GL_TEXTURE_2D);
  }

  const Frustum f = MakeFrustum(camera, width, height, data.radius, data.centre, o.jitterX, o.jitterY);
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  if (camera.parallel)
    gl->glOrtho(f.left, f.right, f.bottom, f.top, f.nearZ, f.farZ);
  else
    gl->glFrustum(f.left, f.right, f.bottom, f.top, f.nearZ, f.farZ);
  gl->glMatrixMode(GL_MODELVIEW);
  const Vec3& e = camera.eye;
  const double view[16] = {f.right3[0], f.up3[0], f.back3[0], 0, f.right3[1], f.up3[1], f.back3[1], 0,
                           f.right3[2], f.up3[2], f.back3[2], 0, -Dot(f.right3, e), -Dot(f.up3, e), -Dot(f.back3, e), 1};
  gl->glLoadMatrixd(view);
  gl->glEnable(GL_DEPTH_TEST);
  gl->glDepthFunc(GL_LEQUAL);

  const int32_t mode = o.displayMode;
  const bool wire = mode == 0 || mode == 16;
  const bool hidden = mode == 5 || mode == 23;
  const bool flat = mode == 1;
  const bool lum = (bg[0] * 0.3f + bg[1] * 0.59f + bg[2] * 0.11f) < 0.5f;
  const float lineColour = lum ? 1.0f : 0.0f;

  // Lights: the sun from the south-east at 45 degrees, three weaker lights
  // from the other quarters, then the lamps nearest the focal point.
  if (!o.idPass && !wire && !hidden) {
    const float global[4] = {0.25f, 0.25f, 0.25f, 1};
    gl->glLightModelfv(GL_LIGHT_MODEL_AMBIENT, global);
    gl->glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    const double s = std::sqrt(0.5);
    const float dirs[4][4] = {{static_cast<float>(s * s), static_cast<float>(-s * s), static_cast<float>(s), 0},
                              {static_cast<float>(s * s), static_cast<float>(s * s), static_cast<float>(s), 0},
                              {static_cast<float>(-s * s), static_cast<float>(s * s), static_cast<float>(s), 0},
                              {static_cast<float>(-s * s), static_cast<float>(-s * s), static_cast<float>(s), 0}};
    for (int k = 0; k < 8; ++k) gl->glDisable(static_cast<GLenum>(GL_LIGHT0 + k));
    for (int k = 0; k < 4; ++k) {
      if (!(o.lights & (1 << k))) continue;
      const float v = k == 0 ? 0.9f : 0.3f;
      const float colour[4] = {v, v, v, 1};
      const float none[4] = {0, 0, 0, 1};
      const auto light = static_cast<GLenum>(GL_LIGHT0 + k);
      gl->glLightfv(light, GL_POSITION, dirs[k]);
      gl->glLightfv(light, GL_DIFFUSE, colour);
      gl->glLightfv(light, GL_SPECULAR, k == 0 ? colour : none);
      gl->glLightfv(light, GL_AMBIENT, none);
      gl->glEnable(light);
    }
    if (o.lights & 16) {
      std::vector<SceneLamp> lamps = data.lamps;
      auto distance2 = [&](const SceneLamp& l) {
        const Vec3 d{l.position[0] - camera.focal[0], l.position[1] - camera.focal[1], l.position[2] - camera.focal[2]};
        return Dot(d, d);
      };
      std::stable_sort(lamps.begin(), lamps.end(), [&](const SceneLamp& a, const SceneLamp& b) { return distance2(a) < distance2(b); });
      for (size_t k = 0; k < lamps.size() && k < 4; ++k) {
        const auto light = static_cast<GLenum>(GL_LIGHT4 + k);
        const float pos[4] = {lamps[k].position[0], lamps[k].position[1], lamps[k].position[2], 1};
        const float colour[4] = {lamps[k].colour[0], lamps[k].colour[1], lamps[k].colour[2], 1};
        gl->glLightfv(light, GL_POSITION, pos);
        gl->glLightfv(light, GL_DIFFUSE, colour);
        gl->glLightfv(light, GL_SPECULAR, colour);
        gl->glEnable(light);
      }
    }
  }

  gl->glEnableClientState(GL_VERTEX_ARRAY);
  if (!wire) {
    if (hidden) {
      gl->glEnable(GL_POLYGON_OFFSET_FILL);
      gl->glPolygonOffset(1, 1);
    }
    for (size_t mi = 0; mi < data.batches.size() && mi < data.materials.size(); ++mi) {
      const PlayerMaterialBatch& b = data.batches[mi];
      if (b.positions.empty()) continue;
      const SceneMaterialBlock m = data.materials[mi].block;
      const int32_t flags = m.options;
      const size_t ti = m.texture > 0 ? static_cast<size_t>(m.texture - 1) : SIZE_MAX;
      const bool textured = !o.idPass && !hidden && !flat && o.textures && ti < d_->textures.size() &&
                            d_->textures[ti] != 0 && (flags & kSceneMatTextured);
      const bool twoSided = (flags & kSceneMatTwoSided) != 0;
      if (twoSided)
        gl->glDisable(GL_CULL_FACE);
      else
        gl->glEnable(GL_CULL_FACE);
      gl->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, twoSided ? GL_TRUE : GL_FALSE);
      if (o.idPass) {
        uint8_t rgb[3];
        PlayerIdColour(static_cast<uint32_t>(mi + 1), rgb);
        gl->glDisable(GL_LIGHTING);
        gl->glColor3ub(rgb[0], rgb[1], rgb[2]);
      } else if (hidden) {
        gl->glDisable(GL_LIGHTING);
        gl->glColor3f(bg[0], bg[1], bg[2]);
      } else {
        const float alpha = std::clamp(m.opacity, 0.0f, 1.0f);
        // A texture not mixed with the colour shows its own colours, lit.
        const float white[3] = {1, 1, 1};
        const float* base = textured && !(flags & kSceneMatMix) ? white : m.diffuse;
        if (flags & kSceneMatLight) {
          gl->glDisable(GL_LIGHTING);
          gl->glColor4f(base[0], base[1], base[2], alpha);
        } else {
          gl->glEnable(GL_LIGHTING);
          float c[4];
          SetColour(c, base, m.ambient * 2, alpha);
          gl->glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
          SetColour(c, base, std::max(m.diffuseRefl, 0.0f) * 2, alpha);
          gl->glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
          if (flags & kSceneMatSpecular)
            SetColour(c, m.reflect, m.specularRefl, 1);
          else
            c[0] = c[1] = c[2] = 0, c[3] = 1;
          gl->glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
          gl->glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(128.0f * (1.0f - m.highlight), 1.0f, 128.0f));
          const float none[4] = {0, 0, 0, 1};
          gl->glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, none);
        }
        if (alpha < 1) {
          gl->glEnable(GL_BLEND);
          gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        } else {
          gl->glDisable(GL_BLEND);
        }
      }
      if (textured) {
        const bool mask = (flags & kSceneMatMask) != 0;
        gl->glEnable(GL_TEXTURE_2D);
        gl->glBindTexture(GL_TEXTURE_2D, mask ? d_->masked[ti] : d_->textures[ti]);
        gl->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        if (mask) {
          gl->glEnable(GL_ALPHA_TEST);
          gl->glAlphaFunc(GL_GREATER, 0.5f);
        }
        if (flags & kSceneMatReflection) {
          gl->glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
          gl->glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
          gl->glEnable(GL_TEXTURE_GEN_S);
          gl->glEnable(GL_TEXTURE_GEN_T);
        } else {
          gl->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
          gl->glTexCoordPointer(2, GL_FLOAT, 0, b.uv.data());
        }
      }
      gl->glEnableClientState(GL_NORMAL_ARRAY);
      gl->glNormalPointer(GL_FLOAT, 0, b.normals.data());
      gl->glVertexPointer(3, GL_FLOAT, 0, b.positions.data());
      gl->glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(b.positions.size() / 3));
      gl->glDisableClientState(GL_NORMAL_ARRAY);
      gl->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      gl->glDisable(GL_TEXTURE_GEN_S);
      gl->glDisable(GL_TEXTURE_GEN_T);
      gl->glDisable(GL_TEXTURE_2D);
      gl->glDisable(GL_ALPHA_TEST);
      gl->glDisable(GL_BLEND);
    }
    gl->glDisable(GL_POLYGON_OFFSET_FILL);
    gl->glDisable(GL_CULL_FACE);
    gl->glDisable(GL_LIGHTING);
  }
  if ((wire || hidden) && !o.idPass) {
    const std::vector<float>& edges = (mode == 16 || mode == 23) ? data.allEdges : data.hardEdges;
    gl->glColor3f(lineColour, lineColour, lineColour);
    gl->glVertexPointer(3, GL_FLOAT, 0, edges.data());
    gl->glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(edges.size() / 3));
  }
  gl->glDisableClientState(GL_VERTEX_ARRAY);
}

}  // namespace krvn
