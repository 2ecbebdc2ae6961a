// The zero-terminated-string and explicit-result variants of the exports.
// Each forwards to the registered export of the same name through one
// conversion per kind of variant: zero-terminated texts in (cut at 255
// characters), texts out through a 255-character buffer and a zero byte,
// addresses out through the caller's pointer given last.
#include <cstring>
#include <string>

#include "core/drawing_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "database/attributes.h"
#include "database/entity_record.h"
#include "database/export_registry.h"
#include "database/iteration_modes.h"
#include "database/views.h"
#include "database/symbol_table.h"
#include "macro/api/api_exports.h"
#include "database/export_form.h"
#include "style_tables/fills/fill_attributes.h"
#include "styles/hatch/hatch_macro_export.h"

namespace krvn::exports {

namespace {

// Input variants: a zero-terminated text as the short string the base
// export reads.
struct CStrShort {
  uint8_t b[256] = {};
  explicit CStrShort(const char* s) {
    const std::string t = api::CIn(s);
    b[0] = static_cast<uint8_t>(t.size());
    std::memcpy(b + 1, t.data(), t.size());
  }
  operator const uint8_t*() const { return b; }
};

// Output variants: the base export writes into a local 255-character
// buffer, the caller receives its text and a zero byte.
struct CStrOutBuffer {
  uint8_t b[256] = {};
  uint8_t* buf() { return b; }
  void CopyTo(char* out) const { api::COut(out, std::string(reinterpret_cast<const char*>(b + 1), b[0])); }
};

// Explicit-result variants: the address goes to the caller's pointer.
void CStrResultTo(lgl_addr* out, lgl_addr value) {
  if (out) *out = value;
}

// The registered base export of a name; null when it is not registered.
template <typename F>
F CStrBase(const char* name) {
  return FindExportAs<F>(name);
}

}  // namespace

// ---- input variants --------------------------------------------------------------------------

void wrtmsg_C(const char* text, bool repaint) {
  if (auto f = CStrBase<void (*)(const uint8_t*, bool)>("wrtmsg")) f(CStrShort(text), repaint);
}

void wrterr_C(const char* text, bool repaint) {
  if (auto f = CStrBase<void (*)(const uint8_t*, bool)>("wrterr")) f(CStrShort(text), repaint);
}

bool lyr_create_C(const char* name, lgl_addr& addr) {
  auto f = CStrBase<bool (*)(const uint8_t*, lgl_addr&)>("lyr_create");
  return f && f(CStrShort(name), addr);
}

bool lyr_find_C(const char* name, lgl_addr& addr) {
  auto f = CStrBase<bool (*)(const uint8_t*, lgl_addr&)>("lyr_find");
  return f && f(CStrShort(name), addr);
}

int32_t lyr_read_C(lgl_addr addr, const char* fileName, bool replace, bool redraw) {
  auto f = CStrBase<int32_t (*)(lgl_addr, const uint8_t*, bool, bool)>("lyr_read");
  return f ? f(addr, CStrShort(fileName), replace, redraw) : -1;
}

int32_t lyr_write_C(lgl_addr addr, const char* fileName) {
  auto f = CStrBase<int32_t (*)(lgl_addr, const uint8_t*)>("lyr_write");
  return f ? f(addr, CStrShort(fileName)) : -1;
}

void lyr_viewfile_C(const char* fileName, bool erase, bool zoom, double q) {
  if (auto f = CStrBase<void (*)(const uint8_t*, bool, bool, double)>("lyr_viewfile"))
    f(CStrShort(fileName), erase, zoom, q);
}

void setlayername_C(lgl_addr addr, const char* name) {
  if (auto f = CStrBase<void (*)(lgl_addr, const uint8_t*)>("setlayername")) f(addr, CStrShort(name));
}

bool symfind_C(const char* name, lgl_addr& addr) {
  auto f = CStrBase<bool (*)(const uint8_t*, lgl_addr&)>("sym_find");
  return f && f(CStrShort(name), addr);
}

bool sym_get_atr_C(SymRec& sym, lgl_addr addr, const char* name, AtrRecord& atr) {
  auto f = CStrBase<bool (*)(SymRec&, lgl_addr, const uint8_t*, AtrRecord&)>("sym_get_atr");
  return f && f(sym, addr, CStrShort(name), atr);
}

int32_t sym_read_C(const char* fileName, const char* symName, lgl_addr& addr) {
  auto f = CStrBase<int32_t (*)(const uint8_t*, const uint8_t*, lgl_addr&)>("sym_read");
  return f ? f(CStrShort(fileName), CStrShort(symName), addr) : -1;
}

int32_t sym_write_C(SymRec sym, const char* fileName) {
  auto f = CStrBase<int32_t (*)(SymRec, const uint8_t*)>("sym_write");
  return f ? f(sym, CStrShort(fileName)) : -1;
}

void ssSetName_C(int32_t n, const char* name) {
  if (auto f = CStrBase<void (*)(int32_t, const uint8_t*)>("ssSetName")) f(n, CStrShort(name));
}

bool todis_C(const char* text, double& value) {
  auto f = CStrBase<bool (*)(const uint8_t*, double*)>("todis");
  return f && f(CStrShort(text), &value);
}

bool cvstint_C(const char* text, int32_t& value) {
  auto f = CStrBase<bool (*)(const uint8_t*, int32_t*)>("cvstint");
  return f && f(CStrShort(text), &value);
}

bool cvstlnt_C(const char* text, int32_t& value) {
  auto f = CStrBase<bool (*)(const uint8_t*, int32_t*)>("cvstlnt");
  return f && f(CStrShort(text), &value);
}

bool cvstrll_C(const char* text, double& value) {
  auto f = CStrBase<bool (*)(const uint8_t*, double*)>("cvstrll");
  return f && f(CStrShort(text), &value);
}

bool Str2Ang_C(const char* text, bool relative, double& value) {
  auto f = CStrBase<bool (*)(const uint8_t*, bool, double*)>("Str2Ang");
  return f && f(CStrShort(text), relative, &value);
}

void setpath_C(const char* path, int32_t folder) {
  if (auto f = CStrBase<void (*)(const uint8_t*, int32_t)>("setpath")) f(CStrShort(path), folder);
}

bool atr_entfind_C(EntRecord e, const char* name, AtrRecord& a) {
  auto f = CStrBase<bool (*)(EntRecord, const uint8_t*, AtrRecord&)>("atr_entfind");
  return f && f(e, CStrShort(name), a);
}

bool atr_lyrfind_C(lgl_addr layer, const char* name, AtrRecord& a) {
  auto f = CStrBase<bool (*)(lgl_addr, const uint8_t*, AtrRecord&)>("atr_lyrfind");
  return f && f(layer, CStrShort(name), a);
}

bool atr_viewfind_C(const ViewRecord& v, const char* name, AtrRecord& a) {
  auto f = CStrBase<bool (*)(const ViewRecord&, const uint8_t*, AtrRecord&)>("atr_viewfind");
  return f && f(v, CStrShort(name), a);
}

bool atr_symfind_C(SymRec sym, const char* name, AtrRecord& a) {
  auto f = CStrBase<bool (*)(SymRec, const uint8_t*, AtrRecord&)>("atr_symfind");
  return f && f(sym, CStrShort(name), a);
}

bool atr_sysfind_C(const char* name, AtrRecord& a) {
  auto f = CStrBase<bool (*)(const uint8_t*, AtrRecord&)>("atr_sysfind");
  return f && f(CStrShort(name), a);
}

void mode_atr_C(ModeRecord& m, const char* name) {
  if (auto f = CStrBase<void (*)(ModeRecord*, const uint8_t*)>("mode_atr")) f(&m, CStrShort(name));
}

void hatch_mode_C(ModeRecord* mode, int32_t hatchMode, const char* pattern, double angle, double scale,
                  point origin, double elevation, double topElevation, int32_t spare1, lgl_addr targetLayer,
                  point extMin, point extMax, bool poll, int32_t bndVisible, int32_t spare2) {
  krvn::hatch_mode(mode, hatchMode, api::CIn(pattern), angle, scale, origin, elevation, topElevation, spare1, targetLayer,
             extMin, extMax, poll, bndVisible, spare2);
}

// ---- output variants -------------------------------------------------------------------------

void getlyrname_C(lgl_addr addr, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(lgl_addr, uint8_t*, int32_t)>("getlyrname")) f(addr, o.buf(), 255);
  o.CopyTo(out);
}

