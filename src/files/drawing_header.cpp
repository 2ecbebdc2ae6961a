#include "files/drawing_header.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/settings.h"
#include "database/attributes.h"
#include "database/blocks.h"
#include "database/db_errors.h"
#include "database/layers.h"
#include "database/undo_buffer.h"
#include "database/upcalls.h"
#include "files/drawing_names.h"
#include "platform/cp1252.h"
#include "platform/dialogs.h"
#include "style_tables/linetypes/stored_line_types.h"
#include "database/font_properties.h"

namespace krvn {

const std::array<ExtTextField, 41> kExtTextFields = {{
    {2880, 255}, {3136, 255}, {3392, 255}, {3648, 255}, {4160, 7},   {4168, 9},   {4188, 11},
    {4200, 255}, {4456, 8},   {4465, 8},   {4474, 8},   {4483, 8},   {4492, 8},   {4501, 8},
    {4510, 8},   {4519, 8},   {4528, 80},  {4609, 80},  {4690, 80},  {4771, 80},  {4852, 80},
    {4933, 81},  {5015, 9},   {5025, 81},  {5107, 81},  {5189, 8},   {5198, 9},   {5208, 17},
    {5226, 17},  {5244, 9},   {3904, 255}, {5254, 255}, {5510, 255}, {5766, 255}, {6022, 255},
    {6278, 255}, {6534, 255}, {6790, 255}, {7046, 255}, {7302, 81},  {7384, 81},
}};

std::array<uint8_t, 10> HeaderLoadFlags{};

namespace {

constexpr int32_t kVersionMaterials = 120000;   // architectural record and material table
constexpr int32_t kVersionWallFlags = 120400;   // wall-style flags stored inverted before
constexpr int32_t kVersionHatchConvert = 110000;
constexpr int32_t kVersionRepairAttribs = 110000;
constexpr int32_t kVersionPaperDefaults = 110500;
// A damaged chain can name far more blocks than the 41 fields can fill.
constexpr int32_t kExtTextBlockMax = 16384;

lgl_addr AddrAt(const uint8_t* p) {
  lgl_addr a;
  std::memcpy(&a, p, sizeof a);
  return a;
}
void PutAddr(uint8_t* p, lgl_addr a) { std::memcpy(p, &a, sizeof a); }

template <size_t N>
lgl_addr RecAddr(const OffsetRecord<N>& r, size_t offset) {
  return r.template Get<lgl_addr>(offset);
}

// The characters of a stored short string up to its first zero character.
std::string FieldText(const SavevarRecord& s, const ExtTextField& f) {
  std::string t = s.ShortString(f.offset, f.max);
  const size_t zero = t.find('\0');
  if (zero != std::string::npos) t.resize(zero);
  return t;
}

std::vector<uint8_t> BuildExtTextBlock(const SavevarRecord& s) {
  std::vector<uint8_t> out;
  for (const ExtTextField& f : kExtTextFields) {
    const std::string t = FieldText(s, f);
    out.insert(out.end(), t.begin(), t.end());
    out.push_back(0);
  }
  return out;
}

void ReadExtTextBlock(TKVAddrSpace* space, SavevarRecord& s) {
  const lgl_addr head = RecAddr(s, kSvrExtTextBlock);
  int32_t length = blob_len(space, head);
  std::vector<uint8_t> bytes;
  if (length > 0) {
    length = std::min(length, kExtTextBlockMax);
    bytes.assign(static_cast<size_t>(length), 0);
    if (!blob_read(space, head, bytes.data(), length)) bytes.clear();
  }
  size_t pos = 0;
  for (const ExtTextField& f : kExtTextFields) {
    const auto zero = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.end(), 0);
    if (zero == bytes.end()) {
      // No zero byte left: this and every later field is empty.
      pos = bytes.size();
      s.SetShortString(f.offset, f.max, "");
      continue;
    }
    const size_t end = static_cast<size_t>(zero - bytes.begin());
    s.SetShortString(f.offset, f.max,
                     std::string_view(reinterpret_cast<const char*>(bytes.data()) + pos, end - pos));
    pos = end + 1;
  }
  // Field 31 falls back to field 4.
  if (s.ShortString(kExtTextFields[30].offset, kExtTextFields[30].max).empty())
    s.SetShortString(kExtTextFields[30].offset, kExtTextFields[30].max,
                     s.ShortString(kExtTextFields[3].offset, kExtTextFields[3].max));
}

int32_t CountLayers(TKVAddrSpace* space) {
  int32_t n = 0;
  ChainWalkGuard guard;
  lgl_addr a = space->firstLayer;
  LyrRecord r;
  while (!isnil(a) && guard.Visit(a) && ReadLayerRecord(space, a, r)) {
    ++n;
    a = r.next;
  }
  return n;
}

bool WriteBlob(TKVAddrSpace* space, SavevarRecord& s, size_t offset, const void* data, int32_t length) {
  lgl_addr head = RecAddr(s, offset);
  const bool ok = blob_write(space, head, data, false, length);
  s.Set<lgl_addr>(offset, head);
  return ok;
}

}  // namespace

