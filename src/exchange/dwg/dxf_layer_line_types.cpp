#include "exchange/dwg/dxf_layer_line_types.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "database/address_space.h"
#include "database/attributes.h"
#include "exchange/dwg/dxf_library.h"
#include "exchange/dwg/import_entity.h"

namespace krvn::dxf {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The field up to the next ";" of text from at; false at the end.
bool NextField(std::string_view text, size_t& at, std::string_view& field) {
  if (at >= text.size()) return false;
  const size_t end = text.find(';', at);
  if (end == std::string_view::npos) return false;
  field = text.substr(at, end - at);
  at = end + 1;
  return true;
}

}  // namespace

std::string EncodeFileLineType(const FileLineType& t, size_t width) {
  std::string text = std::to_string(t.number) + ";" + t.name + ";";
  if (text.size() > width) return {};
  for (double d : t.dashes) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 12);
    const std::string_view v(buf, static_cast<size_t>(r.ptr - buf));
    if (text.size() + v.size() + 1 > width) break;
    text.append(v);
    text += ';';
  }
  return text;
}

bool DecodeFileLineType(std::string_view text, FileLineType& t) {
  t = FileLineType{};
  size_t at = 0;
  std::string_view field;
  if (!NextField(text, at, field)) return false;
  int32_t number = 0;
  const auto n = std::from_chars(field.data(), field.data() + field.size(), number);
  if (n.ec != std::errc() || n.ptr != field.data() + field.size() || number < 1) return false;
  t.number = number;
  if (!NextField(text, at, field) || field.empty()) return false;
  t.name = std::string(field);
  while (NextField(text, at, field)) {
    double d = 0;
    const auto r = std::from_chars(field.data(), field.data() + field.size(), d);
    if (r.ec != std::errc() || r.ptr != field.data() + field.size() || !std::isfinite(d)) return false;
    t.dashes.push_back(d);
  }
  return true;
}

void KeepFileLayerLineType(LyrRecord& r, const DxfLayer& layer) {
  const std::string& name = layer.lineType;
  // Continuous is kept too: the layer's lines then have no line type of
  // the layer's, whatever they share.
  if (name.empty() || SameName(name, "BYLAYER") || SameName(name, "BYBLOCK")) return;
  FileLineType t;
  t.name = name;
  const auto& lineTypeOf = DxfImport().lineTypeOf;
  t.number = lineTypeOf ? lineTypeOf(name) : 1;
  if (t.number < 1) t.number = 1;
  const double scale = AcadDrawingScale();
  for (const DxfLineType& lt : GetAcadLineTypes()) {
    if (!SameName(lt.name, name)) continue;
    for (double d : lt.dashes)
      if (std::isfinite(d)) t.dashes.push_back(d * scale);
    break;
  }
  const std::string text = EncodeFileLineType(t, kAtrLongStringWidth);
  if (text.empty()) return;
  AtrRecord a;
  atr_init(a, kAtrLongString);
  SetAtrName(a, std::string(kLayerFileLineTypeAtr));
  SetAtrString(a, text);
  lgl_addr first = r.atrfirst, last = r.atrlast;  // by value: the record is packed
  if (!atr_linkto(a, ActiveAddrSpace(), first, last)) return;
  r.atrfirst = first;
  r.atrlast = last;
  lyr_put(r);
}

bool FileLayerLineTypeOf(TKVAddrSpace* space, const LyrRecord& layer, FileLineType& t) {
  AtrRecord a;
  if (!space || !atr_findin(space, layer.atrfirst, kLayerFileLineTypeAtr, a) || a.atrtype != kAtrLongString)
    return false;
  return DecodeFileLineType(AtrString(a), t);
}

}  // namespace krvn::dxf
