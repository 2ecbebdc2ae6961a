// The exported entries of short-string editing, drawing-address nil forms,
// number parsing, geometry, environment values, folders, the clock, colours
// and the macro-language version, in the export form of export_form.h.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

#include "core/angles.h"
#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/ini_file.h"
#include "core/lgl_addr.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "core/text_files.h"
#include "core/text_helpers.h"
#include "database/poly_vertices.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/vectors.h"
#include "macro/api/api_exports.h"
#include "database/export_form.h"

// Names of the C library (strlen, strcat, pause) are ours inside this
// namespace only: nothing here calls the C library's by an unqualified name.
namespace krvn::exports {

using api::ShortCurrent;
using api::ShortIn;
using api::ShortOut;

// ---- drawing addresses and short-string editing ------------------------------

void setnil(lgl_addr& a) { krvn::setnil(a); }
bool isnil(lgl_addr a) { return krvn::isnil(a); }

void strupcase(uint8_t* s, int32_t max, bool upper) {
  std::string t = ShortCurrent(s, max);
  krvn::strupcase(t, max, upper);
  ShortOut(s, max, t);
}

void strpad(uint8_t* s, int32_t max, int32_t length, uint8_t c) {
  std::string t = ShortCurrent(s, max);
  krvn::strpad(t, std::clamp(max, 0, 255), length, static_cast<char>(c));
  ShortOut(s, max, t);
}

void strcat(uint8_t* s, int32_t max, const uint8_t* t) {
  std::string r = ShortCurrent(s, max);
  krvn::strappend(r, std::clamp(max, 0, 255), ShortIn(t));
  ShortOut(s, max, r);
}

void strsub(const uint8_t* s, int32_t start, int32_t count, uint8_t* out, int32_t max) {
  std::string r;
  krvn::strsub(ShortIn(s), start, count, r, std::clamp(max, 0, 255));
  ShortOut(out, max, r);
}

bool strinc(uint8_t* s, int32_t max) {
  if (!s || max < 0) return false;
  std::string t = ShortCurrent(s, max);
  const bool r = krvn::strinc(t);
  ShortOut(s, max, t);
  return r;
}

// ---- numbers ----------------------------------------------------------------

// The program's parsers answer true on failure; these answer true on success
// and leave the value alone otherwise.
bool cvstint(const uint8_t* text, int32_t& value) {
  int32_t v = 0;
  if (strtoint(ShortIn(text), v)) return false;
  value = v;
  return true;
}

bool cvstlnt(const uint8_t* text, int32_t& value) { return cvstint(text, value); }

bool cvstrll(const uint8_t* text, double& value) {
  double v = 0;
  if (strtorl(ShortIn(text), v)) return false;
  value = v;
  return true;
}

void cvangst(double angle, uint8_t* out, int32_t max) {
  std::string t;
  krvn::cvangst(angle, t, std::clamp(max, 0, 255));
  ShortOut(out, max, t);
}

// Positions beyond a string's length count as different, and nothing past
// the 255 characters of a short string is read.
bool strComp(const uint8_t* s1, const uint8_t* s2, int32_t count) {
  const std::string a = ShortIn(s1);
  const std::string b = ShortIn(s2);
  if (count == -1) return a == b;
  const int32_t last = std::clamp(count, 1, 255);
  for (int32_t i = 1; i <= last; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    if (k >= a.size() || k >= b.size()) return false;
    if (a[k] != b[k]) return false;
  }
  return true;
}

void strDel(uint8_t* s, int32_t max, int32_t position, int32_t count) {
  std::string t = ShortCurrent(s, max);
  if (position >= 1 && count > 0 && static_cast<size_t>(position) <= t.size())
    t.erase(static_cast<size_t>(position - 1), static_cast<size_t>(count));
  ShortOut(s, max, t);
}

void strIns(uint8_t* s, int32_t max, const uint8_t* source, int32_t position) {
  std::string t = ShortCurrent(s, max);
  const size_t at = static_cast<size_t>(std::clamp<int32_t>(position, 1, static_cast<int32_t>(t.size()) + 1) - 1);
  t.insert(at, ShortIn(source));
  ShortOut(s, max, t);
}

int32_t strpos(const uint8_t* sub, const uint8_t* s, int32_t start) {
  const std::string needle = ShortIn(sub);
  const std::string hay = ShortIn(s);
  const int32_t from = std::max(start, 1);
  if (static_cast<size_t>(from) > hay.size()) return 0;
  const size_t at = hay.find(needle, static_cast<size_t>(from - 1));
  return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

int32_t strlen(const uint8_t* s) { return s ? s[0] : 0; }

// ---- geometry ----------------------------------------------------------------

void order(double a, double b, double& low, double& high) { order2(a, b, low, high); }
void addpnt(point p, point q, point& r) { pnt_add(p, q, r); }
void subpnt(point p, point q, point& r) { pnt_sub(p, q, r); }
void mulpnt(point p, double f, point& r) { pnt_mul(p, f, r); }
void meanpnt(point p, point q, point& r) { pnt_mid(p, q, r); }
double distance(point p, point q) { return std::hypot(p.x - q.x, p.y - q.y); }

void polar(point p, double angle, double dist, point& r) {
  const point from = p;  // r may be the caller's p
  r.x = from.x + dist * std::cos(angle);
  r.y = from.y + dist * std::sin(angle);
  r.z = from.z;
}

bool pntscolinear(point p1, point p2, point p3, double tolerance) {
  return std::fabs(crossz(p1, p2, p3)) < tolerance;
}

bool intr_linlin(point p1, point p2, point p3, point p4, point& r, bool segments) {
  point x{};
  const bool hit = segments ? intr_segs(p1, p2, p3, p4, x, 0.0) : intr_lines_tol(p1, p2, p3, p4, x, 1e-24);
  if (!hit) return false;
  r = point{x.x, x.y, 0.0};
  return true;
}

void setenlrel(mat4& m, double fx, double fy, double fz, point base) { mat_setscaleabout(m, base, fx, fy, fz); }
void catenlrel(mat4& m, double fx, double fy, double fz, point base) { mat_catscaleabout(m, base, fx, fy, fz); }
void setrotrel(mat4& m, double angle, int32_t axis, point centre) { setrotabout(m, centre, axis, angle); }
void catrotrel(mat4& m, double angle, int32_t axis, point centre) { catrotabout(m, centre, axis, angle); }

// True when the matrix is singular: the inverse is then left as it was.
bool invert(const mat4* a, mat4& inverse, double& determinant) {
  if (!a) return true;
  const mat4 copy = *a;
  bool singular = false;
  double det = 0;
  mat_invert_det(copy, inverse, det, singular);
  determinant = det;
  return singular;
}

void xformpt(point p, const mat4* m, point& r) {
  if (!m) return;
  const mat4 copy = *m;
  point out{};
  pnt_xform(p, out, copy);
  r = out;
}

void arc_to_bulge_entry(point centre, double radius, double s, double e, bool ccw, point& first, point& second,
                        double& bulge) {
  krvn::arc_to_bulge(centre, radius, s, e, ccw, first, second, bulge);
}

void bulge_to_arc_entry(point p1, point p2, double b, point& centre, double& radius, double& startAng,
                        double& endAng, bool& ccw) {
  krvn::bulge_to_arc(p1, p2, b, centre, radius, startAng, endAng, ccw);
}

void addr2ints(lgl_addr a, int32_t& page, int32_t& offset) {
  page = a.page;
  offset = a.offset;
}

lgl_addr ints2addr(int32_t page, int32_t offset) { return lgl_addr{page, offset}; }

// ---- environment, folders, pause and clock ------------------------------------

// The value's current text is the default; the buffer holds 256 bytes.
void envget(const uint8_t* key, uint8_t* value) {
  if (!value) return;
  const std::string def = ShortCurrent(value, 255);
  const std::unique_ptr<TKVIniFile> ini = OpenMainIni();
  std::string v = ini ? ini->ReadString("KVML", ShortIn(key), def) : def;
  ShortOut(value, 255, v);
}

void getpath(uint8_t* out, int32_t max, int32_t folder) { ShortOut(out, max, GetPathFolder(folder, true)); }

void setpath(const uint8_t* path, int32_t folder) { SetPathFolder(ShortIn(path), folder, true); }

void pause(double t) {
  const double ms = std::nearbyint(t * 100.0 * 18.2);
  if (ms >= 1) std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<int64_t>(ms)));
}

