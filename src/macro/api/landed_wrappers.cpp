// Export forms of landed routines whose own signatures hold library strings:
// short strings in and out instead, the rest passed through.
#include <string>

#include "commands/function_labels.h"
#include "commands/request_functions.h"
#include "core/angles.h"
#include "core/distances.h"
#include "core/expressions.h"
#include "core/message_lines.h"
#include "core/numbers.h"
#include "core/palette.h"
#include "core/text_files.h"
#include "database/attributes.h"
#include "database/entity_attributes.h"
#include "database/iteration_modes.h"
#include "display/fill_images.h"
#include "files/xref_instances.h"
#include "macro/api/api_exports.h"
#include "database/export_form.h"

namespace krvn::exports {

using api::ShortCurrent;
using api::ShortIn;
using api::ShortOut;

namespace {
int ClampedMax(int32_t max) { return max < 0 ? 0 : (max > 255 ? 255 : max); }
}  // namespace

// ---- numbers, distances and angles as text ---------------------------------------

void cvrllst(double x, uint8_t* out, int32_t max) {
  std::string t;
  krvn::cvrllst(x, t, ClampedMax(max));
  ShortOut(out, max, t);
}

void cvintst(int32_t n, uint8_t* out, int32_t max) {
  std::string t;
  krvn::cvintst(n, t, ClampedMax(max));
  ShortOut(out, max, t);
}

void cvlntst(int32_t n, uint8_t* out, int32_t max) {
  std::string t;
  krvn::cvlntst(n, t, ClampedMax(max));
  ShortOut(out, max, t);
}

void cvdisst(double d, uint8_t* out, int32_t max) {
  std::string t;
  krvn::cvdisst(d, t, ClampedMax(max));
  ShortOut(out, max, t);
}

void tostr(double d, uint8_t* out, int32_t max, bool fixed) {
  std::string t;
  krvn::tostr(d, t, ClampedMax(max), fixed);
  ShortOut(out, max, t);
}

bool todis(const uint8_t* text, double& value) { return krvn::todis(ShortIn(text), value); }

bool Str2Ang(const uint8_t* text, bool relative, double& value) {
  return krvn::Str2Ang(ShortIn(text), relative, value, true);
}

void ang2str(double angle, uint8_t* out, int32_t max, bool relative, bool fixed) {
  std::string t;
  krvn::ang2str(angle, t, ClampedMax(max), relative, fixed);
  ShortOut(out, max, t);
}

// Expressions or distances and angles; the flag tells an expression.
bool Str2ParserDis(const uint8_t* text, double& value, bool& isExpression) {
  std::string t = ShortIn(text);
  return krvn::Str2ParserDis(t, value, isExpression);
}

bool Str2ParserAng(const uint8_t* text, bool relative, double& value, bool& isExpression) {
  std::string t = ShortIn(text);
  return krvn::Str2ParserAng(t, relative, value, isExpression);
}

// ---- record and text files -----------------------------------------------------

int32_t f_create(TFileCtlRec& f, const uint8_t* name, int32_t textFlag) {
  return krvn::f_create(f, ShortIn(name), textFlag);
}

int32_t f_open(TFileCtlRec& f, const uint8_t* name, int32_t textFlag, int32_t mode) {
  return krvn::f_open(f, ShortIn(name), textFlag, mode);
}

int32_t f_rdstrln(TFileCtlRec& f, uint8_t* s, int32_t max, int32_t width) {
  std::string t;
  const int32_t r = krvn::f_rdstrln(f, t, ClampedMax(max), width);
  ShortOut(s, max, t);
  return r;
}

int32_t f_wrstrln(TFileCtlRec& f, const uint8_t* s, int32_t width) { return krvn::f_wrstrln(f, ShortIn(s), width); }

// ---- message lines, colour names, labels -------------------------------------------

void wrtmsg(const uint8_t* text, bool repaint) { krvn::wrtmsg(ShortIn(text), repaint); }
void wrterr(const uint8_t* text, bool repaint) { krvn::wrterr(ShortIn(text), repaint); }

void GetPaletteColorName(uint8_t* out, int32_t n) {
  std::string t;
  krvn::GetPaletteColorName(t, n);
  api::ShortOut255(out, t);
}

void Lblset(int32_t key, const uint8_t* caption, const uint8_t* hint) {
  krvn::Lblset(key, ShortIn(caption), ShortIn(hint));
}

void LblMsg(int32_t key, const uint8_t* hint) { krvn::LblMsg(key, ShortIn(hint)); }

void Lblsett(int32_t key, const uint8_t* caption, bool on, const uint8_t* hint) {
  krvn::Lblsett(key, ShortIn(caption), on, ShortIn(hint));
}

void lblsettf(int32_t key, const uint8_t* caption, int32_t style, const uint8_t* hint) {
  krvn::lblsettf(key, ShortIn(caption), style, ShortIn(hint));
}

void wrtlvl(const uint8_t* caption, int32_t label) { krvn::wrtlvl(ShortIn(caption), label); }

// The name is in and out: a 256-byte short string.
bool ImgFileExists(uint8_t* name) {
  if (!name) return false;
  std::string t = ShortCurrent(name, 255);
  const bool found = krvn::ImgFileExists(t);
  api::ShortOut255(name, t);
  return found;
}

// ---- iteration modes, attributes, external references ------------------------------

void mode_atr(ModeRecord& m, const uint8_t* name) { krvn::mode_atr(m, ShortIn(name)); }

bool atr_find(lgl_addr first, const uint8_t* name, AtrRecord& r) { return krvn::atr_find(first, ShortIn(name), r); }

void atr_2str(const AtrRecord& r, uint8_t* text, int32_t max) {
  std::string t;
  krvn::atr_2str(r, t, ClampedMax(max));
  ShortOut(text, max, t);
}

bool Hdr_AddPut_AtrStruct(AtrRecord& r, const uint8_t* name, const void* data, int32_t length) {
  return krvn::Hdr_AddPut_AtrStruct(r, ShortIn(name), data, length);
}

bool Sys_Add_AtrStruct(AtrRecord& r, const uint8_t* name, const void* data, int32_t length) {
  return krvn::Sys_Add_AtrStruct(r, ShortIn(name), data, length);
}

bool Get_AtrStruct(lgl_addr first, const uint8_t* name, void* buffer, int32_t maxLength) {
  return krvn::Get_AtrStruct(first, ShortIn(name), buffer, maxLength);
}

void xref_name(lgl_addr addr, uint8_t* out) { api::ShortOut255(out, krvn::xref_name(addr)); }

// ---- articles: key, name and extension of 8 characters, text of 80 --------------------

bool SetEntArticle(EntRecord& e, const uint8_t* name, const uint8_t* ext, const uint8_t* text, int32_t number) {
  return krvn::SetEntArticle(e, ShortIn(name), ShortIn(ext), ShortIn(text), number);
}

bool GetEntArticle(const EntRecord& e, uint8_t* name, uint8_t* ext, uint8_t* text, int32_t& number) {
  std::string n, x, t;
  const bool found = krvn::GetEntArticle(e, n, x, t, number);
  ShortOut(name, 8, n);
  ShortOut(ext, 8, x);
  ShortOut(text, 80, t);
  return found;
}

bool SetActArticle(const uint8_t* key, const uint8_t* name, const uint8_t* ext, const uint8_t* text, int32_t number,
                   bool makeActive) {
  return krvn::SetActArticle(ShortIn(key), ShortIn(name), ShortIn(ext), ShortIn(text), number, makeActive);
}

bool GetActArticle(const uint8_t* key, uint8_t* name, uint8_t* ext, uint8_t* text, int32_t& number,
                   bool useActive) {
  std::string n, x, t;
  const bool found = krvn::GetActArticle(ShortIn(key), n, x, t, number, useActive);
  ShortOut(name, 8, n);
  ShortOut(ext, 8, x);
  ShortOut(text, 80, t);
  return found;
}

// ---- file-name input states ------------------------------------------------------------

void callgetflname1_255(uint8_t* name, uint8_t* folder, const uint8_t* spec, int32_t title, uint8_t* fullPath,
                        uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec,
                        int32_t* next) {
  krvn::callgetflname1_255(name, folder, ShortIn(spec), title, fullPath, keepExtension, flag1, flag2, rec, next);
}

void callGetflname1_80(uint8_t* name, uint8_t* folder, const uint8_t* spec, int32_t title, uint8_t* fullPath,
                       uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, int32_t* next) {
  krvn::callGetflname1_80(name, folder, ShortIn(spec), title, fullPath, keepExtension, flag1, flag2, rec, next);
}

}  // namespace krvn::exports

