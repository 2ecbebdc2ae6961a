#include "database/text_object_fields.h"

#include <cstring>

#include "database/object_entities.h"
#include "database/streams.h"

namespace krvn {

namespace {

TStreamableRecordObject* Block(const TKVEntityObj& obj, int32_t item, size_t size) {
  auto* r = dynamic_cast<TStreamableRecordObject*>(obj.streamList.Items(item));
  return r && r->data && r->size == static_cast<int32_t>(size) ? r : nullptr;
}

bool IsParaText(const TKVEntityObj& obj) {
  return (obj.Kind() == kEntPlainText || obj.Kind() == kEntRtfText) &&
         obj.streamList.Count() >= para_fields::kItemCount;
}

double GetReal(const TStreamableRecordObject& r, size_t offset) {
  double v;
  std::memcpy(&v, static_cast<const uint8_t*>(r.data) + offset, sizeof v);
  return v;
}

void SetReal(TStreamableRecordObject& r, size_t offset, double v) {
  std::memcpy(static_cast<uint8_t*>(r.data) + offset, &v, sizeof v);
}

}  // namespace

bool ParaObjectFields(const TKVEntityObj& obj, std::string& text, std::string& fontName, uint8_t& fontKind,
                      double& height) {
  using namespace para_fields;
  if (!IsParaText(obj)) return false;
  const auto* t = dynamic_cast<const TStoreString*>(obj.streamList.Items(kItemText));
  const auto* f = dynamic_cast<const TStoreString*>(obj.streamList.Items(kItemFontName));
  const TStreamableRecordObject* b2 = Block(obj, kItemBlock2, kBlock2Size);
  if (!t || !f || !b2) return false;
  text = t->text;
  fontName = f->text;
  fontKind = static_cast<const uint8_t*>(b2->data)[kFontKindOffset] == 1 ? 1 : 0;
  height = GetReal(*b2, kTextHeightOffset);
  return true;
}

bool ParaObjectConvertSizes(TKVEntityObj& obj, bool margin, const std::function<double(double)>& convert) {
  using namespace para_fields;
  if (!IsParaText(obj) || !convert) return false;
  TStreamableRecordObject* b1 = Block(obj, kItemBlock1, kBlock1Size);
  TStreamableRecordObject* b2 = Block(obj, kItemBlock2, kBlock2Size);
  TStreamableRecordObject* w = Block(obj, kItemWrapWidth, sizeof(double));
  if (!b1 || !b2 || !w) return false;
  SetReal(*b2, kTextHeightOffset, convert(GetReal(*b2, kTextHeightOffset)));
  SetReal(*w, 0, convert(GetReal(*w, 0)));
  if (margin) SetReal(*b1, kMarginOffset, convert(GetReal(*b1, kMarginOffset)));
  return true;
}

}  // namespace krvn
