#include "macro/builtins/view_files.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "database/export_registry.h"
#include "layers_symbols/layer_sets.h"

namespace krvn {

namespace {

constexpr DlfField kDlfFieldTable[] = {
    {0, DlfKind::Name, offsetof(ViewRecord, name)},
    {9, DlfKind::Int32, offsetof(ViewRecord, mode)},
    {13, DlfKind::Matrix, offsetof(ViewRecord, viewMat)},      // A, the viewing transform
    {141, DlfKind::Matrix, offsetof(ViewRecord, clipMat)},     // B, in force with the second flag
    {269, DlfKind::Matrix, offsetof(ViewRecord, curMat)},      // C
    {397, DlfKind::Matrix, offsetof(ViewRecord, invMat)},      // D, the input matrix
    {525, DlfKind::Bool, offsetof(ViewRecord, reserved1)},     // flag E
    {526, DlfKind::Bool, offsetof(ViewRecord, clipOn)},        // the second-transform flag
    {527, DlfKind::Point, offsetof(ViewRecord, clipMin)},      // P
    {551, DlfKind::Point, offsetof(ViewRecord, clipMax)},      // Q
    {575, DlfKind::Real, offsetof(ViewRecord, winX)},          // X
    {583, DlfKind::Real, offsetof(ViewRecord, winY)},          // Y
    {591, DlfKind::Real, offsetof(ViewRecord, scaleFactor)},   // F
    {599, DlfKind::Int32, offsetof(ViewRecord, scaleIndex)},
    {603, DlfKind::Point, offsetof(ViewRecord, eyePnt)},
    {627, DlfKind::Point, offsetof(ViewRecord, targetPnt)},
    {651, DlfKind::Real, offsetof(ViewRecord, persValue)},     // the cone angle
    {659, DlfKind::Bool, offsetof(ViewRecord, keepFlag)},      // flag G
    {660, DlfKind::Byte32, offsetof(ViewRecord, isSheet)},     // the mark byte
    {664, DlfKind::Byte32, offsetof(ViewRecord, sheetFlag)},   // the batch number byte
};

constexpr int32_t DlfFieldSize(DlfKind k) {
  switch (k) {
    case DlfKind::Name: return 1 + kDlfNameWidth;
    case DlfKind::Int32: return 4;
    case DlfKind::Matrix: return 128;
    case DlfKind::Bool: return 1;
    case DlfKind::Point: return 24;
    case DlfKind::Real: return 8;
    case DlfKind::Byte32: return 4;
  }
  return 0;
}

constexpr bool DlfFieldsFollowEachOther() {
  int32_t at = 0;
  for (const DlfField& f : kDlfFieldTable) {
    if (f.fileOffset != at) return false;
    at += DlfFieldSize(f.kind);
  }
  return at == kDlfRecordSize;
}
static_assert(DlfFieldsFollowEachOther());

constexpr int16_t kDlfRefused = -1;

template <typename T>
T DlfGet(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename T>
void DlfPut(uint8_t* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

void WriteDoubles(TFileCtlRec& f, const uint8_t* p, int count) {
  for (int i = 0; i < count; ++i) f_wrreal(f, DlfGet<double>(p + 8 * i));
}

bool ReadDoubles(TFileCtlRec& f, uint8_t* p, int count) {
  for (int i = 0; i < count; ++i) {
    double d = 0;
    if (f_rdreal(f, d) != 0) return false;
    DlfPut(p + 8 * i, d);
  }
  return true;
}

}  // namespace

std::span<const DlfField> DlfFields() { return kDlfFieldTable; }

void view_flwrite(const ViewRecord& v, TFileCtlRec& f) {
  if (f.textMode != 0) {
    f.status = kDlfRefused;
    return;
  }
  uint8_t p[sizeof(ViewRecord)];
  std::memcpy(p, &v, sizeof p);
  for (const DlfField& field : kDlfFieldTable) {
    const uint8_t* at = p + field.viewOffset;
    switch (field.kind) {
      case DlfKind::Name: {
        // Always eight characters: a shorter name is padded with zero bytes.
        std::string name = ViewName(v).substr(0, kDlfNameWidth);
        name.resize(kDlfNameWidth, '\0');
        f_wrstrn(f, name, kDlfNameWidth);
        break;
      }
      case DlfKind::Int32: f_wrint(f, DlfGet<int32_t>(at)); break;
      case DlfKind::Matrix: WriteDoubles(f, at, 16); break;
      case DlfKind::Bool: f_wrbool(f, at[0] != 0); break;
      case DlfKind::Point: WriteDoubles(f, at, 3); break;
      case DlfKind::Real: WriteDoubles(f, at, 1); break;
      case DlfKind::Byte32: f_wrint(f, at[0]); break;
    }
    if (f.status != 0) return;
  }
}

void view_flread(ViewRecord& v, TFileCtlRec& f) {
  if (f.textMode != 0) {
    f.status = kDlfRefused;
    return;
  }
  view_init(v);
  uint8_t p[sizeof(ViewRecord)];
  std::memcpy(p, &v, sizeof p);
  std::string name;
  bool named = false;
  for (const DlfField& field : kDlfFieldTable) {
    uint8_t* at = p + field.viewOffset;
    bool ok = true;
    switch (field.kind) {
      case DlfKind::Name:
        ok = f_rdstrn(f, name, kDlfNameWidth, kDlfNameWidth) == 0;
        named = ok;
        break;
      case DlfKind::Int32:
      case DlfKind::Byte32: {
        int32_t n = 0;
        ok = f_rdint(f, n) == 0;
        if (!ok) break;
        if (field.kind == DlfKind::Int32) {
          DlfPut(at, n);
        } else {
          at[0] = static_cast<uint8_t>(n & 0xFF);
        }
        break;
      }
      case DlfKind::Matrix: ok = ReadDoubles(f, at, 16); break;
      case DlfKind::Bool: {
        bool b = false;
        ok = f_rdbool(f, b) == 0;
        if (ok) at[0] = b ? 1 : 0;
        break;
      }
      case DlfKind::Point: ok = ReadDoubles(f, at, 3); break;
      case DlfKind::Real: ok = ReadDoubles(f, at, 1); break;
    }
    if (!ok) break;
    if (field.kind == DlfKind::Byte32 && field.viewOffset == offsetof(ViewRecord, isSheet) && (at[0] & 1) != 0)
      ++SheetViewCount;
  }
  std::memcpy(&v, p, sizeof p);
  if (named) {
    SetViewName(v, name);
    const size_t len = std::min<size_t>(name.size(), kViewShortNameWidth);
    std::memset(v.shortName, 0, sizeof v.shortName);
    v.shortName[0] = static_cast<uint8_t>(len);
    std::memcpy(v.shortName + 1, name.data(), len);
  }
}

void RegisterViewFileExports() {
  KRVN_REGISTER_EXPORT("view_flread", &view_flread, "void view_flread(ViewRecord& v, TFileCtlRec& f)");
  KRVN_REGISTER_EXPORT("view_flwrite", &view_flwrite, "void view_flwrite(const ViewRecord& v, TFileCtlRec& f)");
}

}  // namespace krvn