void ssGetName_C(int32_t n, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(int32_t, uint8_t*, int32_t)>("ssGetName")) f(n, o.buf(), 255);
  o.CopyTo(out);
}

// Twelve decimals at most, trailing zeros dropped.
void tostr_C(double value, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(double, uint8_t*, int32_t, bool)>("tostr")) f(value, o.buf(), 255, false);
  o.CopyTo(out);
}

void cvdisst_C(double value, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(double, uint8_t*, int32_t)>("cvdisst")) f(value, o.buf(), 255);
  o.CopyTo(out);
}

void cvintst_C(int32_t value, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(int32_t, uint8_t*, int32_t)>("cvintst")) f(value, o.buf(), 255);
  o.CopyTo(out);
}

void cvlntst_C(int32_t value, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(int32_t, uint8_t*, int32_t)>("cvlntst")) f(value, o.buf(), 255);
  o.CopyTo(out);
}

void cvrllst_C(double value, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(double, uint8_t*, int32_t)>("cvrllst")) f(value, o.buf(), 255);
  o.CopyTo(out);
}

void ang2str_C(double angle, char* out, bool relative) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(double, uint8_t*, int32_t, bool, bool)>("ang2str"))
    f(angle, o.buf(), 255, relative, false);
  o.CopyTo(out);
}

