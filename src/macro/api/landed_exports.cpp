// The exports of the drawing store, geometry, core services, entity drawing,
// settings records and the symbol table whose routines already have the
// export form: registered as they are, behind the boundary.
#include "macro/api/api_exports.h"

#include "core/bits_dates.h"
#include "core/drawing_state.h"
#include "core/key_queue.h"
#include "core/lgl_addr.h"
#include "core/message_lines.h"
#include "core/palette.h"
#include "core/point.h"
#include "core/text_files.h"
#include "database/attributes.h"
#include "database/entity_init.h"
#include "database/entity_measures.h"
#include "database/entity_store.h"
#include "database/entity_text.h"
#include "database/entity_voids.h"
#include "database/extents.h"
#include "database/iteration_modes.h"
#include "database/layer_erase.h"
#include "database/layers.h"
#include "database/poly_vertices.h"
#include "database/polyline_voids.h"
#include "database/selection_sets.h"
#include "database/undo_buffer.h"
#include "database/views.h"
#include "display/drawing_surface.h"
#include "display/entity_draw.h"
#include "display/line_output.h"
#include "display/pipeline.h"
#include "geometry/clipping.h"
#include "geometry/intersections.h"
#include "geometry/matrix.h"
#include "geometry/planes.h"
#include "geometry/vectors.h"
#include "layers_symbols/layer_sets.h"
#include "database/symbol_table.h"
#include "core/version_info.h"
#include "database/export_registry.h"

