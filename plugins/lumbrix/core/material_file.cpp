// Material files and textures.
#include "lumbrix/core/material_file.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QtCore/QFileInfo>
#include <QtGui/QImage>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "lumbrix/core/ini_file.h"
#include "lumbrix/core/plugin_config.h"
#include "lumbrix/core/plugin_state.h"
#include "lumbrix/corelib/hardware_support.h"
#include "lumbrix/corelib/model.h"

namespace lumbrix {
namespace {

QString fromText(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
std::string toText(const QString& s) { return s.toLocal8Bit().toStdString(); }

QString hostRoot() {
  const PluginConfig* config = state().config;
  return config ? config->rootDir().absolutePath() : QString();
}

QString modelFolder() {
  const PluginConfig* config = state().config;
  return config ? config->modelFolder() : QString();
}

// The first of: the name as given, below the host folder sub, in the model
// folder; empty when none exists.
QString findFile(const std::string& name, const char* sub) {
  if (name.empty()) return QString();
  const QString n = fromText(name);
  if (QFileInfo(n).isFile()) return n;
  const QString root = hostRoot();
  if (!root.isEmpty()) {
    const QString inRoot = resolveNoCase(root + QLatin1String(sub), QString(n).replace(u'\\', u'/'));
    if (QFileInfo(inRoot).isFile()) return inRoot;
  }
  const QString inModel = modelFolder() + n;
  if (QFileInfo(inModel).isFile()) return inModel;
  return QString();
}

std::string trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return std::string();
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// A leading decimal number in the C locale's form; text that is not one
// reads as 0, and so do values that are not finite.
double number(const std::string& text) {
  const std::string t = trimmed(text);
  double v = 0;
  const char* begin = t.data();
  if (!t.empty() && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, t.data() + t.size(), v);
  return r.ec == std::errc() && std::isfinite(v) ? v : 0;
}

int32_t integer(const std::string& text) {
  const std::string t = trimmed(text);
  int32_t v = 0;
  const char* begin = t.data();
  if (!t.empty() && *begin == '+') ++begin;
  const auto r = std::from_chars(begin, t.data() + t.size(), v);
  return r.ec == std::errc() ? v : 0;
}

// The first three parts of "r,g,b"; parts that are missing are 0.
void triple(const std::string& text, double out[3]) {
  size_t at = 0;
  for (int k = 0; k < 3; ++k) {
    if (at > text.size()) {
      out[k] = 0;
      continue;
    }
    const size_t comma = text.find(',', at);
    out[k] = number(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    at = comma == std::string::npos ? text.size() + 1 : comma + 1;
  }
}

bool isSquarePowerOfTwo(const QImage& img) {
  const int w = img.width();
  return w == img.height() && w > 0 && w <= 512 && (w & (w - 1)) == 0;
}

void clearGLErrors() {
  for (int k = 0; k < 16 && glGetError() != GL_NO_ERROR; ++k) {
  }
}

}  // namespace

int32_t textureSize(int32_t width, int32_t height) {
  const int32_t n = std::max(width, height);
  if (n <= 0) return 1;
  int32_t d = 1;
  while (d < n && d < 512) d *= 2;
  return d;
}

void applyMaterialFlags(int32_t bits, LMX::Material& m) {
  m.setUseTexture(bits & 1);
  m.setTextureMask(bits & 2);
  m.setSelfLit(bits & 4);
  m.setMixTextureWithColor(bits & 8);
  m.setRenderBothFaces(bits & 16);
  m.setApplyTextureAsReflection(bits & 32);
}

int32_t materialFlags(const LMX::Material& m) {
  return (m.useTexture() ? 1 : 0) | (m.textureMask() ? 2 : 0) | (m.selfLit() ? 4 : 0) |
         (m.mixTextureWithColor() ? 8 : 0) | (m.renderBothFaces() ? 16 : 0) | (m.applyTextureAsReflection() ? 32 : 0);
}

bool loadMaterialFile(const std::string& fileName, LMX::Material& m) {
  const QString found = findFile(fileName, "/Materials");
  if (found.isEmpty()) return false;
  const std::string file = toText(found);
  const std::string section = getValue("Name", "Material", file);
  auto key = [&](const char* k) { return getValue(k, section, file); };

  const double kAmbient = number(key("kambient")), kDiffuse = number(key("kdiffus")),
               kSpecular = number(key("kspiegel")), alpha = number(key("alpha"));
  double rgb[3], spec[3];
  triple(key("RGBDiffus"), rgb);
  triple(key("RGBSpiegel"), spec);
  auto f = [](double v) { return static_cast<float>(v); };
  m.setAmbient(LMX::Color(f(kAmbient * rgb[0]), f(kAmbient * rgb[1]), f(kAmbient * rgb[2]), 1));
  m.setDiffuse(LMX::Color(f(kDiffuse * rgb[0]), f(kDiffuse * rgb[1]), f(kDiffuse * rgb[2]), f(1 - alpha)));
  m.setSpecular(LMX::Color(f(kSpecular * spec[0]), f(kSpecular * spec[1]), f(kSpecular * spec[2]), 1));
  // Held within an int's range so that the truncation is defined.
  auto opacity = static_cast<int32_t>(std::clamp(alpha * 100, -2147483648.0, 2147483647.0));
  if (opacity == 0)
    opacity = 99;
  else if (opacity == 100)
    opacity = 1;
  m.setOpacity(opacity);
  m.setShininess(static_cast<float>(static_cast<int32_t>(static_cast<int64_t>(integer(key("Oe"))) * 128 / 200)));
  const int32_t bits = integer(key("Bits"));
  if (bits != -1) applyMaterialFlags(bits, m);
  const std::string texture = key("Testtextur");
  if (texture.empty()) {
    m.setUseTexture(false);
  } else {
    const QString image = findFile(texture, "/Textures");
    if (image.isEmpty())
      m.setUseTexture(false);
    else
      m.setTexturePath(toText(QFileInfo(image).absoluteFilePath()));
  }
  m.setTextureScale(number(key("Texture Scale")));
  return true;
}

void loadMaterialTexture(LMX::Material& m) {
  if (!LMX::hasCurrentContext()) return;
  QString path = fromText(m.texturePath());
  if (!QFileInfo(path).isFile()) {
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    const QString bare = path.mid(cut + 1);
    const QString root = hostRoot();
    const QString inRoot = root.isEmpty() ? QString() : resolveNoCase(root + QLatin1String("/Materials"), bare);
    path = !inRoot.isEmpty() && QFileInfo(inRoot).isFile() ? inRoot : modelFolder() + bare;
  }
  QImage image;
  if (!path.isEmpty() && QFileInfo(path).isFile()) image.load(path);
  if (image.isNull() && m.useTexture() && !m.texturePath().empty()) m.setUseTexture(false);

  if (!image.isNull()) {
    int32_t d = textureSize(image.width(), image.height());
    // A driver whose largest texture is smaller still gets one it takes.
    const int32_t largest = LMX::HardwareSupport::maxSupportedTextureSizeEstimate();
    if (largest > 0)
      while (d > largest) d /= 2;
    if (!isSquarePowerOfTwo(image) || image.width() > d)
      image = image.scaled(d, d, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    image = image.convertToFormat(QImage::Format_RGBA8888).mirrored();
  }

  clearGLErrors();
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  GLuint name = 0;
  glGenTextures(1, &name);
  m.setGLTextureName(name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
  bool ok = true;
  if (!image.isNull()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.constBits());
    ok = gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                           image.constBits()) == 0;
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  }
  // An upload the driver refused leaves no error behind and no texture in use.
  if (glGetError() != GL_NO_ERROR) ok = false;
  clearGLErrors();
  if (!ok) m.setUseTexture(false);
}

}  // namespace lumbrix