std::string HeaderSignature(int32_t saveFormat) {
  static const char* const kTexts[kSaveFormatCount] = {
      "Korvane drawing file. version 15.00", "Korvane drawing file. version 11.00",
      "Korvane drawing file. version 12.00", "Korvane drawing file. version 13.00",
      "Korvane drawing file. version 14.00", "Korvane lyr set file. version 15.00"};
  if (saveFormat < 0 || saveFormat >= kSaveFormatCount) return {};
  return kTexts[saveFormat];
}

int32_t SaveFormatVersion(int32_t saveFormat) {
  switch (saveFormat) {
    case 1: return 110800;
    case 2: return 120800;
    case 3: return 130600;
    case 4: return 140302;
    default: return kDrawingFormatVersion;
  }
}

HeaderRecords GlobalHeaderRecords() {
  return HeaderRecords{&Savevar, &Sv, &SelSetTable, &StateRec.props, &ScaleTable,
                       &ValueList1, &ValueList2, &ValueList3, &ObjEntDefaults};
}

bool VersionTextToNumber(std::string_view text, int32_t& number) {
  static const struct {
    const char* text;
    int32_t number;
  } kLabels[] = {{"01.10", 110}, {"03.00", 300},  {"04.00", 400},  {"05.00", 500},  {"06.00", 600},
                 {"11.00", 1100}, {"12.00", 1200}, {"13.00", 1300}, {"14.00", 1400}, {"15.00", 1500}};
  for (const auto& l : kLabels)
    if (text == l.text) {
      number = l.number;
      return true;
    }
  number = 0;
  return false;
}

bool NewerVersionText(std::string_view text, int32_t& number) {
  number = 0;
  if (text.size() != 5 || text[2] != '.') return false;
  for (size_t i : {0, 1, 3, 4})
    if (text[i] < '0' || text[i] > '9') return false;
  const int32_t n = ((text[0] - '0') * 10 + (text[1] - '0')) * 100 + (text[3] - '0') * 10 + (text[4] - '0');
  if (n <= 1500) return false;
  number = n;
  return true;
}

// ---- Writing ----------------------------------------------------------------------------------

std::string SaveTimeText() {
  const QString t = QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
  std::string s = platform::Utf8ToCp1252(t.toStdString());
  // Seconds tell two saves of one minute apart.
  s += platform::Utf8ToCp1252(QDateTime::currentDateTime().toString(QStringLiteral(":ss")).toStdString());
  if (s.size() > 81) s.resize(81);
  return s;
}

std::string VersionHistoryName() {
  const std::string text = "Version: " + ProductVersionText();
  std::string name;
  for (char c : text)
    if ((c >= '0' && c <= '9') || c == '.') {
      if (name.size() == 13) break;
      name.push_back(c);
    }
  return name;
}