void cvangst_C(double angle, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(double, uint8_t*, int32_t)>("cvangst")) f(angle, o.buf(), 255);
  o.CopyTo(out);
}

void getpath_C(char* out, int32_t folder) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(uint8_t*, int32_t, int32_t)>("getpath")) f(o.buf(), 255, folder);
  o.CopyTo(out);
}

void atr_2str_C(const AtrRecord& r, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(const AtrRecord*, uint8_t*, int32_t)>("atr_2str")) f(&r, o.buf(), 255);
  o.CopyTo(out);
}

void scale_get_C(int32_t n, double& factor, char* out) {
  // A number out of range leaves the caller's text as it was, like the base.
  if (n < 1 || n > kScaleEntries) return;
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(int32_t, double&, uint8_t*, int32_t)>("scale_get")) f(n, factor, o.buf(), 255);
  o.CopyTo(out);
}

void ClrGetName_C(int32_t colour, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(int32_t, uint8_t*)>("ClrGetName")) f(colour, o.buf());
  o.CopyTo(out);
}

void xref_name_C(EntRecord e, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(lgl_addr, uint8_t*)>("xref_name")) f(e.addr, o.buf());
  o.CopyTo(out);
}

void GetCurrLbl_C(int32_t key, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(int32_t, uint8_t*, int32_t)>("GetCurrLbl")) f(key, o.buf(), 255);
  o.CopyTo(out);
}

void GetInfoText_C(int32_t n, char* out) { api::COut(out, msg_get(n)); }

// A missing key reads as the empty string.
void envget_C(const char* key, char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(const uint8_t*, uint8_t*)>("envget")) f(CStrShort(key), o.buf());
  o.CopyTo(out);
}

// ---- explicit-result variants ----------------------------------------------------------------

void getlyrcurr_C(lgl_addr* out) {
  lgl_addr a = NilAddr();
  if (auto f = CStrBase<void (*)(lgl_addr&)>("getlyrcurr")) f(a);
  CStrResultTo(out, a);
}

