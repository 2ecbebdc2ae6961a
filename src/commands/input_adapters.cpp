#include "commands/input_adapters.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "commands/command_state.h"
#include "commands/state_machine.h"
#include "core/drawing_commands_settings.h"
#include "core/drawing_state.h"
#include "core/modelling_settings.h"
#include "database/export_registry.h"

namespace krvn {

namespace {

template <typename S>
S& Record(void** record) {
  return *static_cast<S*>(*record);
}

template <typename R>
R* Caller(void** args) {
  return args ? static_cast<R*>(*args) : nullptr;
}

// A pointer to an int32 field of a packed record, for request records that
// read and write it byte by byte.
int32_t* Cell(void* rec, size_t offset) {
  return reinterpret_cast<int32_t*>(static_cast<uint8_t*>(rec) + offset);
}

// The common steps of every adapter: the size query, entry, cancel and
// continue; afterwards the inner request while still active.
template <typename S, typename Enter, typename Back, typename Ask>
int32_t Adapter(uint8_t action, void** record, Enter enter, Back back, Ask ask) {
  if (action == kActionSize) {
    MState().local_size = static_cast<int32_t>(sizeof(S));
    return kResultDone;
  }
  S& s = Record<S>(record);
  switch (action) {
    case kActionEnter:
      s.active = 1;
      enter(s);
      break;
    case kActionCancel:
      s.active = 0;
      break;
    default:
      if (s.active == 1) back(s);
      break;
  }
  if (s.active != 1) return kResultDone;
  int32_t next = kResultDone;
  ask(s, next);
  return next;
}

}  // namespace

// ---- forwarding exports ----

void getpoint(PointRequest* rec, int32_t* next) { callGetpoint(0, rec, 0, next); }

void getpointp(int32_t pickMode, uint8_t inputFlag, PointRequest* rec, int32_t* next) {
  callGetpoint(pickMode, rec, 0, next);
  if (rec) rec->callFlag = inputFlag;
}

void getdis(double* result, DisRequest* rec, int32_t* next) { callGetDis(0, result, 0, rec, next); }
void getint(int32_t* result, IntRequest* rec, int32_t* next) { callGetint(0, result, 5, 0, rec, next); }
void getang(double* result, DisRequest* rec, int32_t* next) { callGetang(0, result, 0, rec, next); }
void getclr(int32_t* result, ClrRequest* rec, int32_t* next) { callGetclr(0, result, rec, next); }

void getlyr(MacroLayerRec* rec, int32_t* next) { BeginRequest(kMenuGetLyr, rec, next); }
void fgetlyr(MacroLayerKeyRec* rec, int32_t* next) { BeginRequest(kMenuFGetLyr, rec, next); }
void shade(MacroShadeRec* rec, int32_t* next) { BeginRequest(kMenuShade, rec, next); }
void getpoly(MacroPolyRec* rec, int32_t* next) { BeginRequest(kMenuGetPoly, rec, next); }
void cutout(MacroCutoutRec* rec, int32_t* next) { BeginRequest(kMenuCutout, rec, next); }
void menuSaveImage(int32_t* next) { SetNextMenu(kMenuSaveImage, next); }
void getarc(MacroArcRec* rec, int32_t* next) { BeginRequest(kMenuGetArc, rec, next); }

void menuPolygon(int32_t* next) { SetNextMenu(1068, next); }
void menu_poly_kind(int32_t* next, int32_t menu, uint8_t slab) {
  SetNextMenu(menu, next);
  SetSvPolySlabKind(static_cast<int32_t>(slab & 127) + 1);
}
void menuPolyHori(int32_t* next) { menu_poly_kind(next, 1012, 0); }
void menuPolyRect(int32_t* next) { menu_poly_kind(next, 1010, 0); }
void menuPolyVert(int32_t* next) { menu_poly_kind(next, 1011, 0); }
void menuPolyIncl(int32_t* next) { menu_poly_kind(next, 1015, 0); }
void menuSlabHori(int32_t* next) { menu_poly_kind(next, 1012, 1); }
void menuSlabRect(int32_t* next) { menu_poly_kind(next, 1010, 1); }
void menuSlabVert(int32_t* next) { menu_poly_kind(next, 1011, 1); }
void menuSlabIncl(int32_t* next) { menu_poly_kind(next, 1015, 1); }

// ---- adapter states ----

int32_t st_getlyr(int32_t, uint8_t action, void** record, void** args) {
  return Adapter<GetLyrState>(
      action, record,
      [](GetLyrState& s) {
        s.position = 0;
        s.mode = 0;
      },
      [&](GetLyrState& s) {
        // Until a layer is chosen the layer menu is asked again.
        if (s.request.result != 0) return;
        s.active = 0;
        if (MacroLayerRec* c = Caller<MacroLayerRec>(args)) c->layer = lgl_addr{s.request.layer.page, s.request.layer.offset};
      },
      [](GetLyrState& s, int32_t& next) { callGetLyr(0, &s.position, &s.mode, &s.request, &next); });
}

int32_t st_fgetlyr(int32_t, uint8_t action, void** record, void** args) {
  MacroLayerKeyRec* c = Caller<MacroLayerKeyRec>(args);
  return Adapter<FGetLyrState>(
      action, record, [](FGetLyrState& s) { s.mode = 0; },
      [&](FGetLyrState& s) {
        s.active = 0;
        if (!c) return;
        if (s.request.result == 0) c->layer = lgl_addr{s.request.layer.page, s.request.layer.offset};
        const int32_t key = s.request.key;
        c->key1 = key;
        c->key2 = key;
      },
      [&](FGetLyrState& s, int32_t& next) {
        int32_t* position = c ? Cell(c, offsetof(MacroLayerKeyRec, position)) : &s.unused;
        callGetLyr(0, position, &s.mode, &s.request, &next);
      });
}

int32_t st_shade(int32_t, uint8_t action, void** record, void** args) {
  MacroShadeRec* c = Caller<MacroShadeRec>(args);
  return Adapter<ShadeState>(
      action, record,
      [&](ShadeState&) {
        if (!c) return;
        const ViewRecord view = c->view;
        view_setcurr(view, false, true);
        c->addr = NilAddr();
      },
      [&](ShadeState& s) {
        s.active = 0;
        if (c) c->result = s.result;
      },
      [&](ShadeState& s, int32_t& next) {
        if (!c) {
          s.active = 0;
          return;
        }
        const ModeRecord mode = c->mode;
        menuSub1074(c->addr, mode, c->k1, c->k2, c->b1, c->b2, &s.request, &next);
      });
}

int32_t st_getpoly(int32_t, uint8_t action, void** record, void** args) {
  MacroPolyRec* c = Caller<MacroPolyRec>(args);
  return Adapter<GetPolyState>(
      action, record, [](GetPolyState&) {},
      [&](GetPolyState& s) {
        s.active = 0;
        if (!c) return;
        c->kind = s.request.result;
        c->value = s.request.key;
        // The inner count is held to the table's room.
        const int32_t n = std::clamp(int32_t{s.request.count}, 0, 256);
        c->count = n;
        std::memcpy(reinterpret_cast<uint8_t*>(c) + offsetof(MacroPolyRec, points),
                    reinterpret_cast<const uint8_t*>(&s.request) + offsetof(Fence1058Request, points),
                    static_cast<size_t>(n) * sizeof(point));
      },
      [&](GetPolyState& s, int32_t& next) {
        if (!c) {
          s.active = 0;
          return;
        }
        uint8_t* resultByte = reinterpret_cast<uint8_t*>(c) + offsetof(MacroPolyRec, result);
        menuSub1058(resultByte, c->input, c->label.str(), &s.request, &next);
      });
}

int32_t st_cutout(int32_t, uint8_t action, void** record, void** args) {
  MacroCutoutRec* c = Caller<MacroCutoutRec>(args);
  if (action == kActionSize) return Adapter<CutoutState>(action, record, [](CutoutState&) {}, [](CutoutState&) {},
                                                          [](CutoutState&, int32_t&) {});
  CutoutState& st = Record<CutoutState>(record);
  const bool wasActive = st.active == 1;
  const int32_t result = Adapter<CutoutState>(
      action, record,
      [&](CutoutState& s) {
        s.savedOption = SvCutoutOption();
        if (!c) return;
        s.work = c->a;
        s.byte2 = 1;
        SetSvCutoutOption(c->option);
        c->optionOut = c->option;
      },
      [&](CutoutState& s) {
        s.active = 0;
        if (!c) return;
        point r1{}, r2{};
        std::memcpy(&r1, s.request.reserved, sizeof r1);
        std::memcpy(&r2, s.request.reserved + sizeof r1, sizeof r2);
        c->result1 = r1;
        c->result2 = r2;
      },
      [&](CutoutState& s, int32_t& next) {
        if (!c) {
          s.active = 0;
          return;
        }
        uint8_t* base = reinterpret_cast<uint8_t*>(c);
        uint8_t* own = reinterpret_cast<uint8_t*>(&s);
        const WallCutRequest* rec = &s.request;
        if (WallCutRequest* r = BeginRequest(391, const_cast<WallCutRequest*>(rec), &next)) {
          r->p1 = base;
          r->p2 = base + offsetof(MacroCutoutRec, b);
          r->p3 = own + offsetof(CutoutState, work);
          r->p4 = base + offsetof(MacroCutoutRec, c);
          r->p5 = base + offsetof(MacroCutoutRec, d);
          r->p6 = own + offsetof(CutoutState, byte1);
          r->p7 = s.byte2;
          r->p8 = base + offsetof(MacroCutoutRec, optionOut);
          r->p9 = 0;
          r->p12 = 0;
          r->p11 = 0;
          r->zero = 0;
          r->p10 = 1;
        }
      });
  // Whenever the adapter ends, the drawing's option is its own again.
  if ((wasActive || action == kActionEnter) && st.active != 1 && action != kActionSize) SetSvCutoutOption(st.savedOption);
  return result;
}

int32_t st_saveimage(int32_t, uint8_t action, void** record, void**) {
  return Adapter<SaveImageState>(
      action, record, [](SaveImageState&) {}, [](SaveImageState& s) { s.active = 0; },
      [](SaveImageState& s, int32_t& next) { menu3dView(1, SavevarCurrentLayer(), &s.request, &next); });
}

int32_t st_getarc(int32_t, uint8_t action, void** record, void** args) {
  MacroArcRec* c = Caller<MacroArcRec>(args);
  return Adapter<GetArcState>(
      action, record, [](GetArcState&) {},
      [&](GetArcState& s) {
        s.active = 0;
        if (!c) return;
        const uint8_t* r = reinterpret_cast<const uint8_t*>(&s.request);
        int32_t value = 0;
        point p1{}, p2{};
        std::memcpy(&value, r + offsetof(CircleRequest, key), sizeof value);
        std::memcpy(&p1, r + kArcResultPoints, sizeof p1);
        std::memcpy(&p2, r + kArcResultPoints + sizeof p1, sizeof p2);
        c->kind = r[0];
        c->value = value;
        c->result1 = p1;
        c->result2 = p2;
      },
      [&](GetArcState& s, int32_t& next) {
        if (!c) {
          s.active = 0;
          return;
        }
        // The adapter's request is new each time, so there is no earlier
        // step to resume: every macro request starts the method anew.
        s.reset = 1;
        menuSub1037(&s.reset, 0, c->label.str(), &s.request, &next);
      });
}

void RegisterInputAdapters() {
  RegisterStateProc(kMenuGetLyr, &st_getlyr);
  RegisterStateProc(kMenuFGetLyr, &st_fgetlyr);
  RegisterStateProc(kMenuShade, &st_shade);
  RegisterStateProc(kMenuGetPoly, &st_getpoly);
  RegisterStateProc(kMenuCutout, &st_cutout);
  RegisterStateProc(kMenuSaveImage, &st_saveimage);
  RegisterStateProc(kMenuGetArc, &st_getarc);
  KRVN_REGISTER_EXPORT("getpoint", &getpoint, "void getpoint(PointRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getpointp", &getpointp,
                       "void getpointp(int32_t pickMode, uint8_t inputFlag, PointRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getdis", &getdis, "void getdis(double* result, DisRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getint", &getint, "void getint(int32_t* result, IntRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getang", &getang, "void getang(double* result, DisRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getclr", &getclr, "void getclr(int32_t* result, ClrRequest* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getlyr", &getlyr, "void getlyr(MacroLayerRec* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("fgetlyr", &fgetlyr, "void fgetlyr(MacroLayerKeyRec* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("shade", &shade, "void shade(MacroShadeRec* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("getpoly", &getpoly, "void getpoly(MacroPolyRec* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("cutout", &cutout, "void cutout(MacroCutoutRec* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("menuSaveImage", &menuSaveImage, "void menuSaveImage(int32_t* next)");
  KRVN_REGISTER_EXPORT("getarc", &getarc, "void getarc(MacroArcRec* rec, int32_t* next)");
  KRVN_REGISTER_EXPORT("menuPolygon", &menuPolygon, "void menuPolygon(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuPolyHori", &menuPolyHori, "void menuPolyHori(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuPolyRect", &menuPolyRect, "void menuPolyRect(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuPolyVert", &menuPolyVert, "void menuPolyVert(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuPolyIncl", &menuPolyIncl, "void menuPolyIncl(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuSlabHori", &menuSlabHori, "void menuSlabHori(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuSlabRect", &menuSlabRect, "void menuSlabRect(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuSlabVert", &menuSlabVert, "void menuSlabVert(int32_t* next)");
  KRVN_REGISTER_EXPORT("menuSlabIncl", &menuSlabIncl, "void menuSlabIncl(int32_t* next)");
}

}  // namespace krvn