namespace krvn {

void RegisterLandedExports() {
  RegisterLandedRoutineExports();
#define KRVN_FORM(name, sig) KRVN_REGISTER_EXPORT_FORM(#name, &exports::name, sig)
  // The signature passes by pointer what the entry takes by reference.
#define KRVN_POINTERS(name, sig) KRVN_REGISTER_EXPORT_FORM_POINTERS(#name, &exports::name, sig)
  KRVN_FORM(cvrllst, "void cvrllst(double x, uint8_t* out, int32_t max)");
  KRVN_FORM(cvintst, "void cvintst(int32_t n, uint8_t* out, int32_t max)");
  KRVN_FORM(cvlntst, "void cvlntst(int32_t n, uint8_t* out, int32_t max)");
  KRVN_FORM(cvdisst, "void cvdisst(double distance, uint8_t* out, int32_t max)");
  KRVN_FORM(tostr, "void tostr(double distance, uint8_t* out, int32_t max, bool fixed)");
  KRVN_POINTERS(todis, "bool todis(const uint8_t* text, double* value)");
  KRVN_POINTERS(Str2Ang, "bool Str2Ang(const uint8_t* text, bool relative, double* value)");
  KRVN_FORM(ang2str, "void ang2str(double angle, uint8_t* out, int32_t max, bool relative, bool fixed)");
  KRVN_POINTERS(Str2ParserDis, "bool Str2ParserDis(const uint8_t* text, double* value, bool* isExpression)");
  KRVN_POINTERS(Str2ParserAng,
            "bool Str2ParserAng(const uint8_t* text, bool relative, double* value, bool* isExpression)");
  KRVN_POINTERS(SetEntArticle, "bool SetEntArticle(EntRecord* e, const uint8_t* name, const uint8_t* ext, "
                           "const uint8_t* text, int32_t number)");
  KRVN_POINTERS(GetEntArticle, "bool GetEntArticle(const EntRecord* e, uint8_t* name /* 9 bytes */, "
                           "uint8_t* ext /* 9 bytes */, uint8_t* text /* 81 bytes */, int32_t* number)");
  KRVN_FORM(SetActArticle, "bool SetActArticle(const uint8_t* key, const uint8_t* name, const uint8_t* ext, "
                           "const uint8_t* text, int32_t number, bool makeActive)");
  KRVN_POINTERS(GetActArticle, "bool GetActArticle(const uint8_t* key, uint8_t* name /* 9 bytes */, "
                           "uint8_t* ext /* 9 bytes */, uint8_t* text /* 81 bytes */, int32_t* number, "
                           "bool useActive)");
  KRVN_POINTERS(f_create, "int32_t f_create(TFileCtlRec* f, const uint8_t* name, int32_t textFlag)");
  KRVN_POINTERS(f_open, "int32_t f_open(TFileCtlRec* f, const uint8_t* name, int32_t textFlag, int32_t mode)");
  KRVN_POINTERS(f_rdstrln, "int32_t f_rdstrln(TFileCtlRec* f, uint8_t* s, int32_t max, int32_t width)");
  KRVN_POINTERS(f_wrstrln, "int32_t f_wrstrln(TFileCtlRec* f, const uint8_t* s, int32_t width)");
  KRVN_FORM(wrtmsg, "void wrtmsg(const uint8_t* text, bool repaint)");
  KRVN_FORM(wrterr, "void wrterr(const uint8_t* text, bool repaint)");
  KRVN_FORM(GetPaletteColorName, "void GetPaletteColorName(uint8_t* out /* 256 bytes */, int32_t colour)");
  KRVN_FORM(Lblset, "void Lblset(int32_t key, const uint8_t* caption, const uint8_t* hint)");
  KRVN_FORM(LblMsg, "void LblMsg(int32_t key, const uint8_t* hint)");
  KRVN_FORM(Lblsett, "void Lblsett(int32_t key, const uint8_t* caption, bool on, const uint8_t* hint)");
  KRVN_FORM(lblsettf, "void lblsettf(int32_t key, const uint8_t* caption, int32_t style, const uint8_t* hint)");
  KRVN_FORM(wrtlvl, "void wrtlvl(const uint8_t* caption, int32_t label)");
  KRVN_FORM(ImgFileExists, "bool ImgFileExists(uint8_t* name /* 256 bytes, in and out */)");
  KRVN_POINTERS(mode_atr, "void mode_atr(ModeRecord* m, const uint8_t* name)");
  KRVN_POINTERS(atr_find, "bool atr_find(lgl_addr first, const uint8_t* name, AtrRecord* r)");
  KRVN_POINTERS(atr_2str, "void atr_2str(const AtrRecord* r, uint8_t* text, int32_t max)");
  KRVN_POINTERS(Hdr_AddPut_AtrStruct,
            "bool Hdr_AddPut_AtrStruct(AtrRecord* r, const uint8_t* name, const void* data, int32_t length)");
  KRVN_POINTERS(Sys_Add_AtrStruct,
            "bool Sys_Add_AtrStruct(AtrRecord* r, const uint8_t* name, const void* data, int32_t length)");
  KRVN_FORM(Get_AtrStruct, "bool Get_AtrStruct(lgl_addr first, const uint8_t* name, void* buffer, int32_t maxLength)");
  KRVN_FORM(xref_name, "void xref_name(lgl_addr addr, uint8_t* out /* 256 bytes */)");
  KRVN_FORM(callgetflname1_255,
            "void callgetflname1_255(uint8_t* name, uint8_t* folder, const uint8_t* spec, int32_t title, "
            "uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, "
            "int32_t* next)");
  KRVN_FORM(callGetflname1_80,
            "void callGetflname1_80(uint8_t* name, uint8_t* folder, const uint8_t* spec, int32_t title, "
            "uint8_t* fullPath, uint8_t keepExtension, uint8_t flag1, uint8_t flag2, FileNameSpecRequest* rec, "
            "int32_t* next)");
#undef KRVN_POINTERS
#undef KRVN_FORM
}

}  // namespace krvn
