// The points-file reader and the storage of its settings.
#include "processing3d/site/points_file.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "core/drawing_state.h"
#include "core/numbers.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "geometry/vectors.h"

namespace krvn {

namespace {

constexpr const char* kPointsLayouts[] = {"xyz", "yxz", "adh", "dah", "avde"};
constexpr size_t kPointsLineMax = 255;

bool PointsNumberChar(char c) { return c == '-' || c == '.' || (c >= '0' && c <= '9'); }
bool PointsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

PointsFileParams DefaultPointsFileParams() {
  PointsFileParams p{};
  const int32_t u = SavevarUnitSystem();
  const bool metric = u == 3 || (u >= 6 && u <= 9);
  p.DataType = 0;
  p.UnitSize = metric ? 1000 / 0.79375 : 384.0;
  p.NorthClockwise = 1;
  p.ZeroVertical = 1;
  return p;
}

int32_t ParsePointsLine(std::string_view line, const PointsFileParams& params, point& out) {
  if (line.size() > kPointsLineMax) line = line.substr(0, kPointsLineMax);
  while (!line.empty() && PointsBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && PointsBlank(line.back())) line.remove_suffix(1);
  if (line.empty() || !PointsNumberChar(line.front())) return kPointSkipped;

  const int32_t type = params.DataType;
  if (type < 0 || type > 4) return kPointSkipped;
  const std::string_view letters = kPointsLayouts[type];
  const double unit = params.UnitSize;
  double v[4] = {};
  size_t count = 0;
  size_t i = 0;
  while (i < line.size() && count < letters.size()) {
    if (!PointsNumberChar(line[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < line.size() && PointsNumberChar(line[j])) ++j;
    double value = 0;
    // A token the parser refuses, or one too large for a coordinate, spoils
    // the whole line.
    if (strtorl(line.substr(i, j - i), value) || !std::isfinite(value)) return kPointSkipped;
    v[count++] = value;
    i = j;
  }
  if (count < letters.size()) return kPointSkipped;

  double x = 0, y = 0, z = 0;
  switch (type) {
    case 0:
      x = v[0], y = v[1], z = v[2];
      break;
    case 1:
      y = v[0], x = v[1], z = v[2];
      break;
    case 2:
    case 3: {
      const double a = type == 2 ? v[0] : v[1];
      const double d = type == 2 ? v[1] : v[0];
      double theta = radians(a);
      if (params.NorthClockwise) {
        theta = std::numbers::pi / 2 - theta;
      } else {
        if (SavevarAnglesClockwise()) theta = -theta;
        theta += SavevarBaseAngle();
      }
      cylind_cart(d, theta, v[2], x, y, z);
      break;
    }
    default: {
      double a = radians(v[0]);
      double vert = radians(v[1]);
      const double d = v[2] * unit;
      const double e = v[3] * unit;
      if (params.ZeroVertical) vert = std::numbers::pi / 2 - vert;
      if (params.NorthClockwise) a = std::numbers::pi / 2 - a;
      z = d * std::sin(vert) + e;
      const double r = d * std::cos(vert);
      x = r * std::cos(a);
      y = r * std::sin(a);
      break;
    }
  }
  if (type <= 3) {
    x *= unit;
    y *= unit;
    z *= unit;
  }
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return kPointSkipped;
  out = point{x, y, z};
  return kPointRead;
}

int32_t ReadPointsLine(TFileCtlRec& f, const PointsFileParams& params, point& out, bool* spoilt) {
  if (spoilt) *spoilt = false;
  if (f_eof(f)) return kPointsEnd;
  std::string line;
  const int32_t rc = f_rdstrln(f, line, static_cast<int>(kPointsLineMax), 0);
  if (rc != 0 && rc != -1) return kPointsReadError;
  const int32_t result = ParsePointsLine(line, params, out);
  if (spoilt && result == kPointSkipped) {
    const size_t first = line.find_first_not_of(" \t");
    *spoilt = first != std::string::npos && PointsNumberChar(line[first]);
  }
  return result;
}

void LoadPointsFileParams(PointsFileParams& p) {
  AtrRecord r{};
  if (atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), kPointsFileAttribute, r)) {
    uint8_t value[256];
    std::memcpy(value, reinterpret_cast<const uint8_t*>(&r) + offsetof(AtrRecord, value), sizeof value);
    if (value[0] == sizeof p) {
      std::memcpy(&p, value + 1, sizeof p);
      return;
    }
  }
  p = DefaultPointsFileParams();
  StorePointsFileParams(p);
}

bool StorePointsFileParams(const PointsFileParams& p) {
  AtrRecord r{};
  return Hdr_AddPut_AtrStruct(r, kPointsFileAttribute, &p, static_cast<int32_t>(sizeof p));
}

}  // namespace krvn
