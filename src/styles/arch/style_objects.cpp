// Wall, door and window style records: defaults, blobs and style files.
#include "styles/arch/style_objects.h"

#include <QtWidgets/QFileDialog>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/drawing_state.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/settings.h"
#include "core/short_strings.h"
#include "database/upcalls.h"
#include "layers_symbols/symbol_files.h"
#include "database/symbol_table.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/qt_text.h"
#include "style_tables/linetypes/line_type_table.h"

namespace krvn {

namespace {

constexpr const char* kCustomSettings = "Custom Settings";
constexpr const char* kDefaultKeys[3] = {"Default Wall Type", "Default Door Type", "Default Window Type"};
constexpr int32_t kDefaultNameMsgs[3] = {kMsgDefaultWallStyle, kMsgDefaultDoorStyle, kMsgDefaultWindowStyle};
constexpr int32_t kExtensionMsgs[3] = {kMsgWallStyleExt, kMsgDoorStyleExt, kMsgWindowStyleExt};

// The drawing's current hatch pattern, scale and angle that new cavity
// hatches start from, as the hatch command last left them.
struct CurrentHatch {
  std::string name;
  double scale = 1.0;
  double angle = 0.0;
};
CurrentHatch CurrentHatchSettings() { return {SvHatchPattern(), SavevarHatchScale(), SavevarHatchAngle()}; }

int32_t CurrentColour() {
  const int32_t c = CurrentState()->props.color;
  return c > 0 ? c : 1;
}

void ShowStyleMessage(int32_t message, const std::string& extra = {}) {
  platform::ShowMessageDialog(msg_get(message) + extra, platform::kMtError, platform::kMbOK);
}

EntProps PropsWithColour(int32_t colour, double winSpacing) {
  EntProps p{};
  p.color = colour;
  p.ltype = 1;
  p.weight = 1;
  p.spacing = 384.0;
  p.winltype = 1;
  p.factor = winSpacing;
  p.material = 0;
  return p;
}

// ---- blobs -------------------------------------------------------------------------------------------

void PutBytes(std::vector<uint8_t>& out, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  out.insert(out.end(), p, p + n);
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v & 0xFF));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

std::vector<uint8_t> BlobHead(uint8_t kind, const std::string& name, size_t reserve) {
  std::string n = name;
  strcut(n, 255);
  std::vector<uint8_t> out;
  out.reserve(3 + n.size() + reserve);
  out.push_back(kind);
  PutU16(out, static_cast<uint16_t>(n.size()));
  PutBytes(out, n.data(), n.size());
  return out;
}

// Reads a serialised style without ever passing its end: a field the blob
// lacks keeps what the record held.
class BlobReader {
 public:
  BlobReader(const uint8_t* data, size_t size) : data_(data), size_(data ? size : 0) {}

  uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t U16() {
    const uint16_t lo = U8();
    return static_cast<uint16_t>(lo | (U8() << 8));
  }
  std::string Name() {
    const size_t n = std::min<size_t>(U16(), size_ - pos_);
    std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
    pos_ += n;
    strcut(s, 255);
    return s;
  }
  // Copies the smaller of the stored and the record's size, then moves on
  // by the stored size.
  void Block(void* record, size_t recordSize, size_t stored) {
    const size_t n = std::min({recordSize, stored, size_ - pos_});
    std::memcpy(record, data_ + pos_, n);
    Skip(stored);
  }
  void Skip(size_t n) { pos_ += std::min(n, size_ - pos_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// A door or window style is one record: the head, the record's stored
// size, the record.
std::vector<uint8_t> OneRecordBlob(uint8_t kind, const std::string& name, const void* record, uint16_t storedSize) {
  std::vector<uint8_t> out = BlobHead(kind, name, 2 + static_cast<size_t>(storedSize));
  PutU16(out, storedSize);
  PutBytes(out, record, storedSize);
  return out;
}

void ReadOneRecordBlob(std::string& name, const uint8_t* data, size_t size, void* record, size_t recordSize) {
  BlobReader r(data, size);
  r.U8();
  name = r.Name();
  const uint16_t stored = r.U16();
  r.Block(record, recordSize, stored);
}

void SetInheritFlags(WallStyleSettings& s, uint8_t outside, uint8_t inside) {
  s.coversInheritOutside = outside;
  s.capsInheritOutside = outside;
  s.openingsInheritOutside = outside;
  s.coversInheritInside = inside;
  s.capsInheritInside = inside;
  s.openingsInheritInside = inside;
}

// ---- remapping -----------------------------------------------------------------------------------------

int16_t MapMaterial(TKVAddrSpace* source, TKVAddrSpace* target, int16_t material) {
  if (material <= 0) return material;
  if (int16_t carried = material; Materials().Remap(source, target, carried)) return carried;
  std::string name;
  if (!Materials().MaterialName(source, material, name)) return 0;
  for (int32_t n = 1; n <= 4096; ++n) {
    std::string other;
    if (Materials().MaterialName(target, n, other) && SameTextIgnoringCase(other, name))
      return static_cast<int16_t>(n);
  }
  return 0;
}

void MapProps(TKVAddrSpace* source, TKVAddrSpace* target, EntProps& p) {
  int32_t lt = p.ltype;
  uint8_t wl = p.winltype;
  MapEntLineTypes(source, target, lt, wl);
  p.ltype = lt;
  p.winltype = wl;
  p.material = MapMaterial(source, target, p.material);
}

// The properties a style record holds in the fields named, carried from the
// source drawing's tables to the target's. The records are packed: each
// field is copied out and back.
template <typename Record>
void MapRecordProps(Record& record, std::initializer_list<EntProps Record::*> fields, TKVAddrSpace* source,
                    TKVAddrSpace* target) {
  for (EntProps Record::*f : fields) {
    EntProps p = record.*f;
    MapProps(source, target, p);
    record.*f = p;
  }
}

void CopySymbolAlong(TKVAddrSpace* source, TKVAddrSpace* target, const std::string& name) {
  if (name.empty()) return;
  SymRec there;
  sym_init(there);
  if (FindSymbolByName(target, name, there)) return;
  SymRec from;
  sym_init(from);
  if (!FindSymbolByName(source, name, from)) return;
  SymRec out;
  CopySymbolDef(from, out, target, false, true);
}

// ---- record keys of the door and window files -----------------------------------------------------------

enum class KeyKind : uint8_t { Int, Bool, Real, Props, Symbol, PlanSwitch };

// One key of a style file over one field of a record. Symbol: key is the
// flag key at offset, name the name key at offset2. PlanSwitch: name is the
// older inverted key that files may still hold.
struct RecordKey {
  const char* section;
  const char* key;
  KeyKind kind;
  uint16_t offset;
  uint16_t offset2 = 0;
  const char* name = nullptr;
};

template <typename T>
T Get(const uint8_t* rec, size_t off) {
  T v;
  std::memcpy(&v, rec + off, sizeof v);
  return v;
}
template <typename T>
void Put(uint8_t* rec, size_t off, T v) {
  std::memcpy(rec + off, &v, sizeof v);
}

std::string GetShort(const uint8_t* rec, size_t off) {
  PackedShortString<255> s;
  std::memcpy(&s, rec + off, sizeof s);
  return s.str();
}
void PutShort(uint8_t* rec, size_t off, const std::string& text) {
  PackedShortString<255> s;
  s.set(text);
  std::memcpy(rec + off, &s, sizeof s);
}

void ReadKeys(const TKVIniFile& ini, const std::vector<RecordKey>& keys, uint8_t* rec, TKVAddrSpace* space,
              TExternalLoadedFiles* external) {
  for (const RecordKey& k : keys) {
    switch (k.kind) {
      case KeyKind::Int: {
        int32_t v = Get<int32_t>(rec, k.offset);
        ReadIntegerVar(ini, k.section, k.key, v);
        Put(rec, k.offset, v);
        break;
      }
      case KeyKind::Bool: {
        uint8_t v = Get<uint8_t>(rec, k.offset);
        ReadBoolVar(ini, k.section, k.key, v);
        Put(rec, k.offset, v);
        break;
      }
      case KeyKind::Real: {
        double v = Get<double>(rec, k.offset);
        ReadFloatVar(ini, k.section, k.key, v);
        Put(rec, k.offset, v);
        break;
      }
      case KeyKind::Props: {
        EntProps p = Get<EntProps>(rec, k.offset);
        ReadEntProps(ini, k.section, p, space, external);
        Put(rec, k.offset, p);
        break;
      }
      case KeyKind::Symbol: {
        std::string name;
        const bool found = ReadSymbolRef(ini, k.section, k.key, external, name, k.name, space);
        Put<uint8_t>(rec, k.offset, found ? 1 : 0);
        PutShort(rec, k.offset2, name);
        break;
      }
      case KeyKind::PlanSwitch: {
        // An older file keeps the opposite switch; it is converted here, in
        // memory, and the file changes only when the style is saved.
        uint8_t v = Get<uint8_t>(rec, k.offset);
        if (ini.ValueExists(k.section, k.name))
          v = ini.ReadBool(k.section, k.name, false) ? 0 : 1;
        else
          ReadBoolVar(ini, k.section, k.key, v);
        Put(rec, k.offset, v);
        break;
      }
    }
  }
}

void WriteKeys(TKVIniFile& ini, const std::vector<RecordKey>& keys, const uint8_t* rec, TKVAddrSpace* space) {
  for (const RecordKey& k : keys) {
    switch (k.kind) {
      case KeyKind::Int: ini.WriteInteger(k.section, k.key, Get<int32_t>(rec, k.offset)); break;
      case KeyKind::Bool: ini.WriteBool(k.section, k.key, Get<uint8_t>(rec, k.offset) != 0); break;
      case KeyKind::Real: ini.WriteFloat(k.section, k.key, Get<double>(rec, k.offset)); break;
      case KeyKind::Props: WriteEntProps(ini, k.section, Get<EntProps>(rec, k.offset), space); break;
      case KeyKind::Symbol: {
        const bool on = Get<uint8_t>(rec, k.offset) != 0;
        ini.WriteBool(k.section, k.key, on);
        if (on) WriteSymbolName(ini, k.section, k.name, GetShort(rec, k.offset2));
        break;
      }
      case KeyKind::PlanSwitch:
        ini.WriteBool(k.section, k.key, Get<uint8_t>(rec, k.offset) != 0);
        ini.DeleteKey(k.section, k.name);
        break;
    }
  }
}

#define DOOR_KEY(sec, key, kind, field) RecordKey{sec, key, KeyKind::kind, offsetof(DoorStyleRecord, field)}
#define DOOR_PROPS(sec, field) RecordKey{sec, "", KeyKind::Props, offsetof(DoorStyleRecord, field)}
#define DOOR_SYMBOL(sec, flagKey, flag, nameKey, name)                                                  \
  RecordKey{sec, flagKey, KeyKind::Symbol, offsetof(DoorStyleRecord, flag), offsetof(DoorStyleRecord, name), \
            nameKey}

// In the order the style file is written.
const std::vector<RecordKey>& DoorKeys() {
  static const std::vector<RecordKey> keys = {
      DOOR_KEY("General", "Door Type", Int, doorType),
      DOOR_KEY("General", "DoFixedWidth", Bool, doFixedWidth),
      DOOR_KEY("General", "FixedWidth", Real, fixedWidth),
      DOOR_KEY("General", "PercentOpen2D", Int, percentOpen2D),
      DOOR_KEY("General", "PercentOpen3D", Int, percentOpen3D),
      DOOR_KEY("General", "HeadHeight", Real, headHeight),
      DOOR_KEY("General", "SillHeight", Real, sillHeight),
      DOOR_KEY("General", "DoorHeight", Real, doorHeight),
      DOOR_KEY("Casing", "DoCasingAtHead", Bool, doCasingAtHead),
      DOOR_KEY("Casing", "DoCasingAtJamb", Bool, doCasingAtJamb),
      DOOR_KEY("Casing", "CasingHeadWidth", Real, casingHeadWidth),
      DOOR_KEY("Casing", "CasingHeadThickness", Real, casingHeadThickness),
      DOOR_KEY("Casing", "CasingHeadExtension", Real, casingHeadExtension),
      DOOR_KEY("Casing", "CasingJambWidth", Real, casingJambWidth),
      DOOR_KEY("Casing", "CasingJambThickness", Real, casingJambThickness),
      DOOR_PROPS("Casing", casing),
      DOOR_KEY("Trim", "DoTrimAtHead", Bool, doTrimAtHead),
      DOOR_KEY("Trim", "DoTrimAtJamb", Bool, doTrimAtJamb),
      DOOR_KEY("Trim", "TrimHeadWidth", Real, trimHeadWidth),
      DOOR_KEY("Trim", "TrimJambWidth", Real, trimJambWidth),
      DOOR_KEY("Trim", "TrimHeadThickness", Real, trimHeadThickness),
      DOOR_KEY("Trim", "TrimJambThickness", Real, trimJambThickness),
      DOOR_KEY("Trim", "TrimHeadExtension", Real, trimHeadExtension),
      DOOR_PROPS("Trim", trim),
      DOOR_KEY("Header", "DoHeader", Bool, doHeader),
      DOOR_KEY("Header", "HeaderThickness", Real, headerThickness),
      DOOR_KEY("Header", "HeaderFlush", Bool, headerFlush),
      DOOR_KEY("Header", "HeaderCentered", Bool, headerCentered),
      DOOR_KEY("Header", "HeaderDepth", Real, headerDepth),
      DOOR_KEY("Header", "HeaderOffset", Real, headerOffset),
      DOOR_KEY("Header", "HeaderOffsetInside", Bool, headerOffsetInside),
      DOOR_PROPS("Header", header),
      DOOR_KEY("Jamb", "DoJamb", Bool, doJamb),
      DOOR_KEY("Jamb", "DoJambIn", Bool, doJambIn),
      DOOR_KEY("Jamb", "JambThickness", Real, jambThickness),
      DOOR_KEY("Jamb", "JambFlush", Bool, jambFlush),
      DOOR_KEY("Jamb", "JambCentered", Bool, jambCentered),
      DOOR_KEY("Jamb", "JambDepth", Real, jambDepth),
      DOOR_KEY("Jamb", "JambOffset", Real, jambOffset),
      DOOR_KEY("Jamb", "JambOffsetInside", Bool, jambOffsetInside),
      DOOR_PROPS("Jamb", jamb),
      DOOR_KEY("Sill", "DoSill", Bool, doSill),
      DOOR_KEY("Sill", "SillThickness", Real, sillThickness),
      DOOR_KEY("Sill", "SillExtensionIn", Real, sillExtensionIn),
      DOOR_KEY("Sill", "SillExtensionOut", Real, sillExtensionOut),
      DOOR_KEY("Sill", "SillExtensionSide", Real, sillExtensionSide),
      DOOR_PROPS("Sill", sill),
      DOOR_KEY("Stop", "DoStop", Bool, doStop),
      DOOR_KEY("Stop", "stopWidth", Real, stopWidth),
      DOOR_KEY("Stop", "StopThickness", Real, stopThickness),
      DOOR_PROPS("Stop", stop),
      DOOR_KEY("Door", "DoDoor", Bool, doDoor),
      DOOR_KEY("Door", "DoDoorFlush", Bool, doDoorFlush),
      DOOR_KEY("Door", "DoorThickness", Real, doorThickness),
      DOOR_KEY("Door", "DoorOffset", Real, doorOffset),
      DOOR_KEY("Door", "DoDoor2D", Bool, doDoor2D),
      DOOR_SYMBOL("Door", "User Defined", doorUserDefined, "Symbol Name 3D", doorSymbol3D),
      DOOR_SYMBOL("Door", "User Defined_2D", doorUserDefined2D, "Symbol Name 2D", doorSymbol2D),
      DOOR_KEY("Door", "DoSwing", Bool, doSwing),
      DOOR_KEY("Door", "SwingType", Int, swingType),
      DOOR_KEY("Door", "SwingMatchesDoor", Bool, swingMatchesDoor),
      DOOR_KEY("Door", "SwingColor", Int, swingColor),
      DOOR_PROPS("Door", door),
      DOOR_KEY("Knob", "DoKnob", Bool, doKnob),
      DOOR_KEY("Knob", "DoKnobInside", Bool, doKnobInside),
      DOOR_KEY("Knob", "DoKnobOutside", Bool, doKnobOutside),
      DOOR_KEY("Knob", "KnobDiameter", Real, knobDiameter),
      DOOR_KEY("Knob", "KnobExtension", Real, knobExtension),
      DOOR_KEY("Knob", "KnobHeight", Real, knobHeight),
      DOOR_KEY("Knob", "KnobOffset", Real, knobOffset),
      DOOR_SYMBOL("Knob", "User Defined", knobUserDefined, "Symbol Name 3D", knobSymbol3D),
      DOOR_PROPS("Knob", knob),
      DOOR_KEY("Panels", "Count", Int, panelCount),
      DOOR_KEY("Panels", "Spacing", Real, panelSpacing),
  };
  return keys;
}

#define WIN_KEY(sec, key, kind, field) RecordKey{sec, key, KeyKind::kind, offsetof(WindowStyleRecord, field)}
#define WIN_PROPS(sec, field) RecordKey{sec, "", KeyKind::Props, offsetof(WindowStyleRecord, field)}
#define WIN_SYMBOL(sec, flagKey, flag, nameKey, name)                                                        \
  RecordKey{sec, flagKey, KeyKind::Symbol, offsetof(WindowStyleRecord, flag), offsetof(WindowStyleRecord, name), \
            nameKey}
#define WIN_PLAN(sec, key, field, oldKey) \
  RecordKey{sec, key, KeyKind::PlanSwitch, offsetof(WindowStyleRecord, field), 0, oldKey}

const std::vector<RecordKey>& WindowKeys() {
  static const std::vector<RecordKey> keys = {
      WIN_KEY("General", "Window Type", Int, windowType),
      WIN_KEY("General", "DoFixedWidth", Bool, doFixedWidth),
      WIN_KEY("General", "FixedWidth", Real, fixedWidth),
      WIN_KEY("General", "PercentOpen2D", Int, percentOpen2D),
      WIN_KEY("General", "PercentOpen3D", Int, percentOpen3D),
      WIN_KEY("General", "HeadHeight", Real, headHeight),
      WIN_KEY("General", "SillHeight", Real, sillHeight),
      WIN_KEY("General", "WindowHeight", Real, windowHeight),
      WIN_KEY("General", "Quantity", Int, quantity),
      WIN_KEY("Casing", "DoCasingAtHead", Bool, doCasingAtHead),
      WIN_KEY("Casing", "CasingHeadWidth", Real, casingHeadWidth),
      WIN_KEY("Casing", "CasingHeadThickness", Real, casingHeadThickness),
      WIN_KEY("Casing", "CasingHeadExtension", Real, casingHeadExtension),
      WIN_KEY("Casing", "DoCasingAtJamb", Bool, doCasingAtJamb),
      WIN_KEY("Casing", "CasingJambWidth", Real, casingJambWidth),
      WIN_KEY("Casing", "CasingJambThickness", Real, casingJambThickness),
      WIN_KEY("Casing", "DoCasingAtSill", Bool, doCasingAtSill),
      WIN_KEY("Casing", "CasingSillWidth", Real, casingSillWidth),
      WIN_KEY("Casing", "CasingSillThickness", Real, casingSillThickness),
      WIN_KEY("Casing", "CasingSillExtension", Real, casingSillExtension),
      WIN_PROPS("Casing", casing),
      WIN_KEY("Trim", "DoTrimAtHead", Bool, doTrimAtHead),
      WIN_KEY("Trim", "TrimHeadWidth", Real, trimHeadWidth),
      WIN_KEY("Trim", "TrimHeadThickness", Real, trimHeadThickness),
      WIN_KEY("Trim", "TrimHeadExtension", Real, trimHeadExtension),
      WIN_KEY("Trim", "DoTrimAtJamb", Bool, doTrimAtJamb),
      WIN_KEY("Trim", "TrimJambWidth", Real, trimJambWidth),
      WIN_KEY("Trim", "TrimJambThickness", Real, trimJambThickness),
      WIN_KEY("Trim", "DoTrimAtSill", Bool, doTrimAtSill),
      WIN_KEY("Trim", "TrimSillWidth", Real, trimSillWidth),
      WIN_KEY("Trim", "TrimSillThickness", Real, trimSillThickness),
      WIN_KEY("Trim", "TrimSillExtension", Real, trimSillExtension),
      WIN_PROPS("Trim", trim),
      WIN_KEY("Header", "DoHeader", Bool, doHeader),
      WIN_KEY("Header", "HeaderThickness", Real, headerThickness),
      WIN_KEY("Header", "HeaderFlush", Bool, headerFlush),
      WIN_KEY("Header", "HeaderCentered", Bool, headerCentered),
      WIN_KEY("Header", "HeaderDepth", Real, headerDepth),
      WIN_KEY("Header", "HeaderOffset", Real, headerOffset),
      WIN_KEY("Header", "HeaderOffsetInside", Bool, headerOffsetInside),
      WIN_PROPS("Header", header),
      WIN_KEY("Jamb", "DoJamb", Bool, doJamb),
      WIN_KEY("Jamb", "JambThickness", Real, jambThickness),
      WIN_KEY("Jamb", "DoJambIn", Bool, doJambIn),
      WIN_KEY("Jamb", "JambFlush", Bool, jambFlush),
      WIN_KEY("Jamb", "JambCentered", Bool, jambCentered),
      WIN_KEY("Jamb", "JambDepth", Real, jambDepth),
      WIN_KEY("Jamb", "JambOffset", Real, jambOffset),
      WIN_KEY("Jamb", "JambOffsetInside", Bool, jambOffsetInside),
      WIN_PLAN("Jamb", "DoJamb2d", doJamb2d, "NoJamb2d"),
      WIN_PROPS("Jamb", jamb),
      WIN_KEY("Sill", "DoSill", Bool, doSill),
      WIN_KEY("Sill", "SillThickness", Real, sillThickness),
      WIN_KEY("Sill", "SillExtensionIn", Real, sillExtensionIn),
      WIN_KEY("Sill", "SillExtensionOut", Real, sillExtensionOut),
      WIN_KEY("Sill", "SillExtensionSide", Real, sillExtensionSide),
      WIN_PLAN("Sill", "DoSill2d", doSill2d, "NoSill2d"),
      WIN_PROPS("Sill", sill),
      WIN_KEY("Sash", "DoSash", Bool, doSash),
      WIN_KEY("Sash", "DoSashCentered", Bool, doSashCentered),
      WIN_KEY("Sash", "SashWidth", Real, sashWidth),
      WIN_KEY("Sash", "SashThickness", Real, sashThickness),
      WIN_KEY("Sash", "SashOffset", Real, sashOffset),
      WIN_SYMBOL("Sash", "User Defined", sashUserDefined, "Symbol Name 3D", sashSymbol3D),
      WIN_SYMBOL("Sash", "User Defined_2D", sashUserDefined2D, "Symbol Name 2D", sashSymbol2D),
      WIN_KEY("Sash", "OpensIn", Bool, opensIn),
      WIN_PLAN("Sash", "DoSash2d", doSash2d, "NoSash2d"),
      WIN_KEY("Sash", "ReverseOpening", Bool, reverseOpening),
      WIN_PROPS("Sash", sash),
      WIN_KEY("Muntins", "DoMuntins", Bool, doMuntins),
      WIN_KEY("Muntins", "MuntinsWidth", Real, muntinsWidth),
      WIN_KEY("Muntins", "MuntinsThickness", Real, muntinsThickness),
      WIN_KEY("Muntins", "DoMuntinsCentered", Bool, doMuntinsCentered),
      WIN_KEY("Muntins", "MuntinsOffset", Real, muntinsOffset),
      WIN_KEY("Muntins", "DoMuntinsSlabs", Bool, doMuntinsSlabs),
      WIN_KEY("Muntins", "MuntinsEdge", Int, muntinsEdge),
      WIN_PROPS("Muntins", muntins),
      WIN_KEY("Glass", "DoGlass", Bool, doGlass),
      WIN_KEY("Glass", "GlassThickness", Real, glassThickness),
      WIN_KEY("Glass", "DoGlassCentered", Bool, doGlassCentered),
      WIN_KEY("Glass", "GlassOffset", Real, glassOffset),
      WIN_PLAN("Glass", "DoGlass2d", doGlass2d, "NoGlass2d"),
      WIN_PROPS("Glass", glass),
      WIN_KEY("Panes", "PaneHorz", Int, paneHorz),
      WIN_KEY("Panes", "PaneVert", Int, paneVert),
      WIN_KEY("Panes", "PaneHorzLower", Int, paneHorzLower),
      WIN_KEY("Panes", "PaneVertLower", Int, paneVertLower),
  };
  return keys;
}

// Writes a style file through a temporary copy renamed over the target, so
// a failed write leaves the user's file as it was.
template <typename Writer>
bool WriteStyleFile(const std::string& path, Writer write) {
  const std::string temp = path + ".tmp~";
  platform::DeleteFile(temp);
  if (platform::FileExists(path) && platform::CopyFile(path, temp) != 0) {
    ShowStyleMessage(kMsgStyleFileNotWritable);
    return false;
  }
  try {
    TKVIniFile ini(temp);
    write(ini);
  } catch (const EIniFileError&) {
    platform::DeleteFile(temp);
    ShowStyleMessage(kMsgStyleFileNotWritable);
    return false;
  }
  if (platform::RenameFile(temp, path) != 0) {
    platform::DeleteFile(temp);
    ShowStyleMessage(kMsgStyleFileNotWritable);
    return false;
  }
  return true;
}

}  // namespace

// ---- kinds and defaults ------------------------------------------------------------------------------

int32_t StyleKindIndex(uint8_t kind) {
  const int32_t k = kind < 30 ? kind + 30 : kind;
  return k >= kStyleWall && k <= kStyleWindow ? k - kStyleWall : -1;
}

std::string StyleFileExtension(uint8_t kind) {
  const int32_t i = StyleKindIndex(kind);
  return i < 0 ? std::string() : msg_get(kExtensionMsgs[i]);
}

std::string GetDefaultStyleFile(uint8_t kind, bool fullPath) {
  const int32_t i = StyleKindIndex(kind);
  if (i < 0) return {};
  std::string name = Read_Ini_String(kCustomSettings, kDefaultKeys[i]);
  if (TrimBlanks(name).empty()) name = msg_get(kDefaultNameMsgs[i]);
  if (!fullPath) return StyleFileStem(name);
  const bool absolute = name.find(":\\") == 1 || name.rfind("\\\\", 0) == 0 || name.rfind('\\', 0) == 0;
  if (!absolute) name = PathInFolder(PATH_TYPESBASEPATH, name);
  return WithStyleExtension(name, StyleFileExtension(kind));
}

double DefaultWallOffset() {
  const double v = Read_Ini_aFloat(kCustomSettings, "Default Wall Offset", 0.0);
  return v > 0.0 ? v : 144.0;
}

bool LoadedStylesOnTop() { return Read_Ini_Bool("External Types", "LoadedStylesOnTop", true); }

std::unique_ptr<TStyleStringListObject> NewStyleObject(uint8_t kind, TKVAddrSpace* space, bool loadDefault) {
  std::unique_ptr<TStyleStringListObject> s;
  switch (StyleKindIndex(kind)) {
    case 0: s = std::make_unique<TWallStyleObj>(space); break;
    case 1: s = std::make_unique<TDoorStyleObj>(space); break;
    case 2: s = std::make_unique<TWindowStyleObj>(space); break;
    default:
      platform::ShowMessageDialog("Unable to get object class. Please check code", platform::kMtError,
                                  platform::kMbOK);
      return nullptr;
  }
  if (loadDefault) {
    const std::string path = GetDefaultStyleFile(s->Kind(), true);
    if (platform::FileExists(path)) s->LoadFromFile(path, nullptr);
  }
  return s;
}

std::unique_ptr<TStyleStringListObject> CreateFromBuffer(TKVAddrSpace* space, std::string& name,
                                                              const uint8_t* data, size_t size,
                                                              TKVAddrSpace* sourceSpace) {
  if (!data || size < 1 || StyleKindIndex(data[0]) < 0) return nullptr;
  auto s = NewStyleObject(static_cast<uint8_t>(StyleKindIndex(data[0]) + kStyleWall), space, false);
  if (!s) return nullptr;
  s->ReadBuffer(name, data, size);
  if (sourceSpace && sourceSpace != space) s->RemapFrom(space, sourceSpace);
  return s;
}

bool SameStyleValues(const TStyleStringListObject& a, const TStyleStringListObject& b) {
  return a.Kind() == b.Kind() && a.SaveToBuffer("") == b.SaveToBuffer("");
}

bool AskSaveFileName(int32_t titleMessage, int32_t filterMessage, std::string& path) {
  const std::string native = platform::ToNativePath(path);
  const QString chosen = QFileDialog::getSaveFileName(
      nullptr, platform::Cp1252ToQString(msg_get(titleMessage)), QString::fromStdString(native),
      platform::Cp1252ToQString(msg_get(filterMessage)), nullptr,
      QFileDialog::DontConfirmOverwrite | QFileDialog::HideNameFilterDetails);
  if (chosen.isEmpty()) return false;
  const size_t dot = path.find_last_of('.');
  const std::string ext = dot == std::string::npos ? std::string() : path.substr(dot);
  std::string target = WithStyleExtension(platform::FromNativePath(chosen.toStdString()), ext);
  if (platform::FileExists(target)) {
    if (platform::ShowMessageDialog(msg_get(kMsgStyleFileExists), platform::kMtConfirmation, platform::kMbYesNo) !=
        platform::kMrYes)
      return false;
  }
  if (!FileWritable(target, false)) {
    ShowStyleMessage(kMsgStyleFileNotWritable);
    return false;
  }
  if (platform::FileExists(target)) platform::DeleteFile(target);
  path = target;
  return true;
}

// ---- walls -----------------------------------------------------------------------------------------------

int32_t ClampWallSide(int32_t wallSide, int32_t nLines) {
  if (wallSide < -2) return -1;
  if (wallSide < nLines) return wallSide;
  return nLines - 1;
}

TWallStyleObj::TWallStyleObj(TKVAddrSpace* space) : TStyleStringListObject(kStyleWall, space) { SetDefaults(); }

void TWallStyleObj::SetDefaults() {
  kind_ = kStyleWall;
  settings_ = WallStyleSettings{};
  lines_.clear();
  SetLineCount(2);
  SetWallSide(255);
}

int32_t TWallStyleObj::RefLine() const { return ClampWallSide(settings_.wallSide, settings_.nLines); }

void TWallStyleObj::SetWallSide(int32_t value) {
  settings_.wallSide = static_cast<int8_t>(value);
  settings_.wallSide = static_cast<int8_t>(RefLine());
}

void TWallStyleObj::SetLineCount(int32_t n) {
  n = std::clamp(n, 2, 4);
  const int32_t old = static_cast<int32_t>(lines_.size());
  lines_.resize(static_cast<size_t>(n), WallLineRecord{});
  for (int32_t i = old; i < n; ++i) {
    InitLine(i);
    InitCavity(i);
  }
  settings_.nLines = static_cast<uint16_t>(n);
}

void TWallStyleObj::InitLine(int32_t i) {
  WallLineRecord& r = lines_[static_cast<size_t>(i)];
  r.inheritFromEntity = 1;
  EntProps p = PropsWithColour(1, 384.0);
  r.props = p;
  r.offsetDistance = i == 0 ? 0.0 : DefaultWallOffset();
  r.coverMaterial = 0;
  r.capMaterial = 0;
  r.openingMaterial = 0;
  SetInheritFlags(settings_, 1, 0);
}

void TWallStyleObj::InitCavity(int32_t i) {
  WallLineRecord& r = lines_[static_cast<size_t>(i)];
  const CurrentHatch h = CurrentHatchSettings();
  const int32_t colour = CurrentColour();
  r.doHatch = 0;
  r.patternName.set(h.name.substr(0, 31));
  r.hatchScale = h.scale;
  r.hatchAngle = h.angle;
  r.matchWallAngle = 0;
  r.fixedOrigin = 0;
  r.hatchColor = colour;
  r.doEntHatchClr = 1;
  r.doFill = 0;
  r.fillColor = colour;
  r.fillPattern = 0;
  r.patternColor = colour;
  r.doEntFillClr = 1;
  r.doEntPatternClr = 1;
}

double TWallStyleObj::TotalOffset() const {
  double sum = 0.0;
  for (int32_t i = 1; i < settings_.nLines && i < static_cast<int32_t>(lines_.size()); ++i)
    sum += lines_[static_cast<size_t>(i)].offsetDistance;
  return sum;
}

std::vector<uint8_t> TWallStyleObj::SaveToBuffer(const std::string& name) const {
  const int32_t n = settings_.nLines;
  std::vector<uint8_t> out = BlobHead(kind_, name, 14 + sizeof(WallLineRecord) * static_cast<size_t>(n));
  PutU16(out, sizeof(WallStyleSettings));
  PutBytes(out, &settings_, sizeof settings_);
  PutU16(out, sizeof(WallLineRecord));
  for (int32_t i = 0; i < n; ++i) PutBytes(out, &lines_[static_cast<size_t>(i)], sizeof(WallLineRecord));
  return out;
}

void TWallStyleObj::ReadBuffer(std::string& name, const uint8_t* data, size_t size) {
  BlobReader r(data, size);
  r.U8();
  name = r.Name();
  WallStyleSettings stored = settings_;
  const uint16_t settingsSize = r.U16();
  r.Block(&stored, sizeof stored, settingsSize);
  const int32_t storedLines = stored.nLines;
  SetLineCount(storedLines);
  // Growing the line count resets the inherit flags: the stored ones are
  // put back, or a style of three or four lines would lose them on every
  // reopening.
  const int32_t n = settings_.nLines;
  settings_ = stored;
  settings_.nLines = static_cast<uint16_t>(n);
  SetWallSide(stored.wallSide);
  const uint16_t lineSize = r.U16();
  for (int32_t i = 0; i < storedLines; ++i) {
    if (i < n)
      r.Block(&lines_[static_cast<size_t>(i)], sizeof(WallLineRecord), lineSize);
    else
      r.Skip(lineSize);
  }
}

void TWallStyleObj::RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) {
  if (!target || !source || target == source) return;
  for (WallLineRecord& r : lines_) {
    EntProps p = r.props;
    MapProps(source, target, p);
    r.props = p;
    r.coverMaterial = MapMaterial(source, target, r.coverMaterial);
    r.capMaterial = MapMaterial(source, target, r.capMaterial);
    r.openingMaterial = MapMaterial(source, target, r.openingMaterial);
  }
}

void TWallStyleObj::Assign(const TStyleStringListObject& source) {
  const auto* src = dynamic_cast<const TWallStyleObj*>(&source);
  if (!src || src == this) return;
  SetLineCount(src->settings_.nLines);
  SetWallSide(src->RefLine());
  settings_.capsInheritInside = src->settings_.capsInheritInside;
  settings_.openingsInheritInside = src->settings_.openingsInheritInside;
  lines_ = src->lines_;
  RemapFrom(space_, src->space_);
  const WallStyleSettings s = src->settings_;
  settings_.coversInheritOutside = s.coversInheritOutside;
  settings_.capsInheritOutside = s.capsInheritOutside;
  settings_.openingsInheritOutside = s.openingsInheritOutside;
  settings_.coversInheritInside = s.coversInheritInside;
  settings_.capsInheritInside = s.capsInheritInside;
  settings_.openingsInheritInside = s.openingsInheritInside;
}

std::vector<EntProps> TWallStyleObj::AllProps() const {
  std::vector<EntProps> out;
  for (int32_t i = 0; i < settings_.nLines; ++i) out.push_back(lines_[static_cast<size_t>(i)].props);
  return out;
}

namespace {

constexpr const char* kCavityNames[3] = {"Inside", "Outside", "Center"};

int32_t CavityCount(int32_t nLines) { return nLines - 1; }

}  // namespace

bool TWallStyleObj::LoadFromFile(const std::string& path, TExternalLoadedFiles* external) {
  TKVIniFile ini(path);
  const bool old = !ini.ValueExists("General", "Version");
  const int32_t n = ini.ReadInteger("General", "NLines", -1);
  if (n < 2 || n > 4) {
    ShowStyleMessage(kMsgBadWallStyleFile);
    if (external) SetDefaults();
    return false;
  }
  SetLineCount(n);
  SetWallSide(static_cast<int8_t>(ini.ReadInteger("General", "WallSide", RefLine())));

  for (int32_t i = 0; i < n; ++i) {
    WallLineRecord& r = lines_[static_cast<size_t>(i)];
    const std::string sec = "Line " + std::to_string(i + 1);
    uint8_t inherit = r.inheritFromEntity;
    ReadBoolVar(ini, sec, "InheritFromEntity", inherit);
    r.inheritFromEntity = inherit;
    if (i > 0) r.offsetDistance = std::fabs(ini.ReadFloat(sec, "OffsetDistance", r.offsetDistance));
    if (!inherit) {
      EntProps p = r.props;
      ReadEntProps(ini, sec, p, space_, external);
      r.props = p;
    }
  }

  WallStyleSettings& s = settings_;
  auto flag = [&](const char* key, uint8_t value) {
    ReadBoolWordVar(ini, "Cavities", key, value);
    return value;
  };
  s.coversInheritInside = flag("Covers Inherit From Inside Wall", s.coversInheritInside);
  s.capsInheritInside = flag("Caps Inherit From Inside Wall", s.capsInheritInside);
  s.openingsInheritInside = flag("Openings Inherit From Inside Wall", s.openingsInheritInside);
  s.coversInheritOutside = flag("Covers Inherit From Outside Wall", s.coversInheritOutside);
  s.capsInheritOutside = flag("Caps Inherit From Outside Wall", s.capsInheritOutside);
  s.openingsInheritOutside = flag("Openings Inherit From Outside Wall", s.openingsInheritOutside);

  TExternalLoadedFiles temporary(space_);
  TExternalLoadedFiles& loads = external ? *external : temporary;
  const bool coversInherit = s.coversInheritInside || s.coversInheritOutside;
  const bool capsInherit = s.capsInheritInside || s.capsInheritOutside;
  const bool openingsInherit = s.openingsInheritInside || s.openingsInheritOutside;
  const CurrentHatch hatch = CurrentHatchSettings();
  for (int32_t c = 0; c < CavityCount(n); ++c) {
    WallLineRecord& r = CavityRec(c + 1);
    const std::string x = kCavityNames[c];
    auto material = [&](const char* what, bool inherited) -> int16_t {
      const std::string v = TrimBlanks(ini.ReadString("Cavities", x + " " + what + " Material", ""));
      return static_cast<int16_t>(v.empty() || inherited ? 0 : loads.MaterialByName(v));
    };
    r.coverMaterial = material("Cover", coversInherit);
    r.capMaterial = material("Cap", capsInherit);
    r.openingMaterial = material("Opening", openingsInherit);

    r.doHatch = IniReadBoolDef(ini, "Hatching", "DoHatch_" + x, false);
    std::string pattern = ini.ReadString("Hatching", "PatternName_" + x, hatch.name);
    r.patternName.set(pattern.substr(0, 31));
    const double scale = ini.ReadFloat("Hatching", "Scale_" + x, 200.0);
    if (scale != 0.0) r.hatchScale = scale;
    r.hatchAngle = 0.0;
    r.hatchAngle = ini.ReadFloat("Hatching", "Angle_" + x, 0.0);
    r.matchWallAngle = IniReadBoolDef(ini, "Hatching", "Match_Wall_Angle_" + x, false);
    r.fixedOrigin = IniReadBoolDef(ini, "Hatching", "Fixed_Origin_" + x, false);
    r.hatchColor = ini.ReadInteger("Hatching", "Hatch_Color_" + x, 1);
    r.doEntHatchClr = IniReadBoolDef(ini, "Hatching", "DoEntHatchClr_" + x, true);
    r.doFill = IniReadBoolDef(ini, "Solid Fill", "DoFill_" + x, false);
    r.fillColor = ini.ReadInteger("Solid Fill", "Fill_Color_" + x, 1);
    r.fillPattern = ini.ReadInteger("Solid Fill", "Fill_Pattern_" + x, 0);
    r.patternColor = ini.ReadInteger("Solid Fill", "Pattern_Color_" + x, 1);
    r.doEntFillClr = IniReadBoolDef(ini, "Solid Fill", "DoEntFillClr_" + x, true);
    r.doEntPatternClr = IniReadBoolDef(ini, "Solid Fill", "DoEntPatternClr_" + x, true);
  }

  if (old) {
    const int16_t first = lines_.front().props.material;
    const int16_t last = lines_[static_cast<size_t>(n - 1)].props.material;
    const int16_t byCavity[3] = {last, first, last};
    for (int32_t c = 0; c < CavityCount(n); ++c) {
      WallLineRecord& r = CavityRec(c + 1);
      r.coverMaterial = byCavity[c];
      r.capMaterial = byCavity[c];
      r.openingMaterial = byCavity[c];
    }
    if (n == 2) {
      s.capsInheritOutside = s.capsInheritInside ? 0 : 1;
      s.openingsInheritOutside = s.openingsInheritInside ? 0 : 1;
    } else {
      SetInheritFlags(s, 0, 0);
    }
  }
  return true;
}

bool TWallStyleObj::SaveToFile(std::string& path, bool askName) {
  if (askName && !AskSaveFileName(kMsgWallStyleSaveTitle, kMsgWallStyleFilter, path)) return false;
  return WriteFile(path);
}

bool TWallStyleObj::WriteFile(const std::string& path) {
  return WriteStyleFile(path, [this](TKVIniFile& ini) {
    for (const char* old : {"Inside Cavity", "Outside Cavity", "Center Cavity"}) ini.EraseSection(old);
    const int32_t n = settings_.nLines;
    ini.WriteString("General", "Version", "2.0");
    ini.WriteInteger("General", "NLines", n);
    ini.WriteInteger("General", "WallSide", RefLine());
    for (int32_t i = 0; i < n; ++i) {
      const WallLineRecord& r = lines_[static_cast<size_t>(i)];
      const std::string sec = "Line " + std::to_string(i + 1);
      ini.EraseSection(sec);
      ini.WriteBool(sec, "InheritFromEntity", r.inheritFromEntity != 0);
      if (i > 0) ini.WriteFloat(sec, "OffsetDistance", r.offsetDistance);
      if (!r.inheritFromEntity) WriteEntProps(ini, sec, r.props, space_);
    }
    const WallStyleSettings& s = settings_;
    WriteBoolWord(ini, "Cavities", "Covers Inherit From Inside Wall", s.coversInheritInside);
    WriteBoolWord(ini, "Cavities", "Caps Inherit From Inside Wall", s.capsInheritInside);
    WriteBoolWord(ini, "Cavities", "Openings Inherit From Inside Wall", s.openingsInheritInside);
    WriteBoolWord(ini, "Cavities", "Covers Inherit From Outside Wall", s.coversInheritOutside);
    WriteBoolWord(ini, "Cavities", "Caps Inherit From Outside Wall", s.capsInheritOutside);
    WriteBoolWord(ini, "Cavities", "Openings Inherit From Outside Wall", s.openingsInheritOutside);
    for (int32_t c = 0; c < CavityCount(n); ++c) {
      const WallLineRecord& r = CavityRec(c + 1);
      const std::string x = kCavityNames[c];
      WriteMaterial(ini, "Cavities", x + " Cover Material", r.coverMaterial, space_);
      WriteMaterial(ini, "Cavities", x + " Cap Material", r.capMaterial, space_);
      WriteMaterial(ini, "Cavities", x + " Opening Material", r.openingMaterial, space_);
    }
    for (int32_t c = 0; c < CavityCount(n); ++c) {
      const WallLineRecord& r = CavityRec(c + 1);
      const std::string x = kCavityNames[c];
      WriteBoolWord(ini, "Hatching", "DoHatch_" + x, r.doHatch);
      ini.WriteString("Hatching", "PatternName_" + x, r.patternName.str());
      ini.WriteFloat("Hatching", "Scale_" + x, r.hatchScale);
      ini.WriteFloat("Hatching", "Angle_" + x, r.hatchAngle);
      WriteBoolWord(ini, "Hatching", "Match_Wall_Angle_" + x, r.matchWallAngle);
      WriteBoolWord(ini, "Hatching", "Fixed_Origin_" + x, r.fixedOrigin);
      ini.WriteInteger("Hatching", "Hatch_Color_" + x, r.hatchColor);
      WriteBoolWord(ini, "Hatching", "DoEntHatchClr_" + x, r.doEntHatchClr);
      WriteBoolWord(ini, "Solid Fill", "DoFill_" + x, r.doFill);
      ini.WriteInteger("Solid Fill", "Fill_Color_" + x, r.fillColor);
      ini.WriteInteger("Solid Fill", "Fill_Pattern_" + x, r.fillPattern);
      ini.WriteInteger("Solid Fill", "Pattern_Color_" + x, r.patternColor);
      WriteBoolWord(ini, "Solid Fill", "DoEntFillClr_" + x, r.doEntFillClr);
      WriteBoolWord(ini, "Solid Fill", "DoEntPatternClr_" + x, r.doEntPatternClr);
    }
  });
}

// ---- doors -----------------------------------------------------------------------------------------------

TDoorStyleObj::TDoorStyleObj(TKVAddrSpace* space) : TStyleStringListObject(kStyleDoor, space) { SetDefaults(); }

void TDoorStyleObj::SetDefaults() {
  kind_ = kStyleDoor;
  DoorStyleRecord r{};
  r.doorHeight = 2560;
  r.headHeight = 2560;
  r.doCasingAtHead = 1;
  r.casing = PropsWithColour(2, 8.0);
  r.casingHeadThickness = 32;
  r.casingHeadWidth = 112;
  r.doCasingAtJamb = 1;
  r.casingJambThickness = 32;
  r.casingJambWidth = 112;
  r.doTrimAtHead = 1;
  r.trim = PropsWithColour(10, 8.0);
  r.trimHeadThickness = 24;
  r.trimHeadWidth = 72;
  r.doTrimAtJamb = 1;
  r.trimJambThickness = 24;
  r.trimJambWidth = 72;
  r.doHeader = 1;
  r.header = PropsWithColour(14, 8.0);
  r.headerThickness = 32;
  r.doJamb = 1;
  r.jamb = PropsWithColour(6, 8.0);
  r.jambThickness = 32;
  r.doSill = 1;
  r.sill = PropsWithColour(12, 8.0);
  r.sillThickness = 32;
  r.sillExtensionIn = 32;
  r.sillExtensionOut = 48;
  r.doStop = 1;
  r.stop = PropsWithColour(5, 8.0);
  r.stopThickness = 16;
  r.stopWidth = 24;
  r.doDoor = 1;
  r.door = PropsWithColour(1, 8.0);
  r.doorThickness = 48;
  r.doDoorFlush = 1;
  r.doKnob = 1;
  r.knob = PropsWithColour(15, 8.0);
  r.knobExtension = 64;
  r.knobDiameter = 40;
  r.knobOffset = 80;
  r.knobHeight = 1248;
  r.doKnobInside = 1;
  r.doKnobOutside = 1;
  r.panelCount = 4;
  r.panelSpacing = 4;
  r.doFixedWidth = 1;
  r.fixedWidth = 1152;
  r.doSwing = 1;
  // The door-swing settings of a new drawing: the swing takes the door's
  // colour, colour 1.
  r.swingMatchesDoor = 1;
  r.swingColor = 1;
  r.jambFlush = 1;
  r.jambCentered = 1;
  r.headerFlush = 1;
  r.headerCentered = 1;
  r.percentOpen2D = 90;
  rec_ = r;
}

std::vector<uint8_t> TDoorStyleObj::SaveToBuffer(const std::string& name) const {
  return OneRecordBlob(kind_, name, &rec_, kDoorStoredSize);
}

void TDoorStyleObj::ReadBuffer(std::string& name, const uint8_t* data, size_t size) {
  ReadOneRecordBlob(name, data, size, &rec_, kDoorStoredSize);
}

bool TDoorStyleObj::LoadFromFile(const std::string& path, TExternalLoadedFiles* external) {
  TKVIniFile ini(path);
  const int32_t type = ini.ReadInteger("General", "Door Type", -1);
  if (type < 0 || type > 6) {
    ShowStyleMessage(kMsgBadDoorStyleFile);
    if (external) SetDefaults();
    return false;
  }
  ReadKeys(ini, DoorKeys(), reinterpret_cast<uint8_t*>(&rec_), space_, external);
  return true;
}

bool TDoorStyleObj::SaveToFile(std::string& path, bool askName) {
  if (askName && !AskSaveFileName(kMsgDoorStyleSaveTitle, kMsgDoorStyleFilter, path)) return false;
  return WriteStyleFile(path, [this](TKVIniFile& ini) {
    WriteKeys(ini, DoorKeys(), reinterpret_cast<const uint8_t*>(&rec_), space_);
  });
}

void TDoorStyleObj::RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) {
  if (!target || !source || target == source) return;
  MapRecordProps(rec_,
                 {&DoorStyleRecord::casing, &DoorStyleRecord::trim, &DoorStyleRecord::header, &DoorStyleRecord::jamb,
                  &DoorStyleRecord::sill, &DoorStyleRecord::stop, &DoorStyleRecord::door, &DoorStyleRecord::knob},
                 source, target);
  CopySymbolAlong(source, target, rec_.doorSymbol3D.str());
  CopySymbolAlong(source, target, rec_.doorSymbol2D.str());
  CopySymbolAlong(source, target, rec_.knobSymbol3D.str());
}

void TDoorStyleObj::Assign(const TStyleStringListObject& source) {
  const auto* src = dynamic_cast<const TDoorStyleObj*>(&source);
  if (!src || src == this) return;
  rec_ = src->rec_;
  RemapFrom(space_, src->space_);
}

std::vector<EntProps> TDoorStyleObj::AllProps() const {
  return {rec_.casing, rec_.trim, rec_.header, rec_.jamb, rec_.sill, rec_.stop, rec_.door, rec_.knob};
}

// ---- windows ---------------------------------------------------------------------------------------------

TWindowStyleObj::TWindowStyleObj(TKVAddrSpace* space) : TStyleStringListObject(kStyleWindow, space) {
  SetDefaults();
}

void TWindowStyleObj::SetDefaults() {
  kind_ = kStyleWindow;
  WindowStyleRecord r{};
  r.windowHeight = 1280;
  r.headHeight = 2560;
  r.sillHeight = 1280;
  r.doCasingAtHead = 1;
  r.casing = PropsWithColour(2, 8.0);
  r.casingHeadThickness = 32;
  r.casingHeadWidth = 112;
  r.doCasingAtJamb = 1;
  r.casingJambThickness = 32;
  r.casingJambWidth = 112;
  r.doCasingAtSill = 1;
  r.casingSillThickness = 32;
  r.casingSillWidth = 112;
  r.doTrimAtHead = 1;
  r.trim = PropsWithColour(10, 8.0);
  r.trimHeadThickness = 24;
  r.trimHeadWidth = 72;
  r.doTrimAtJamb = 1;
  r.trimJambThickness = 24;
  r.trimJambWidth = 72;
  r.doTrimAtSill = 1;
  r.trimSillThickness = 24;
  r.trimSillWidth = 72;
  r.doHeader = 1;
  r.header = PropsWithColour(14, 8.0);
  r.headerThickness = 32;
  r.doJamb = 1;
  r.jamb = PropsWithColour(6, 8.0);
  r.jambThickness = 32;
  r.doSill = 1;
  r.sill = PropsWithColour(12, 8.0);
  r.sillThickness = 32;
  r.sillExtensionIn = 24;
  r.sillExtensionOut = 32;
  r.doSash = 1;
  r.sash = PropsWithColour(5, 8.0);
  r.sashThickness = 32;
  r.sashWidth = 48;
  r.doSashCentered = 1;
  r.muntins = PropsWithColour(1, 8.0);
  r.muntinsThickness = 16;
  r.muntinsWidth = 16;
  r.doMuntinsCentered = 1;
  r.doMuntinsSlabs = 1;
  r.muntinsEdge = 1;
  r.doGlass = 1;
  r.glass = PropsWithColour(15, 8.0);
  r.doGlassCentered = 1;
  r.paneVert = 3;
  r.paneHorz = 4;
  r.doFixedWidth = 1;
  r.fixedWidth = 1152;
  r.percentOpen2D = 50;
  r.jambFlush = 1;
  r.jambCentered = 1;
  r.headerFlush = 1;
  r.headerCentered = 1;
  r.quantity = 1;
  r.paneVertLower = 3;
  r.paneHorzLower = 4;
  r.doJamb2d = 1;
  r.doSill2d = 1;
  r.doGlass2d = 1;
  r.planElevation = SavevarZBase();
  rec_ = r;
}

std::vector<uint8_t> TWindowStyleObj::SaveToBuffer(const std::string& name) const {
  return OneRecordBlob(kind_, name, &rec_, kWindowStoredSize);
}

void TWindowStyleObj::ReadBuffer(std::string& name, const uint8_t* data, size_t size) {
  ReadOneRecordBlob(name, data, size, &rec_, kWindowStoredSize);
}

bool TWindowStyleObj::LoadFromFile(const std::string& path, TExternalLoadedFiles* external) {
  TKVIniFile ini(path);
  const int32_t type = ini.ReadInteger("General", "Window Type", -1);
  if (type < 0 || type > 5) {
    ShowStyleMessage(kMsgBadWindowStyleFile);
    if (external) SetDefaults();
    return false;
  }
  ReadKeys(ini, WindowKeys(), reinterpret_cast<uint8_t*>(&rec_), space_, external);
  if (rec_.quantity <= 0) rec_.quantity = 1;
  if (rec_.paneHorzLower <= 0) rec_.paneHorzLower = 1;
  if (rec_.paneVertLower <= 0) rec_.paneVertLower = 1;
  return true;
}

bool TWindowStyleObj::SaveToFile(std::string& path, bool askName) {
  if (askName && !AskSaveFileName(kMsgWindowStyleSaveTitle, kMsgWindowStyleFilter, path)) return false;
  return WriteStyleFile(path, [this](TKVIniFile& ini) {
    WriteKeys(ini, WindowKeys(), reinterpret_cast<const uint8_t*>(&rec_), space_);
  });
}

void TWindowStyleObj::RemapFrom(TKVAddrSpace* target, TKVAddrSpace* source) {
  if (!target || !source || target == source) return;
  MapRecordProps(rec_,
                 {&WindowStyleRecord::casing, &WindowStyleRecord::trim, &WindowStyleRecord::header,
                  &WindowStyleRecord::jamb, &WindowStyleRecord::sill, &WindowStyleRecord::sash,
                  &WindowStyleRecord::muntins, &WindowStyleRecord::glass},
                 source, target);
  CopySymbolAlong(source, target, rec_.sashSymbol3D.str());
  CopySymbolAlong(source, target, rec_.sashSymbol2D.str());
}

void TWindowStyleObj::Assign(const TStyleStringListObject& source) {
  const auto* src = dynamic_cast<const TWindowStyleObj*>(&source);
  if (!src || src == this) return;
  rec_ = src->rec_;
  RemapFrom(space_, src->space_);
}

std::vector<EntProps> TWindowStyleObj::AllProps() const {
  return {rec_.casing, rec_.trim, rec_.header, rec_.jamb, rec_.sill, rec_.sash, rec_.muntins, rec_.glass};
}

void TWindowStyleObj::InvertPlanSwitches() {
  rec_.doJamb2d = rec_.doJamb2d ? 0 : 1;
  rec_.doSill2d = rec_.doSill2d ? 0 : 1;
  rec_.doSash2d = rec_.doSash2d ? 0 : 1;
  rec_.doGlass2d = rec_.doGlass2d ? 0 : 1;
}

}  // namespace krvn