void StampVersionHistory(TKVAddrSpace* space) {
  const std::string name = VersionHistoryName();
  const std::string when = SaveTimeText();
  AtrRecord r;
  if (atr_findin(space, SavevarHeaderAtrFirst(), name, r)) {
    SetAtrString(r, when);
    const bool opened = UndoStartTransaction();
    atr_update(r);
    if (opened) UndoEndTransaction();
    return;
  }
  atr_init(r, kAtrString);
  SetAtrName(r, name);
  SetAtrString(r, when);
  lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
  if (atr_linkto(r, space, first, last)) {
    SetSavevarHeaderAtrFirst(first);
    SetSavevarHeaderAtrLast(last);
  }
}

bool PutVars(TKVAddrSpace* space, bool forSave) {
  const int32_t format = space ? space->saveFormat : -1;
  const std::string signature = HeaderSignature(format);
  if (signature.empty()) {
    // Nothing is written: a header of an unknown format would make the file
    // unreadable, and the save must fail rather than leave it behind.
    platform::ShowMessageDialog(kSaveHeaderUnknownText, platform::kMtError, platform::kMbOK);
    return false;
  }
  const int32_t layers = CountLayers(space);
  Savevar.Set<lgl_addr>(kSvrHatchFirst, space->hatchFirst);
  Savevar.Set<lgl_addr>(kSvrHatchLast, space->hatchLast);
  Savevar.Set<lgl_addr>(kSvrMaterialFirst, space->materialFirst);
  Savevar.Set<lgl_addr>(kSvrMaterialLast, space->materialLast);

  bool ok = true;
  if (format == 1) {
    SetSavevarVersion(SaveFormatVersion(1));
    for (int i : {31, 32, 33}) Savevar.SetShortString(kExtTextFields[i].offset, kExtTextFields[i].max, "");
    std::memset(Savevar.bytes + 1771, 0, 1108);
    std::memset(Sv.bytes + 1074, 0, 526);
  } else {
    Files().StoreStyleLists(*space, ObjEntDefaults);
    ObjEntDefaultsRecord arch = ObjEntDefaults;
    ok = WriteBlob(space, Savevar, kSvrArchRecord, &arch, sizeof arch) && ok;
    if (forSave) StampVersionHistory(space);
    SetSavevarVersion(SaveFormatVersion(format));
  }
  const std::vector<uint8_t> ext = BuildExtTextBlock(Savevar);
  ok = WriteBlob(space, Savevar, kSvrExtTextBlock, ext.data(), static_cast<int32_t>(ext.size())) && ok;

  uint8_t* page = nullptr;
  addrSpcLoadPage(space, 0, page, true);
  page[kHdrSignature] = 36;
  std::memcpy(page + kHdrSignature + 1, signature.data(), 35);
  page[kHdrSignature + 36] = ' ';
  PutAddr(page + kHdrFirstLayer, space->firstLayer);
  PutAddr(page + kHdrLastLayer, space->lastLayer);
  std::memcpy(page + kHdrLayerCount, &layers, 4);
  PutAddr(page + kHdrCurrentLayer, SavevarCurrentLayer());
  std::memcpy(page + kHdrSavevar, Savevar.bytes, kSavevarStoredSize);
  std::memcpy(page + kHdrSv, Sv.bytes, kSvSize);
  std::memcpy(page + kHdrSelSets, &SelSetTable, sizeof SelSetTable);
  std::memcpy(page + kHdrEntProps, &StateRec.props, sizeof(EntProps));
  std::memcpy(page + kHdrSymbolAnchor, space->symAnchor, sizeof space->symAnchor);
  std::memcpy(page + kHdrScaleTable, &ScaleTable, sizeof ScaleTable);
  std::memset(page + kHdrScaleTable, 0, 4);
  std::memcpy(page + kHdrValueList1, &ValueList1, sizeof ValueList1);
  std::memcpy(page + kHdrValueList2, &ValueList2, sizeof ValueList2);
  std::memcpy(page + kHdrValueList3, &ValueList3, sizeof ValueList3);
  return ok;
}