namespace krvn {

void RegisterLandedRoutineExports() {
  KRVN_REGISTER_EXPORT("bitset", &krvn::bitset, "int32_t bitset(int32_t value, int32_t n)");
  KRVN_REGISTER_EXPORT("bitclear", &krvn::bitclear, "int32_t bitclear(int32_t value, int32_t n)");
  KRVN_REGISTER_EXPORT("bittest", &krvn::bittest, "bool bittest(int32_t value, int32_t n)");
  KRVN_REGISTER_EXPORT("bitfirst", &krvn::bitfirst, "int32_t bitfirst(int32_t value)");
  KRVN_REGISTER_EXPORT("f_close", &krvn::f_close, "int32_t f_close(TFileCtlRec& f)");
  KRVN_REGISTER_EXPORT("f_seek", &krvn::f_seek, "int32_t f_seek(TFileCtlRec& f, int32_t recordNumber)");
  KRVN_REGISTER_EXPORT("f_setrec", &krvn::f_setrec, "int32_t f_setrec(TFileCtlRec& f, int32_t length)");
  KRVN_REGISTER_EXPORT("f_eof", &krvn::f_eof, "bool f_eof(TFileCtlRec& f)");
  KRVN_REGISTER_EXPORT("f_rdint", &krvn::f_rdint, "int32_t f_rdint(TFileCtlRec& f, int32_t& value)");
  KRVN_REGISTER_EXPORT("f_rdreal", &krvn::f_rdreal, "int32_t f_rdreal(TFileCtlRec& f, double& value)");
  KRVN_REGISTER_EXPORT("f_rdchar", &krvn::f_rdchar, "int32_t f_rdchar(TFileCtlRec& f, char& c)");
  KRVN_REGISTER_EXPORT("f_rdbyte", &krvn::f_rdbyte, "int32_t f_rdbyte(TFileCtlRec& f, uint8_t& b)");
  KRVN_REGISTER_EXPORT("f_rdln", &krvn::f_rdln, "int32_t f_rdln(TFileCtlRec& f)");
  KRVN_REGISTER_EXPORT("f_rdbool", &krvn::f_rdbool, "int32_t f_rdbool(TFileCtlRec& f, bool& value)");
  KRVN_REGISTER_EXPORT("f_wrint", &krvn::f_wrint, "int32_t f_wrint(TFileCtlRec& f, int32_t value)");
  KRVN_REGISTER_EXPORT("f_wrreal", &krvn::f_wrreal, "int32_t f_wrreal(TFileCtlRec& f, double value)");
  KRVN_REGISTER_EXPORT("f_wrln", &krvn::f_wrln, "int32_t f_wrln(TFileCtlRec& f)");
  KRVN_REGISTER_EXPORT("f_wrchar", &krvn::f_wrchar, "int32_t f_wrchar(TFileCtlRec& f, char c)");
  KRVN_REGISTER_EXPORT("f_wrbool", &krvn::f_wrbool, "int32_t f_wrbool(TFileCtlRec& f, bool value)");
  KRVN_REGISTER_EXPORT("wrtmsgi", &krvn::wrtmsgi, "void wrtmsgi(int32_t n, bool repaint)");
  KRVN_REGISTER_EXPORT("wrterri", &krvn::wrterri, "void wrterri(int32_t n, bool repaint)");
  KRVN_REGISTER_EXPORT("KRVNPenToRGB", &krvn::KRVNPenToRGB, "void KRVNPenToRGB(int32_t color, uint8_t& red, uint8_t& green, uint8_t& blue)");
  KRVN_REGISTER_EXPORT("RGBtoKRVNRGB", &krvn::RGBtoKRVNRGB, "int32_t RGBtoKRVNRGB(uint32_t color)");
  KRVN_REGISTER_EXPORT("KRVNRGBtoRGB", &krvn::KRVNRGBtoRGB, "uint32_t KRVNRGBtoRGB(int32_t color)");
  KRVN_REGISTER_EXPORT("keypress", &krvn::keypress, "bool keypress()");
  KRVN_REGISTER_EXPORT("brkprss", &krvn::brkprss, "int32_t brkprss()");
  KRVN_REGISTER_EXPORT("keyForceExit", &krvn::keyForceExit, "bool keyForceExit(int32_t key)");
  KRVN_REGISTER_EXPORT("intr_lincrc", &krvn::intr_lincrc, "int32_t intr_lincrc(point c, double r, point p1, point p2, point& i1, point& i2, bool seg)");
  KRVN_REGISTER_EXPORT("intr_linarc", &krvn::intr_linarc, "int32_t intr_linarc(point c, double r, double a1, double a2, point p1, point p2, point& i1, point& i2, bool seg)");
  KRVN_REGISTER_EXPORT("intr_crccrc", &krvn::intr_crccrc, "int32_t intr_crccrc(point c1, point c2, double r1, double r2, point& i1, point& i2)");
  KRVN_REGISTER_EXPORT("intr_crcarc", &krvn::intr_crcarc, "int32_t intr_crcarc(point c1, point c2, double r1, double r2, double a1, double a2, point& i1, point& i2)");
  KRVN_REGISTER_EXPORT("intr_arcarc", &krvn::intr_arcarc, "int32_t intr_arcarc(point c1, point c2, double r1, double r2, double a1, double a2, double b1, double b2, point& i1, point& i2)");
  KRVN_REGISTER_EXPORT("circ3pt", &krvn::circ3pt, "int32_t circ3pt(point p1, point p2, point p3, point& c, double& r)");
  KRVN_REGISTER_EXPORT("angnormalize", &krvn::angnormalize, "void angnormalize(double& a)");
  KRVN_REGISTER_EXPORT("degrees", &krvn::degrees, "double degrees(double a)");
  KRVN_REGISTER_EXPORT("radians", &krvn::radians, "double radians(double a)");
  KRVN_REGISTER_EXPORT("fixangs", &krvn::fixangs, "void fixangs(double& start, double& end)");
  KRVN_REGISTER_EXPORT("chkangs", &krvn::chkangs, "void chkangs(double& start, double& end)");
  KRVN_REGISTER_EXPORT("sincos", &krvn::sincos, "void sincos(double r, double a, double& x, double& y)");
  KRVN_REGISTER_EXPORT("tan", &krvn::tan, "double tan(double a)");
  KRVN_REGISTER_EXPORT("angle", &krvn::angle, "double angle(point p1, point p2)");
  KRVN_REGISTER_EXPORT("void_update", &krvn::void_update, "bool void_update(EntRecord& v)");
  KRVN_REGISTER_EXPORT("void_del", &krvn::void_del, "bool void_del(EntRecord& owner, EntRecord& v)");
  KRVN_REGISTER_EXPORT("void_add", &krvn::void_add, "bool void_add(EntRecord& owner, EntRecord& v)");
  KRVN_REGISTER_EXPORT("void_delall", &krvn::void_delall, "bool void_delall(EntRecord& owner)");
  KRVN_REGISTER_EXPORT("plvoid_init", &krvn::plvoid_init, "void plvoid_init(EntRecord owner, EntRecord& v)");
  KRVN_REGISTER_EXPORT("plvoid_update", &krvn::plvoid_update, "bool plvoid_update(EntRecord& v)");
  KRVN_REGISTER_EXPORT("plvoid_del", &krvn::plvoid_del, "bool plvoid_del(EntRecord& owner, EntRecord& v)");
  KRVN_REGISTER_EXPORT("plvoid_add", &krvn::plvoid_add, "bool plvoid_add(EntRecord& owner, EntRecord& v)");
  KRVN_REGISTER_EXPORT("plvoid_delall", &krvn::plvoid_delall, "bool plvoid_delall(EntRecord& owner)");
  KRVN_REGISTER_EXPORT("plvoid_get", &krvn::plvoid_get, "bool plvoid_get(EntRecord& v, lgl_addr addr)");
  KRVN_REGISTER_EXPORT("pline_centroid", &krvn::pline_centroid, "void pline_centroid(lgl_addr first, lgl_addr last, double& area, point& moments, point& centroid, bool set, bool add)");
  KRVN_REGISTER_EXPORT("extents_mode", &krvn::extents_mode, "void extents_mode(ModeRecord& mode, point& min, point& max)");
  KRVN_REGISTER_EXPORT("poly_fix", &krvn::poly_fix, "bool poly_fix(point* v, int32_t n, point& min, point& max)");
  KRVN_REGISTER_EXPORT("clip", &krvn::clip, "bool clip(point& p1, point& p2, double xmin, double ymin, double zmin, double xmax, double ymax, double zmax, bool in3d)");
  KRVN_REGISTER_EXPORT("mean", &krvn::mean, "double mean(double a, double b)");
  KRVN_REGISTER_EXPORT("setident", &krvn::setident, "void setident(mat4& M)");
  KRVN_REGISTER_EXPORT("dotprod", &krvn::dotprod, "double dotprod(point p1, point p2, point p3)");
  KRVN_REGISTER_EXPORT("setscale", &krvn::setscale, "void setscale(mat4& M, double sx, double sy, double sz)");
  KRVN_REGISTER_EXPORT("catrotate", &krvn::catrotate, "void catrotate(mat4& M, double a, int axis)");
  KRVN_REGISTER_EXPORT("matmmat", &krvn::matmmat, "void matmmat(const mat4& A, const mat4& B, mat4& C)");
  KRVN_REGISTER_EXPORT("setrotate", &krvn::setrotate, "void setrotate(mat4& M, double a, int axis)");
  KRVN_REGISTER_EXPORT("cattran", &krvn::cattran, "void cattran(mat4& M, double dx, double dy, double dz)");
  KRVN_REGISTER_EXPORT("settran", &krvn::settran, "void settran(mat4& M, double dx, double dy, double dz)");
  KRVN_REGISTER_EXPORT("setpoint", &krvn::setpoint, "void setpoint(point& p, double v)");
  KRVN_REGISTER_EXPORT("linelen3", &krvn::linelen3, "double linelen3(double x1, double y1, double z1, double x2, double y2, double z2)");
  KRVN_REGISTER_EXPORT("catmat", &krvn::catmat, "void catmat(mat4& A, const mat4& B)");
  KRVN_REGISTER_EXPORT("sphere_cart", &krvn::sphere_cart, "void sphere_cart(double r, double a1, double a2, double& x, double& y, double& z)");
  KRVN_REGISTER_EXPORT("transpose", &krvn::transpose, "void transpose(mat4& M)");
  KRVN_REGISTER_EXPORT("samepnt2", &krvn::samepnt2, "bool samepnt2(point p, point q, double tol)");
  KRVN_REGISTER_EXPORT("samepnt3", &krvn::samepnt3, "bool samepnt3(point p, point q, double tol)");
  KRVN_REGISTER_EXPORT("catscale", &krvn::catscale, "void catscale(mat4& M, double sx, double sy, double sz)");
  KRVN_REGISTER_EXPORT("crossz", &krvn::crossz, "double crossz(point p1, point p2, point p3)");
  KRVN_REGISTER_EXPORT("catobliq", &krvn::catobliq, "void catobliq(mat4& M, double a, double f)");
  KRVN_REGISTER_EXPORT("catpers", &krvn::catpers, "void catpers(mat4& M, double d)");
  KRVN_REGISTER_EXPORT("proj_pnt", &krvn::proj_pnt, "void proj_pnt(point p1, point p2, double d, point& r)");
  KRVN_REGISTER_EXPORT("swapaFloat", &krvn::swapaFloat, "void swapaFloat(double& a, double& b)");
  KRVN_REGISTER_EXPORT("swapasInt", &krvn::swapasInt, "void swapasInt(int32_t& a, int32_t& b)");
  KRVN_REGISTER_EXPORT("dis_from_seg", &krvn::dis_from_seg, "double dis_from_seg(point p1, point p2, point p)");
  KRVN_REGISTER_EXPORT("dis_from_line", &krvn::dis_from_line, "double dis_from_line(point p1, point p2, point p)");
  KRVN_REGISTER_EXPORT("between", &krvn::between, "int32_t between(point p1, point p2, point p, double tol)");
  KRVN_REGISTER_EXPORT("crossprod", &krvn::crossprod, "void crossprod(point p1, point p2, point p3, point& n)");
  KRVN_REGISTER_EXPORT("maximum3", &krvn::maximum3, "double maximum3(double a, double b, double c)");
  KRVN_REGISTER_EXPORT("unitvec", &krvn::unitvec, "void unitvec(double x, double y, double z, point& r)");
  KRVN_REGISTER_EXPORT("cylind_cart", &krvn::cylind_cart, "void cylind_cart(double r, double a, double z, double& x, double& y, double& zout)");
  KRVN_REGISTER_EXPORT("calcplane", &krvn::calcplane, "void calcplane(point p1, point p2, point p3, Plane& plane)");
  KRVN_REGISTER_EXPORT("skalarProdukt", &krvn::skalarProdukt, "double skalarProdukt(double x1, double y1, double z1, double x2, double y2, double z2)");
  KRVN_REGISTER_EXPORT("kreuzProdukt", &krvn::kreuzProdukt, "void kreuzProdukt(point& r, double x1, double y1, double z1, double x2, double y2, double z2)");
  KRVN_REGISTER_EXPORT("cart_cylind", &krvn::cart_cylind, "void cart_cylind(double x, double y, double z, double& r, double& a, double& zout)");
  KRVN_REGISTER_EXPORT("cart_sphere", &krvn::cart_sphere, "void cart_sphere(double x, double y, double z, double& r, double& a1, double& a2)");
  KRVN_REGISTER_EXPORT("distance3", &krvn::distance3, "double distance3(point p1, point p2)");
  KRVN_REGISTER_EXPORT("SwapPnt", &krvn::SwapPnt, "void SwapPnt(point& a, point& b)");
  KRVN_REGISTER_EXPORT("interb", &krvn::interb, "bool interb(point p1, point p2, point p3, point p4, point& r)");
  KRVN_REGISTER_EXPORT("eq_lgl_addr", &krvn::eq_lgl_addr, "bool eq_lgl_addr(lgl_addr a, lgl_addr b)");
  KRVN_REGISTER_EXPORT("ent_init", &krvn::ent_init, "void ent_init(EntRecord& e, int32_t kind)");
  KRVN_REGISTER_EXPORT("ent_first", &krvn::ent_first, "lgl_addr ent_first(lgl_addr& addr, ModeRecord& m)");
  KRVN_REGISTER_EXPORT("ent_next", &krvn::ent_next, "void ent_next(lgl_addr& addr, const EntRecord& ent, ModeRecord& m)");
  KRVN_REGISTER_EXPORT("ent_get", &krvn::ent_get, "bool ent_get(EntRecord& e, lgl_addr addr, bool loadObject)");
  KRVN_REGISTER_EXPORT("ent_update", &krvn::ent_update, "bool ent_update(EntRecord& e)");
  KRVN_REGISTER_EXPORT("ent_del", &krvn::ent_del, "bool ent_del(EntRecord& e)");
  KRVN_REGISTER_EXPORT("ent_group", &krvn::ent_group, "bool ent_group(EntRecord& e)");
  KRVN_REGISTER_EXPORT("ent_relink", &krvn::ent_relink, "void ent_relink(EntRecord& a, EntRecord& b)");
  KRVN_REGISTER_EXPORT("ent_setunused", &krvn::ent_setunused, "void ent_setunused(EntRecord& e, bool on)");
  KRVN_REGISTER_EXPORT("calctext", &krvn::calctext, "void calctext(EntRecord& e, int32_t textKind)");
  KRVN_REGISTER_EXPORT("numlayer", &krvn::numlayer, "int32_t numlayer()");
  KRVN_REGISTER_EXPORT("lyr_get", &krvn::lyr_get, "bool lyr_get(lgl_addr addr, LyrRecord& r)");
  KRVN_REGISTER_EXPORT("lyr_put", &krvn::lyr_put, "void lyr_put(LyrRecord& r)");
  KRVN_REGISTER_EXPORT("lyr_clear", &krvn::lyr_clear, "bool lyr_clear(LyrRecord& r)");
  KRVN_REGISTER_EXPORT("mode_init", &krvn::mode_init, "void mode_init(ModeRecord& m)");
  KRVN_REGISTER_EXPORT("mode_init1", &krvn::mode_init1, "void mode_init1(ModeRecord& m)");
  KRVN_REGISTER_EXPORT("mode_lyr", &krvn::mode_lyr, "void mode_lyr(ModeRecord& m, int32_t scope)");
  KRVN_REGISTER_EXPORT("mode_1lyr", &krvn::mode_1lyr, "void mode_1lyr(ModeRecord& m, lgl_addr layerAddr)");
  KRVN_REGISTER_EXPORT("mode_ss", &krvn::mode_ss, "void mode_ss(ModeRecord& m, int32_t n)");
  KRVN_REGISTER_EXPORT("mode_fence", &krvn::mode_fence, "void mode_fence(ModeRecord& m, point* points, int32_t count)");
  KRVN_REGISTER_EXPORT("mode_1ent", &krvn::mode_1ent, "void mode_1ent(ModeRecord& m, const EntRecord& e)");
  KRVN_REGISTER_EXPORT("mode_group", &krvn::mode_group, "bool mode_group(ModeRecord& m, const EntRecord& e)");
  KRVN_REGISTER_EXPORT("mode_box_pt", &krvn::mode_box_pt, "void mode_box_pt(ModeRecord& m, const point& corner1, const point& corner2)");
  KRVN_REGISTER_EXPORT("mode_lyrlocked", &krvn::mode_lyrlocked, "void mode_lyrlocked(ModeRecord& m, bool locked)");
  KRVN_REGISTER_EXPORT("mode_stp", &krvn::mode_stp, "void mode_stp(ModeRecord& m)");
  KRVN_REGISTER_EXPORT("mode_enttype", &krvn::mode_enttype, "void mode_enttype(ModeRecord& m, int32_t kind)");
  KRVN_REGISTER_EXPORT("mode_ignore", &krvn::mode_ignore, "void mode_ignore(ModeRecord& m)");
  KRVN_REGISTER_EXPORT("ssAdd", &krvn::ssAdd, "bool ssAdd(int32_t n, EntRecord& ent)");
  KRVN_REGISTER_EXPORT("ssDel", &krvn::ssDel, "bool ssDel(int32_t n, EntRecord& ent)");
  KRVN_REGISTER_EXPORT("ssClear", &krvn::ssClear, "void ssClear(int32_t n)");
  KRVN_REGISTER_EXPORT("ssLength", &krvn::ssLength, "int32_t ssLength(int32_t n)");
  KRVN_REGISTER_EXPORT("ssMember", &krvn::ssMember, "bool ssMember(int32_t n, const EntRecord& ent)");
  KRVN_REGISTER_EXPORT("ssDelAll", &krvn::ssDelAll, "bool ssDelAll(EntRecord& ent)");
  KRVN_REGISTER_EXPORT("atr_init", &krvn::atr_init, "void atr_init(AtrRecord& r, int32_t type)");
  KRVN_REGISTER_EXPORT("atr_get", &krvn::atr_get, "bool atr_get(AtrRecord& r, lgl_addr addr)");
  KRVN_REGISTER_EXPORT("atr_update", &krvn::atr_update, "bool atr_update(AtrRecord& r)");
  KRVN_REGISTER_EXPORT("atr_next", &krvn::atr_next, "void atr_next(lgl_addr& addr, const AtrRecord& r)");
  KRVN_REGISTER_EXPORT("Sys_Add_AtrStruct_C", &krvn::Sys_Add_AtrStruct_C, "bool Sys_Add_AtrStruct_C(AtrRecord& r, const char* name, const void* data, int32_t length)");
  KRVN_REGISTER_EXPORT("Sys_Update_AtrStruct_C", &krvn::Sys_Update_AtrStruct_C, "void Sys_Update_AtrStruct_C(AtrRecord& out, const AtrRecord& r, const void* data, int32_t length)");
  KRVN_REGISTER_EXPORT("Get_AtrStruct_C", &krvn::Get_AtrStruct_C, "bool Get_AtrStruct_C(int32_t firstPage, int32_t firstOffset, const char* name, void* buffer, int32_t maxLength)");
  KRVN_REGISTER_EXPORT("view_get", &krvn::view_get, "bool view_get(ViewRecord& v, lgl_addr addr)");
  KRVN_REGISTER_EXPORT("view_init", &krvn::view_init, "void view_init(ViewRecord& v)");
  KRVN_REGISTER_EXPORT("view_setcurr", &krvn::view_setcurr, "void view_setcurr(const ViewRecord& v, bool regen, bool showAngles)");
  KRVN_REGISTER_EXPORT("view_getcurr", &krvn::view_getcurr, "void view_getcurr(ViewRecord& v)");
  KRVN_REGISTER_EXPORT("view_update", &krvn::view_update, "bool view_update(ViewRecord& v, bool notify)");
  KRVN_REGISTER_EXPORT("view_display", &krvn::view_display, "void view_display(const ViewRecord& v, bool setLayers, bool redraw)");
  KRVN_REGISTER_EXPORT("list_get", &krvn::list_get, "bool list_get(ListRecord& node, lgl_addr addr)");
  KRVN_REGISTER_EXPORT("polyvert_init", &krvn::polyvert_init, "void polyvert_init(PvertRecord& v)");
  KRVN_REGISTER_EXPORT("polyvert_get", &krvn::polyvert_get, "bool polyvert_get(PvertRecord& v, lgl_addr addr, lgl_addr first)");
  KRVN_REGISTER_EXPORT("polyvert_update", &krvn::polyvert_update, "void polyvert_update(const PvertRecord& v)");
  KRVN_REGISTER_EXPORT("polyvert_add", &krvn::polyvert_add, "bool polyvert_add(PvertRecord& v, lgl_addr& first, lgl_addr& last)");
  KRVN_REGISTER_EXPORT("polyvert_ins", &krvn::polyvert_ins, "bool polyvert_ins(PvertRecord& v, lgl_addr after, lgl_addr& first, lgl_addr& last)");
  KRVN_REGISTER_EXPORT("polyvert_del", &krvn::polyvert_del, "bool polyvert_del(PvertRecord& v, lgl_addr& first, lgl_addr& last)");
  KRVN_REGISTER_EXPORT("polyvert_count", &krvn::polyvert_count, "int32_t polyvert_count(lgl_addr first)");
  KRVN_REGISTER_EXPORT("polyvert2ent", &krvn::polyvert2ent, "void polyvert2ent(const PvertRecord& v, EntRecord& e)");
  KRVN_REGISTER_EXPORT("ent2polyvert", &krvn::ent2polyvert, "void ent2polyvert(const EntRecord& e, PvertRecord& v, bool ccw)");
  KRVN_REGISTER_EXPORT("disfrompolyvert", &krvn::disfrompolyvert, "double disfrompolyvert(const PvertRecord& v, point p)");
  KRVN_REGISTER_EXPORT("UndoStartTransaction", &krvn::UndoStartTransaction, "bool UndoStartTransaction()");
  KRVN_REGISTER_EXPORT("UndoEndTransaction", &krvn::UndoEndTransaction, "void UndoEndTransaction()");
  KRVN_REGISTER_EXPORT("draw_ent", &krvn::draw_ent, "void draw_ent(PipeCtx& c, const EntRecord& e, int32_t mode, bool list, const mat4& m, PipeLineFn line, PipePointFn pt, bool force)");
  KRVN_REGISTER_EXPORT("pipe_draw", &krvn::pipe_draw, "void pipe_draw(PipeCtx& c)");
  KRVN_REGISTER_EXPORT("pipe_init", &krvn::pipe_init, "void pipe_init(PipeCtx& c)");
  KRVN_REGISTER_EXPORT("drawline", &krvn::drawline, "void drawline(double x1, double y1, double x2, double y2, int32_t colour, int32_t mode)");
  KRVN_REGISTER_EXPORT("drawline2", &krvn::drawline2, "void drawline2(double x1, double y1, double x2, double y2, int32_t colour, int32_t width, int32_t mode)");
  KRVN_REGISTER_EXPORT("MyBitBlast", &krvn::MyBitBlast, "void MyBitBlast(const DevRect* part)");
  KRVN_REGISTER_EXPORT("Korvane_Version", &krvn::Korvane_Version, "int32_t Korvane_Version()");
  KRVN_REGISTER_EXPORT("PGSavevar", &krvn::PGSavevar, "SavevarRecord* PGSavevar()");
  KRVN_REGISTER_EXPORT("PGSv", &krvn::PGSv, "SvRecord* PGSv()");
  KRVN_REGISTER_EXPORT("f_wrpnt", &krvn::f_wrpnt, "int32_t f_wrpnt(TFileCtlRec& f, const point& p)");
  KRVN_REGISTER_EXPORT("f_wrmod", &krvn::f_wrmod, "int32_t f_wrmod(TFileCtlRec& f, const mat4& m)");
  KRVN_REGISTER_EXPORT("sym_first", &krvn::sym_first, "void sym_first(lgl_addr& addr)");
  KRVN_REGISTER_EXPORT("sym_next", &krvn::sym_next, "void sym_next(lgl_addr& addr, const SymRec& r)");
  KRVN_REGISTER_EXPORT("sym_update", &krvn::sym_update, "void sym_update(SymRec& r)");
  KRVN_REGISTER_EXPORT("sym_get", &krvn::sym_get, "bool sym_get(SymRec& r, lgl_addr addr)");
  KRVN_REGISTER_EXPORT("sym_clearRef", &krvn::sym_clearRef, "void sym_clearRef()");
  KRVN_REGISTER_EXPORT("sym_ref", &krvn::sym_ref, "void sym_ref(ModeRecord& mode)");
  KRVN_REGISTER_EXPORT("sym_count", &krvn::sym_count, "void sym_count(ModeRecord& mode)");
  KRVN_REGISTER_EXPORT("entWithinSym_has2DTag", &krvn::entWithinSym_has2DTag, "bool entWithinSym_has2DTag(EntRecord e)");
  KRVN_REGISTER_EXPORT("entWithinSym_has3DTag", &krvn::entWithinSym_has3DTag, "bool entWithinSym_has3DTag(EntRecord e)");
}

}  // namespace krvn
