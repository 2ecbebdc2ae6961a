#include "style_tables/fills/fill_header.h"

#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "database/address_space.h"
#include "database/attributes.h"
#include "style_tables/fills/fill_attributes.h"

namespace krvn {

namespace {

bool FindHeader(const char* name, AtrRecord& r) {
  TKVAddrSpace* space = ActiveAddrSpace();
  return space != nullptr && atr_findin(space, SavevarHeaderAtrFirst(), name, r);
}

void PutHeader(const char* name, int32_t type, const std::string& value) {
  AtrRecord r;
  if (FindHeader(name, r)) {
    if (r.atrtype == type && AtrString(r) == value) return;
    // An older drawing may hold the image name as a short text.
    r.atrtype = type;
    SetAtrString(r, value);
    atr_update(r);
    return;
  }
  atr_init(r, type);
  SetAtrName(r, name);
  SetAtrString(r, value);
  atr_link2sys(r);
}

uint8_t Bool(uint8_t b) { return b ? 1 : 0; }

}  // namespace

void fill_attrs_save() {
  if (ActiveAddrSpace() == nullptr) return;
  const FillSettings& s = CurFillSettings();
  PutHeader(kHeaderImageAtrName, kAtrLongString, FillImageName(s));
  std::string bytes(kFillHeaderBytes, '\0');
  std::memcpy(bytes.data(), &s, kFillHeaderBytes);
  PutHeader(kFillAtrName, kAtrString, bytes);
}

void fill_attrs_load() {
  FillSettings& s = CurFillSettings();
  AtrRecord r;
  if (FindHeader(kHeaderImageAtrName, r)) SetFillImageName(s, AtrString(r));
  if (!FindHeader(kFillAtrName, r)) return;
  const std::string bytes = AtrString(r);
  if (bytes.size() < static_cast<size_t>(kFillHeaderBytes)) return;
  FillSettings read;
  std::memcpy(&read, bytes.data(), kFillHeaderBytes);
  s.fillColour = read.fillColour;
  s.patternColour = read.patternColour;
  const int16_t style = read.patternStyle;
  s.patternStyle = style >= 0 && style <= 6 ? style : 0;
  s.bitmapFill = Bool(read.bitmapFill);
  s.fillInEntityColour = Bool(read.fillInEntityColour);
  s.patternInEntityColour = Bool(read.patternInEntityColour);
  s.keepAspect = Bool(read.keepAspect);
}

}  // namespace krvn