void readclock(int32_t& year, int32_t& month, int32_t& day, int32_t& hour, int32_t& minute, int32_t& second,
               int32_t /*unused*/) {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  year = t.tm_year + 1900;
  month = t.tm_mon + 1;
  day = t.tm_mday;
  hour = t.tm_hour;
  minute = t.tm_min;
  second = t.tm_sec;
}

// ---- record files ----------------------------------------------------------------

int32_t msgSetLen(TFileCtlRec& f, int32_t length) { return f_setrec(f, length + 2); }

// The string's own length is the field width.
int32_t f_wrstr(TFileCtlRec& f, const uint8_t* s) {
  const std::string t = ShortIn(s);
  return f_wrstrn(f, t, static_cast<int>(t.size()));
}

// The caller's current string length is the field width.
int32_t f_rdstr(TFileCtlRec& f, uint8_t* s, int32_t max) {
  const int width = static_cast<int>(ShortCurrent(s, max).size());
  std::string t;
  const int32_t r = f_rdstrn(f, t, std::clamp(max, 0, 255), width);
  ShortOut(s, max, t);
  return r;
}

// ---- colours and version -------------------------------------------------------

bool ColourNumberInRange(int32_t n) { return n >= 1 && n <= 255; }

void clrGetPen(int32_t colour, int32_t& pen) {
  pen = ColourNumberInRange(colour) ? ColorPens.pens[colour - 1] : -1;
}

