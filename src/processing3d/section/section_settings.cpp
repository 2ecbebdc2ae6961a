// The section settings records, their header attributes and "Section.ini".
#include "processing3d/section/section_settings.h"

#include <cstring>

#include "core/folders.h"
#include "core/math_constants.h"
#include "database/address_space.h"
#include "database/attributes.h"

namespace krvn {

namespace {

// A header attribute into a record when it holds exactly the record's
// length; any other length is not this record.
template <typename Rec>
bool ReadHeaderRecord(const char* name, Rec& out) {
  AtrRecord r{};
  if (!atr_findin(ActiveAddrSpace(), SavevarHeaderAtrFirst(), name, r)) return false;
  uint8_t value[256];
  std::memcpy(value, reinterpret_cast<const uint8_t*>(&r) + offsetof(AtrRecord, value), sizeof value);
  if (r.atrtype != kAtrLongString || value[0] != sizeof(Rec)) return false;
  std::memcpy(&out, value + 1, sizeof(Rec));
  return true;
}

template <typename Rec>
bool StoreHeaderRecord(const char* name, const Rec& rec) {
  AtrRecord r{};
  return Hdr_AddPut_AtrStruct(r, name, &rec, static_cast<int32_t>(sizeof rec));
}

uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v); }
uint8_t Flag(bool v) { return v ? 1 : 0; }

}  // namespace

std::string SectionIniPath() { return GetPathFolder(PATH_SUPPORT, true) + kSectionIniName; }

bool SectionIniBool(SectionIni& f, const char* key, bool def) { return f.ReadBool(key, def); }
int32_t SectionIniInt(SectionIni& f, const char* key, int32_t def) { return f.ReadInt(key, def, BadNumber::Partial); }
double SectionIniReal(SectionIni& f, const char* key, double def) {
  return f.ReadReal(key, def, RealText::Trimmed8, BadNumber::Partial);
}

void SectionIniRead(SectnParms& p) {
  SectionIni f;
  p.SectionColour = Byte(SectionIniInt(f, "Section Colour", 1));
  p.BackgroundColour = Byte(SectionIniInt(f, "Background Colour", 2));
  p.Direction = SectionIniReal(f, "Direction", kHalfPi);
  p.CutLineType = Byte(SectionIniInt(f, "CutLineType", 4));
  p.CutLineSpacing = SectionIniReal(f, "CutLineSpacing", StateRec.props.spacing);
  p.PointType = Byte(SectionIniInt(f, "PointType", 5));
  p.PointCircRadius = SectionIniReal(f, "PointCircRadius", 1.0);
  p.Unfold = Flag(SectionIniBool(f, "Unfold", false));
  p.AddArrows = Flag(SectionIniBool(f, "AddArrows", false));
  p.SymbolSize = SectionIniReal(f, "SymbolSize", 1.0);
  p.ArrowSize = SectionIniReal(f, "ArrowSize", 640.0);
  p.ArrowClr = SectionIniInt(f, "ArrowClr", 1);
  p.LimitZ = Flag(SectionIniBool(f, "LimitZ", false));
  p.Zmin = SectionIniReal(f, "Zmin", -3840.0);
  p.Zmax = SectionIniReal(f, "Zmax", 7680.0);
  p.SectLineBulgeDivs = Byte(SectionIniInt(f, "SectLineBulgeDivs", 24));
  p.DrawFoldLines = Flag(SectionIniBool(f, "DrawFoldLines", true));
  p.FoldLineType = Byte(SectionIniInt(f, "FoldLines LineType", 3));
  p.FoldLineColour = Byte(SectionIniInt(f, "FoldLines Colour", 0));
  p.FoldLineSpacing = SectionIniReal(f, "FoldLines Spacing", 0.0);
  p.FoldLineWeight = Byte(SectionIniInt(f, "FoldLines Weight", 1));
  p.FoldLineOvershoot = SectionIniReal(f, "FoldLines Overshoot", 0.0);
  p.CutLineColour = Byte(SectionIniInt(f, "CutLineColour", 0));
  std::memset(p.ArrowSymbolFile, 0, sizeof p.ArrowSymbolFile);
  p.CutLineAddr = NilAddr();
  p.SectionNumber = -1;
}

void SectionHatchIniRead(SecHtchPrm& h) {
  SectionIni f;
  h.AutoHatch = Flag(SectionIniBool(f, "Autohatch", false));
  h.HatchOutline = Byte(SectionIniInt(f, "HatchOutline", 1));
  h.HatchClr = Byte(SectionIniInt(f, "HatchClr", 1));
  // The pattern name is read with the drawing's current pattern as its
  // default and never written back: a file keeps no pattern it was not
  // given.
  const std::string current = SvHatchPattern();
  SetSavevarSectionHatchName(TKVIniFile(f.Path()).ReadString(kSectionIniSection, "HatchPattern", current));
  h.HatchScale = SectionIniReal(f, "HatchScale", SavevarHatchScale());
  h.HatchAngle = SectionIniReal(f, "HatchAngle", SavevarHatchAngle());
  h.SolidFill = Flag(SectionIniBool(f, "SolidFill", false));
  h.FillColour = SectionIniInt(f, "FillColour", 1);
  h.FillPattern = Byte(SectionIniInt(f, "FillPattern", 0));
  h.PatternClr = SectionIniInt(f, "PatternClr", 2);
  h.HatchOrigin = point{0, 0, 0};
}

void SectionSettingsNormalise(SectnParms& p) {
  if (p.PointType == 0) p.PointType = 5;
  if (!(p.ArrowSize > 1e-12)) p.ArrowSize = 640.0;
  if (!(p.SymbolSize > 1e-12)) p.SymbolSize = 1.0;
  for (uint8_t* b : {&p.ReservedFlag, &p.LimitZ, &p.OrigColours, &p.Unfold, &p.DrawFoldLines, &p.Background,
                     &p.BackgroundOrigColours})
    if (*b != 0) *b = 1;
}

void SectionSettingsLoad(SectionSettings& s) {
  if (!ReadHeaderRecord(kSectnParmsAttribute, s.parms)) {
    std::memset(&s.parms, 0, sizeof s.parms);
    SectionIniRead(s.parms);
    StoreHeaderRecord(kSectnParmsAttribute, s.parms);
  }
  if (!ReadHeaderRecord(kSecHtchPrmAttribute, s.hatch)) {
    std::memset(&s.hatch, 0, sizeof s.hatch);
    SectionHatchIniRead(s.hatch);
    StoreHeaderRecord(kSecHtchPrmAttribute, s.hatch);
  }
  SectionSettingsNormalise(s.parms);
}

bool SectionSettingsStore(const SectionSettings& s) {
  const bool a = StoreHeaderRecord(kSectnParmsAttribute, s.parms);
  const bool b = StoreHeaderRecord(kSecHtchPrmAttribute, s.hatch);
  return a && b;
}

std::string SectionNumberedName(const char* stem, int32_t number) {
  std::string name = std::string(stem) + std::to_string(number);
  if (name.size() > 12) name.resize(12);
  return name;
}

}  // namespace krvn