void lyr_first_C(lgl_addr* out) {
  auto f = CStrBase<lgl_addr (*)()>("lyr_first");
  CStrResultTo(out, f ? f() : NilAddr());
}

void lyr_next_C(lgl_addr addr, lgl_addr* out) {
  auto f = CStrBase<lgl_addr (*)(lgl_addr)>("lyr_next");
  CStrResultTo(out, f ? f(addr) : NilAddr());
}

void ent_first_C(lgl_addr& addr, ModeRecord& m, lgl_addr* out) {
  auto f = CStrBase<lgl_addr (*)(lgl_addr&, ModeRecord&)>("ent_first");
  CStrResultTo(out, f ? f(addr, m) : NilAddr());
}

void ent_next_C(const EntRecord& e, ModeRecord& m, lgl_addr* out) {
  lgl_addr a = NilAddr();
  if (auto f = CStrBase<void (*)(lgl_addr&, const EntRecord&, ModeRecord&)>("ent_next")) f(a, e, m);
  CStrResultTo(out, a);
}

void sym_first_C(lgl_addr* out) {
  lgl_addr a = NilAddr();
  if (auto f = CStrBase<void (*)(lgl_addr&)>("sym_first")) f(a);
  CStrResultTo(out, a);
}

void atr_sysfirst_C(lgl_addr* out) {
  lgl_addr a = NilAddr();
  if (auto f = CStrBase<void (*)(lgl_addr&)>("atr_sysfirst")) f(a);
  CStrResultTo(out, a);
}

void view_first_C(lgl_addr* out) {
  auto f = CStrBase<lgl_addr (*)()>("view_first");
  CStrResultTo(out, f ? f() : NilAddr());
}

void view_last_C(lgl_addr* out) {
  auto f = CStrBase<lgl_addr (*)()>("view_last");
  CStrResultTo(out, f ? f() : NilAddr());
}

void atr_entfirst_C(EntRecord e, lgl_addr* out) { CStrResultTo(out, e.atrfirst); }

void atr_lyrfirst_C(lgl_addr layer, lgl_addr* out) {
  lgl_addr a = NilAddr();
  if (auto f = CStrBase<void (*)(lgl_addr&, lgl_addr)>("atr_lyrfirst")) f(a, layer);
  CStrResultTo(out, a);
}

void atr_viewfirst_C(const ViewRecord& v, lgl_addr* out) {
  auto f = CStrBase<lgl_addr (*)(const ViewRecord&)>("atr_viewfirst");
  CStrResultTo(out, f ? f(v) : NilAddr());
}

void atr_symfirst_C(SymRec sym, lgl_addr* out) { CStrResultTo(out, sym.atrfirst); }

// The record's own link: nil at the end of the chain.
void atr_next_C(AtrRecord r, lgl_addr* out) { CStrResultTo(out, r.next); }

void ints2addr_C(int32_t page, int32_t offset, lgl_addr* out) { CStrResultTo(out, lgl_addr{page, offset}); }

// ---- variants with work of their own ---------------------------------------------------------

// The chain is searched for the name's first 13 characters.
bool atr_find_C(lgl_addr first, const char* name, AtrRecord& r) {
  return krvn::atr_find(first, api::CIn(name).substr(0, 13), r);
}

// The caller's buffer holds 256 bytes, and folders on Linux run longer: the
// name and the folder are cut at 255 characters like every other text.
void dwgname_C(char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(uint8_t*)>("dwgname")) f(o.buf());
  o.CopyTo(out);
}

void dwgpath_C(char* out) {
  CStrOutBuffer o;
  if (auto f = CStrBase<void (*)(uint8_t*)>("dwgpath")) f(o.buf());
  o.CopyTo(out);
}

void GetKrvnwinIniFileName_C(char* out) { api::COut(out, GetKrvnwinIniFileName()); }