void clrSetPen(int32_t colour, int32_t pen) {
  if (ColourNumberInRange(colour)) ColorPens.pens[colour - 1] = pen;
}

// The name buffer holds 82 bytes: at most 81 characters.
void ClrGetName(int32_t colour, uint8_t* name) {
  std::string t;
  if (ColourNumberInRange(colour)) GetPaletteColorName(t, colour);
  ShortOut(name, 81, t);
}

void ClrSetName(int32_t colour, const uint8_t* name) {
  if (!ColourNumberInRange(colour)) return;
  std::string t = ShortIn(name);
  if (t.size() > 80) t.resize(80);
  PaletteSetName(colour, t);
}

int32_t getNearestColorPalleteIndex(uint8_t red, uint8_t green, uint8_t blue) {
  const uint32_t colour = red | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
  return ColorToPaletteIndex(colour, true);
}

// The buffer holds 14 bytes.
void getKVMLVersion(uint8_t* version) { ShortOut(version, 13, "VERSION 4.0.6"); }

}  // namespace krvn::exports

namespace krvn {

void RegisterTextGeometryExports() {
#define KRVN_FORM(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &exports::name, sig)
  // The signature passes by pointer what the entry takes by reference.
#define KRVN_POINTERS(name, sig) KRVN_REGISTER_EXPORT_FORM_POINTERS(#name, &exports::name, sig)
  KRVN_POINTERS(setnil, "void setnil(lgl_addr* a)");
  KRVN_FORM(isnil, "bool isnil(lgl_addr a)");
  KRVN_FORM(strupcase, "void strupcase(uint8_t* s, int32_t max, bool upper)");
  KRVN_FORM(strpad, "void strpad(uint8_t* s, int32_t max, int32_t length, uint8_t c)");
  KRVN_FORM(strcat, "void strcat(uint8_t* s, int32_t max, const uint8_t* t)");
  KRVN_FORM(strsub, "void strsub(const uint8_t* s, int32_t start, int32_t count, uint8_t* out, int32_t max)");
  KRVN_FORM(strinc, "bool strinc(uint8_t* s, int32_t max)");
  KRVN_POINTERS(cvstint, "bool cvstint(const uint8_t* text, int32_t* value)");
  KRVN_POINTERS(cvstlnt, "bool cvstlnt(const uint8_t* text, int32_t* value)");
  KRVN_POINTERS(cvstrll, "bool cvstrll(const uint8_t* text, double* value)");
  KRVN_FORM(cvangst, "void cvangst(double angle, uint8_t* out, int32_t max)");
  KRVN_FORM(strComp, "bool strComp(const uint8_t* s1, const uint8_t* s2, int32_t count)");
  KRVN_FORM(strDel, "void strDel(uint8_t* s, int32_t max, int32_t position, int32_t count)");
  KRVN_FORM(strIns, "void strIns(uint8_t* s, int32_t max, const uint8_t* source, int32_t position)");
  KRVN_FORM(strpos, "int32_t strpos(const uint8_t* sub, const uint8_t* s, int32_t start)");
  KRVN_FORM(strlen, "int32_t strlen(const uint8_t* s)");
  KRVN_POINTERS(order, "void order(double a, double b, double* low, double* high)");
  KRVN_POINTERS(addpnt, "void addpnt(point p, point q, point* r)");
  KRVN_POINTERS(subpnt, "void subpnt(point p, point q, point* r)");
  KRVN_POINTERS(mulpnt, "void mulpnt(point p, double factor, point* r)");
  KRVN_POINTERS(meanpnt, "void meanpnt(point p, point q, point* r)");
  KRVN_FORM(distance, "double distance(point p, point q)");
  KRVN_POINTERS(polar, "void polar(point p, double angle, double distance, point* r)");
  KRVN_FORM(pntscolinear, "bool pntscolinear(point p1, point p2, point p3, double tolerance)");
  KRVN_POINTERS(intr_linlin, "bool intr_linlin(point p1, point p2, point p3, point p4, point* r, bool segments)");
  KRVN_POINTERS(setenlrel, "void setenlrel(mat4* m, double fx, double fy, double fz, point base)");
  KRVN_POINTERS(catenlrel, "void catenlrel(mat4* m, double fx, double fy, double fz, point base)");
  KRVN_POINTERS(setrotrel, "void setrotrel(mat4* m, double angle, int32_t axis, point centre)");
  KRVN_POINTERS(catrotrel, "void catrotrel(mat4* m, double angle, int32_t axis, point centre)");
  KRVN_POINTERS(invert, "bool invert(const mat4* m, mat4* inverse, double* determinant)");
  KRVN_POINTERS(xformpt, "void xformpt(point p, const mat4* m, point* r)");
  KRVN_REGISTER_EXPORT_FORM_POINTERS("arc_to_bulge", &exports::arc_to_bulge_entry,
                            "void arc_to_bulge(point centre, double radius, double start, double end, bool ccw, "
                            "point* first, point* second, double* bulge)");
  KRVN_REGISTER_EXPORT_FORM_POINTERS("bulge_to_arc", &exports::bulge_to_arc_entry,
                            "void bulge_to_arc(point first, point second, double bulge, point* centre, "
                            "double* radius, double* start, double* end, bool* ccw)");
  KRVN_POINTERS(addr2ints, "void addr2ints(lgl_addr a, int32_t* page, int32_t* offset)");
  KRVN_FORM(ints2addr, "lgl_addr ints2addr(int32_t page, int32_t offset)");
  KRVN_FORM(envget, "void envget(const uint8_t* key, uint8_t* value /* 256 bytes */)");
  KRVN_FORM(getpath, "void getpath(uint8_t* out, int32_t max, int32_t folder)");
  KRVN_FORM(setpath, "void setpath(const uint8_t* path, int32_t folder)");
  KRVN_FORM(pause, "void pause(double t)");
  KRVN_POINTERS(readclock,
            "void readclock(int32_t* year, int32_t* month, int32_t* day, int32_t* hour, int32_t* minute, "
            "int32_t* second, int32_t unused)");
  KRVN_POINTERS(msgSetLen, "int32_t msgSetLen(TFileCtlRec* f, int32_t length)");
  KRVN_POINTERS(f_wrstr, "int32_t f_wrstr(TFileCtlRec* f, const uint8_t* s)");
  KRVN_POINTERS(f_rdstr, "int32_t f_rdstr(TFileCtlRec* f, uint8_t* s, int32_t max)");
  KRVN_POINTERS(clrGetPen, "void clrGetPen(int32_t colour, int32_t* pen)");
  KRVN_FORM(clrSetPen, "void clrSetPen(int32_t colour, int32_t pen)");
  KRVN_FORM(ClrGetName, "void ClrGetName(int32_t colour, uint8_t* name /* 82 bytes */)");
  KRVN_FORM(ClrSetName, "void ClrSetName(int32_t colour, const uint8_t* name)");
  KRVN_FORM(getNearestColorPalleteIndex,
            "int32_t getNearestColorPalleteIndex(uint8_t red, uint8_t green, uint8_t blue)");
  KRVN_FORM(getKVMLVersion, "void getKVMLVersion(uint8_t* version /* 14 bytes */)");
#undef KRVN_POINTERS
#undef KRVN_FORM
}

}  // namespace krvn