bool PutVarsGlobal(bool forSave) {
  DrawingFontKinds kinds;
  kinds.text = Savevar.Get<uint8_t>(kSvrFontKinds);
  kinds.dimension = Savevar.Get<uint8_t>(kSvrFontKinds + 1);
  kinds.third = Savevar.Get<uint8_t>(kSvrFontKinds + 2);
  WriteDrawingFonts(kinds);
  Files().WriteFillHeaderAttributes();
  return PutVars(ActiveAddrSpace(), forSave);
}

// ---- Reading ------------------------------------------------------------------------------------

bool GetVars(TKVAddrSpace* space, bool full, int32_t& version, const HeaderRecords& recs,
             lgl_addr& currentLayer) {
  uint8_t* page = nullptr;
  addrSpcLoadPage(space, 0, page, false);
  uint8_t sig[82];
  std::memcpy(sig, page + kHdrSignature, sizeof sig);
  if (sig[0] != 36) {
    version = -1;
    return false;
  }
  // A newer program's header is read as far as this program knows it; the
  // opener asks the user first (files/open_drawing.h).
  const std::string_view text(reinterpret_cast<const char*>(sig) + 31, 5);
  if (!VersionTextToNumber(text, version) && !NewerVersionText(text, version)) return false;

  space->firstLayer = AddrAt(page + kHdrFirstLayer);
  space->lastLayer = AddrAt(page + kHdrLastLayer);
  currentLayer = AddrAt(page + kHdrCurrentLayer);

  SavevarRecord& svr = *recs.savevar;
  std::memset(svr.bytes, 0, kSavevarSize);
  std::memcpy(svr.bytes, page + kHdrSavevar, kSavevarStoredSize);
  for (size_t off : {kSvrFontKinds, kSvrFontKinds + 1, kSvrFontKinds + 2, kSvrFlag1540})
    if (svr.bytes[off] != 1) svr.bytes[off] = 0;
  std::memset(recs.sv->bytes, 0, kSvSize);
  std::memcpy(recs.sv->bytes, page + kHdrSv, kSvSize);
  std::memcpy(recs.selSets, page + kHdrSelSets, sizeof(SelSetTableRecord));
  EntProps props;
  std::memcpy(&props, page + kHdrEntProps, sizeof props);
  std::memcpy(space->symAnchor, page + kHdrSymbolAnchor, sizeof space->symAnchor);
  std::memcpy(recs.scale, page + kHdrScaleTable, sizeof(ScaleTableRecord));
  recs.scale->historyCount = 0;
  std::memcpy(recs.list3, page + kHdrValueList3, sizeof(ValueListRecord));
  std::memcpy(recs.list2, page + kHdrValueList2, sizeof(ValueListRecord));
  std::memcpy(recs.list1, page + kHdrValueList1, sizeof(ValueListRecord));
  // Page 0 may leave the frames from here on: blobs and chains are read.
  page = nullptr;

  const int32_t internal = svr.Get<int32_t>(0);
  if (internal < kVersionMaterials) {
    props.winltype = 1;
    props.factor = 8.0;
    props.material = 0;
    props.options = 0;
    std::memset(props.reserved, 0, sizeof props.reserved);
  }
  for (int i = 0; i < 4; ++i) {
    const size_t off = kSavevarLineTypeSpacings + 8 * static_cast<size_t>(i);
    if (svr.Get<double>(off) == 0.0) svr.Set<double>(off, props.spacing);
  }
  if (props.winltype == 0) {
    props.winltype = 1;
    props.factor = 8.0;
  }
  std::memcpy(recs.props, &props, sizeof props);
  HeaderLoadFlags[0] = 0;

  ReadExtTextBlock(space, svr);

  space->hatchFirst = space->hatchLast = NilAddr();
  if (internal < kVersionMaterials) {
    space->materialFirst = space->materialLast = NilAddr();
    svr.Set<lgl_addr>(kSvrLineTypeDescs, NilAddr());
    const bool opened = UndoStartTransaction();
    Files().ConvertOldMaterials(*space);
    if (opened) UndoEndTransaction();
  } else {
    space->materialFirst = RecAddr(svr, kSvrMaterialFirst);
    space->materialLast = RecAddr(svr, kSvrMaterialLast);
  }
  if (full) {
    Files().LoadStoredLineTypes(*space, 2, svr.Get<int32_t>(kSvrLineTypeSet1), svr.Get<int32_t>(kSvrLineTypeSet2),
                                svr.Get<int32_t>(kSvrLineTypeSet3));
    if (internal == kVersionHatchConvert) {
      Files().ConvertHatchDefs(*space);
    } else {
      space->hatchFirst = RecAddr(svr, kSvrHatchFirst);
      space->hatchLast = RecAddr(svr, kSvrHatchLast);
    }
  }
  Files().UpgradeSettings(*recs.arch, svr, internal);
  if (internal >= kVersionMaterials) {
    ObjEntDefaultsRecord arch = *recs.arch;
    const lgl_addr head = RecAddr(svr, kSvrArchRecord);
    // A shorter blob leaves the rest of the record as the defaults set it.
    if (blob_len(space, head) > 0) {
      std::vector<uint8_t> bytes;
      int32_t got = 0;
      if (blob_read(space, head, bytes, got)) {
        std::memcpy(&arch, bytes.data(), std::min<size_t>(bytes.size(), sizeof arch));
        *recs.arch = arch;
      }
    }
    Files().LoadStyleLists(*space, *recs.arch);
    Files().AllSymsObjEntsRegen();
    if (internal < kVersionWallFlags) Files().InvertWallStyleFlags(*space);
  }
  if (full) Files().AuditQuestion();
  return true;
}