// An empty value, stored or missing, gives the default.
void Read_Ini_String_C(const char* section, const char* key, const char* def, char* out) {
  const std::string v = Read_Ini_String(section ? section : "", key ? key : "");
  api::COut(out, v.empty() ? api::CIn(def) : v);
}

void Write_Ini_String_C(const char* section, const char* key, const char* value) {
  Write_Ini_String(section ? section : "", key ? key : "", value ? value : "");
}

bool Read_Ini_Bool_C(const char* section, const char* key, bool def) {
  return Read_Ini_Bool(section ? section : "", key ? key : "", def);
}

void Write_Ini_Bool_C(const char* section, const char* key, bool value) {
  Write_Ini_Bool(section ? section : "", key ? key : "", value);
}

int32_t Read_Ini_Integer_C(const char* section, const char* key, int32_t def) {
  return Read_Ini_Integer(section ? section : "", key ? key : "", def);
}

void Write_Ini_Integer_C(const char* section, const char* key, int32_t value) {
  Write_Ini_Integer(section ? section : "", key ? key : "", value);
}

double Read_Ini_aFloat_C(const char* section, const char* key, double def) {
  return Read_Ini_aFloat(section ? section : "", key ? key : "", def);
}

void Write_Ini_aFloat_C(const char* section, const char* key, double value) {
  Write_Ini_aFloat(section ? section : "", key ? key : "", value);
}

void InitSolidFillAttribute_C(int32_t fillColour, int32_t patternStyle, int32_t patternColour, AtrRecord& rec) {
  AtrRecord built{};
  InitSolidFillAttribute(built, fillColour, patternStyle, patternColour);
  rec = built;
}

// The block is the bytes of the fill settings record (the image fill's
// fields and its file name as a short string); the caller's block may lie
// anywhere, so it is copied before it is read. No block leaves the record
// as it was.
void InitBitmapAttribute_C(const uint8_t* block, AtrRecord& rec) {
  if (!block) return;
  FillSettings settings;
  std::memcpy(&settings, block, sizeof settings);
  AtrRecord built{};
  InitBitmapAttribute(built, settings);
  rec = built;
}

// A zero-terminated text like every other variant: a C caller's first
// character is no length.
void ClrSetName_C(int32_t colour, const char* name) {
  if (auto f = CStrBase<void (*)(int32_t, const uint8_t*)>("ClrSetName")) f(colour, CStrShort(name));
}

}  // namespace krvn::exports

