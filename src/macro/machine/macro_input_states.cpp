#include "macro/machine/macro_input_states.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "database/views.h"
#include "core/folders.h"
#include "core/messages.h"
#include "core/message_lines.h"
#include "architecture/line_wall_cut.h"
#include "core/drawing_commands_settings.h"
#include "layers_symbols/layer_delete.h"
#include "layers_symbols/layer_files.h"
#include "layers_symbols/symbol_files.h"
#include "commands/symbol_insert_state.h"
#include "controls/file_name_input.h"
#include "database/layers.h"
#include "core/drawing_state.h"
#include "commands/point3d_entry.h"
#include "macro/machine/record_transfers.h"
#include "macro/machine/machine_registers.h"

namespace krvn {

namespace {

// The longest text a macro string receives.
constexpr int32_t kMacroTextWidth = 81;
// The integer and real requests' field widths.
constexpr int32_t kIntWidth = 5;
constexpr int32_t kFieldWidth = 10;
// An answer ended by a key.
constexpr uint8_t kAnswerKey = 2;

constexpr int32_t kMacroInputMenus[] = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2009, 2010, 2011,
                                        2012, 2013, 2015, 2016, 2017, 2018, 2019, 2020, 2022, 2025, 2028, 2029,
                                        2030, 2032, 2033, 2039, 2042, 2043, 2044, 2045, 2047, 2048, 2049, 2023, 2024, 2034, 2041, 2050, 2027, 2021,
                                        2026, 2031, 2038};
// The exit key, which ends a file-name request without a name.
constexpr int32_t kExitKeyCode = 349;

bool KeyAnswer(uint8_t answerKind) { return answerKind == kAnswerKey; }

// The view a hidden-line or shading run works in, made current first.
void MakeViewCurrent(int32_t address) {
  ViewRecord v;
  evm_rdview(v, address, true);
  view_apply(v, false);
}

std::string RecordText(const MacroInputRecord& r) {
  return std::string(reinterpret_cast<const char*>(r.text + 1), std::min<size_t>(r.text[0], 255));
}

void SetRecordText(MacroInputRecord& r, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  r.text[0] = static_cast<uint8_t>(n);
  std::memcpy(r.text + 1, s.data(), n);
}

// A text the macro receives: at most 81 characters, and never more than its
// variable holds.
void WriteMacroText(const EvmStringArg& s, const std::string& text) {
  int32_t width = kMacroTextWidth;
  if (s.capacity() > 0) width = std::min(width, s.capacity());
  evm_wrstr(s.address, text, width);
}

void SaveLabels(MacroInputRecord& r) {
  lbl_save(r.labels);
  r.labelsSaved = 1;
}

void RestoreLabels(MacroInputRecord& r) {
  if (!r.labelsSaved) return;
  lbl_restore(r.labels, true);
  r.labelsSaved = 0;
}

// The wall cut-out runs with the macro's boolean as the drawing's cut-out
// option; the drawing gets its own back however the state ends.
void RestoreCutoutOption(MacroInputRecord& r) {
  if (!r.optionSaved) return;
  SetSvCutoutOption(r.savedOption);
  r.optionSaved = 0;
}

// What every way out of a state puts back.
void LeaveState(MacroInputRecord& r) {
  r.running = 0;
  RestoreLabels(r);
  RestoreCutoutOption(r);
}

// ---- entering: operands off the stack (top first), current values read ----

void Enter(int32_t menu, MacroInputRecord& r) {
  switch (menu) {
    case 2001:
      r.addr[1] = evm_poplong();  // key
      r.addr[0] = evm_poplong();  // point
      break;
    case 2039:
      r.flag = evm_popbool() ? 1 : 0;
      r.number = evm_popint();    // pick mode
      r.addr[1] = evm_poplong();
      r.addr[0] = evm_poplong();
      break;
    case 2002: case 2005:
      r.addr[0] = evm_poplong();
      r.ivalue = evm_rdint(r.addr[0]);
      break;
    case 2003: case 2004: case 2010:
      r.addr[0] = evm_poplong();
      r.rvalue = evm_rdreal(r.addr[0]);
      break;
    case 2008: case 2009:
      r.addr[1] = evm_poplong();
      break;
    case 2012:
      r.number = evm_popint();    // the longest text
      r.str = evm_popstrarg();
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      break;
    case 2017:
      r.addr[1] = evm_poplong();
      r.number = evm_popint();
      r.str = evm_popstrarg();
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      break;
    case 2013: case 2022: case 2029:
      r.number = evm_popint();
      break;
    case 2006:
    case 2049:
      r.addr[1] = evm_poplong();  // key
      r.addr[0] = evm_poplong();  // mode
      r.str = evm_popstrarg();
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      mode_init(r.mode);
      evm_rdmode(r.mode, r.addr[0]);
      break;
    case 2007:
      r.addr[1] = evm_poplong();
      r.addr[0] = evm_poplong();
      r.number = evm_popint();    // the prompt's message number
      mode_init(r.mode);
      evm_rdmode(r.mode, r.addr[0]);
      break;
    case 2011:
      r.addr[0] = evm_poplong();
      break;
    case 2015:
    case 2025:
      r.flag = evm_popbool() ? 1 : 0;
      r.str4 = evm_popstrarg();   // the result path
      r.str3 = evm_popstrarg();   // the extension
      if (menu == 2015) r.str2 = evm_popstrarg();  // the folder
      else r.number = evm_popint();                // the folder's number
      r.str = evm_popstrarg();    // the name
      WriteShortString(r.name, evm_rdstr(r.str.address, kMacroTextWidth));
      if (menu == 2015) WriteShortString(r.folder, evm_rdstr(r.str2.address, kMacroTextWidth));
      SetRecordText(r, evm_rdstr(r.str3.address, kMacroTextWidth));
      break;
    case 2030:
      r.flag2 = evm_popbool() ? 1 : 0;
      r.flag = evm_popbool() ? 1 : 0;
      r.addr[1] = evm_poplong();  // view
      r.entity = evm_popaddr();
      r.addr[0] = evm_poplong();  // mode
      mode_init(r.mode);
      evm_rdmode(r.mode, r.addr[0]);
      if (!EvmRegs.evm_errorshown) MakeViewCurrent(r.addr[1]);
      break;
    case 2048:
      r.flag2 = evm_popbool() ? 1 : 0;
      r.flag = evm_popbool() ? 1 : 0;
      r.number2 = evm_popint();
      r.number = evm_popint();
      r.addr[1] = evm_poplong();
      evm_popaddr();              // a nil address is passed on in its place
      r.addr[0] = evm_poplong();
      mode_init(r.mode);
      evm_rdmode(r.mode, r.addr[0]);
      if (!EvmRegs.evm_errorshown) MakeViewCurrent(r.addr[1]);
      break;
    case 2044:
      r.flag = evm_popbool() ? 1 : 0;
      r.addr[1] = evm_poplong();
      r.addr[0] = evm_poplong();
      break;
    case 2032:
    case 2047:
      r.flag2 = evm_popbool() ? 1 : 0;
      r.flag = evm_popbool() ? 1 : 0;
      r.str = evm_popstrarg();
      r.entity = evm_popaddr();
      SetRecordText(r, evm_rdstr(r.str.address, 255) + msg_get(kMsgLayerFileExt));
      break;
    case 2023:
      r.str = evm_popstrarg();
      r.addr[0] = evm_poplong();
      sym_init(r.sym);
      evm_rdsym(r.sym, r.addr[0]);
      SetRecordText(r, evm_rdstr(r.str.address, 255));
      break;
    case 2024:
      r.addr[0] = evm_poplong();
      r.str2 = evm_popstrarg();   // read, not passed on
      r.str = evm_popstrarg();
      sym_init(r.sym);
      evm_rdsym(r.sym, r.addr[0]);
      evm_rdstr(r.str2.address, 255);
      SetRecordText(r, evm_rdstr(r.str.address, 255));
      break;
    case 2041:
    case 2050:
      r.key = evm_poplong();          // a_key
      r.addr[3] = evm_poplong();      // a_addr2
      r.addr[2] = evm_poplong();      // a_addr1
      r.addr[1] = evm_poplong();      // a_c2
      r.addr[0] = evm_poplong();      // a_c1
      r.flag2 = evm_popbool() ? 1 : 0;
      r.flag = evm_popbool() ? 1 : 0;
      r.number = evm_popint();        // pick mode
      r.str.address = evm_poplong();  // the prompt, by its address alone
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      r.chars[0] = evm_rdbyte(r.addr[0]);
      r.chars[1] = evm_rdbyte(r.addr[1]);
      r.vertices[0] = evm_rdaddr(r.addr[2]);
      r.vertices[1] = evm_rdaddr(r.addr[3]);
      wrtmsg(RecordText(r), true);
      break;
    case 2034:
      r.entity = evm_popaddr();
      break;
    case 2021:
      r.flag2 = evm_popbool() ? 1 : 0;
      r.flag = evm_popbool() ? 1 : 0;
      r.str = evm_popstrarg();
      r.addr[2] = evm_poplong();  // base point
      r.addr[1] = evm_poplong();  // mode
      r.addr[0] = evm_poplong();  // symbol
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      r.base = evm_rdpnt(r.addr[2]);
      mode_init(r.mode);
      evm_rdmode(r.mode, r.addr[1]);
      sym_init(r.sym);
      evm_rdsym(r.sym, r.addr[0]);
      break;
    case 2027: {
      r.addr[1] = evm_poplong();
      r.addr[0] = evm_poplong();
      const point corners[2] = {evm_rdpnt(r.addr[0]), evm_rdpnt(r.addr[1])};
      std::memcpy(r.zoom, corners, sizeof corners);
      break;
    }
    case 2033:
      r.str = evm_popstrarg();
      r.entity = evm_popaddr();
      SetRecordText(r, evm_rdstr(r.str.address, 255));
      break;
    case 2042:
      r.addr[3] = evm_poplong();  // key
      r.addr[2] = evm_poplong();  // count
      r.addr[1] = evm_poplong();  // points
      r.addr[0] = evm_poplong();  // character
      r.str = evm_popstrarg();
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      r.restart = evm_rdbyte(r.addr[0]);
      break;
    case 2045:
      r.addr[2] = evm_poplong();  // layer
      r.addr[1] = evm_poplong();  // key
      r.addr[0] = evm_poplong();  // the offered position
      r.position = evm_rdint(r.addr[0]);
      break;
    case 2016:
      r.addr[1] = evm_poplong();
      r.addr[0] = evm_poplong();
      r.ivalue = evm_rdint(r.addr[0]);
      break;
    case 2026: {
      r.cutFlag = evm_popbool() ? 1 : 0;
      for (int i = 9; i >= 0; --i) r.cuts[i] = evm_poplong();
      if (EvmRegs.evm_errorshown) break;
      r.cut[0] = evm_rdpnt(r.cuts[0]);
      r.cut[1] = evm_rdpnt(r.cuts[1]);
      r.cut[2] = r.cut[0];
      r.savedOption = SvCutoutOption();
      r.optionSaved = 1;
      SetSvCutoutOption(r.cutFlag);
      break;
    }
    case 2038:
      r.rvalue = evm_popreal();  // the fill percentage
      r.flag2 = evm_popbool() ? 1 : 0;  // zoom
      r.flag = evm_popbool() ? 1 : 0;   // erase
      r.str = evm_popstrarg();
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      break;
    case 2031:
      r.addr[3] = evm_poplong();  // key
      r.cuts[2] = evm_poplong();  // the three reals
      r.cuts[1] = evm_poplong();
      r.cuts[0] = evm_poplong();
      r.addr[1] = evm_poplong();  // centre
      r.addr[0] = evm_poplong();  // character
      r.str = evm_popstrarg();
      SetRecordText(r, evm_rdstr(r.str.address, kMacroTextWidth));
      r.restart = evm_rdbyte(r.addr[0]);
      break;
    case 2018: case 2019: case 2020:
      r.addr[1] = evm_poplong();
      r.addr[0] = evm_poplong();
      r.rvalue = evm_rdreal(r.addr[0]);
      break;
    default: break;
  }
  if (menu == 2001 || menu == 2039 || menu == 2044) {
    const point p = evm_rdpnt(r.addr[0]);
    const double xyz[3] = {p.x, p.y, p.z};
    std::memcpy(reinterpret_cast<uint8_t*>(&r.pick) + offsetof(PointRequest, point), xyz, sizeof xyz);
  }
  if (menu == 2002 || menu == 2003 || menu == 2004 || menu == 2005 || menu == 2010) SaveLabels(r);
}

// ---- asking -----------------------------------------------------------------------

int32_t Ask(int32_t menu, MacroInputRecord& r) {
  int32_t next = kResultDone;
  switch (menu) {
    case 2001: callGetpoint(0, &r.pick, 0, &next); break;
    case 2039: callGetpoint(r.number, &r.pick, r.flag, &next); break;
    case 2002: callGetint(0, &r.ivalue, kIntWidth, 0, &r.intReq, &next); break;
    case 2003: callGetDis(0, &r.rvalue, 0, &r.disReq, &next); break;
    case 2004: callGetang(0, &r.rvalue, 0, &r.disReq, &next); break;
    case 2005: callGetclr(0, &r.ivalue, &r.clr, &next); break;
    case 2010: callGetReal(0, kFieldWidth, &r.rvalue, 0, &r.realReq, &next); break;
    case 2008: callGetesc(0, &r.esc, &next); break;
    case 2009: callGetchar(&r.key, &next); break;
    case 2012:
    case 2017: {
      const int32_t asked = r.number;
      const int32_t width = std::clamp<int32_t>(asked, 0, kMacroTextWidth);
      callDgetstr132(r.text, width, &r.field, &next);
      break;
    }
    case 2013: callGlobalesc(r.number, &r.value, &next); break;
    case 2016: callDGetint(&r.ivalue, kFieldWidth, &r.field, &next); break;
    case 2018: callDGetang(&r.rvalue, 1, &r.fieldDis, &next); break;
    case 2019: callDGetDis(&r.rvalue, &r.fieldDis, &next); break;
    case 2020: callDGetReal(&r.rvalue, kFieldWidth, &r.field, &next); break;
    case 2022: callAnswer(r.number, &r.answer, &next); break;
    case 2006: callSelEnts(RecordText(r), &r.mode, r.fence, &r.sel, &next); break;
    case 2049: callSelEnts2(RecordText(r), &r.mode, r.fence, &r.sel, &next); break;
    case 2007: callSelEntsMsg(r.number, &r.mode, r.fence, &r.selMsg, &next); break;
    case 2011:
    case 2045: callGetLyr(0, &r.position, &r.modeCell, &r.layerReq, &next); break;
    case 2015:
    case 2025: {
      // The labels go, and the open-file dialog asks.
      Lblsinit();
      lblson1();
      SetFileDialogMode(1);
      std::string spec = "*" + RecordText(r);
      if (menu == 2025) WriteShortString(r.folder, GetPathFolder(r.number, false));
      callGetflname1_80(reinterpret_cast<uint8_t*>(r.name), reinterpret_cast<uint8_t*>(r.folder), spec, 0,
                        reinterpret_cast<uint8_t*>(r.fullPath), 1, 0, 0, &r.file, &next);
      break;
    }
    case 2030:
      menuSub1034(r.flag ? r.entity : NilAddr(), r.mode, r.flag, r.flag2, 0, &r.hide, &next);
      break;
    case 2043: menu3dView(0, SavevarCurrentLayer(), &r.view3d, &next); break;
    case 2027: {
      // The request takes each corner as six words.
      int32_t first[6], second[6];
      std::memcpy(first, r.zoom, sizeof first);
      std::memcpy(second, r.zoom + 24, sizeof second);
      callMenu511(first, second, r.zoom, &next);
      break;
    }
    case 2032:
    case 2047: callMenu578(r.entity, RecordText(r), r.flag, r.flag2, &r.layerFile, &next); break;
    case 2033: callSymReload(r.entity, RecordText(r), &r.symReload, &next); break;
    case 2024: menuSym411(&r.sym, RecordText(r), 0, &r.symLoad, &next); break;
    case 2021:
      // Extents tracked, annotation sizes adjusted and old attributes cleared
      // as the symbol command makes symbols; the macro's two switches say
      // whether the sources go and lose their highlight.
      menuSub409(&r.sym, &r.mode, r.base, RecordText(r), 1, 1, 1, r.flag, r.flag2, &r.symMake, &next);
      break;
    case 2041:
      callGetPlin(0, r.number, r.flag, r.flag2, &r.chars[0], &r.chars[1], &r.vertices[0], &r.vertices[1], &r.filled,
                  &r.inputMode, 0, &r.pline, &next);
      break;
    case 2050:
      callGetPlin_r(0, r.number, r.flag, r.flag2, &r.chars[0], &r.chars[1], &r.vertices[0], &r.vertices[1],
                    &r.filled, &r.inputMode, &r.pline, &next);
      break;
    case 2042: menuSub1058(&r.restart, 0, RecordText(r), &r.points, &next); break;
    case 2031: menuSub1037(&r.restart, 0, RecordText(r), &r.circle, &next); break;
    case 2038:
      if (ShowLayerFileRequest* q = BeginRequest(kMenuShowLayerFileMacro, &r.layerView, &next)) {
        const std::string name = RecordText(r);
        std::memset(q->fileName, 0, sizeof q->fileName);
        std::memcpy(q->fileName, name.data(), std::min(name.size(), sizeof q->fileName - 1));
        q->zoom = r.flag2;
        q->erase = r.flag;
        q->fill = r.rvalue;
      }
      break;
    case 2026:
      // As the cut-out adapter asks: the far-pick question on, no widening,
      // smart walls counted as walls.
      menuWallCut(&r.cut[0], &r.cut[1], &r.cut[2], &r.cut[3], &r.cut[4], &r.cutBusy, 1, &r.cutFlag, 0, 1, 0, 0,
                  &r.wallCut, &next);
      break;
    case 2044: getpoint3(r.flag, &r.pick, &next); break;
    case 2048:
      menuSub1074(NilAddr(), r.mode, r.number, r.number2, r.flag, r.flag2, &r.shade, &next);
      break;
    default: break;
  }
  return next;
}

// ---- answered: false to ask again ----------------------------------------------------

bool Answer(int32_t menu, MacroInputRecord& r) {
  switch (menu) {
    case 2001:
    case 2039:
    case 2044: {
      evm_pushkeyhit(r.pick.kind);
      evm_wrint(r.addr[1], static_cast<int16_t>(r.pick.key));
      double xyz[3];
      std::memcpy(xyz, reinterpret_cast<const uint8_t*>(&r.pick) + offsetof(PointRequest, point), sizeof xyz);
      evm_wrpnt(r.addr[0], point{xyz[0], xyz[1], xyz[2]});
      return true;
    }
    case 2002:
    case 2005: evm_wrint(r.addr[0], static_cast<int16_t>(r.ivalue)); return true;
    case 2003:
    case 2004:
    case 2010: evm_wrreal(r.addr[0], r.rvalue); return true;
    case 2008: evm_wrint(r.addr[1], static_cast<int16_t>(r.esc.KeyCode)); return true;
    case 2009: evm_wrint(r.addr[1], static_cast<int16_t>(r.key)); return true;
    case 2012:
      if (KeyAnswer(r.field.answerKind)) return false;
      WriteMacroText(r.str, RecordText(r));
      return true;
    case 2017:
      evm_pushkeyhit(r.field.answerKind);
      evm_wrint(r.addr[1], static_cast<int16_t>(r.field.key));
      WriteMacroText(r.str, RecordText(r));
      return true;
    case 2016:
      evm_pushkeyhit(r.field.answerKind);
      evm_wrint(r.addr[1], static_cast<int16_t>(r.field.key));
      evm_wrint(r.addr[0], static_cast<int16_t>(r.ivalue));
      return true;
    case 2018:
    case 2019:
      evm_pushkeyhit(r.fieldDis.answerKind);
      evm_wrint(r.addr[1], static_cast<int16_t>(r.fieldDis.key));
      evm_wrreal(r.addr[0], r.rvalue);
      return true;
    case 2020:
      evm_pushkeyhit(r.field.answerKind);
      evm_wrint(r.addr[1], static_cast<int16_t>(r.field.key));
      evm_wrreal(r.addr[0], r.rvalue);
      return true;
    case 2022: evm_pushbool(r.answer.answer != 0); return true;
    case 2006:
    case 2007:
    case 2049: {
      const uint8_t result = menu == 2007 ? r.selMsg.result : r.sel.result;
      const int32_t key = menu == 2007 ? r.selMsg.key : r.sel.key;
      evm_pushkeyhit(result);
      evm_wrint(r.addr[1], static_cast<int16_t>(key));
      mode_lyrlocked(r.mode, false);
      evm_wrmode(r.mode, r.addr[0]);
      return true;
    }
    case 2015:
    case 2025:
      if (r.file.ResultKind != 0) {
        if (r.file.KeyCode != kExitKeyCode) return false;
        evm_pushbool(false);
        return true;
      }
      WriteMacroText(r.str, ReadShortString(r.name));
      if (menu == 2015) WriteMacroText(r.str2, ReadShortString(r.folder));
      WriteMacroText(r.str4, ReadShortString(r.fullPath));
      evm_pushbool(true);
      return true;
    case 2030: evm_pushbool(r.hide.reserved != 0); return true;
    case 2048: evm_pushbool(false); return true;
    case 2032:
    case 2047: evm_pushint(static_cast<int16_t>(r.layerFile.result)); return true;
    case 2033: evm_pushint(static_cast<int16_t>(r.symReload.result)); return true;
    case 2041:
    case 2050:
      evm_wraddr(r.addr[2], r.vertices[0]);
      evm_wraddr(r.addr[3], r.vertices[1]);
      evm_wrbyte(r.addr[0], r.chars[0]);
      evm_wrbyte(r.addr[1], r.chars[1]);
      evm_wrint(r.key, static_cast<int16_t>(r.pline.key_code));
      evm_pushkeyhit(r.pline.result);
      return true;
    case 2021: evm_wrsym(r.sym, r.addr[0]); return true;
    case 2024:
      evm_pushint(static_cast<int16_t>(SymLoadResult(r.symLoad)));
      evm_wrsym(r.sym, r.addr[0]);
      return true;
    case 2042: {
      evm_wrint(r.addr[3], static_cast<int16_t>(r.points.key));
      evm_pushkeyhit(r.points.result);
      evm_wrbyte(r.addr[0], r.restart);
      point first[kLegacyModePoints] = {};
      const int32_t stored = r.points.count;
      const int32_t count = std::clamp<int32_t>(stored, 0, 256);
      // The points are copied out of the packed request, never referenced.
      std::memcpy(first, reinterpret_cast<const uint8_t*>(&r.points) + offsetof(Fence1058Request, points),
                  sizeof(point) * static_cast<size_t>(std::min<int32_t>(count, kLegacyModePoints)));
      evm_wrpnts36(r.addr[1], first);
      evm_wrint(r.addr[2], static_cast<int16_t>(count));
      return true;
    }
    case 2031: {
      evm_wrint(r.addr[3], static_cast<int16_t>(r.circle.key));
      evm_pushkeyhit(r.circle.result);
      evm_wrbyte(r.addr[0], r.restart);
      if (r.circle.result == 0) {
        const point centre = r.circle.centre;
        const double reals[3] = {r.circle.startang, r.circle.endang, r.circle.radius};
        evm_wrpnt(r.addr[1], centre);
        for (int i = 0; i < 3; ++i) evm_wrreal(r.cuts[i], reals[i]);
      }
      return true;
    }
    case 2026:
      evm_wrpnt(r.cuts[0], r.cut[0]);
      evm_wrpnt(r.cuts[1], r.cut[1]);
      evm_wrpnt(r.cuts[2], r.cut[4]);
      evm_wrpnt(r.cuts[3], r.cut[3]);
      for (int i = 0; i < kWallCutResultCount; ++i)
        evm_wraddr(r.cuts[4 + i], WallCutResultAddr(r.wallCut, static_cast<WallCutResult>(i)));
      evm_pushbool(r.cutFlag != 0);
      return true;
    case 2011:
      if (r.layerReq.result != 0) return false;
      evm_wraddr(r.addr[0], r.layerReq.layer);
      return true;
    case 2045:
      evm_pushkeyhit(r.layerReq.result);
      if (r.layerReq.result == 0) evm_wraddr(r.addr[2], r.layerReq.layer);
      evm_wrint(r.addr[1], static_cast<int16_t>(r.layerReq.key));
      return true;
    default: return true;
  }
}

// States that do their work at once and return to the macro.
bool Immediate(int32_t menu, MacroInputRecord& r) {
  if (menu == 2028) return true;
  if (menu == 2034) {
    // What state 558 does: the layer goes with its entities, never the
    // current one.
    lgl_addr layer = r.entity;
    if (!eq_lgl_addr(layer, SavevarCurrentLayer())) lyr_delete(layer);
    return true;
  }
  if (menu == 2023) {
    // What state 410 does, here, so that its result reaches the macro.
    evm_pushint(static_cast<int16_t>(SaveSymbolFile(r.sym, SymFileNameWithExt(RecordText(r)), false)));
    return true;
  }
  if (menu == 2029) {
    if (r.number >= 1 && r.number <= 10) view_gotonth(r.number);
    return true;
  }
  return false;
}

}  // namespace

int32_t MacroInputState(int32_t menu, uint8_t action, void** record, void** /*args*/) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(MacroInputRecord));
    return kResultDone;
  }
  auto& r = *static_cast<MacroInputRecord*>(*record);
  if (action == kActionCancel) {
    LeaveState(r);
    return kResultDone;
  }
  if (action == kActionEnter) {
    r.running = 1;
    Enter(menu, r);
    // A macro whose operands could not be taken has ended: nothing to ask.
    if (EvmRegs.evm_errorshown || Immediate(menu, r)) {
      LeaveState(r);
      return kResultDone;
    }
    return Ask(menu, r);
  }
  if (!r.running) return kResultDone;
  if (!Answer(menu, r)) return Ask(menu, r);
  LeaveState(r);
  return kResultDone;
}

void RegisterMacroInputStates() {
  for (int32_t menu : kMacroInputMenus) RegisterStateProc(menu, &MacroInputState);
}

bool MacroInputStateBuilt(int32_t menu) {
  return std::find(std::begin(kMacroInputMenus), std::end(kMacroInputMenus), menu) != std::end(kMacroInputMenus);
}

}  // namespace krvn