bool GetVarsInto(TKVAddrSpace* space, const HeaderRecords& recs) {
  int32_t version = 0;
  lgl_addr current;
  return GetVars(space, true, version, recs, current);
}

bool GetVarsGlobal(int32_t& version) {
  HeaderLoadFlags.fill(0);
  TKVAddrSpace* space = ActiveAddrSpace();
  lgl_addr current;
  if (!space || !GetVars(space, true, version, GlobalHeaderRecords(), current)) return false;
  SetSavevarCurrentLayer(current);
  if (!addrSpcValid(space, SavevarHeaderAtrFirst())) {
    SetSavevarHeaderAtrFirst(NilAddr());
    SetSavevarHeaderAtrLast(NilAddr());
  }
  const int32_t internal = SavevarVersion();
  if (Read_Ini_Bool("General", "RepairSysAttribs", true) && internal < kVersionRepairAttribs) {
    lgl_addr first = SavevarHeaderAtrFirst(), last = SavevarHeaderAtrLast();
    RepairHeaderAttributes(space, first, last);
    SetSavevarHeaderAtrFirst(first);
    SetSavevarHeaderAtrLast(last);
  }
  DrawingFontKinds kinds;
  kinds.text = Savevar.Get<uint8_t>(kSvrFontKinds);
  kinds.dimension = Savevar.Get<uint8_t>(kSvrFontKinds + 1);
  kinds.third = Savevar.Get<uint8_t>(kSvrFontKinds + 2);
  ReadDrawingFonts(kinds);
  Savevar.Set<uint8_t>(kSvrFontKinds, kinds.text);
  Savevar.Set<uint8_t>(kSvrFontKinds + 1, kinds.dimension);
  Savevar.Set<uint8_t>(kSvrFontKinds + 2, kinds.third);
  Files().ReadFillHeaderAttributes();
  if (internal < kVersionPaperDefaults) {
    Sv.Set<double>(1065, 192.0);
    Savevar.Set<uint8_t>(1732, 0);
  }
  RecalcScaleTable();
  Views().ViewSetup();
  return true;
}