namespace krvn {

void RegisterCStringExports() {
#define KRVN_FORM(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &exports::name, sig)
  KRVN_FORM(wrtmsg_C, "void wrtmsg_C(const char* text, bool repaint)");
  KRVN_FORM(wrterr_C, "void wrterr_C(const char* text, bool repaint)");
  KRVN_FORM(lyr_create_C, "bool lyr_create_C(const char* name, lgl_addr& addr)");
  KRVN_FORM(lyr_find_C, "bool lyr_find_C(const char* name, lgl_addr& addr)");
  KRVN_FORM(lyr_read_C, "int32_t lyr_read_C(lgl_addr addr, const char* fileName, bool replace, bool redraw)");
  KRVN_FORM(lyr_write_C, "int32_t lyr_write_C(lgl_addr addr, const char* fileName)");
  KRVN_FORM(lyr_viewfile_C, "void lyr_viewfile_C(const char* fileName, bool erase, bool zoom, double q)");
  KRVN_FORM(setlayername_C, "void setlayername_C(lgl_addr addr, const char* name)");
  KRVN_FORM(symfind_C, "bool symfind_C(const char* name, lgl_addr& addr)");
  KRVN_FORM(sym_get_atr_C, "bool sym_get_atr_C(SymRec& sym, lgl_addr addr, const char* name, AtrRecord& atr)");
  KRVN_FORM(sym_read_C, "int32_t sym_read_C(const char* fileName, const char* symName, lgl_addr& addr)");
  KRVN_FORM(sym_write_C, "int32_t sym_write_C(SymRec sym, const char* fileName)");
  KRVN_FORM(ssSetName_C, "void ssSetName_C(int32_t n, const char* name)");
  KRVN_FORM(todis_C, "bool todis_C(const char* text, double& value)");
  KRVN_FORM(cvstint_C, "bool cvstint_C(const char* text, int32_t& value)");
  KRVN_FORM(cvstlnt_C, "bool cvstlnt_C(const char* text, int32_t& value)");
  KRVN_FORM(cvstrll_C, "bool cvstrll_C(const char* text, double& value)");
  KRVN_FORM(Str2Ang_C, "bool Str2Ang_C(const char* text, bool relative, double& value)");
  KRVN_FORM(setpath_C, "void setpath_C(const char* path, int32_t folder)");
  KRVN_FORM(atr_entfind_C, "bool atr_entfind_C(EntRecord e, const char* name, AtrRecord& a)");
  KRVN_FORM(atr_lyrfind_C, "bool atr_lyrfind_C(lgl_addr layer, const char* name, AtrRecord& a)");
  KRVN_FORM(atr_viewfind_C, "bool atr_viewfind_C(const ViewRecord& v, const char* name, AtrRecord& a)");
  KRVN_FORM(atr_symfind_C, "bool atr_symfind_C(SymRec sym, const char* name, AtrRecord& a)");
  KRVN_FORM(atr_sysfind_C, "bool atr_sysfind_C(const char* name, AtrRecord& a)");
  KRVN_FORM(hatch_mode_C, "void hatch_mode_C(ModeRecord* mode, int32_t hatchMode, const char* pattern, "
                         "double angle, double scale, point origin, double elevation, double topElevation, "
                         "int32_t spare1, lgl_addr targetLayer, point extMin, point extMax, bool poll, "
                         "int32_t bndVisible, int32_t spare2)");
  KRVN_FORM(mode_atr_C, "void mode_atr_C(ModeRecord& m, const char* name)");

  KRVN_FORM(getlyrname_C, "void getlyrname_C(lgl_addr addr, char* out /* 256 bytes */)");
  KRVN_FORM(ssGetName_C, "void ssGetName_C(int32_t n, char* out /* 256 bytes */)");
  KRVN_FORM(tostr_C, "void tostr_C(double value, char* out /* 256 bytes */)");
  KRVN_FORM(cvdisst_C, "void cvdisst_C(double value, char* out /* 256 bytes */)");
  KRVN_FORM(cvintst_C, "void cvintst_C(int32_t value, char* out /* 256 bytes */)");
  KRVN_FORM(cvlntst_C, "void cvlntst_C(int32_t value, char* out /* 256 bytes */)");
  KRVN_FORM(cvrllst_C, "void cvrllst_C(double value, char* out /* 256 bytes */)");
  KRVN_FORM(ang2str_C, "void ang2str_C(double angle, char* out /* 256 bytes */, bool relative)");
  KRVN_FORM(cvangst_C, "void cvangst_C(double angle, char* out /* 256 bytes */)");
  KRVN_FORM(getpath_C, "void getpath_C(char* out /* 256 bytes */, int32_t folder)");
  KRVN_FORM(atr_2str_C, "void atr_2str_C(const AtrRecord& r, char* out /* 256 bytes */)");
  KRVN_FORM(scale_get_C, "void scale_get_C(int32_t n, double& factor, char* out /* 256 bytes */)");
  KRVN_FORM(ClrGetName_C, "void ClrGetName_C(int32_t colour, char* out /* 256 bytes */)");
  KRVN_FORM(xref_name_C, "void xref_name_C(EntRecord e, char* out /* 256 bytes */)");
  KRVN_FORM(GetCurrLbl_C, "void GetCurrLbl_C(int32_t key, char* out /* 256 bytes */)");
  KRVN_FORM(GetInfoText_C, "void GetInfoText_C(int32_t n, char* out /* 256 bytes */)");
  KRVN_FORM(envget_C, "void envget_C(const char* key, char* out /* 256 bytes */)");

  KRVN_FORM(getlyrcurr_C, "void getlyrcurr_C(lgl_addr* out)");
  KRVN_FORM(lyr_first_C, "void lyr_first_C(lgl_addr* out)");
  KRVN_FORM(lyr_next_C, "void lyr_next_C(lgl_addr addr, lgl_addr* out)");
  KRVN_FORM(ent_first_C, "void ent_first_C(lgl_addr& addr, ModeRecord& m, lgl_addr* out)");
  KRVN_FORM(ent_next_C, "void ent_next_C(const EntRecord& e, ModeRecord& m, lgl_addr* out)");
  KRVN_FORM(sym_first_C, "void sym_first_C(lgl_addr* out)");
  KRVN_FORM(atr_sysfirst_C, "void atr_sysfirst_C(lgl_addr* out)");
  KRVN_FORM(view_first_C, "void view_first_C(lgl_addr* out)");
  KRVN_FORM(view_last_C, "void view_last_C(lgl_addr* out)");
  KRVN_FORM(atr_entfirst_C, "void atr_entfirst_C(EntRecord e, lgl_addr* out)");
  KRVN_FORM(atr_lyrfirst_C, "void atr_lyrfirst_C(lgl_addr layer, lgl_addr* out)");
  KRVN_FORM(atr_viewfirst_C, "void atr_viewfirst_C(const ViewRecord& v, lgl_addr* out)");
  KRVN_FORM(atr_symfirst_C, "void atr_symfirst_C(SymRec sym, lgl_addr* out)");
  KRVN_FORM(atr_next_C, "void atr_next_C(AtrRecord r, lgl_addr* out)");
  KRVN_FORM(ints2addr_C, "void ints2addr_C(int32_t page, int32_t offset, lgl_addr* out)");

  KRVN_FORM(atr_find_C, "bool atr_find_C(lgl_addr first, const char* name, AtrRecord& r)");
  KRVN_FORM(dwgname_C, "void dwgname_C(char* out /* 256 bytes */)");
  KRVN_FORM(dwgpath_C, "void dwgpath_C(char* out /* 256 bytes */)");
  KRVN_FORM(GetKrvnwinIniFileName_C, "void GetKrvnwinIniFileName_C(char* out /* 256 bytes */)");
  KRVN_FORM(Read_Ini_String_C, "void Read_Ini_String_C(const char* section, const char* key, const char* def, "
                               "char* out /* 256 bytes */)");
  KRVN_FORM(Write_Ini_String_C, "void Write_Ini_String_C(const char* section, const char* key, const char* value)");
  KRVN_FORM(Read_Ini_Bool_C, "bool Read_Ini_Bool_C(const char* section, const char* key, bool def)");
  KRVN_FORM(Write_Ini_Bool_C, "void Write_Ini_Bool_C(const char* section, const char* key, bool value)");
  KRVN_FORM(Read_Ini_Integer_C, "int32_t Read_Ini_Integer_C(const char* section, const char* key, int32_t def)");
  KRVN_FORM(Write_Ini_Integer_C, "void Write_Ini_Integer_C(const char* section, const char* key, int32_t value)");
  KRVN_FORM(Read_Ini_aFloat_C, "double Read_Ini_aFloat_C(const char* section, const char* key, double def)");
  KRVN_FORM(Write_Ini_aFloat_C, "void Write_Ini_aFloat_C(const char* section, const char* key, double value)");
  KRVN_FORM(InitSolidFillAttribute_C, "void InitSolidFillAttribute_C(int32_t fillColour, int32_t patternStyle, "
                                      "int32_t patternColour, AtrRecord& rec)");
  KRVN_FORM(InitBitmapAttribute_C,
            "void InitBitmapAttribute_C(const uint8_t* block /* 270 bytes: FillSettings */, AtrRecord& rec)");
  KRVN_FORM(ClrSetName_C, "void ClrSetName_C(int32_t colour, const char* name)");
#undef KRVN_FORM
}

}  // namespace krvn