bool RepairHeaderAttributes(TKVAddrSpace* space, lgl_addr& first, lgl_addr& last) {
  const lgl_addr oldFirst = first, oldLast = last;
  first = last = NilAddr();
  bool repaired = false;
  ChainWalkGuard guard;
  lgl_addr a = oldFirst, before = NilAddr();
  AtrRecord r;
  AtrRecord lastRead;
  bool any = false;
  while (!isnil(a)) {
    if (!guard.Visit(a)) {
      repaired = true;
      break;
    }
    try {
      if (!ReadAttribRecord(r, space, a)) break;
    } catch (const EKorvaneInvalidOperation&) {
      repaired = true;
      break;
    }
    if (!any) first = a;
    if (!eq_lgl_addr(r.prev, before) && !(isnil(r.prev) && isnil(before))) {
      r.prev = before;
      atr_update_silent(r);
      repaired = true;
    }
    any = true;
    last = a;
    lastRead = r;
    before = a;
    a = r.next;
  }
  if (any && !isnil(lastRead.next)) {
    lastRead.next = NilAddr();
    atr_update_silent(lastRead);
    repaired = true;
  }
  return repaired || !eq_lgl_addr(first, oldFirst) || !eq_lgl_addr(last, oldLast);
}

// ---- Anchors and scale table --------------------------------------------------------------------------

namespace {
constexpr size_t kSavevarAnchors[] = {1118, 1214, 1326, 1334, 1628, 1636, 1662, 1670,
                                      1680, 1688, 1771, 1779, 1787, 1825, 1904};
constexpr size_t kSvAnchors[] = {418, 514, 522, 721, 741, 1049, 1057, 685, 693, 701, 709};
static_assert(std::size(kSavevarAnchors) + std::size(kSvAnchors) + 1 == 27);
}  // namespace

void SaveHeaderAnchors(HeaderAnchors& snapshot) {
  size_t i = 0;
  for (size_t off : kSavevarAnchors) snapshot.addrs[i++] = Savevar.Get<lgl_addr>(off);
  for (size_t off : kSvAnchors) snapshot.addrs[i++] = Sv.Get<lgl_addr>(off);
  snapshot.addrs[i] = ObjEntDefaults.styleChain;
}

void RestoreHeaderAnchors(const HeaderAnchors& snapshot) {
  size_t i = 0;
  for (size_t off : kSavevarAnchors) Savevar.Set<lgl_addr>(off, snapshot.addrs[i++]);
  for (size_t off : kSvAnchors) Sv.Set<lgl_addr>(off, snapshot.addrs[i++]);
  ObjEntDefaults.styleChain = snapshot.addrs[i];
  Savevar.Set<uint8_t>(1213, 0);
}

void RecalcScaleTable() {
  const double resolution = ScreenPixelSize();
  for (int32_t n = 0; n < kScaleEntries; ++n) {
    const double factor = ScaleTable.factors[n];
    const double source = ScaleTable.paperFactors[n];
    if (factor != 0.0 && source != 0.0 && resolution != 0.0) ScaleTable.factors[n] = (32.0 / source) / resolution;
  }
  const int32_t index = ScaleTable.currentIndex;
  if (index >= 1 && index <= kScaleEntries) ScaleTable.currentFactor = ScaleTable.factors[index - 1];
}

void RecalcScaleTableAndRegen() {
  RecalcScaleTable();
  Display().RegenAll();
}

void SetScaleTableEntry(ScaleTableRecord& table, int32_t index, double value) {
  if (index < 1 || index > kScaleEntries) return;
  scale_setentry(table, index, value);
}

}  // namespace krvn
